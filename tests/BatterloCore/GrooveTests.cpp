/*
 * Covers a groove as data and as a timeline: its defaults, reading and writing JSON, which notes
 * count as active, and the conversion between steps and time. Reading is strict about types and
 * required keys but accepts any number in range of its type, so notes outside the grid are stored
 * and only filtered out by activeNotes. Swing moves the middle step of a beat, and time and
 * playbackStep have to agree on where that step starts. The remaining cases feed in extreme counts
 * to show that index and time arithmetic copes with them.
 */
#include "BatterloCore/Groove.h"
#include "Common/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace batterlo;
namespace json = common::json;

namespace {

// Carries none of the optional keys, so tests can add one or spoil one without side effects from
// the others.
json::Value minimalGroove() {
    return json::parse(std::string_view(R"({"title":"T","tempo":120,"swing":50,"bars":1,"beats":4,"denominator":4,
                           "subdivisions":[4,4,4,4],"notes":[]})"));
}

// The id is in lower case on purpose, since writing turns it into upper case.
json::Value noteJson(const char* role = "kick") {
    return json::Value{{"id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}, {"role", role}, {"bar", 0},
                       {"beat", 0}, {"step", 0}, {"articulation", "normal"}};
}

std::vector<DrumRole> roles(const std::vector<GrooveNote>& notes) {
    std::vector<DrumRole> out;
    for (const auto& n : notes)
        out.push_back(n.role);
    return out;
}

} // namespace

TEST(Groove, DefaultGroove) {
    const Groove g;
    EXPECT_EQ(g.title, "First Groove");
    EXPECT_EQ(g.tempo, 82);
    EXPECT_EQ(g.swing, 50);
    EXPECT_EQ(g.bars, 1);
    EXPECT_EQ(g.beats, 4);
    EXPECT_EQ(g.denominator, 4);
    EXPECT_EQ(g.subdivisions, (std::vector<qint64>{4, 4, 4, 4}));
    ASSERT_EQ(g.notes.size(), 12u);
    const auto K = DrumRole::kick, S = DrumRole::snare, H = DrumRole::hatClosed;
    // The notes come in threes per beat: a kick or snare with a closed hat on step 0, then a hat
    // on step 2.
    EXPECT_EQ(roles(g.notes), (std::vector<DrumRole>{K, H, H, S, H, H, K, H, H, S, H, H}));
    for (size_t i = 0; i < g.notes.size(); ++i) {
        const auto& n = g.notes[i];
        EXPECT_EQ(n.bar, 0);
        // Note 5, for example, falls on beat 1 and, as 5 % 3 is 2, on step 2.
        EXPECT_EQ(n.beat, qint64(i / 3));
        EXPECT_EQ(n.step, i % 3 == 2 ? 2 : 0);
        EXPECT_EQ(n.articulation, "normal");
        EXPECT_FALSE(n.probability);
        EXPECT_FALSE(n.id.isNull());
    }
    EXPECT_NE(g.notes[0].id, g.notes[1].id);
    EXPECT_EQ(g.activeNotes().size(), 12u);

    // Optional fields that are unset are left out entirely, not written as null.
    const auto v = g.toJson();
    for (const char* key : {"variationSeed", "note", "sticking", "grouping", "showToms", "showPercussion",
                            "showSticking", "showCount"})
        EXPECT_FALSE(v.contains(key)) << key;
    for (const char* key : {"title", "tempo", "swing", "bars", "beats", "denominator", "subdivisions", "notes"})
        EXPECT_TRUE(v.contains(key)) << key;
}

TEST(Groove, JsonRoundTripKeepsEverything) {
    Groove g;
    // The largest 64-bit value fits neither a signed integer nor a double exactly, so any detour
    // through those types would change it.
    g.variationSeed = std::numeric_limits<std::uint64_t>::max();
    g.note = "loose";
    g.sticking = std::vector<StickingMark>{{0, 1, 2, StickingMark::Hand::left}, {0, 0, 0, StickingMark::Hand::right}};
    g.tempo = 97.5;
    g.grouping = std::vector<qint64>{2, 2, 3};
    g.showToms = true;
    g.showPercussion = false;
    g.showSticking = true;
    g.showCount = false;
    g.notes[3].probability = 0.25;
    g.notes[4].articulation = "flam";
    const std::string text = json::write(g.toJson());
    EXPECT_NE(text.find("\"variationSeed\":18446744073709551615"), std::string::npos);
    const Groove back = Groove::fromJson(json::parse(text));
    EXPECT_EQ(back, g);
    EXPECT_EQ(back.variationSeed, std::numeric_limits<std::uint64_t>::max());
}

TEST(Groove, NoteIdsWrittenUpperCaseReadInEitherCase) {
    auto v = minimalGroove();
    v["notes"] = json::Value::array({noteJson()});
    const Groove g = Groove::fromJson(v);
    ASSERT_EQ(g.notes.size(), 1u);
    EXPECT_EQ(g.toJson()["notes"][0]["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(Groove, StickingAbsentEmptyAndNull) {
    auto v = minimalGroove();
    EXPECT_FALSE(Groove::fromJson(v).sticking);
    EXPECT_FALSE(Groove::fromJson(v).toJson().contains("sticking"));
    v["sticking"] = json::Value::array();
    // Present but empty is a state of its own and has to survive a round trip, whereas null reads
    // the same as a missing key.
    const Groove empty = Groove::fromJson(v);
    ASSERT_TRUE(empty.sticking);
    EXPECT_TRUE(empty.sticking->empty());
    EXPECT_EQ(empty.toJson()["sticking"], json::Value::array());
    v["sticking"] = nullptr;
    EXPECT_FALSE(Groove::fromJson(v).sticking);
    v["sticking"] = json::parse(std::string_view(R"([{"bar":0,"beat":1,"step":2,"hand":"L"}])"));
    const Groove one = Groove::fromJson(v);
    EXPECT_EQ(one.sticking, (std::vector<StickingMark>{{0, 1, 2, StickingMark::Hand::left}}));
    EXPECT_EQ(one.toJson()["sticking"][0]["hand"], "L");
}

TEST(Groove, ReadingAcceptsOddDataAsItStands) {
    auto v = minimalGroove();
    // None of these numbers makes sense as a grid, but each has the right type, and that is all
    // reading asks for.
    v["bars"] = 0;
    v["beats"] = -3;
    v["subdivisions"] = json::Value::array({7});
    v["unknownKey"] = "ignored";
    auto note = noteJson();
    note["probability"] = 4.5;
    note["extra"] = 1;
    v["notes"] = json::Value::array({note});
    v["notes"][0]["bar"] = 9;
    const Groove g = Groove::fromJson(v);
    EXPECT_EQ(g.bars, 0);
    EXPECT_EQ(g.beats, -3);
    EXPECT_EQ(g.subdivisions, std::vector<qint64>{7});
    EXPECT_EQ(g.notes[0].probability, 4.5);
    // With zero bars no cell lies inside the grid, so the stored note is not active.
    EXPECT_TRUE(g.activeNotes().empty());
    EXPECT_EQ(Groove::fromJson(minimalGroove()).notes.size(), 0u);
}

TEST(Groove, ReadingFailsAsAWhole) {
    struct Case {
        const char* what;
        std::function<void(json::Value&)> spoil;
    };
    // Each case breaks one thing in an otherwise valid groove. Types are not coerced: true does
    // not count as 1, and 4.5 is not cut down to 4.
    const std::vector<Case> cases{
        {"missing notes", [](json::Value& v) { v.erase("notes"); }},
        {"missing title", [](json::Value& v) { v.erase("title"); }},
        {"null title", [](json::Value& v) { v["title"] = nullptr; }},
        {"missing subdivisions", [](json::Value& v) { v.erase("subdivisions"); }},
        {"string tempo", [](json::Value& v) { v["tempo"] = "120"; }},
        {"boolean bars", [](json::Value& v) { v["bars"] = true; }},
        {"fractional beats", [](json::Value& v) { v["beats"] = 4.5; }},
        {"negative seed", [](json::Value& v) { v["variationSeed"] = -1; }},
        {"number as show switch", [](json::Value& v) { v["showCount"] = 1; }},
        {"role given as label", [](json::Value& v) { v["notes"] = json::Value::array({noteJson("Kick")}); }},
        {"role in other case", [](json::Value& v) { v["notes"] = json::Value::array({noteJson("hatopen")}); }},
        {"bad uuid", [](json::Value& v) {
             auto n = noteJson();
             n["id"] = "not-a-uuid";
             v["notes"] = json::Value::array({n});
         }},
        {"braced uuid", [](json::Value& v) {
             // QUuid itself accepts braces, so refusing this form takes a check beyond its parser.
             auto n = noteJson();
             n["id"] = "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}";
             v["notes"] = json::Value::array({n});
         }},
        {"note missing articulation", [](json::Value& v) {
             // A valid note comes first, to show that one bad element rejects the whole groove
             // instead of being skipped.
             auto n = noteJson();
             n.erase("articulation");
             v["notes"] = json::Value::array({noteJson(), n});
         }},
        {"string step", [](json::Value& v) {
             auto n = noteJson();
             n["step"] = "1";
             v["notes"] = json::Value::array({n});
         }},
        {"lower-case hand", [](json::Value& v) { v["sticking"] = json::parse(std::string_view(R"([{"bar":0,"beat":0,"step":0,"hand":"r"}])")); }},
        {"mark missing hand", [](json::Value& v) { v["sticking"] = json::parse(std::string_view(R"([{"bar":0,"beat":0,"step":0}])")); }},
        {"not an object", [](json::Value& v) { v = json::Value::array(); }},
    };
    for (const auto& c : cases) {
        // A new value for each case keeps one case's damage out of the next.
        auto v = minimalGroove();
        c.spoil(v);
        EXPECT_THROW(Groove::fromJson(v), common::DecodingError) << c.what;
    }
}

TEST(Groove, ActiveNotesSkipCellsOutsideTheGrid) {
    Groove g;
    g.notes.clear();
    // Appends directly to the list, so cells outside the grid get in unchecked.
    const auto add = [&](qint64 bar, qint64 beat, qint64 step) {
        g.notes.push_back(GrooveNote::make(DrumRole::ride, bar, beat, step, "normal"));
    };
    add(0, 3, 3); // inside
    add(0, 0, 4); // step past the beat's four steps
    add(1, 0, 0); // bar equal to bars
    add(0, -1, 0);
    add(0, 4, 0);
    add(-1, 0, 0);
    add(0, 1, -1);
    add(0, 2, 1); // inside
    const auto text = json::write(g.toJson());
    const Groove back = Groove::fromJson(json::parse(text));
    // Out-of-grid notes survive writing and reading; being inactive does not delete them.
    EXPECT_EQ(back.notes, g.notes);
    const auto active = back.activeNotes();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].id, g.notes[0].id);
    EXPECT_EQ(active[1].id, g.notes[7].id);

    // Missing or empty subdivision entries leave their beats without steps.
    g.subdivisions = {4, 0};
    EXPECT_EQ(g.activeNotes().size(), 0u);
    g.bars = std::numeric_limits<qint64>::max();
    g.beats = std::numeric_limits<qint64>::max();
    // Bar and beat are both within their ranges here, so only the missing subdivision entry can
    // exclude the note. Computing bar × beats + beat in 64 bits would overflow.
    g.notes = {GrooveNote::make(DrumRole::kick, g.bars - 1, g.beats - 1, 0, "normal")};
    EXPECT_TRUE(g.activeNotes().empty());
}

TEST(Groove, HandFindsTheFirstMark) {
    Groove g;
    EXPECT_FALSE(g.hand(0, 0, 0));
    // When a cell has two marks, the earlier one in the list counts.
    g.sticking = std::vector<StickingMark>{{0, 0, 1, StickingMark::Hand::left}, {0, 0, 1, StickingMark::Hand::right},
                                           {9, 9, 9, StickingMark::Hand::right}};
    EXPECT_EQ(g.hand(0, 0, 1), StickingMark::Hand::left);
    EXPECT_EQ(g.hand(9, 9, 9), StickingMark::Hand::right); // not checked against the grid
    EXPECT_FALSE(g.hand(0, 0, 0));
}

TEST(Groove, SwingAndNoteTimes) {
    Groove g;
    g.tempo = 120;
    g.swing = 60;
    // A beat lasts 0.5 s at tempo 120. Swing 60 puts step 2 at 0.6 of it, 0.3 s, while steps 1 and
    // 3 stay at their even quarters, 0.125 and 0.375 s.
    const double expected[] = {0, 0.125, 0.3, 0.375};
    for (qint64 step = 0; step < 4; ++step)
        EXPECT_DOUBLE_EQ(g.time(GrooveNote::make(DrumRole::kick, 0, 0, step, "normal")), expected[step]) << step;
    EXPECT_DOUBLE_EQ(g.time(GrooveNote::make(DrumRole::kick, 0, 1, 2, "normal")), 0.5 + 0.3);
    g.swing = 50;
    EXPECT_DOUBLE_EQ(g.time(GrooveNote::make(DrumRole::kick, 0, 0, 2, "normal")), 0.25);

    struct Case {
        qint64 n;
        qint64 denominator;
        qint64 step;
        double fraction; // start within the beat at swing 70
    };
    // Only the step at exactly half of an even count moves to 0.7, and only over denominator 4.
    // Step 3 of 8 stays at 3/8, and counts of 3 and 5 have no middle step. With denominators 8 and
    // 2 the middle stays at 0.5.
    const Case cases[] = {
        {2, 4, 1, 0.7}, {8, 4, 4, 0.7}, {8, 4, 3, 0.375}, {3, 4, 1, 1.0 / 3}, {6, 4, 3, 0.7},
        {4, 8, 2, 0.5}, {4, 2, 2, 0.5}, {5, 4, 2, 0.4},
    };
    for (const auto& c : cases) {
        Groove s;
        s.tempo = 60;
        s.swing = 70;
        s.denominator = c.denominator;
        s.subdivisions = {c.n, c.n, c.n, c.n};
        // Tempo counts quarter notes, so at 60 a beat lasts 0.5 s over 8 and 2 s over 2.
        const double beatLength = 60.0 / 60 * 4 / double(c.denominator);
        EXPECT_DOUBLE_EQ(s.time(GrooveNote::make(DrumRole::kick, 0, 0, c.step, "normal")), c.fraction * beatLength)
            << c.n << "/" << c.denominator << " step " << c.step;
    }
}

TEST(Groove, Durations) {
    Groove g;
    // Four quarter beats of 60/82 s each make about 2.93 s.
    EXPECT_NEAR(g.duration(), 240.0 / 82, 1e-12);
    g.tempo = 120;
    g.beats = 6;
    g.denominator = 8;
    // Six eighths of 0.25 s each.
    EXPECT_DOUBLE_EQ(g.duration(), 1.5);
    g.bars = 2;
    EXPECT_DOUBLE_EQ(g.duration(), 3.0);
    // Absurd outside values give a number, not a crash.
    g.bars = std::numeric_limits<qint64>::max();
    // The product of these two exceeds 64 bits; a wrapped integer product could come out zero or
    // negative.
    g.beats = std::numeric_limits<qint64>::max();
    EXPECT_GT(g.duration(), 0);
}

TEST(Groove, TimeOfNotesWithoutStepsIsTheBeatStart) {
    Groove g;
    g.tempo = 60;
    // Beat 1 has zero steps and beat 3 has no entry at all; in both cases the step is ignored.
    g.subdivisions = {4, 0};
    EXPECT_DOUBLE_EQ(g.time(GrooveNote::make(DrumRole::kick, 0, 1, 2, "normal")), 1.0);
    EXPECT_DOUBLE_EQ(g.time(GrooveNote::make(DrumRole::kick, 0, 3, 2, "normal")), 3.0);
    EXPECT_TRUE(std::isfinite(g.time(GrooveNote::make(DrumRole::kick, std::numeric_limits<qint64>::max(), 3, 2, "normal"))));
}

TEST(Groove, PlaybackStep) {
    Groove g;
    g.tempo = 120;
    g.swing = 60;
    struct Case {
        double fraction;
        qint64 step;
    };
    // At swing 60 the steps start at 0, 0.25, 0.6 and 0.75, so 0.55 is still step 1. A tiny
    // tolerance lets 0.5999995 count as 0.6, but 0.249 is too early for step 1. Fractions outside
    // the beat clamp to the first or last step.
    const Case cases[] = {{0.55, 1}, {0.6, 2}, {0.5999995, 2}, {0.9, 3}, {-0.2, 0}, {0, 0}, {0.2499995, 1},
                          {0.249, 0}, {0.75, 3}, {5.0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(g.playbackStep(0, 0, c.fraction), c.step) << c.fraction;
    // The beat is checked against the beat count before any lookup; otherwise beat 4 of bar 0
    // would alias beat 0 of the next bar.
    EXPECT_EQ(g.playbackStep(0, 4, 0.9), 0);
    EXPECT_EQ(g.playbackStep(0, -1, 0.9), 0);
    EXPECT_EQ(g.playbackStep(1, 0, 0.9), 0); // no entry for bar 1
    // NaN compares false with everything, so it needs a defined answer, step 0.
    EXPECT_EQ(g.playbackStep(0, 0, std::nan("")), 0);

    // Swing earlier than half: the half step wins from its own start.
    g.swing = 30;
    // The starts are now 0, 0.25, 0.3 and 0.75, leaving step 1 only a short span.
    EXPECT_EQ(g.playbackStep(0, 0, 0.3), 2);
    EXPECT_EQ(g.playbackStep(0, 0, 0.8), 3);
    EXPECT_EQ(g.playbackStep(0, 0, 0.1), 0);

    Groove t;
    t.swing = 66;
    t.subdivisions = {3, 3, 3, 3};
    // Thirds start at 0.333 and 0.667, so 0.66 falls just short of step 2.
    EXPECT_EQ(t.playbackStep(0, 0, 0.34), 1);
    EXPECT_EQ(t.playbackStep(0, 0, 0.66), 1); // triplets never swing
    EXPECT_EQ(t.playbackStep(0, 0, 0.67), 2);

    Groove odd;
    // Zero and negative counts both answer step 0, so callers get a valid number even for a beat
    // without steps.
    odd.subdivisions = {4, 0, -2, std::numeric_limits<qint64>::max()};
    EXPECT_EQ(odd.playbackStep(0, 1, 0.5), 0);
    EXPECT_EQ(odd.playbackStep(0, 2, 0.5), 0);
    EXPECT_GT(odd.playbackStep(0, 3, 0.5), 0); // huge step counts answer at once
    odd.bars = 0; // playbackStep looks at the beat range and the entry only
    EXPECT_EQ(odd.playbackStep(0, 0, 0.5), 2);
}
