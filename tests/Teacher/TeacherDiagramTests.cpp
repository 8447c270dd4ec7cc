/*
 * Checks the JSON form of a TeacherDiagram in both directions: the least it can be read from, the
 * objects it refuses, and a fully filled value that has to survive unchanged. Each accepted value
 * goes through toJson and back through fromJson, so the two must agree on keys and types.
 */
#include "Veltrane/Teacher/TeacherDiagram.h"
#include "Common/Json.h"

#include <gtest/gtest.h>

using common::json::Value;

namespace {
Value parse(const char* text) { return common::json::parse(std::string_view(text)); }
} // namespace

TEST(TeacherDiagram, ReadsWithOnlyKindAndTitle) {
    const TeacherDiagram d = TeacherDiagram::fromJson(parse(R"({"kind":"circle","title":"Fifths","notes":null})"));
    EXPECT_EQ(d.kind, "circle");
    EXPECT_EQ(d.title, "Fifths");
    EXPECT_TRUE(d.notes.isEmpty());
    EXPECT_TRUE(d.caption.isEmpty());
    EXPECT_FALSE(d.tonic);
    EXPECT_FALSE(d.grooveNotation);

    const Value written = d.toJson();
    // Reading accepts an absent or null list, but writing puts out an empty array for it. Only
    // tonic and grooveNotation are left out when unset.
    for (const char* key : {"notes", "pitches", "stringNames", "dots", "chords", "chordFrets", "progressionFrets",
                            "durations", "strumA", "strumB", "counts", "chain"})
        EXPECT_EQ(written.at(key), Value::array()) << key;
    EXPECT_EQ(written.at("caption"), "");
    EXPECT_FALSE(written.contains("tonic"));
    EXPECT_FALSE(written.contains("grooveNotation"));
    EXPECT_EQ(TeacherDiagram::fromJson(written), d);
}

TEST(TeacherDiagram, RefusesMissingOrMistypedKeys) {
    // Each text is well-formed JSON, because parse also runs inside EXPECT_THROW and a syntax
    // error could pass for a refusal by fromJson. List elements are checked too: true is no fret
    // number.
    const char* unreadable[] = {
        R"({"kind":"circle"})",
        R"({"title":"x"})",
        R"({"kind":"circle","title":7})",
        R"({"kind":"groove","title":"x","grooveNotation":{"bars":1}})",
        R"({"kind":"chord","title":"x","notes":"C E G"})",
        R"({"kind":"chord","title":"x","chordFrets":[0,true]})",
        R"({"kind":"scale","title":"x","tonic":"C"})",
        R"({"kind":"scale","title":"x","dots":[[0,1,"x"]]})",
    };
    for (const char* text : unreadable)
        EXPECT_THROW(TeacherDiagram::fromJson(parse(text)), common::DecodingError) << text;
}

TEST(TeacherDiagram, RoundTripsEveryField) {
    TeacherDiagram d;
    d.kind = "progression";
    d.title = "ii–V–I";
    d.notes = {"Dm7", "G7", "Cmaj7"};
    d.pitches = {62, 65, 69};
    d.tonic = 2;
    d.stringNames = {"E", "A", "D", "G", "B", "e"};
    d.dots = {{0, 3, 7}};
    d.chords = {"Dm7", "G7", "C"};
    d.chordFrets = {-1, 0, 0, 2, 1, 1};
    // The empty inner list has to come back as an entry of its own.
    d.progressionFrets = {{-1, 0, 0, 2, 1, 1}, {}};
    d.durations = {1, 0.5, 2.5};
    d.strumA = {"↓", "·"};
    d.strumB = {"↑"};
    d.counts = {"4/4"};
    d.chain = {"A", "B"};
    d.grooveNotation = QStringLiteral("{\"bars\":1}");
    d.caption = "Swing feel";
    const Value written = d.toJson();
    EXPECT_TRUE(written.at("grooveNotation").is_string());
    EXPECT_EQ(written.at("tonic"), 2);
    // Going through text also tests the escaped quotes and the non-ASCII characters.
    EXPECT_EQ(TeacherDiagram::fromJson(common::json::parse(common::json::write(written))), d);
}
