/*
 * Checks lesson materials against validate(), requiresUpdatedLessonFormat() and the JSON round
 * trip. Most of the work is table-driven: a row names a kind, ofKind() builds a valid material of
 * it, the row's edit changes that copy, and outcome() turns the validation result into text to
 * compare. Expected errors are the shared corrupt code, sentences spelled out here, or the error
 * that the broken part gives when validated on its own.
 */
#include "LessonTestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Harmony/ZaveComposition.h"

using namespace lessontest;

namespace {

// These sentences must match the validator's text exactly, because outcome() returns the message
// of a user-facing error unchanged. This one is also spelled out in SharedLessonTests.cpp, so a
// new wording has to reach both.
const QString kTooManyBars = QStringLiteral("Choose a groove of one to four bars for a lesson diagram.");
// The rows that expect this sentence draw the limit by cells within one bar, beats times steps: 7
// × 3 = 21 still fits, 11 × 2 = 22 does not. The total does not decide it, since four bars of 5 ×
// 4 = 20 cells pass with 80 in all, while a single bar of 8 × 3 = 24 is refused.
const QString kTooWide =
    QStringLiteral("This rhythm needs a larger notation page. Choose a shorter groove for the lesson diagram.");

// Takes the expected error from the composition's own validation, so the text is not repeated
// here. Apart from the harmony the composition keeps its defaults, which must be valid or the
// error would be about something else.
QString compositionError(const ZaveHarmony& h) {
    ZaveComposition c;
    c.harmony = h;
    return outcome([&] { c.validate(); });
}

ZaveHarmony brokenHarmony() {
    ZaveHarmony h;
    h.keyPc = 12;
    return h;
}

} // namespace

TEST(LessonMaterial, EveryKindValidates) {
    // Proves that the starting point of the tables below is valid, so that an error there comes
    // from the row's edit and not from its base.
    for (const char* kind : {"scale", "chord", "circle", "progression", "strum", "groove"})
        EXPECT_EQ(outcome([&] { ofKind(kind).validate(); }), QStringLiteral("ok")) << kind;
    ZaveLessonMaterial circle = ofKind("circle");
    // ofKind() gives a circle no harmony, so the loop covered the absent case and this covers the
    // present one. Chord and progression require a harmony, and a scale refuses it.
    circle.harmony = ZaveHarmony();
    EXPECT_EQ(outcome([&] { circle.validate(); }), QStringLiteral("ok"));
}

TEST(LessonMaterial, EachCheckWithItsBounds) {
    // If the composition accepted this harmony, the expected text in the rows below would be "ok",
    // and a material that never looked at its harmony would match it. ASSERT stops the test before
    // the table relies on that.
    ASSERT_NE(compositionError(brokenHarmony()), QStringLiteral("ok"));
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(ZaveLessonMaterial&)> edit;
        QString expected;
    };
    const QString ok = QStringLiteral("ok");
    // Infinity falls to a plain upper bound, but NaN compares false with both 30 and 240, so a
    // check written as "below or above" would let it through. The tempo rows cover both.
    const double inf = std::numeric_limits<double>::infinity();
    // Many limits are tested as neighbours, the last accepted value beside the first refused one:
    // root 11 and 12, position 200 and 201, 64 and 65 meters. When a limit moves, both rows have
    // to move. Options on a foreign kind use values that would otherwise pass, as with the seven
    // shapes on a chord.
    const std::vector<Case> cases{
        // 1. fields of every kind
        {"unknown kind", "scale", [](auto& m) { m.kind = QStringLiteral("tab"); }, corrupt},
        {"root 11", "scale", [](auto& m) { m.root = 11; }, ok},
        {"root 12", "scale", [](auto& m) { m.root = 12; }, corrupt},
        {"root -1", "scale", [](auto& m) { m.root = -1; }, corrupt},
        {"mode 6", "scale", [](auto& m) { m.modeIndex = 6; }, ok},
        {"mode 7", "scale", [](auto& m) { m.modeIndex = 7; }, corrupt},
        {"collection lower case", "scale", [](auto& m) { m.collection = QStringLiteral("major"); }, corrupt},
        {"collection harmonic", "scale", [](auto& m) { m.collection = QStringLiteral("Harmonic minor"); }, ok},
        {"family unknown", "scale", [](auto& m) { m.family = QStringLiteral("Boxes"); }, corrupt},
        {"family 3nps", "scale", [](auto& m) { m.family = QStringLiteral("3 notes/string"); }, ok},
        {"position 200", "scale", [](auto& m) { m.positionIndex = 200; }, ok},
        {"position 201", "scale", [](auto& m) { m.positionIndex = 201; }, corrupt},
        {"position -1", "scale", [](auto& m) { m.positionIndex = -1; }, corrupt},
        {"tempo 30", "scale", [](auto& m) { m.tempo = 30; }, ok},
        {"tempo 240", "scale", [](auto& m) { m.tempo = 240; }, ok},
        {"tempo 29.9", "scale", [](auto& m) { m.tempo = 29.9; }, corrupt},
        {"tempo 240.1", "scale", [](auto& m) { m.tempo = 240.1; }, corrupt},
        {"tempo inf", "scale", [inf](auto& m) { m.tempo = inf; }, corrupt},
        {"tempo NaN", "scale", [](auto& m) { m.tempo = std::nan(""); }, corrupt},
        // 2–5. scale options
        {"arpeggio on scale", "scale", [](auto& m) { m.arpeggio = QStringLiteral("Dominant 7"); }, ok},
        {"arpeggio on chord", "chord", [](auto& m) { m.arpeggio = QStringLiteral("Dominant 7"); }, corrupt},
        {"unknown arpeggio", "scale", [](auto& m) { m.arpeggio = QStringLiteral("Dominant 9"); }, corrupt},
        {"fingering 2 with arpeggio", "scale", [](auto& m) {
             m.arpeggio = QStringLiteral("Minor 7");
             m.arpeggioFingeringVersion = 2;
         }, ok},
        {"fingering 2 alone", "scale", [](auto& m) { m.arpeggioFingeringVersion = 2; }, corrupt},
        {"fingering 1", "scale", [](auto& m) {
             // The arpeggio is set so that the refusal can only come from the 1; without it the
             // missing arpeggio would be reason enough.
             m.arpeggio = QStringLiteral("Minor 7");
             m.arpeggioFingeringVersion = 1;
         }, corrupt},
        {"octave 2", "scale", [](auto& m) { m.octave = 2; }, ok},
        {"octave 6", "scale", [](auto& m) { m.octave = 6; }, ok},
        {"octave 1", "scale", [](auto& m) { m.octave = 1; }, corrupt},
        {"octave 7", "scale", [](auto& m) { m.octave = 7; }, corrupt},
        {"pace 8", "scale", [](auto& m) { m.beatsPerNote = 8; }, ok},
        {"pace 0", "scale", [](auto& m) { m.beatsPerNote = 0; }, corrupt},
        {"pace 8.01", "scale", [](auto& m) { m.beatsPerNote = 8.01; }, corrupt},
        // 6. harmony
        {"scale with harmony", "scale", [](auto& m) { m.harmony = ZaveHarmony(); }, corrupt},
        {"broken harmony", "chord", [](auto& m) { m.harmony = brokenHarmony(); }, compositionError(brokenHarmony())},
        {"broken harmony on circle", "circle", [](auto& m) { m.harmony = brokenHarmony(); },
         compositionError(brokenHarmony())},
        // 7–8. strum pattern and groove belong to their kinds
        {"strum without pattern", "strum", [](auto& m) { m.strum.reset(); }, corrupt},
        {"groove with strum", "groove", [](auto& m) { m.strum = ZaveStrumPattern::makeDefault(); }, corrupt},
        {"chord with groove", "chord", [](auto& m) { m.groove = groove(1, 4, 4); }, corrupt},
        {"groove without groove", "groove", [](auto& m) { m.groove.reset(); }, corrupt},
        // 9. groove limits of a lesson diagram
        {"groove out of range", "groove", [](auto& m) { m.groove->tempo = 500; },
         QStringLiteral("Unsupported groove range")},
        {"5 bars", "groove", [](auto& m) { m.groove = groove(5, 4, 4); }, kTooManyBars},
        {"4 bars of 6 four-step beats", "groove", [](auto& m) { m.groove = groove(4, 6, 4); }, kTooWide},
        {"5 four-step beats", "groove", [](auto& m) { m.groove = groove(4, 5, 4); }, ok},
        {"7 three-step beats", "groove", [](auto& m) { m.groove = groove(1, 7, 3); }, ok},
        {"8 three-step beats", "groove", [](auto& m) { m.groove = groove(1, 8, 3); }, kTooWide},
        {"10 two-step beats", "groove", [](auto& m) { m.groove = groove(1, 10, 2); }, ok},
        {"11 two-step beats", "groove", [](auto& m) { m.groove = groove(1, 11, 2); }, kTooWide},
        // 10–12. progression options
        {"voicings 3", "progression", [](auto& m) { m.guitarVoicingVersion = 3; }, ok},
        {"voicings 1", "progression", [](auto& m) { m.guitarVoicingVersion = 1; }, corrupt},
        {"voicings 4", "progression", [](auto& m) { m.guitarVoicingVersion = 4; }, corrupt},
        {"voicings on chord", "chord", [](auto& m) { m.guitarVoicingVersion = 2; }, corrupt},
        {"7 shapes", "progression", [](auto& m) {
             // Seven known labels pass. The refused rows have either known labels in a list of the
             // wrong length or an unknown label in a list of seven, so the two checks are tested
             // apart.
             m.chordScaleShapes = std::vector<QString>{"Automatic", "Open / easy", "E-root barre", "A-root barre",
                                                       "Automatic", "Automatic", "Automatic"};
         }, ok},
        {"6 shapes", "progression", [](auto& m) { m.chordScaleShapes = std::vector<QString>(6, "Automatic"); }, corrupt},
        {"8 shapes", "progression", [](auto& m) { m.chordScaleShapes = std::vector<QString>(8, "Automatic"); }, corrupt},
        {"unknown shape", "progression", [](auto& m) { m.chordScaleShapes = std::vector<QString>(7, "Barre"); }, corrupt},
        {"shapes on chord", "chord", [](auto& m) { m.chordScaleShapes = std::vector<QString>(7, "Automatic"); }, corrupt},
        {"64 meters", "progression", [](auto& m) { m.meterSequence = std::vector<VTMeter>(64, meter(4)); }, ok},
        {"no meters", "progression", [](auto& m) { m.meterSequence = std::vector<VTMeter>(); }, corrupt},
        {"65 meters", "progression", [](auto& m) { m.meterSequence = std::vector<VTMeter>(65, meter(4)); }, corrupt},
        {"meters on chord", "chord", [](auto& m) { m.meterSequence = std::vector<VTMeter>(1, meter(4)); }, corrupt},
        // 13. the strum pattern's own check
        {"broken strum", "strum", [](auto& m) { m.strum->articulationA = std::vector<QString>(3, "normal"); },
         QStringLiteral("Invalid stroke articulation")},
        // 15.
        {"chord without harmony", "chord", [](auto& m) { m.harmony.reset(); }, corrupt},
        {"progression without harmony", "progression", [](auto& m) { m.harmony.reset(); }, corrupt},
    };
    for (const auto& c : cases) {
        ZaveLessonMaterial m = ofKind(c.kind);
        c.edit(m);
        EXPECT_EQ(outcome([&] { m.validate(); }), c.expected) << c.name;
    }

    VTMeter badMeter{0, 4, {}};
    QString meterError = outcome([&] { badMeter.validate(); });
    ZaveLessonMaterial meters = ofKind("progression");
    // The good meter comes first, so a check that looked only at the first entry would accept the
    // sequence and fail this test.
    meters.meterSequence = std::vector<VTMeter>{meter(4), badMeter};
    EXPECT_EQ(outcome([&] { meters.validate(); }), meterError);
    EXPECT_NE(meterError, QStringLiteral("ok"));
}

// A material with two faults reports the one whose check runs first, so the expected text reveals
// the order. This works only while the two faults give different errors: two checks that both
// answer with the corrupt code cannot be told apart here.
TEST(LessonMaterial, ChecksRunInOrder) {
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(ZaveLessonMaterial&)> edit;
        QString expected;
    };
    const std::vector<Case> cases{
        {"fields before harmony", "chord", [](auto& m) { m.root = 12; m.harmony = brokenHarmony(); }, corrupt},
        {"harmony before strum slot", "chord", [](auto& m) {
             m.harmony = brokenHarmony();
             m.strum = ZaveStrumPattern::makeDefault();
         }, compositionError(brokenHarmony())},
        {"strum slot before groove limits", "groove", [](auto& m) {
             m.strum = ZaveStrumPattern::makeDefault();
             m.groove = groove(5, 4, 4);
         }, corrupt},
        {"groove limits before voicings", "groove", [](auto& m) {
             // Version 3 is valid on a progression, so the later fault here is its use on a
             // groove, and the bar count has to be reported before it.
             m.groove = groove(5, 4, 4);
             m.guitarVoicingVersion = 3;
         }, kTooManyBars},
        {"groove limits before meters", "groove", [](auto& m) {
             m.groove = groove(4, 6, 4);
             m.meterSequence = std::vector<VTMeter>(1, meter(4));
         }, kTooWide},
        {"meters before strum check", "strum", [](auto& m) {
             m.meterSequence = std::vector<VTMeter>(1, meter(4));
             m.strum->articulationA = std::vector<QString>(3, "normal");
         }, corrupt},
        {"strum check before harmony presence", "strum", [](auto& m) {
             m.strum->articulationB = std::vector<QString>(16, "loud");
         }, QStringLiteral("Invalid stroke articulation")},
    };
    for (const auto& c : cases) {
        ZaveLessonMaterial m = ofKind(c.kind);
        c.edit(m);
        EXPECT_EQ(outcome([&] { m.validate(); }), c.expected) << c.name;
    }
}

TEST(LessonMaterial, UpdatedFormatTest) {
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(ZaveLessonMaterial&)> edit;
        bool updated;
    };
    // Writes through the harmony without testing for one, so it suits only the kinds for which
    // ofKind() sets it, chord and progression.
    auto dominant = [](ZaveLessonMaterial& m) { m.harmony->lens = ZaveChord{5, ZaveChordQuality::dominant7}; };
    // validate() is not called on these rows, so a row need not be valid as a whole; it only has
    // to carry the fields that bear on the answer.
    const std::vector<Case> cases{
        {"plain scale", "scale", [](auto&) {}, false},
        {"arpeggio", "scale", [](auto& m) { m.arpeggio = QStringLiteral("Dominant 7"); }, true},
        {"groove", "groove", [](auto&) {}, true},
        {"shapes", "progression", [](auto& m) { m.chordScaleShapes = std::vector<QString>(7, "Automatic"); }, true},
        {"voicings", "progression", [](auto& m) { m.guitarVoicingVersion = 3; }, true},
        {"normal strokes only", "strum", [](auto& m) { m.strum->articulationA = std::vector<QString>(16, "normal"); }, false},
        {"one muted stroke", "strum", [](auto& m) {
             // All strokes but index 9 stay normal, so the answer has to come from looking at each
             // stroke and not from the list being present.
             m.strum->articulationB = std::vector<QString>(16, "normal");
             (*m.strum->articulationB)[9] = QStringLiteral("muted");
         }, true},
        {"one palm stroke", "strum", [](auto& m) { m.strum->articulationA = std::vector<QString>{"palm"}; }, true},
        {"guitar dominant seventh", "chord", dominant, true},
        {"ukulele dominant seventh", "chord", [dominant](auto& m) {
             dominant(m);
             m.harmony->lensInstrument = ZaveLensInstrument::ukulele;
         }, false},
        {"major triad", "chord", [](auto& m) { m.harmony->lens = ZaveChord{5, ZaveChordQuality::major}; }, false},
        {"dominant tones in a lens context", "chord", [](auto& m) {
             // The chord says major, but the tones of the context spell a dominant seventh on 2:
             // 2, 2 + 4 = 6, 2 + 7 = 9 and 2 + 10 = 12, which wraps to 0. The set {0, 2, 6, 9}
             // therefore counts although the quality does not.
             m.harmony->lens = ZaveChord{2, ZaveChordQuality::major};
             m.harmony->lensContext = ZaveLensContext{QStringLiteral("7"), {0, 2, 6, 9}};
         }, true},
        {"dominant on a progression", "progression", dominant, false},
        {"options that never count", "progression", [](auto& m) {
             // These options are set together because the answer must stay false for the lot. If
             // one of them starts to count, the row fails without telling which.
             m.meterSequence = std::vector<VTMeter>(2, meter(3));
             m.beatsPerNote = 2;
             m.octave = 3;
             m.preserveTempo = true;
             m.arpeggioFingeringVersion = 2;
         }, false},
    };
    for (const auto& c : cases) {
        ZaveLessonMaterial m = ofKind(c.kind);
        c.edit(m);
        EXPECT_EQ(m.requiresUpdatedLessonFormat(), c.updated) << c.name;
    }
}

TEST(LessonMaterial, JsonForm) {
    ZaveLessonMaterial m = ofKind("progression");
    m.octave = 4;
    m.beatsPerNote = 0.5;
    m.preserveTempo = false;
    m.meterSequence = std::vector<VTMeter>{meter(3)};
    m.chordScaleShapes = std::vector<QString>(7, "Automatic");
    m.guitarVoicingVersion = 3;
    const auto json = m.toJson();
    EXPECT_EQ(ZaveLessonMaterial::fromJson(common::json::parse(common::json::write(json))), m);
    // Strum and groove bring in two slots that the progression leaves empty. The material is kept
    // in a variable because a second ofKind("groove") would carry a new id.
    for (const char* kind : {"scale", "strum", "groove"}) {
        const ZaveLessonMaterial k = ofKind(kind);
        EXPECT_EQ(ZaveLessonMaterial::fromJson(common::json::parse(common::json::write(k.toJson()))), k) << kind;
    }

    // Unset options are left out of the object and not written as null, so a plain scale shows no
    // trace of these keys. A new optional field belongs in this list.
    auto plain = scale().toJson();
    for (const char* key : {"octave", "beatsPerNote", "harmony", "strum", "preserveTempo", "arpeggio", "groove",
                            "meterSequence", "chordScaleShapes", "guitarVoicingVersion", "arpeggioFingeringVersion"})
        EXPECT_FALSE(plain.contains(key)) << key;
    EXPECT_FALSE(ZaveLessonMaterial::fromJson(plain).octave.has_value());
    // Works on a copy because plain is decoded again below. The key is written although scale()
    // never sets it, and unlike the optional keys its absence is an error.
    auto noKeyboard = plain;
    noKeyboard.erase("keyboard");
    EXPECT_THROW(ZaveLessonMaterial::fromJson(noKeyboard), common::DecodingError);
    // Decoding checks nothing: an unknown kind reads and only validation refuses it.
    plain["kind"] = "tab";
    EXPECT_EQ(outcome([&] { ZaveLessonMaterial::fromJson(plain).validate(); }), corrupt);
}
