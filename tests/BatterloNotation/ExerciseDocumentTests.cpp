/*
 * Checks the exercise document, which turns a groove into JSON with a grid of slots per measure
 * and back again. The path runs from a groove through the constructor to toJson() or encoded(),
 * and from there through read(), or straight through groove(), to a groove. What the grid cannot
 * hold, such as chances and percussion notes, travels in separate native fields, and the round
 * trip follows both. Tables of small edits to a valid groove or document check the refusals.
 * Broken limits and collisions are compared by their sentences, while JSON of the wrong shape must
 * raise a decoding error.
 */
#include "BatterloCore/Notation/ExerciseDocument.h"

#include "Common/Json.h"
#include "GrooveFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// This file's own names, kept apart from the other test files of a unity batch.
namespace exercisedocumenttests {

using batterlo::DrumRole;
using batterlo::ExerciseDocument;
using batterlo::ExerciseFailure;
using batterlo::Groove;
using batterlo::GrooveNote;
using batterlo::StickingMark;
using fixtures::groove;
using testsupport::outcome;
using testsupport::uuid;
namespace json = common::json;

namespace {

// outcome() gives "ok" or the sentence of the failure, so the tables can compare plain strings.
// The invalid kind covers content outside the format's limits; collision covers content that is
// fine by itself but does not fit into one slot.
const QString kInvalid = ExerciseFailure::text(ExerciseFailure::Kind::invalid);
const QString kCollision = ExerciseFailure::text(ExerciseFailure::Kind::collision);

// A note with a fixed id, readable in failures.
GrooveNote note(int id, DrumRole role, qint64 bar, qint64 beat, qint64 step, const char* articulation = "normal",
                std::optional<double> probability = std::nullopt) {
    GrooveNote n{uuid(id), role, bar, beat, step, QString::fromUtf8(articulation), probability};
    return n;
}

// Two bars of 6/8 grouped 3 + 3, with triplet and duplet beats, every lane, sticking,
// probabilities, percussion-family notes, a seed and a note.
Groove richGroove() {
    Groove g = groove(6, 8, {4, 4, 3, 4, 2, 4}, {}, 2);
    g.title = QStringLiteral("Six Eight Study");
    g.note = QStringLiteral("Keep the ride light.\nCount aloud.");
    g.tempo = 96.5;
    g.swing = 58;
    g.grouping = std::vector<qint64>{3, 3};
    // The largest unsigned 64-bit number. It would not survive a signed integer or a double, which
    // holds every whole number exactly only up to 2 to the power of 53.
    g.variationSeed = 18446744073709551615ull;
    // Measure 1 is listed first on purpose of the order check: after reading, the marks must come
    // back sorted by place.
    g.sticking = std::vector<StickingMark>{{1, 0, 1, StickingMark::Hand::left}, {0, 2, 0, StickingMark::Hand::right}};
    // The notes are not in grid order, so the round trip can show the order that reading produces.
    // Notes 2, 5 and 10 carry a chance, and 10 and 11 belong to no lane. Notes 6 and 12 share beat
    // 2 of the snare lane, in slots 2 and 3.
    g.notes = {
        note(1, DrumRole::kick, 0, 0, 0, "accent"),
        note(2, DrumRole::snare, 0, 3, 0, "ghost", 0.25),
        note(3, DrumRole::hatClosed, 0, 0, 2, "normal"),
        note(4, DrumRole::ride, 1, 5, 3, "ride"),
        note(5, DrumRole::crash, 1, 0, 0, "normal", 1.0),
        note(6, DrumRole::cross, 0, 2, 2, "cross"),
        note(7, DrumRole::hatOpen, 0, 4, 1, "normal"),
        note(8, DrumRole::rack, 1, 1, 3, "flam"),
        note(9, DrumRole::floor, 1, 2, 1, "accent"),
        note(10, DrumRole::cowbell, 0, 1, 3, "accent", 0.5),
        note(11, DrumRole::tambourine, 1, 4, 1, "normal"),
        note(12, DrumRole::snare, 0, 2, 3, "normal"), // slot 3 of a three-step beat: outside the active grid
    };
    return g;
}

// A note without its id and probability. Reading gives a new id to a note whose id the document
// does not store, so whole notes could not be compared with a fixed list.
struct Cell {
    DrumRole role;
    qint64 bar, beat, step;
    QString articulation;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cells(const Groove& g) {
    std::vector<Cell> out;
    for (const GrooveNote& n : g.notes)
        out.push_back({n.role, n.bar, n.beat, n.step, n.articulation});
    return out;
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as Cell. Without it a failed comparison would print raw bytes.
void PrintTo(const Cell& c, std::ostream* os) {
    *os << json::rawValue(c.role).toStdString() << "@" << c.bar << "." << c.beat << "." << c.step << " "
        << c.articulation.toStdString();
}

// Returns the first note of the role, or null if there is none. The pointer leads into the
// groove's own list and lasts as long as that list is unchanged. With several notes of one role
// the order decides: the rich groove's first snare is the plain one on beat 2, not the ghost note.
const GrooveNote* find(const Groove& g, DrumRole role) {
    for (const GrooveNote& n : g.notes)
        if (n.role == role)
            return &n;
    return nullptr;
}

// A minimal valid document as JSON, changed by `edit` before reading.
QByteArray documentJson(const std::function<void(json::Value&)>& edit) {
    Groove g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::kick, 0, 0, 0}, {DrumRole::snare, 0, 1, 0}});
    g.tempo = 100;
    json::Value v = ExerciseDocument(g).toJson();
    edit(v);
    return json::writeBytes(v);
}

// Repeats the first measure until the document holds `count`.
void repeatMeasures(json::Value& v, std::size_t count) {
    while (v["measures"].size() < count)
        v["measures"].push_back(v["measures"][0]);
}

// Widens every measure to `beats` beats of four steps, each empty, and the meter with it.
void widenTo(json::Value& v, qint64 beats) {
    v["meter"]["num"] = beats;
    for (auto& measure : v["measures"]) {
        while (qint64(measure["subdivisions"].size()) < beats)
            measure["subdivisions"].push_back(4);
        for (auto& [lane, entries] : measure["data"].items())
            while (qint64(entries.size()) < beats)
                entries.push_back({nullptr, nullptr, nullptr, nullptr});
    }
}

} // namespace

TEST(ExerciseDocument, OneKickBecomesOneSlotOfAFullGrid) {
    Groove g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::kick, 0, 1, 3, "accent"}});
    g.tempo = 90;
    const ExerciseDocument d(g);

    ASSERT_EQ(d.measures.size(), 1u);
    const auto& data = d.measures[0].data;
    // The lanes are cym, rack, floor, snare and kick for notes, and stick for sticking marks.
    // Writing includes the empty ones, although reading also accepts a document that lacks a lane.
    ASSERT_EQ(data.size(), 6u);
    for (const auto& [lane, beats] : data) {
        ASSERT_EQ(beats.size(), 4u) << lane.toStdString();
        for (qint64 beat = 0; beat < 4; ++beat)
            for (qint64 slot = 0; slot < 4; ++slot) {
                const bool isTheKick = lane == QLatin1String("kick") && beat == 1 && slot == 3;
                EXPECT_EQ(beats[beat][slot], isTheKick ? std::optional<QString>(QStringLiteral("accent")) : std::nullopt)
                    << lane.toStdString() << " beat " << beat << " slot " << slot;
            }
    }
    EXPECT_EQ(d.measures[0].subdivisions, (std::vector<qint64>{4, 4, 4, 4}));
    // The groove leaves these flags unset, so they follow from its content. A lone kick means no
    // toms, percussion or sticking; the rich groove in the next test turns those three on.
    EXPECT_EQ(d.showToms, false);
    EXPECT_EQ(d.showPercussion, false);
    EXPECT_EQ(d.showSticking, false);
    EXPECT_EQ(d.showCount, false);
    EXPECT_FALSE(d.nativeProbability);
    EXPECT_FALSE(d.nativeAuxiliary);
    // The same swing is written under two keys. A reader prefers swingPercent and falls back to
    // swing when it is missing.
    EXPECT_EQ(d.swing, 50);
    EXPECT_EQ(d.swingPercent, 50);
    EXPECT_EQ(d.version, 1);

    // Pretty, sorted, nothing absent written, empty slots as null.
    const QString text = QString::fromUtf8(d.encoded());
    const QStringList keys{"\"measures\"", "\"meter\"", "\"showCount\"", "\"showPercussion\"", "\"showSticking\"",
                           "\"showToms\"", "\"swing\"", "\"swingPercent\"", "\"tempo\"", "\"title\"", "\"version\""};
    // Each search starts where the last key was found, so a key that comes too early is not seen
    // and gives -1. Taking the larger position keeps one missing key from sending the search back
    // to the start. The quotes in the keys keep "swing" from matching inside "swingPercent".
    qsizetype at = 0;
    for (const QString& key : keys) {
        const qsizetype next = text.indexOf(key, at);
        EXPECT_GT(next, at) << key.toStdString() << " out of order";
        at = std::max(at, next);
    }
    // The shared prefix covers the native keys in one search: chances, auxiliary notes and the
    // seed are left out when the groove has none.
    EXPECT_FALSE(text.contains(QLatin1String("native")));
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));
    const json::Value back = json::parse(d.encoded());
    EXPECT_EQ(back["measures"][0]["data"]["kick"][1], json::Value::array({nullptr, nullptr, nullptr, "accent"}));
}

TEST(ExerciseDocument, RoundTripKeepsWhatTheGridHoldsAndTheNativeFields) {
    const Groove original = richGroove();
    const ExerciseDocument document(original);

    ASSERT_TRUE(document.nativeProbability);
    // Chances follow the order of the notes, not their place: measure 0 beat 3, then measure 1
    // beat 0, then measure 0 beat 1. Each stores the note's id besides its place and role.
    EXPECT_EQ(*document.nativeProbability,
              (std::vector<ExerciseDocument::Chance>{{0, 3, 0, DrumRole::snare, 0.25, uuid(2)},
                                                      {1, 0, 0, DrumRole::crash, 1.0, uuid(5)},
                                                      {0, 1, 3, DrumRole::cowbell, 0.5, uuid(10)}}));
    ASSERT_TRUE(document.nativeAuxiliary);
    // Cowbell and tambourine have no lane, so they are stored as whole notes. The cowbell's chance
    // is still listed above with the others.
    EXPECT_EQ(*document.nativeAuxiliary, (std::vector<GrooveNote>{original.notes[9], original.notes[10]}));
    const json::Value written = json::parse(document.encoded());
    EXPECT_EQ(written["nativeVariationSeed"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(written["nativeProbability"][0]["noteID"], "00000000-0000-4000-8000-000000000002");
    // Cross-stick and snare share one lane, and the word in the slot tells them apart: "cross"
    // names the cross-stick, "normal" a plain snare. The beat has three steps, yet its fourth slot
    // is written with what it holds.
    EXPECT_EQ(written["measures"][0]["data"]["snare"][2], json::Value::array({nullptr, nullptr, "cross", "normal"}));
    EXPECT_EQ(written["measures"][1]["data"]["cym"][5], json::Value::array({nullptr, nullptr, nullptr, "ride"}));

    const Groove back = ExerciseDocument::read(document.encoded());

    EXPECT_EQ(back.title, original.title);
    EXPECT_EQ(back.note, original.note);
    EXPECT_EQ(back.tempo, original.tempo);
    EXPECT_EQ(back.swing, original.swing);
    EXPECT_EQ(back.bars, 2);
    EXPECT_EQ(back.beats, 6);
    EXPECT_EQ(back.denominator, 8);
    EXPECT_EQ(back.grouping, original.grouping);
    EXPECT_EQ(back.subdivisions, original.subdivisions);
    EXPECT_EQ(back.variationSeed, original.variationSeed);
    // Marks come back by measure, beat and slot.
    EXPECT_EQ(back.sticking, (std::vector<StickingMark>{{0, 2, 0, StickingMark::Hand::right},
                                                         {1, 0, 1, StickingMark::Hand::left}}));
    // Flags absent in the groove come back as computed.
    EXPECT_EQ(back.showToms, true);
    EXPECT_EQ(back.showPercussion, true);
    EXPECT_EQ(back.showSticking, true);
    EXPECT_EQ(back.showCount, false);

    // Notes by measure, lane (cym, rack, floor, snare, kick), beat and slot; the percussion
    // family last; a lane's own word comes back as "normal".
    const QString n = QStringLiteral("normal");
    EXPECT_EQ(cells(back), (std::vector<Cell>{
                               {DrumRole::hatClosed, 0, 0, 2, n},
                               {DrumRole::hatOpen, 0, 4, 1, n},
                               {DrumRole::cross, 0, 2, 2, n},
                               {DrumRole::snare, 0, 2, 3, n},
                               {DrumRole::snare, 0, 3, 0, QStringLiteral("ghost")},
                               {DrumRole::kick, 0, 0, 0, QStringLiteral("accent")},
                               {DrumRole::crash, 1, 0, 0, n},
                               {DrumRole::ride, 1, 5, 3, n},
                               {DrumRole::rack, 1, 1, 3, QStringLiteral("flam")},
                               {DrumRole::floor, 1, 2, 1, QStringLiteral("accent")},
                               {DrumRole::cowbell, 0, 1, 3, QStringLiteral("accent")},
                               {DrumRole::tambourine, 1, 4, 1, n},
                           }));
    // Probabilities return to their notes with those notes' ids; auxiliary notes keep theirs.
    EXPECT_EQ(find(back, DrumRole::snare)->probability, std::nullopt);
    // Taken by index, since find() would stop at the earlier snare. Index 4 is the fifth entry of
    // the list checked above.
    const GrooveNote* ghost = &back.notes[4];
    EXPECT_EQ(ghost->probability, 0.25);
    EXPECT_EQ(ghost->id, uuid(2));
    EXPECT_EQ(find(back, DrumRole::crash)->probability, 1.0);
    EXPECT_EQ(find(back, DrumRole::crash)->id, uuid(5));
    EXPECT_EQ(find(back, DrumRole::cowbell)->probability, 0.5);
    EXPECT_EQ(find(back, DrumRole::cowbell)->id, uuid(10));
    EXPECT_EQ(find(back, DrumRole::tambourine)->id, uuid(11));
    // The kick has no chance and is not auxiliary, so nothing in the document stores its id and
    // reading makes a new one.
    EXPECT_NE(find(back, DrumRole::kick)->id, uuid(1));

    // Writing the read groove again gives the same document.
    EXPECT_EQ(ExerciseDocument(back), document);
}

// The stick lane is part of the grid even without marks, so reading cannot tell "no list" from
// "empty list" and returns the latter. Code that compares a groove with its reread copy must
// expect this difference.
TEST(ExerciseDocument, GrooveWithoutStickingReadsBackWithAnEmptyList) {
    const Groove g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::kick, 0, 0, 0}});
    ASSERT_FALSE(g.sticking);
    EXPECT_EQ(ExerciseDocument(g).groove().sticking, std::vector<StickingMark>{});
}

// The constructor does the checking, so a groove that cannot be written fails before there is any
// document.
TEST(ExerciseDocument, GroovesTheFormatCannotCarryAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Groove&)> change;
        QString expected;
    };
    // Returns an edit that adds one note to bar 0. Everything is captured by value because the
    // edit runs later, in the loop; the articulation pointer stays valid since string literals
    // live as long as the program.
    const auto add = [](DrumRole role, qint64 beat, qint64 step, const char* articulation = "normal") {
        return [=](Groove& g) { g.notes.push_back(GrooveNote::make(role, 0, beat, step, articulation)); };
    };
    // Joins two edits into one, for collisions that need two new notes in the same slot.
    const auto both = [](std::function<void(Groove&)> a, std::function<void(Groove&)> b) {
        return [=](Groove& g) { a(g); b(g); };
    };
    // A slot holds one word, and for a crash or cross-stick that word names the instrument. An
    // accent or flam on them has no room and counts as a collision, as do two notes of one lane in
    // the same slot. A clap may share the place of a kick because it goes to the auxiliary list.
    // Cases that change the meter also resize the subdivisions, so that the limit is what fails.
    const std::vector<Case> cases = {
        {"crash accented", add(DrumRole::crash, 1, 0, "accent"), kCollision},
        {"crash with its own word", add(DrumRole::crash, 1, 0, "crash"), "ok"},
        {"cross-stick flam", add(DrumRole::cross, 1, 0, "flam"), kCollision},
        {"closed hat and ride together", both(add(DrumRole::hatClosed, 2, 1), add(DrumRole::ride, 2, 1)), kCollision},
        {"snare and cross-stick together", both(add(DrumRole::cross, 2, 1), add(DrumRole::snare, 2, 1)), kCollision},
        {"two kicks in one slot", add(DrumRole::kick, 0, 0), kCollision},
        {"two sticking marks in one slot",
         [](Groove& g) {
             g.sticking = std::vector<StickingMark>{{0, 1, 1, StickingMark::Hand::left},
                                                    {0, 1, 1, StickingMark::Hand::right}};
         },
         kCollision},
        {"a percussion note may share a slot", add(DrumRole::clap, 0, 0), "ok"},
        {"slot 3 of a triplet beat", [add](Groove& g) { g.subdivisions[1] = 3; add(DrumRole::snare, 1, 3)(g); }, "ok"},
        {"step 4", add(DrumRole::snare, 1, 4), kInvalid},
        {"negative step", add(DrumRole::snare, 1, -1), kInvalid},
        {"beat past the bar", add(DrumRole::snare, 4, 0), kInvalid},
        {"sticking past the bar",
         [](Groove& g) { g.sticking = std::vector<StickingMark>{{1, 0, 0, StickingMark::Hand::left}}; }, kInvalid},
        {"unknown articulation", add(DrumRole::snare, 1, 1, "rimshot"), kInvalid},
        {"7/16", [](Groove& g) { g.beats = 7; g.denominator = 16; g.subdivisions.assign(7, 4); }, kInvalid},
        {"17 bars", [](Groove& g) { g.bars = 17; g.subdivisions.assign(17 * 4, 4); }, kInvalid},
        {"13 beats", [](Groove& g) { g.beats = 13; g.subdivisions.assign(13, 4); }, kInvalid},
        {"a subdivision short", [](Groove& g) { g.subdivisions.pop_back(); }, kInvalid},
        {"a subdivision of 5", [](Groove& g) { g.subdivisions[0] = 5; }, kInvalid},
        {"tempo 29", [](Groove& g) { g.tempo = 29; }, kInvalid},
        {"tempo not a number", [](Groove& g) { g.tempo = std::nan(""); }, kInvalid},
        {"swing 75", [](Groove& g) { g.swing = 75; }, "ok"},
        {"swing 76", [](Groove& g) { g.swing = 76; }, kInvalid},
        {"grouping 3 + 2 of four beats", [](Groove& g) { g.grouping = std::vector<qint64>{3, 2}; }, kInvalid},
        {"auxiliary note off the grid", add(DrumRole::clap, 1, 4), kInvalid},
        {"probability above one", [](Groove& g) { g.notes[0].probability = 1.5; }, kInvalid},
    };
    for (const Case& c : cases) {
        // The kick at beat 0, step 0 is the partner for "two kicks in one slot" and the note that
        // gets the probability of 1.5. A fresh groove per case keeps the edits apart.
        Groove g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::kick, 0, 0, 0}});
        c.change(g);
        EXPECT_EQ(outcome([&] { (void)ExerciseDocument(g); }), c.expected) << c.name;
    }
}

TEST(ExerciseDocument, StepThreeOfATripletBeatReadsBackAsStepThree) {
    // The beat has steps 0 to 2, but the grid stores four slots per beat whatever the subdivision.
    // The note in slot 3 is kept with its step, while activeNotes() leaves it out.
    Groove g = groove(4, 4, {4, 3, 4, 4}, {{DrumRole::snare, 0, 1, 3}});
    const Groove back = ExerciseDocument(g).groove();
    ASSERT_EQ(back.notes.size(), 1u);
    EXPECT_EQ(back.notes[0].step, 3);
    EXPECT_TRUE(back.activeNotes().empty());
}

// Limits are tested on both sides: tempo 30 to 240, swingPercent 50 to 75, up to 16 measures and
// up to 12 beats. A grouping must be present with positive parts that add up to the beats, or be
// absent; 0 + 4 has the right sum and is still refused. When swingPercent is there, swing is not
// checked against the limits, so a swing of 90 passes.
TEST(ExerciseDocument, ReadingChecksEveryFieldStrictly) {
    struct Case {
        const char* name;
        std::function<void(json::Value&)> edit;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"as written", [](json::Value&) {}, "ok"},
        {"swing alone is read", [](json::Value& v) { v.erase("swingPercent"); v["swing"] = 60; }, "ok"},
        {"no swing at all", [](json::Value& v) { v.erase("swingPercent"); v.erase("swing"); }, "ok"},
        {"swingPercent 80", [](json::Value& v) { v["swingPercent"] = 80; }, kInvalid},
        {"swingPercent 75", [](json::Value& v) { v["swingPercent"] = 75; }, "ok"},
        {"swingPercent 75.01", [](json::Value& v) { v["swingPercent"] = 75.01; }, kInvalid},
        {"swingPercent 50", [](json::Value& v) { v["swingPercent"] = 50; }, "ok"},
        {"swingPercent 49.99", [](json::Value& v) { v["swingPercent"] = 49.99; }, kInvalid},
        {"swingPercent wins over swing", [](json::Value& v) { v["swing"] = 90; }, "ok"},
        {"version 2", [](json::Value& v) { v["version"] = 2; }, kInvalid},
        {"den 16", [](json::Value& v) { v["meter"]["den"] = 16; }, kInvalid},
        {"num 0", [](json::Value& v) { v["meter"]["num"] = 0; }, kInvalid},
        {"no measures", [](json::Value& v) { v["measures"] = json::Value::array(); }, kInvalid},
        {"tempo 241", [](json::Value& v) { v["tempo"] = 241; }, kInvalid},
        {"tempo 240", [](json::Value& v) { v["tempo"] = 240; }, "ok"},
        {"tempo 30", [](json::Value& v) { v["tempo"] = 30; }, "ok"},
        {"tempo 29.99", [](json::Value& v) { v["tempo"] = 29.99; }, kInvalid},
        {"16 measures", [](json::Value& v) { repeatMeasures(v, 16); }, "ok"},
        {"17 measures", [](json::Value& v) { repeatMeasures(v, 17); }, kInvalid},
        {"12 beats", [](json::Value& v) { widenTo(v, 12); }, "ok"},
        {"13 beats", [](json::Value& v) { widenTo(v, 13); }, kInvalid},
        {"grouping 2 + 2", [](json::Value& v) { v["meter"]["grouping"] = {2, 2}; }, "ok"},
        {"grouping 3 + 2", [](json::Value& v) { v["meter"]["grouping"] = {3, 2}; }, kInvalid},
        {"grouping empty", [](json::Value& v) { v["meter"]["grouping"] = json::Value::array(); }, kInvalid},
        {"grouping 5", [](json::Value& v) { v["meter"]["grouping"] = {5}; }, kInvalid},
        {"grouping 0 + 4", [](json::Value& v) { v["meter"]["grouping"] = {0, 4}; }, kInvalid},
        {"stick slot X", [](json::Value& v) { v["measures"][0]["data"]["stick"][0][0] = "X"; }, kInvalid},
        {"stick slot L", [](json::Value& v) { v["measures"][0]["data"]["stick"][0][0] = "L"; }, "ok"},
        {"lane named hat", [](json::Value& v) { v["measures"][0]["data"]["hat"] = v["measures"][0]["data"]["cym"]; },
         kInvalid},
        {"lanes may be missing", [](json::Value& v) { v["measures"][0]["data"].erase("cym"); }, "ok"},
        {"three beat entries", [](json::Value& v) { v["measures"][0]["data"]["kick"].erase(3); }, kInvalid},
        {"five slots", [](json::Value& v) { v["measures"][0]["data"]["rack"][0].push_back(nullptr); }, kInvalid},
        {"cym word cross", [](json::Value& v) { v["measures"][0]["data"]["cym"][0][0] = "cross"; }, kInvalid},
        {"kick word open", [](json::Value& v) { v["measures"][0]["data"]["kick"][0][1] = "open"; }, kInvalid},
        {"subdivision 5", [](json::Value& v) { v["measures"][0]["subdivisions"][0] = 5; }, kInvalid},
        {"three subdivisions", [](json::Value& v) { v["measures"][0]["subdivisions"].erase(0); }, kInvalid},
        {"probability without a note",
         [](json::Value& v) {
             // The entry is well formed and its value is in range, but no kick stands on beat 2. A
             // chance must belong to a note that exists.
             v["nativeProbability"] = {{{"bar", 0}, {"beat", 2}, {"step", 0}, {"role", "kick"}, {"value", 0.5},
                                        {"noteID", "00000000-0000-4000-8000-000000000001"}}};
         },
         kInvalid},
        {"probability 1.5",
         [](json::Value& v) {
             v["nativeProbability"] = {{{"bar", 0}, {"beat", 0}, {"step", 0}, {"role", "kick"}, {"value", 1.5},
                                        {"noteID", "00000000-0000-4000-8000-000000000001"}}};
         },
         kInvalid},
        {"probability 0",
         [](json::Value& v) {
             // Zero is a valid chance, so the range includes both ends: 1.0 passes in the round
             // trip and 1.5 fails above.
             v["nativeProbability"] = {{{"bar", 0}, {"beat", 0}, {"step", 0}, {"role", "kick"}, {"value", 0},
                                        {"noteID", "00000000-0000-4000-8000-000000000001"}}};
         },
         "ok"},
        {"auxiliary kick",
         [](json::Value& v) { v["nativeAuxiliary"] = {GrooveNote::make(DrumRole::kick, 0, 0, 1, "normal").toJson()}; },
         kInvalid},
        {"auxiliary past the beat's steps",
         [](json::Value& v) {
             // Two steps allow 0 and 1, so step 2 is too far. Auxiliary notes are held to the
             // beat's real steps, unlike lane notes, which may use all four slots.
             v["measures"][0]["subdivisions"][2] = 2;
             v["nativeAuxiliary"] = {GrooveNote::make(DrumRole::clap, 0, 2, 2, "normal").toJson()};
         },
         kInvalid},
        {"auxiliary ghost clap",
         [](json::Value& v) { v["nativeAuxiliary"] = {GrooveNote::make(DrumRole::clap, 0, 2, 1, "ghost").toJson()}; },
         "ok"},
        {"auxiliary with probability 2",
         [](json::Value& v) {
             // The clap stands on a free and valid place, so the probability of 2 is the one thing
             // wrong with it.
             GrooveNote n = GrooveNote::make(DrumRole::clap, 0, 2, 1, "normal");
             n.probability = 2;
             v["nativeAuxiliary"] = {n.toJson()};
         },
         kInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { ExerciseDocument::read(documentJson(c.edit)); }), c.expected) << c.name;

    // The table shows just that a document is accepted. These two reads also check the value: 60
    // taken from swing when swingPercent is missing, and 50, straight time, when both are.
    const Groove swung = ExerciseDocument::read(documentJson([](json::Value& v) {
        v.erase("swingPercent");
        v["swing"] = 60;
    }));
    EXPECT_EQ(swung.swing, 60);
    const Groove straight = ExerciseDocument::read(documentJson([](json::Value& v) {
        v.erase("swingPercent");
        v.erase("swing");
    }));
    EXPECT_EQ(straight.swing, 50);
}

// Here a field is missing or has the wrong JSON type, which raises DecodingError instead of the
// format's own failure. Callers have to handle both. A Boolean version is refused too, so true
// does not pass for 1.
TEST(ExerciseDocument, ShapeErrorsAreTheJsonReadersOwn) {
    const std::vector<std::pair<const char*, std::function<void(json::Value&)>>> cases = {
        {"no title", [](json::Value& v) { v.erase("title"); }},
        {"null tempo", [](json::Value& v) { v["tempo"] = nullptr; }},
        {"Boolean version", [](json::Value& v) { v["version"] = true; }},
        {"number in a slot", [](json::Value& v) { v["measures"][0]["data"]["kick"][0][0] = 1; }},
        {"lane not a list", [](json::Value& v) { v["measures"][0]["data"]["kick"] = "x"; }},
        {"no data", [](json::Value& v) { v["measures"][0].erase("data"); }},
        {"bad note id", [](json::Value& v) {
             v["nativeProbability"] = {{{"bar", 0}, {"beat", 0}, {"step", 0}, {"role", "kick"}, {"value", 0.5},
                                        {"noteID", "not-a-uuid"}}};
         }},
    };
    for (const auto& [name, edit] : cases)
        EXPECT_THROW(ExerciseDocument::read(documentJson(edit)), common::DecodingError) << name;
    // Valid JSON with a list at the top also counts as the wrong shape.
    EXPECT_THROW(ExerciseDocument::read(QByteArray("[1, 2]")), common::DecodingError);
}

TEST(ExerciseDocument, OversizedInputIsRefusedBeforeDecoding) {
    const QByteArray valid = documentJson([](json::Value&) {});
    // Padded to the limit exactly it still reads.
    const QByteArray atLimit = valid + QByteArray(ExerciseDocument::maximumReadBytes - valid.size(), ' ');
    EXPECT_EQ(outcome([&] { ExerciseDocument::read(atLimit); }), "ok");
    // One byte more, even of broken JSON, is the format's refusal and not a parse error.
    const QByteArray over(ExerciseDocument::maximumReadBytes + 1, '{');
    EXPECT_EQ(outcome([&] { ExerciseDocument::read(over); }), kInvalid);
}

// A chance finds its note by place and role, not by the stored id. With two claps in one place,
// the entries 0.2 with id 1 and 0.7 with id 2 both land on the first clap, and the later one
// stays. The second clap keeps its own id from the auxiliary list, so both end up with id 2. Code
// that looks notes up by id after reading must allow for this.
TEST(ExerciseDocument, ChancesForOnePlaceAllGoToTheFirstNoteThere) {
    Groove g = groove(4, 4, {4, 4, 4, 4}, {});
    // Two claps may share a place because auxiliary notes are kept in a list; two kicks here would
    // be a collision.
    g.notes = {note(1, DrumRole::clap, 0, 1, 0, "normal", 0.2), note(2, DrumRole::clap, 0, 1, 0, "accent", 0.7)};
    const Groove back = ExerciseDocument(g).groove();
    ASSERT_EQ(back.notes.size(), 2u);
    EXPECT_EQ(back.notes[0].probability, 0.7);
    EXPECT_EQ(back.notes[0].id, uuid(2));
    EXPECT_EQ(back.notes[1].id, uuid(2));
    EXPECT_EQ(back.notes[1].articulation, "accent");
}

// The sentence is the key: fromText() gives a failure for an exact match and nothing for other
// text, including the same sentence in lower case or an empty string. Rewording a sentence
// therefore breaks the link for text stored earlier.
TEST(ExerciseDocument, FailureIsMadeFromItsOwnSentencesOnly) {
    EXPECT_EQ(ExerciseFailure::fromText(kInvalid)->kind(), ExerciseFailure::Kind::invalid);
    EXPECT_EQ(ExerciseFailure::fromText(kCollision)->kind(), ExerciseFailure::Kind::collision);
    EXPECT_FALSE(ExerciseFailure::fromText(kInvalid.toLower()));
    EXPECT_FALSE(ExerciseFailure::fromText(QString()));
}

} // namespace exercisedocumenttests
