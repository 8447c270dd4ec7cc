#pragma once

#include <QString>

#include <array>
#include <optional>

// The app's one text-size setting, in the steps of the platform's dynamic type: fonts that
// scale do so relative to a named text style.
enum class ZaveTextSize {
    xSmall, small, medium, large, xLarge, xxLarge, xxxLarge,
    accessibility1, accessibility2, accessibility3, accessibility4, accessibility5
};

enum class ZaveTextStyle {
    largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption,
    caption2
};

namespace zavetextsize {

inline constexpr ZaveTextSize standard = ZaveTextSize::large;
inline constexpr std::array<ZaveTextSize, 12> allCases = {
    ZaveTextSize::xSmall,         ZaveTextSize::small,          ZaveTextSize::medium,
    ZaveTextSize::large,          ZaveTextSize::xLarge,         ZaveTextSize::xxLarge,
    ZaveTextSize::xxxLarge,       ZaveTextSize::accessibility1, ZaveTextSize::accessibility2,
    ZaveTextSize::accessibility3, ZaveTextSize::accessibility4, ZaveTextSize::accessibility5};

// The case name ("large", "accessibility3"): the form stored and shown in menu signatures.
QString name(ZaveTextSize size);
std::optional<ZaveTextSize> fromName(const QString& name);
// What the text-size picker shows ("Standard", "Accessibility 3").
QString title(ZaveTextSize size);

// The point size of a text style at a text size.
double styleSize(ZaveTextStyle style, ZaveTextSize size);

// A size given relative to a text style, scaled as that style scales from the standard size.
// With `limit`, text stops growing at that size.
double scaled(double points, ZaveTextStyle style, ZaveTextSize size,
              std::optional<ZaveTextSize> limit = std::nullopt);

} // namespace zavetextsize
