/*
 * Keeps each theme's stored name, title and colour scheme in one table, read by index going from a
 * theme and by linear search going from a stored name.
 */
#include "Veltrane/Style/ZaveConsoleTheme.h"

namespace zavethemes {

namespace {
struct ThemeRow {
    ZaveConsoleTheme theme;
    const char* raw;
    const char* title;
    ZaveColorScheme scheme;
};

// Rows must stay in the enum's declaration order, because themeRow() uses the enum value as the
// index: darkConsole is 2 and reads the third row. A new theme needs its row at the matching
// position.
constexpr ThemeRow themeRows[] = {
    {ZaveConsoleTheme::original, "original", "Original", ZaveColorScheme::dark},
    {ZaveConsoleTheme::slateConsole, "slateConsole", "Black Console", ZaveColorScheme::dark},
    {ZaveConsoleTheme::darkConsole, "darkConsole", "Walnut Console", ZaveColorScheme::dark},
    {ZaveConsoleTheme::creamConsole, "creamConsole", "Cream Console", ZaveColorScheme::light},
};

const ThemeRow& themeRow(ZaveConsoleTheme theme) { return themeRows[static_cast<int>(theme)]; }
} // namespace

QString rawValue(ZaveConsoleTheme theme) { return QString::fromLatin1(themeRow(theme).raw); }
QString title(ZaveConsoleTheme theme) { return QString::fromLatin1(themeRow(theme).title); }
ZaveColorScheme colorScheme(ZaveConsoleTheme theme) { return themeRow(theme).scheme; }

std::optional<ZaveConsoleTheme> fromRawValue(const QString& raw) {
    for (const auto& row : themeRows)
        if (raw == QLatin1String(row.raw))
            return row.theme;
    return std::nullopt;
}

} // namespace zavethemes
