#pragma once

// The drawable description of a teaching material's diagram. Its JSON form is stored in
// teacher records, exchanged with the paired Mac and the cloud, and is also the input file
// of the notaprint command, which reads the same keys with the same meanings.

#include "Common/JsonFwd.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct TeacherDiagram {
    QString kind;
    QString title;
    QStringList notes;
    std::vector<std::int64_t> pitches;
    std::optional<std::int64_t> tonic;
    QStringList stringNames;
    std::vector<std::vector<std::int64_t>> dots;
    QStringList chords;
    std::vector<std::int64_t> chordFrets;
    std::vector<std::vector<std::int64_t>> progressionFrets;
    std::vector<double> durations;
    QStringList strumA;
    QStringList strumB;
    QStringList counts;
    QStringList chain;
    std::optional<QString> grooveNotation; // groove JSON held as one text, not a nested object
    QString caption;

    auto tied() const {
        return std::tie(kind, title, notes, pitches, tonic, stringNames, dots, chords, chordFrets, progressionFrets,
                        durations, strumA, strumB, counts, chain, grooveNotation, caption);
    }
    bool operator==(const TeacherDiagram& o) const { return teacherequal::same(tied(), o.tied()); }

    // "kind" and "title" are required texts; every other key may be missing or null (an empty
    // list, an empty caption, no tonic or groove); a key of the wrong type fails the whole diagram.
    static TeacherDiagram fromJson(const common::json::Value& value);
    // Every field, empty lists as [] and the caption even when empty; tonic and groove only when present.
    common::json::Value toJson() const;
    // The same two codings as text (Common/JsonStream.h), for the library file.
    void writeJson(common::json::TextWriter& w) const;
    static TeacherDiagram readJson(common::json::TextReader& r);
};
