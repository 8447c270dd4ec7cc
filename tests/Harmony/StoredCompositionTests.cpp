/*
 * Pins the stored JSON form of ZaveComposition and the rules its validate() enforces. Compositions
 * are built in memory, written out as JSON text, parsed and read back, then compared for equality,
 * while single members of a good document are spoiled to see what reading refuses. Reading and
 * validating are separate stages: fromJson throws on a wrong shape, validate reports values out of
 * range, and a caller needs both. The validation tables therefore edit objects directly and skip
 * JSON. They also pin which message wins when two rules are broken together.
 */
#include "HarmonyTestSupport.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Harmony/ZaveComposition.h"

#include <functional>
#include <limits>

using namespace harmonytest;
namespace cj = common::json;

namespace {

// Collects member names in the object's own iteration order. The expected lists in the tests are
// sorted by byte value, capitals before small letters, and vectors compare in order, so they match
// only while the JSON type iterates sorted.
std::vector<std::string> keys(const cj::Value& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.push_back(it.key());
    return out;
}

// Goes through text instead of handing the value straight back, so the writer and the parser are
// exercised too: number formatting, escaping and non-ASCII characters all have to survive.
ZaveComposition roundTrip(const ZaveComposition& c) {
    return ZaveComposition::fromJson(cj::parse(cj::write(c.toJson())));
}

// Turns the result of a read into a word the table can compare. Only common::DecodingError is
// caught; an exception of another type escapes and fails the test, so the callers pin the type as
// well as the failure.
QString decodeFailure(const cj::Value& v) {
    try {
        ZaveComposition::fromJson(v);
        return "ok";
    } catch (const common::DecodingError&) {
        return "decoding error";
    }
}

// Fills the optional fields and moves others off their defaults, while staying inside the ranges
// validate accepts. A field added to the stored form needs a value here: left at its default, it
// could be dropped in writing and the round trip would still compare equal.
ZaveComposition fullComposition() {
    ZaveComposition c;
    auto& h = c.harmony;
    h.keyPc = 10;
    h.view = "progression";
    h.palette = ZaveHarmonyPalette::minor;
    h.chordLevel = ZaveChordLevel::open;
    h.openFamily = ZaveOpenFamily::lush;
    h.selectedDegree = 3;
    h.droneIsSingleNote = true;
    h.inversion = 2;
    h.progressionSound = ZaveProgressionSound::both;
    h.droneFollowsProgression = true;
    // A new harmony has this optional set, so the unusual state to store is the empty one. The
    // full test checks that its key is then missing from the JSON.
    h.progressionKeysEnabled.reset();
    h.selectedStep = 2;
    h.lens = {4, ZaveChordQuality::m7b5};
    // The ♭ here is outside ASCII and the quotes in reflectionNote need escaping in JSON, so both
    // test the text form and not just the values.
    h.lensContext = ZaveLensContext{"m7♭5(add11)", {4, 7, 10, 2, 9}};
    h.reflectionWords = std::vector<QString>{"warm", "tense"};
    h.reflectionNote = "felt \"bright\"";
    h.showRelativeMinors = true;
    h.showKeySignatures = false;
    h.lensBassPitchClass = 11;
    h.droneBassPitchClass = 0;
    h.droneTonicOctaveUp = true;
    h.lensInstrument = ZaveLensInstrument::ukulele;
    // 13 here, 127 for the shape and 12 for the circle interval are the highest values validate
    // accepts, as the rows for 14, 128 and 13 show.
    h.voicingIndex = 13;
    h.guitarShapeIndex = 127;
    h.circleRelation = ZaveCircleRelation::interval;
    h.circleInterval = 12;
    // Filled by position: root 72, interval 12, answer 0, then correct and attempts at 9 each.
    // Reordering the struct's integers would shift these values without a compile error. The
    // answer of 0 is a real value and must not be stored as if it were absent.
    h.ear = {72, 12, 0, 9, 9, "fifths are easy"};
    // Only the second step gets the optional fields. The first stays plain, so one progression
    // carries both a sparse and a full step through storage.
    auto& s = h.progressionSteps[1];
    s.duration = 0.5;
    s.bassIndex = 5;
    s.paletteOverride = ZaveHarmonyPalette::major;
    s.levelOverride = ZaveChordLevel::seventh;
    s.familyOverride = ZaveOpenFamily::suspended;
    s.voicingSpacing = ZaveChordSpacing::open;
    s.bassPitchClass = 3;
    s.color = ZaveChord{2, ZaveChordQuality::dim7};
    s.colorAnchorKey = 7;
    s.colorContext = ZaveLensContext{"7sus4", {2, 7, 9, 0}};
    s.colorOrigin = "Chosen chord";
    s.colorDetail = "detail";
    // Differs on each run, so expectations have to compare with the object built here and not with
    // a fixed text.
    c.strum.originalAssetID = QUuid::createUuid();
    c.strum.articulationB = std::vector<QString>(16, "palm");
    c.gate.enabled = true;
    c.gate.patternB = std::vector<int>(16, 1);
    c.gate.selectedPattern = "B";
    c.gate.patternChain = std::vector<QString>{"A", "B"};
    c.gate.target = ZaveGateTarget::both;
    c.builtInDrumKit = ZaveBuiltInDrumKit::analog808;
    c.grooveStyle = ZaveGrooveStyle::shuffle;
    // 62.5, like the duration of 0.5 and the feel of -12.25, is exact in binary, so the equality
    // check after the trip through text does not hang on how many digits are printed.
    c.grooveDetail = 62.5;
    c.grooveVariation = 1000000;
    c.harmonyFeelMilliseconds = -12.25;
    c.progressionPluckIsStrummed = false;
    c.keyboardTone = ZaveKeyboardTone::electricPiano;
    c.usesGuitarRecordings = true;
    return c;
}

} // namespace

// An empty optional is left out altogether, not written as null. Comparing whole key lists catches
// both directions: a required key that disappears and an optional one that starts to be written
// for nothing.
TEST(ZaveStoredComposition, MinimalCompositionLeavesAbsentFieldsOut) {
    const ZaveComposition c;
    const cj::Value json = c.toJson();
    EXPECT_EQ(keys(json), (std::vector<std::string>{"gate", "harmony", "strum"}));
    // progressionKeysEnabled is listed because a new harmony holds a value for it. lensContext,
    // lensBassPitchClass and showRelativeMinors start empty and so have no key.
    EXPECT_EQ(keys(json["harmony"]),
              (std::vector<std::string>{"chordLevel", "circleInterval", "circleRelation", "droneFollowsProgression",
                                        "droneIsSingleNote", "ear", "guitarShapeIndex", "inversion", "keyPc", "lens",
                                        "lensInstrument", "openFamily", "palette", "progressionKeysEnabled",
                                        "progressionSound", "progressionSteps", "selectedDegree", "selectedStep",
                                        "view", "voicingIndex"}));
    EXPECT_EQ(keys(json["harmony"]["progressionSteps"][0]),
              (std::vector<std::string>{"bassIndex", "degree", "duration", "id"}));
    // There is no "answer" here because none has been given yet; fullComposition sets it to 0, and
    // then the key appears.
    EXPECT_EQ(keys(json["harmony"]["ear"]),
              (std::vector<std::string>{"attempts", "correct", "interval", "reflection", "rootMIDI"}));
    // patternB, selectedPattern and patternChain, which fullComposition fills, leave no key in a
    // new gate.
    EXPECT_EQ(keys(json["gate"]), (std::vector<std::string>{"attack", "enabled", "length", "pattern", "target"}));
    EXPECT_EQ(keys(json["strum"]),
              (std::vector<std::string>{"A", "B", "chain", "current", "id", "subdivision", "title"}));
    EXPECT_EQ(json["harmony"]["lens"], cj::parse(std::string(R"({"root":0,"quality":"major"})")));
    EXPECT_EQ(json["gate"]["target"], "drone");
    EXPECT_EQ(roundTrip(c), c);
    EXPECT_EQ(outcome([&] { c.validate(); }), "ok");
}

// Validates first, so a fixture that has drifted out of range is reported as that. The checks on
// the raw JSON are needed beside the round trip, because a writer and a reader that agreed on a
// wrong key or name would still give back an equal object.
TEST(ZaveStoredComposition, FullCompositionRoundTrips) {
    const auto c = fullComposition();
    EXPECT_EQ(outcome([&] { c.validate(); }), "ok");
    const auto back = roundTrip(c);
    EXPECT_EQ(back, c);
    const cj::Value json = c.toJson();
    // The stored name is not the enumerator's name, so it cannot be derived from the code;
    // changing it would make existing stored compositions unreadable.
    EXPECT_EQ(json["builtInDrumKit"], "bt-analog808");
    EXPECT_EQ(json["keyboardTone"], "electricPiano");
    EXPECT_EQ(json["grooveStyle"], "shuffle");
    EXPECT_EQ(json["harmony"]["progressionSteps"][1]["color"]["quality"], "dim7");
    EXPECT_EQ(json["harmony"]["progressionSteps"][1]["duration"], 0.5);
    // The four keys every step writes (bassIndex, degree, duration, id) plus the ten optional ones
    // set in fullComposition. A new optional field on the step raises this number once it is set
    // there.
    EXPECT_EQ(keys(json["harmony"]["progressionSteps"][1]).size(), 14u);
    EXPECT_EQ(json["harmony"]["ear"]["answer"], 0);
    // Together with the equality above, this shows that a missing key reads back as empty and is
    // not replaced by the value a new harmony starts with.
    EXPECT_FALSE(json["harmony"].contains("progressionKeysEnabled"));
    EXPECT_EQ(json["gate"]["patternChain"], cj::parse(std::string(R"(["A","B"])")));
    // Ids are stored in the form upper() gives. QUuid's own toString would not match, as it yields
    // small letters inside braces.
    EXPECT_EQ(json["harmony"]["progressionSteps"][0]["id"].get<std::string>(),
              common::uuids::upper(c.harmony.progressionSteps[0].id).toStdString());
}

TEST(ZaveStoredComposition, ReadingRules) {
    cj::Value json = ZaveComposition().toJson();

    // Null in the place of an optional reads the same as a missing key, and a key the reader does
    // not know is passed over without an error.
    auto nulled = json;
    nulled["grooveDetail"] = nullptr;
    nulled["harmony"]["lensContext"] = nullptr;
    nulled["unknownKey"] = 5;
    const auto read = ZaveComposition::fromJson(nulled);
    EXPECT_EQ(read.grooveDetail, std::nullopt);
    EXPECT_EQ(read.harmony.lensContext, std::nullopt);

    // Each edit spoils one member of a good document: a required key removed, an unknown enum
    // name, a name in the wrong case ("Major"), a printed chord suffix where a stored name
    // belongs, or a wrong JSON type. No lenient conversion is made, so "0" is not a number, 0 is
    // not a boolean and 1.5 is not an integer.
    const std::function<void(cj::Value&)> broken[] = {
        [](cj::Value& v) { v["harmony"].erase("lensInstrument"); },
        [](cj::Value& v) { v["harmony"]["lensInstrument"] = "banjo"; },
        [](cj::Value& v) { v["harmony"]["palette"] = "Major"; },
        [](cj::Value& v) { v["harmony"]["keyPc"] = "0"; },
        [](cj::Value& v) { v["harmony"]["droneIsSingleNote"] = 0; },
        [](cj::Value& v) { v["harmony"]["progressionSteps"][0].erase("duration"); },
        [](cj::Value& v) { v["harmony"]["progressionSteps"][0]["id"] = "not-a-uuid"; },
        [](cj::Value& v) { v["harmony"]["lens"]["quality"] = "m7♭5"; },
        [](cj::Value& v) { v["harmony"]["ear"].erase("reflection"); },
        [](cj::Value& v) { v.erase("gate"); },
        [](cj::Value& v) { v["gate"]["target"] = "keys"; },
        [](cj::Value& v) { v["gate"].erase("attack"); },
        [](cj::Value& v) { v["strum"].erase("subdivision"); },
        [](cj::Value& v) { v["builtInDrumKit"] = "wood"; },
        [](cj::Value& v) { v["keyboardTone"] = "organ"; },
        [](cj::Value& v) { v["grooveVariation"] = 1.5; },
    };
    for (size_t i = 0; i < std::size(broken); ++i) {
        // A fresh copy for each case. With a fault left over from an earlier edit, the later cases
        // would throw for the wrong reason and prove nothing.
        auto v = json;
        broken[i](v);
        EXPECT_EQ(decodeFailure(v), "decoding error") << "case " << i;
    }

    // Reading does not validate.
    auto invalid = json;
    // Both values have the right type and only the wrong size, so the read succeeds. Validate then
    // reports the harmony fault, because it checks the harmony before the groove fields.
    invalid["harmony"]["keyPc"] = 40;
    invalid["grooveVariation"] = 5000000;
    const auto unchecked = ZaveComposition::fromJson(invalid);
    EXPECT_EQ(outcome([&] { unchecked.validate(); }), "Invalid Harmony state");
}

// Each row applies one edit to a new harmony and compares the exact message. Rows with two faults
// pin the order of the checks: general state before steps, lens context before bass notes, bass
// notes before steps, and within a step its colour context before its degree. Moving a check
// inside validate can therefore break a row even though every rule is still enforced.
TEST(ZaveStoredComposition, HarmonyValidationOrder) {
    using Edit = std::function<void(ZaveHarmony&)>;
    const auto dup = [](ZaveHarmony& h) { h.progressionSteps[1].id = h.progressionSteps[0].id; };
    // Makes an edit that replaces the progression with n steps; n is captured by value because the
    // returned lambda outlives this call. The 32-step row passes although duplicate ids are
    // refused, so make must give each step an id of its own.
    const auto steps = [](int n) {
        return [n](ZaveHarmony& h) {
            h.progressionSteps.clear();
            for (int i = 0; i < n; ++i)
                h.progressionSteps.push_back(ZaveProgressionStep::make(0));
        };
    };
    // Ranges include both ends: an ear root of 48 or 72 passes, 47 or 73 fails. Durations are a
    // set of allowed values and not a range, since 3 is refused while 0.5 and 8 pass. The suffix
    // limit counts QString characters: 36 letters plus the 4 of "m7♭5" make 40 and pass, though
    // the same text takes 42 bytes in UTF-8.
    struct Case {
        const char* name;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"view", [](ZaveHarmony& h) { h.view = "circle"; }, "Invalid Harmony state"},
        {"keyPc 12", [](ZaveHarmony& h) { h.keyPc = 12; }, "Invalid Harmony state"},
        {"keyPc -1", [](ZaveHarmony& h) { h.keyPc = -1; }, "Invalid Harmony state"},
        {"degree 7", [](ZaveHarmony& h) { h.selectedDegree = 7; }, "Invalid Harmony state"},
        {"inversion 6", [](ZaveHarmony& h) { h.inversion = 6; }, "Invalid Harmony state"},
        {"no steps", steps(0), "Invalid Harmony state"},
        {"33 steps", steps(33), "Invalid Harmony state"},
        {"32 steps", steps(32), "ok"},
        {"selected step = count", [](ZaveHarmony& h) { h.selectedStep = 4; }, "Invalid Harmony state"},
        {"selected step -1", [](ZaveHarmony& h) { h.selectedStep = -1; }, "Invalid Harmony state"},
        {"duplicate ids", dup, "Invalid Harmony state"},
        {"lens root 12", [](ZaveHarmony& h) { h.lens.root = 12; }, "Invalid Harmony state"},
        {"voicing 14", [](ZaveHarmony& h) { h.voicingIndex = 14; }, "Invalid Harmony state"},
        {"shape 128", [](ZaveHarmony& h) { h.guitarShapeIndex = 128; }, "Invalid Harmony state"},
        {"circle interval 13", [](ZaveHarmony& h) { h.circleInterval = 13; }, "Invalid Harmony state"},
        {"ear root 47", [](ZaveHarmony& h) { h.ear.rootMIDI = 47; }, "Invalid Harmony state"},
        {"ear root 72", [](ZaveHarmony& h) { h.ear.rootMIDI = 72; }, "ok"},
        {"ear interval 13", [](ZaveHarmony& h) { h.ear.interval = 13; }, "Invalid Harmony state"},
        {"ear answer 13", [](ZaveHarmony& h) { h.ear.answer = 13; }, "Invalid Harmony state"},
        {"ear correct -1", [](ZaveHarmony& h) { h.ear.correct = -1; }, "Invalid Harmony state"},
        {"correct above attempts", [](ZaveHarmony& h) { h.ear.correct = 3; h.ear.attempts = 2; },
         "Invalid Harmony state"},
        {"lens context empty", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{"x", {}}; },
         "Invalid lens chord tones"},
        {"lens context twelve", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{"x", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}; },
         "ok"},
        {"lens context repeat", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{"x", {0, 4, 0}}; },
         "Invalid lens chord tones"},
        {"lens context 12", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{"x", {0, 12}}; },
         "Invalid lens chord tones"},
        {"suffix 40", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{QString(36, 'a') + "m7♭5", {0}}; }, "ok"},
        {"suffix 41", [](ZaveHarmony& h) { h.lensContext = ZaveLensContext{QString(41, 'a'), {0}}; },
         "Invalid lens chord tones"},
        {"lens bass 12", [](ZaveHarmony& h) { h.lensBassPitchClass = 12; }, "Invalid bass note"},
        {"lens bass -1", [](ZaveHarmony& h) { h.lensBassPitchClass = -1; }, "Invalid bass note"},
        {"drone bass 12", [](ZaveHarmony& h) { h.droneBassPitchClass = 12; }, "Invalid bass note"},
        {"context before bass", [](ZaveHarmony& h) { h.lensBassPitchClass = 12; h.lensContext = ZaveLensContext{"", {}}; },
         "Invalid lens chord tones"},
        // Each range at its own edges, so a limit moved inwards by one is seen too.
        {"keyPc 11", [](ZaveHarmony& h) { h.keyPc = 11; }, "ok"},
        {"degree 6", [](ZaveHarmony& h) { h.selectedDegree = 6; }, "ok"},
        {"inversion 5", [](ZaveHarmony& h) { h.inversion = 5; }, "ok"},
        {"lens root 11", [](ZaveHarmony& h) { h.lens.root = 11; }, "ok"},
        {"voicing 13", [](ZaveHarmony& h) { h.voicingIndex = 13; }, "ok"},
        {"voicing -1", [](ZaveHarmony& h) { h.voicingIndex = -1; }, "Invalid Harmony state"},
        {"shape 127", [](ZaveHarmony& h) { h.guitarShapeIndex = 127; }, "ok"},
        {"shape -1", [](ZaveHarmony& h) { h.guitarShapeIndex = -1; }, "Invalid Harmony state"},
        {"circle interval 12", [](ZaveHarmony& h) { h.circleInterval = 12; }, "ok"},
        {"circle interval -1", [](ZaveHarmony& h) { h.circleInterval = -1; }, "Invalid Harmony state"},
        {"ear root 48", [](ZaveHarmony& h) { h.ear.rootMIDI = 48; }, "ok"},
        {"ear root 73", [](ZaveHarmony& h) { h.ear.rootMIDI = 73; }, "Invalid Harmony state"},
        {"ear interval 12", [](ZaveHarmony& h) { h.ear.interval = 12; }, "ok"},
        {"ear interval -1", [](ZaveHarmony& h) { h.ear.interval = -1; }, "Invalid Harmony state"},
        {"ear answer 12", [](ZaveHarmony& h) { h.ear.answer = 12; }, "ok"},
        {"ear answer -1", [](ZaveHarmony& h) { h.ear.answer = -1; }, "Invalid Harmony state"},
        {"correct equal to attempts", [](ZaveHarmony& h) { h.ear.correct = 2; h.ear.attempts = 2; }, "ok"},
        {"step degree 6", [](ZaveHarmony& h) { h.progressionSteps[0].degree = 6; }, "ok"},
        {"bassIndex 5", [](ZaveHarmony& h) { h.progressionSteps[0].bassIndex = 5; }, "ok"},
        {"step bass 11", [](ZaveHarmony& h) { h.progressionSteps[0].bassPitchClass = 11; }, "ok"},
        {"anchor 11", [](ZaveHarmony& h) { h.progressionSteps[0].colorAnchorKey = 11; }, "ok"},
        {"colour root 11", [](ZaveHarmony& h) { h.progressionSteps[0].color = ZaveChord{11, ZaveChordQuality::major}; }, "ok"},
        {"duration 3", [](ZaveHarmony& h) { h.progressionSteps[2].duration = 3; }, "Invalid progression chord"},
        {"duration 0.5", [](ZaveHarmony& h) { h.progressionSteps[2].duration = 0.5; }, "ok"},
        {"duration 8", [](ZaveHarmony& h) { h.progressionSteps[2].duration = 8; }, "ok"},
        {"step degree 7", [](ZaveHarmony& h) { h.progressionSteps[0].degree = 7; }, "Invalid progression chord"},
        {"bassIndex 6", [](ZaveHarmony& h) { h.progressionSteps[0].bassIndex = 6; }, "Invalid progression chord"},
        {"colour root 12", [](ZaveHarmony& h) { h.progressionSteps[0].color = ZaveChord{12, ZaveChordQuality::major}; },
         "Invalid progression chord"},
        {"step bass 12", [](ZaveHarmony& h) { h.progressionSteps[0].bassPitchClass = 12; }, "Invalid progression chord"},
        {"anchor 12", [](ZaveHarmony& h) { h.progressionSteps[0].colorAnchorKey = 12; }, "Invalid progression chord"},
        {"state before steps", [](ZaveHarmony& h) { h.keyPc = 12; h.progressionSteps[0].duration = 3; },
         "Invalid Harmony state"},
        {"step context before degree",
         [](ZaveHarmony& h) { h.progressionSteps[0].degree = 9; h.progressionSteps[0].colorContext = ZaveLensContext{"", {2, 2}}; },
         "Invalid lens chord tones"},
        {"bass before steps", [](ZaveHarmony& h) { h.droneBassPitchClass = 12; h.progressionSteps[0].duration = 3; },
         "Invalid bass note"},
        {"texts are free", [](ZaveHarmony& h) { h.reflectionNote = QString(5000, 'x'); }, "ok"},
    };
    for (const auto& c : cases) {
        // A new harmony for each row, so edits never add up. It has four steps, which is why a
        // selected step of 4 is already one past the end.
        ZaveHarmony h;
        c.edit(h);
        EXPECT_EQ(outcome([&] { h.validate(); }), c.expected) << c.name;
    }
}

// The rows with two faults pin the order of the checks: harmony before gate, strum before gate,
// strum and gate before groove detail, then variation, then feel. In each of them the message of
// the earlier check must win.
TEST(ZaveStoredComposition, CompositionValidationOrder) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with both limits, so a check written as "below 0 or above 100" would let
    // it pass. The row for it demands a refusal, which a rewrite of the range check has to keep.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Edit = std::function<void(ZaveComposition&)>;
    // Limits are inclusive and nothing is rounded before the check: a detail of 100 passes and
    // 100.5 fails, a feel of 45 passes and 45.01 fails.
    struct Case {
        const char* name;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"detail 100", [](ZaveComposition& c) { c.grooveDetail = 100; }, "ok"},
        {"detail 0", [](ZaveComposition& c) { c.grooveDetail = 0; }, "ok"},
        {"detail 100.5", [](ZaveComposition& c) { c.grooveDetail = 100.5; }, "Groove detail must be between 0 and 100"},
        {"detail -1", [](ZaveComposition& c) { c.grooveDetail = -1; }, "Groove detail must be between 0 and 100"},
        {"detail inf", [&](ZaveComposition& c) { c.grooveDetail = inf; }, "Groove detail must be between 0 and 100"},
        {"detail NaN", [&](ZaveComposition& c) { c.grooveDetail = nan; }, "Groove detail must be between 0 and 100"},
        {"variation 1000000", [](ZaveComposition& c) { c.grooveVariation = 1000000; }, "ok"},
        {"variation 1000001", [](ZaveComposition& c) { c.grooveVariation = 1000001; }, "Invalid groove variation"},
        {"variation -1", [](ZaveComposition& c) { c.grooveVariation = -1; }, "Invalid groove variation"},
        {"feel -45", [](ZaveComposition& c) { c.harmonyFeelMilliseconds = -45; }, "ok"},
        {"feel 45", [](ZaveComposition& c) { c.harmonyFeelMilliseconds = 45; }, "ok"},
        {"feel 45.01", [](ZaveComposition& c) { c.harmonyFeelMilliseconds = 45.01; },
         "Harmony feel must be between -45 and 45 milliseconds"},
        {"feel inf", [&](ZaveComposition& c) { c.harmonyFeelMilliseconds = -inf; },
         "Harmony feel must be between -45 and 45 milliseconds"},
        {"detail before variation", [](ZaveComposition& c) { c.grooveVariation = -1; c.grooveDetail = 101; },
         "Groove detail must be between 0 and 100"},
        {"variation before feel", [](ZaveComposition& c) { c.grooveVariation = -1; c.harmonyFeelMilliseconds = 50; },
         "Invalid groove variation"},
        {"strum before detail", [](ZaveComposition& c) { c.strum.subdivision = "quarter"; c.grooveDetail = 500; },
         "Invalid zto-strum-pattern-v1 fields"},
        {"gate before detail", [](ZaveComposition& c) { c.gate.length = 101; c.grooveDetail = 500; },
         "Invalid rhythmic gate"},
        {"strum before gate", [](ZaveComposition& c) { c.gate.length = 101; c.strum.articulationA = std::vector<QString>{}; },
         "Invalid stroke articulation"},
        {"harmony first", [](ZaveComposition& c) { c.gate.length = 101; c.harmony.keyPc = 12; }, "Invalid Harmony state"},
    };
    for (const auto& c : cases) {
        // An unedited composition validates as "ok", as the minimal test shows, so whatever a row
        // reports comes from its own edit.
        ZaveComposition comp;
        c.edit(comp);
        EXPECT_EQ(outcome([&] { comp.validate(); }), c.expected) << c.name;
    }
}

TEST(ZaveStoredComposition, SmallTypes) {
    // MIDI notes G, C, E and A in string order. The first string is not the lowest, so code using
    // this list must not take it as sorted.
    EXPECT_EQ(lensinstrument::tuning(ZaveLensInstrument::ukulele), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_EQ(common::json::allCases<ZaveCircleRelation>().size(), 5u);
    EXPECT_EQ(cj::rawValue(ZaveChordSpacing::open), "open");
    EXPECT_EQ(cj::rawValue(ZaveProgressionSound::off), "off");
    // An octave is 1200 cents, so these are frequency ratios for 3.5 cents up and down, about
    // 1.00202 and its reciprocal. The comparison allows only a few units in the last place, so a
    // constant rounded to a handful of digits would fail.
    EXPECT_DOUBLE_EQ(ZaveHarmonyTimbre::droneWidthUp, std::pow(2.0, 3.5 / 1200));
    EXPECT_DOUBLE_EQ(ZaveHarmonyTimbre::droneWidthDown, std::pow(2.0, -3.5 / 1200));
    EXPECT_EQ(ZaveHarmonyTimbre::droneColors[2].harmonic, 5);
}
