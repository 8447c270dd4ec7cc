/*
 * Tests the mapping that ties a chord to a stretch of a recorded item: when it is valid, which
 * played notes it answers to, which of several mappings wins, and how it is stored. The tests
 * start from mapping(), a valid E major entry on item 1, and change single fields. Matching comes
 * in two forms, by pitch class (the note number modulo 12) or by the exact notes, chosen by the
 * last argument; the argument before it says whether the stroke goes up.
 */
#include "Fixtures.h"

#include "Veltrane/AudioLibrary/ZaveGuitarSample.h"

#include <cmath>

using namespace fixtures;

namespace {

// A mapping of an E major chord in the first two seconds of item 1 (60 s long).
ZaveGuitarSample mapping(int id = 1, ZaveGuitarStroke stroke = ZaveGuitarStroke::both) {
    // The notes reduce to pitch classes 4, 11, 4 and 8, so the chord is the set 4, 8, 11 with one
    // class doubled.
    return {uuid(id), uuid(1), QStringLiteral("E major"), 0.5, 2.5, {40, 47, 52, 56}, std::nullopt, stroke,
            std::nullopt};
}

// The second item has no info, for the case of a mapping onto audio that was never inspected.
std::vector<ZaveAudioItem> guitarLibrary() { return {item(1, 101), item(2, 102, std::nullopt)}; }

} // namespace

TEST(ZaveGuitarSample, Validation) {
    // The trailing underscore keeps the name apart from the function mapping(), which the loop
    // below has to call.
    const char* mapping_ = "Invalid guitar recording mapping or missing original";
    const char* chord = "The recorded notes do not belong to the mapped chord";
    const char* region = "Invalid audio region";
    const struct {
        const char* name;
        std::function<void(ZaveGuitarSample&, std::vector<ZaveAudioItem>&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"base", [](auto&, auto&) {}, valid},
        {"item missing", [](auto& m, auto&) { m.audioID = uuid(999); }, reason(mapping_)},
        {"asset id is not an item id", [](auto& m, auto&) { m.audioID = uuid(101); }, reason(mapping_)},
        {"item never inspected", [](auto& m, auto&) { m.audioID = uuid(2); }, reason(mapping_)},
        {"item removed", [](auto&, auto& i) { i[0].removedAt = at("2026-02-01T00:00:00Z"); }, valid},
        {"name of spaces and newlines", [](auto& m, auto&) { m.name = QStringLiteral("  \n "); }, reason(mapping_)},
        {"name of 120 characters", [](auto& m, auto&) { m.name = QString(120, QLatin1Char('x')); }, valid},
        {"name of 121 characters", [](auto& m, auto&) { m.name = QString(121, QLatin1Char('x')); }, reason(mapping_)},
        {"name of 120 accented characters",
         [](auto& m, auto&) { m.name = QString::fromUtf8("e\xCC\x81").repeated(120); }, valid},
        {"name of 119 letters with blanks around, untrimmed count",
         [](auto& m, auto&) { m.name = QStringLiteral(" ") + QString(119, QLatin1Char('x')) + QStringLiteral(" "); },
         reason(mapping_)},
        {"eight notes", [](auto& m, auto&) { m.notes = {40, 44, 47, 52, 56, 59, 64, 68}; }, valid},
        {"nine notes", [](auto& m, auto&) { m.notes = {40, 44, 47, 52, 56, 59, 64, 68, 71}; }, reason(mapping_)},
        {"no notes", [](auto& m, auto&) { m.notes.clear(); }, reason(mapping_)},
        {"note 128", [](auto& m, auto&) { m.notes.push_back(128); }, reason(mapping_)},
        {"note -1", [](auto& m, auto&) { m.notes.push_back(-1); }, reason(mapping_)},
        {"same note twice", [](auto& m, auto&) { m.notes = {40, 40}; }, valid},
        {"span of exactly 12 s",
         [](auto& m, auto&) {
             m.start = 10;
             // Exactly 12 seconds is still allowed; 12.001 in the next case is not.
             m.end = 22;
         },
         valid},
        {"span of 12.001 s",
         [](auto& m, auto&) {
             m.start = 10;
             m.end = 22.001;
         },
         reason(mapping_)},
        {"NaN span", [](auto& m, auto&) { m.end = std::nan(""); }, reason(mapping_)},
        {"span ends before it starts",
         [](auto& m, auto&) {
             // The length is -1, which does not exceed 12 seconds, so the region rule is the one
             // that refuses it.
             m.start = 5;
             m.end = 4;
         },
         reason(region)},
        {"span 0.000001 s past the end",
         [](auto& m, auto&) {
             m.start = 58;
             // A mapping shares the rounding allowance of regions at the end of the 60-second
             // item; 60.0001 below is outside it.
             m.end = 60.000001;
         },
         valid},
        {"span later past the end",
         [](auto& m, auto&) {
             m.start = 58;
             m.end = 60.0001;
         },
         reason(region)},
        {"notes within a larger chord",
         [](auto& m, auto&) {
             // These are classes 0, 4 and 7. The chord may contain classes that were not recorded,
             // here 11, but not the other way round.
             m.notes = {48, 52, 55};
             m.chordPitchClasses = std::vector<int>{0, 4, 7, 11};
         },
         valid},
        {"a note outside the chord",
         [](auto& m, auto&) {
             // Note 58 is class 10, which the chord does not contain.
             m.notes = {48, 52, 55, 58};
             m.chordPitchClasses = std::vector<int>{0, 4, 7, 11};
         },
         reason(chord)},
        {"repeated chord class",
         [](auto& m, auto&) {
             // Note 48 is class 0 and belongs to the chord, so the repeated 0 is the only fault.
             m.notes = {48};
             m.chordPitchClasses = std::vector<int>{0, 0, 4};
         },
         reason(chord)},
        {"chord class 12",
         [](auto& m, auto&) {
             m.notes = {48};
             m.chordPitchClasses = std::vector<int>{12};
         },
         reason(chord)},
        {"empty chord", [](auto& m, auto&) { m.chordPitchClasses = std::vector<int>{}; }, reason(chord)},
        {"nine chord classes",
         [](auto& m, auto&) {
             // Classes 0 to 8 are distinct and in range, and note 48 fits, so what is refused is
             // having nine of them.
             m.notes = {48};
             m.chordPitchClasses = std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
         },
         reason(chord)},
        {"name checked before notes",
         [](auto& m, auto&) {
             // Both the name and the chord are bad; the mapping sentence shows that the name is
             // looked at first.
             m.name.clear();
             m.chordPitchClasses = std::vector<int>{12};
         },
         reason(mapping_)},
    };
    for (const auto& c : cases) {
        auto m = mapping();
        auto library = guitarLibrary();
        c.change(m, library);
        EXPECT_EQ(failure([&] { m.validate(library); }), c.message) << c.name;
    }
}

TEST(ZaveGuitarSample, Matching) {
    const auto e = mapping();
    // The played notes are classes 4, 8 and 11, the same set as the mapping's. Octave, order and
    // doubling do not matter in this form.
    EXPECT_TRUE(e.matches({52, 56, 59}, false, false));
    EXPECT_TRUE(e.matches({64, 68, 71, 76}, true, false));
    EXPECT_FALSE(e.matches({52, 55, 59}, false, false)); // E minor
    EXPECT_FALSE(e.matches({52, 56}, false, false));     // a missing class

    auto three = mapping();
    three.notes = {40, 47, 52};
    // In the exact form order is still ignored, but repeats and octaves count: a second 52 fails,
    // and so does 64 in place of 52 although both are class 4.
    EXPECT_TRUE(three.matches({52, 40, 47}, false, true));
    EXPECT_FALSE(three.matches({40, 47, 52, 52}, false, true));
    EXPECT_FALSE(three.matches({40, 47, 64}, false, true));

    // The mapped chord replaces the notes' own classes.
    auto mapped = mapping();
    mapped.notes = {48, 52, 55};
    mapped.chordPitchClasses = std::vector<int>{0, 4, 7, 11};
    // Classes 0, 4, 7 and 11 equal the mapped chord. The recorded notes themselves lack 11, so the
    // next line finds no match for them.
    EXPECT_TRUE(mapped.matches({36, 40, 43, 47}, false, false));
    EXPECT_FALSE(mapped.matches({48, 52, 55}, false, false));

    const auto down = mapping(1, ZaveGuitarStroke::down);
    EXPECT_TRUE(down.matches({52, 56, 59}, false, false));
    EXPECT_FALSE(down.matches({52, 56, 59}, true, false));
    const auto up = mapping(1, ZaveGuitarStroke::up);
    EXPECT_FALSE(up.matches({52, 56, 59}, false, false));
    EXPECT_TRUE(up.matches({52, 56, 59}, true, false));

    auto removed = mapping();
    removed.removedAt = at("2026-02-01T00:00:00Z");
    // A removed mapping answers in neither form, even to its own notes.
    EXPECT_FALSE(removed.matches({52, 56, 59}, false, false));
    EXPECT_FALSE(removed.matches({40, 47, 52, 56}, false, true));
}

TEST(ZaveGuitarSample, ChoosingARecording) {
    // Stands in for a decoded recording. The number only identifies the entry that was chosen.
    struct Decoded {
        ZaveGuitarSample mapping;
        int buffer;
    };
    const std::vector<int> chord{52, 56, 59};
    const std::vector<Decoded> list = {
        {mapping(1, ZaveGuitarStroke::both), 1}, {mapping(2, ZaveGuitarStroke::up), 2},
        {mapping(3, ZaveGuitarStroke::both), 3}, {mapping(4, ZaveGuitarStroke::up), 4},
        {mapping(5, ZaveGuitarStroke::both), 5}, {mapping(6, ZaveGuitarStroke::down), 6},
    };
    EXPECT_EQ(guitarSample(list, chord, true, false)->buffer, 4);  // last up beats earlier up and any both
    // Entries 1, 3 and 5 match as well, but a mapping made for the requested direction goes before
    // one for both.
    EXPECT_EQ(guitarSample(list, chord, false, false)->buffer, 6); // the down one

    const std::vector<Decoded> onlyBoth = {{mapping(1), 1}, {mapping(2), 2}};
    // With no mapping for the direction itself, the last one that serves both is used.
    EXPECT_EQ(guitarSample(onlyBoth, chord, true, false)->buffer, 2);
    // These are classes 5, 9 and 0, which nothing in the list has. The result is then null, so
    // callers must test it before use.
    EXPECT_EQ(guitarSample(onlyBoth, {53, 57, 60}, true, false), nullptr);
    EXPECT_EQ(guitarSample(std::vector<Decoded>{}, chord, true, false), nullptr);
    // An exact-voicing request finds only the recorded notes.
    EXPECT_EQ(guitarSample(onlyBoth, chord, false, true), nullptr);
    // The four recorded notes in reverse order still count as the same voicing.
    EXPECT_EQ(guitarSample(onlyBoth, {56, 52, 47, 40}, false, true)->buffer, 2);
}

TEST(ZaveGuitarSample, Json) {
    const auto bare = mapping();
    const auto json = bare.toJson();
    EXPECT_FALSE(json.contains("chordPitchClasses"));
    EXPECT_FALSE(json.contains("removedAt"));
    EXPECT_EQ(roundTrip(bare), bare);

    auto full = mapping(2, ZaveGuitarStroke::up);
    full.chordPitchClasses = std::vector<int>{4, 8, 11};
    full.removedAt = at("2026-02-01T00:00:00Z");
    EXPECT_EQ(roundTrip(full), full);

    auto badStroke = json;
    // The stored text is case-sensitive: "up" is known, "Up" is not.
    badStroke["stroke"] = "Up";
    EXPECT_THROW(ZaveGuitarSample::fromJson(badStroke), common::DecodingError);
    auto noNotes = json;
    noNotes.erase("notes");
    EXPECT_THROW(ZaveGuitarSample::fromJson(noNotes), common::DecodingError);

    // Fixes the stored texts and their order. Changing one would make mappings already saved with
    // it unreadable.
    QStringList raws;
    for (auto s : guitarstroke::allCases)
        raws << common::json::rawValue(s);
    EXPECT_EQ(raws, (QStringList{"both", "down", "up"}));
}
