/*
 * Turns text-size steps into stored names, picker titles and point sizes by table lookup. The enum
 * values serve directly as array indexes, so enumerators and table entries must be added or moved
 * together. scaled() builds on styleSize(), taking the ratio of two entries in one style's row.
 */
#include "Veltrane/Style/ZaveTextSize.h"

#include <algorithm>

namespace zavetextsize {

namespace {
constexpr const char* sizeNames[] = {
    "xSmall", "small", "medium", "large", "xLarge", "xxLarge", "xxxLarge",
    "accessibility1", "accessibility2", "accessibility3", "accessibility4", "accessibility5"};

// Point sizes of each text style from xSmall to accessibility5 (the platform's published
// dynamic type table).
constexpr double styleSizes[][12] = {
    /* largeTitle */ {31, 32, 33, 34, 36, 38, 40, 44, 48, 52, 56, 60},
    /* title      */ {25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58},
    /* title2     */ {19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56},
    /* title3     */ {17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 49, 55},
    /* headline   */ {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53},
    /* body       */ {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53},
    /* callout    */ {13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51},
    /* subheadline*/ {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 48},
    /* footnote   */ {12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44},
    /* caption    */ {11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43},
    /* caption2   */ {11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 40},
};
} // namespace

QString name(ZaveTextSize size) { return QString::fromLatin1(sizeNames[static_cast<int>(size)]); }

// The titles are not the case names spelled out: large is "Standard", and xLarge is therefore
// "Large".
QString title(ZaveTextSize size) {
    static const char* const titles[] = {"Extra small", "Small", "Medium", "Standard", "Large", "Extra large",
                                         "Extra extra large", "Accessibility 1", "Accessibility 2",
                                         "Accessibility 3", "Accessibility 4", "Accessibility 5"};
    return QString::fromLatin1(titles[static_cast<int>(size)]);
}

// The match is exact, including case: "large" is found, while "Large" gives none.
std::optional<ZaveTextSize> fromName(const QString& text) {
    for (int i = 0; i < int(std::size(sizeNames)); ++i)
        if (text == QLatin1String(sizeNames[i]))
            return static_cast<ZaveTextSize>(i);
    return std::nullopt;
}

double styleSize(ZaveTextStyle style, ZaveTextSize size) {
    return styleSizes[static_cast<int>(style)][static_cast<int>(size)];
}

// 20 points relative to body at xxxLarge give 20 * 23 / 17, about 27.1; with a limit of xLarge
// they give 20 * 19 / 17, about 22.4. std::min compares the enumerators by position, so a limit
// never enlarges a smaller setting.
double scaled(double points, ZaveTextStyle style, ZaveTextSize size, std::optional<ZaveTextSize> limit) {
    if (limit)
        size = std::min(size, *limit);
    return points * styleSize(style, size) / styleSize(style, standard);
}

} // namespace zavetextsize
