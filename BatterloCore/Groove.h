#pragma once

// The drum pattern value: a grid of bars and beats, each beat with its own step count,
// notes on (bar, beat, step) cells, optional sticking, tempo, swing and meter. Its JSON form
// is the exchange format lesson diagrams and notaprint carry. Grooves come from outside, so
// every reader of the grid tolerates any field values (no crash, no out-of-range index).

#include "BatterloCore/DrumRole.h"
#include "Common/JsonFwd.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace batterlo {

struct StickingMark {
    enum class Hand { right, left };

    qint64 bar = 0;
    qint64 beat = 0;
    qint64 step = 0;
    Hand hand = Hand::right;

    bool operator==(const StickingMark&) const = default;

    static StickingMark fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct GrooveNote {
    QUuid id;
    DrumRole role = DrumRole::kick;
    qint64 bar = 0;
    qint64 beat = 0;
    qint64 step = 0;
    QString articulation;                // kept as written: "normal", "ghost", "accent", ...
    std::optional<double> probability;   // chance to sound in one pass; absent = always

    bool operator==(const GrooveNote&) const = default;

    // A note with a fresh id and no probability.
    static GrooveNote make(DrumRole role, qint64 bar, qint64 beat, qint64 step, QString articulation);

    static GrooveNote fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct Groove {
    // The tempo range the drum library plays and reads. It sits below the app's model, so it
    // keeps its own copy of the app's range.
    static constexpr double minimumTempo = 30;
    static constexpr double maximumTempo = 240;

    std::optional<std::uint64_t> variationSeed;
    QString title;
    std::optional<QString> note;
    std::optional<std::vector<StickingMark>> sticking; // absent and empty differ
    double tempo = 82;
    double swing = 50;
    qint64 bars = 1;
    qint64 beats = 4;
    qint64 denominator = 4;
    std::optional<std::vector<qint64>> grouping;
    std::optional<bool> showToms;
    std::optional<bool> showPercussion;
    std::optional<bool> showSticking;
    std::optional<bool> showCount;
    std::vector<qint64> subdivisions;
    std::vector<GrooveNote> notes;

    // The default groove: "First Groove", one bar of 4/4 at 82, kick/snare backbeat with
    // closed hats on steps 0 and 2 of every beat (12 notes, fresh ids).
    Groove();

    bool operator==(const Groove&) const = default;

    // Strict reader: every required key, no defaults, no range checks; any error fails it all.
    static Groove fromJson(const common::json::Value& v);
    common::json::Value toJson() const;

    // Index into `subdivisions` of flat beat bar × beats + beat, when that entry exists.
    // The beat is not checked against `beats`; overflowing arithmetic counts as no entry.
    std::optional<size_t> flatBeatIndex(qint64 bar, qint64 beat) const;
    bool isInsideGrid(qint64 bar, qint64 beat, qint64 step) const;

    // The notes inside the grid, in the order of `notes`.
    std::vector<GrooveNote> activeNotes() const;
    // Hand of the first mark at the cell (the cell is not checked against the grid).
    std::optional<StickingMark::Hand> hand(qint64 bar, qint64 beat, qint64 step) const;
    // Length of the whole groove in seconds.
    double duration() const;
    // Start of a note in seconds from the start of bar 0 (meant for active notes).
    double time(const GrooveNote& note) const;
    // The last step that has begun at `fraction` of the beat (one millionth of tolerance).
    qint64 playbackStep(qint64 bar, qint64 beat, double fraction) const;

    // Measure editing: each applies completely or leaves the groove unchanged; none fails.
    void clearMeasure(qint64 bar);
    void appendMeasure(std::optional<qint64> copying = std::nullopt);
    void insertMeasure(qint64 after, bool duplicate);
    void removeMeasure(qint64 bar);
    void cycleHand(qint64 bar, qint64 beat, qint64 step);

    static constexpr qint64 maximumBars = 16;

private:
    struct Empty {};
    explicit Groove(Empty);
    // Where a step starts, as a fraction of its beat of n steps, swing applied.
    double stepStart(qint64 step, qint64 n) const;
    bool swingApplies(qint64 step, qint64 n) const;
    qint64 defaultStepCount() const;
};

} // namespace batterlo

template <>
struct common::json::EnumTable<batterlo::StickingMark::Hand> {
    using H = batterlo::StickingMark::Hand;
    static constexpr EnumEntry<H> entries[] = {{H::right, "R"}, {H::left, "L"}};
};
