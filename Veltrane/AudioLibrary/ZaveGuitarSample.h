#pragma once

// A span of a library recording that holds one strummed guitar chord: the notes played,
// the chord they voice and the strum direction they may stand for.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

enum class ZaveGuitarStroke { both, down, up };

template <>
struct common::json::EnumTable<ZaveGuitarStroke> {
    static constexpr EnumEntry<ZaveGuitarStroke> entries[] = {
        {ZaveGuitarStroke::both, "both"},
        {ZaveGuitarStroke::down, "down"},
        {ZaveGuitarStroke::up, "up"},
    };
};

namespace guitarstroke {
inline constexpr std::array<ZaveGuitarStroke, 3> allCases{ZaveGuitarStroke::both, ZaveGuitarStroke::down,
                                                          ZaveGuitarStroke::up};
}

struct ZaveGuitarSample {
    static constexpr qsizetype maximumNameCharacters = 120;
    static constexpr double maximumSpan = 12;

    QUuid id;
    QUuid audioID; // the library item (not its asset) whose recording holds the chord
    QString name;
    double start = 0;
    double end = 0;
    std::vector<int> notes; // MIDI notes sounded, in any order
    // The chord the recording stands for; absent: the pitch classes of its own notes.
    std::optional<std::vector<int>> chordPitchClasses;
    ZaveGuitarStroke stroke = ZaveGuitarStroke::both;
    std::optional<QDateTime> removedAt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveGuitarSample::id),
                          field("audioID", &ZaveGuitarSample::audioID),
                          field("name", &ZaveGuitarSample::name),
                          field("start", &ZaveGuitarSample::start),
                          field("end", &ZaveGuitarSample::end),
                          field("notes", &ZaveGuitarSample::notes),
                          field("chordPitchClasses", &ZaveGuitarSample::chordPitchClasses),
                          field("stroke", &ZaveGuitarSample::stroke),
                          field("removedAt", &ZaveGuitarSample::removedAt)};
    }
    bool operator==(const ZaveGuitarSample& other) const { return common::json::equalFields(*this, other); }

    // Checks the mapping against the library's items (removed ones included); throws
    // ZaveStoreError::invalidDocument with the first broken rule's reason.
    void validate(const std::vector<ZaveAudioItem>& items) const;

    // Whether this recording may voice the given notes in the given direction: the same
    // notes when exactVoicing is set, otherwise the same set of pitch classes (which
    // allocates nothing: the audio scheduler asks it).
    bool matches(const std::vector<int>& notes, bool up, bool exactVoicing) const;

    static ZaveGuitarSample fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// Chooses among decoded recordings (any entry type with a `mapping` member): of those that
// match, the last one made for one direction, else the last `both` one; nullptr when none.
template <class Entry>
const Entry* guitarSample(const std::vector<Entry>& entries, const std::vector<int>& notes, bool up,
                          bool exactVoicing) {
    const Entry* directional = nullptr;
    const Entry* either = nullptr;
    for (const auto& entry : entries) {
        if (!entry.mapping.matches(notes, up, exactVoicing))
            continue;
        if (entry.mapping.stroke == ZaveGuitarStroke::both)
            either = &entry;
        else
            directional = &entry;
    }
    return directional ? directional : either;
}
