#pragma once

#include <QString>

#include <array>
#include <optional>

// The four looks of the app. The raw values are stored in the settings: fixed.
enum class ZaveConsoleTheme { original, slateConsole, darkConsole, creamConsole };

enum class ZaveColorScheme { light, dark };

namespace zavethemes {

// Declaration order: also the order of the theme picker's rows.
inline constexpr std::array<ZaveConsoleTheme, 4> allCases = {
    ZaveConsoleTheme::original, ZaveConsoleTheme::slateConsole, ZaveConsoleTheme::darkConsole,
    ZaveConsoleTheme::creamConsole};

QString rawValue(ZaveConsoleTheme theme);
QString title(ZaveConsoleTheme theme);
ZaveColorScheme colorScheme(ZaveConsoleTheme theme);
// Exact, case-sensitive: "DarkConsole" or "Walnut Console" name no theme.
std::optional<ZaveConsoleTheme> fromRawValue(const QString& raw);

} // namespace zavethemes
