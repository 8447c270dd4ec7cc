/*
 * Answers questions about the seven modes from small constant tables and links modes to practice
 * idea ids. `position` turns a mode into the row number for these tables, so their rows must stay
 * in enum order. `forIdea` runs `ideaID` backwards by trying each mode, and `supports` builds on
 * it.
 */
#include "Veltrane/Practice/ZavePracticeMode.h"

namespace practicemode {

QString rawValue(ZavePracticeMode mode) { return common::json::rawValue(mode); }
QString rawValue(ZaveModeComparison comparison) { return common::json::rawValue(comparison); }

int position(ZavePracticeMode mode) { return int(mode); }

QString ideaID(ZavePracticeMode mode) {
    // Dorian keeps the id of its row in the idea table, without the prefix; Lydian, for example,
    // gives "mode-lydian".
    if (mode == ZavePracticeMode::dorian)
        return QStringLiteral("dorian");
    return QStringLiteral("mode-") + rawValue(mode).toLower();
}

int parentOffset(ZavePracticeMode mode) {
    static constexpr std::array<int, 7> offsets{0, 2, 4, 5, 7, 9, 11};
    return offsets[size_t(position(mode))];
}

// Semitones above the mode's own tonic, which is the major scale started from another degree:
// Dorian starts at 2, so 2, 4, 5 become 0, 2, 3.
const std::array<int, 7>& intervals(ZavePracticeMode mode) {
    static const std::array<std::array<int, 7>, 7> table{{
        {0, 2, 4, 5, 7, 9, 11},
        {0, 2, 3, 5, 7, 9, 10},
        {0, 1, 3, 5, 7, 8, 10},
        {0, 2, 4, 6, 7, 9, 11},
        {0, 2, 4, 5, 7, 9, 10},
        {0, 2, 3, 5, 7, 8, 10},
        {0, 1, 3, 5, 6, 8, 10},
    }};
    return table[size_t(position(mode))];
}

const std::array<QString, 7>& degrees(ZavePracticeMode mode) {
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    static const std::array<std::array<QString, 7>, 7> table{{
        {s("1"), s("2"), s("3"), s("4"), s("5"), s("6"), s("7")},
        {s("1"), s("2"), s("♭3"), s("4"), s("5"), s("6"), s("♭7")},
        {s("1"), s("♭2"), s("♭3"), s("4"), s("5"), s("♭6"), s("♭7")},
        {s("1"), s("2"), s("3"), s("♯4"), s("5"), s("6"), s("7")},
        {s("1"), s("2"), s("3"), s("4"), s("5"), s("6"), s("♭7")},
        {s("1"), s("2"), s("♭3"), s("4"), s("5"), s("♭6"), s("♭7")},
        {s("1"), s("♭2"), s("♭3"), s("4"), s("♭5"), s("♭6"), s("♭7")},
    }};
    return table[size_t(position(mode))];
}

// The index fits `intervals` as well: for Dorian, 5 picks "6" in `degrees` and 9 semitones there.
int colorIndex(ZavePracticeMode mode) {
    static constexpr std::array<int, 7> index{6, 5, 1, 3, 6, 5, 4};
    return index[size_t(position(mode))];
}

std::optional<ZavePracticeMode> forIdea(const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    for (ZavePracticeMode mode : allCases)
        if (ideaID(mode) == *id)
            return mode;
    return std::nullopt;
}

bool supports(const std::optional<QString>& id) {
    if (!id)
        return false;
    // These two ideas are not tied to one mode, so `forIdea` finds none for them.
    return forIdea(id).has_value() || *id == QStringLiteral("explore-modes") || *id == QStringLiteral("drone-center");
}

} // namespace practicemode
