#pragma once

// Whole-progression values: the ready-made presets, the audio renderer's chord latch, and the
// records of a step tried in the loop and of the last restyle.

#include "Veltrane/Harmony/ZaveHarmony.h"

#include <QUuid>

#include <optional>
#include <span>
#include <utility>
#include <vector>

enum class ZaveProgressionPreset { majorBlues, minorBlues, jazz, minorJazz, dooWop, pop };

template <>
struct common::json::EnumTable<ZaveProgressionPreset> {
    static constexpr EnumEntry<ZaveProgressionPreset> entries[] = {
        {ZaveProgressionPreset::majorBlues, "12-bar blues"},
        {ZaveProgressionPreset::minorBlues, "Minor 12-bar blues"},
        {ZaveProgressionPreset::jazz, "ii–V–I–vi"},
        {ZaveProgressionPreset::minorJazz, "iiø–V–i–VI"},
        {ZaveProgressionPreset::dooWop, "I–vi–IV–V"},
        {ZaveProgressionPreset::pop, "I–V–vi–IV"},
    };
};

namespace progressionpreset {
// The name: stored form, identity and menu text.
QString id(ZaveProgressionPreset preset);
std::optional<ZaveProgressionPreset> fromRawValue(const QString& raw);
// (offset above the tonic, quality), one step each.
std::vector<std::pair<int, ZaveProgressionQuality>> chords(ZaveProgressionPreset preset);
// Replaces the harmony's view, palette, progression and selection with the preset.
void apply(ZaveProgressionPreset preset, ZaveHarmony& harmony);
} // namespace progressionpreset

// Remembers the notes of the sounding step so an edit during playback is heard only from the
// next step change or pass. Lives on the audio scheduler's queue; resolve() never allocates
// while the requested chord fits the reserved capacity.
struct ZaveProgressionLatch {
    static constexpr size_t kReservedNotes = 32;

    std::optional<QUuid> id;
    std::optional<qint64> cycle;
    std::vector<int> sounding;

    ZaveProgressionLatch() { sounding.reserve(kReservedNotes); }

    bool operator==(const ZaveProgressionLatch&) const = default;

    const std::vector<int>& resolve(const QUuid& stepID, qint64 passCycle, std::span<const int> requested);
    // Back to the initial value, keeping the reserved storage.
    void reset() noexcept;
};

// A changed step being tried in the running loop; never stored.
struct ZaveProgressionPreview {
    int key = 0;
    ZaveHarmonyPalette palette = ZaveHarmonyPalette::major;
    std::vector<ZaveProgressionStep> original;
    ZaveProgressionStep replacement;

    bool operator==(const ZaveProgressionPreview&) const = default;

    // True while the harmony is still the one the try began from, with the tried step selected.
    bool isApplicable(const ZaveHarmony& harmony) const;
};

// What one restyle replaced, so it can be undone.
struct ZaveProgressionUndo {
    int key = 0;
    std::vector<ZaveProgressionStep> before;
    std::vector<ZaveProgressionStep> after;

    bool operator==(const ZaveProgressionUndo&) const = default;
};
