/*
 * Checks the seven modes as a fixed table, then a mode study built on it: its tonic, notes,
 * spelling, guide text, summary and drone. Nearly everything derives from one relation, that a
 * mode's parent major root is its tonic minus the mode's offset, modulo 12. A study can be started
 * from a harmony and can write its drone back into one, and both directions are covered. The last
 * test belongs to the chord study suite and checks the matching step there, from a harmony's lens
 * to a chord study and its preview notes.
 */
#include "PracticeTestSupport.h"

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"
#include "Veltrane/Practice/ZavePracticeModeStudy.h"

using practicetest::u;

namespace {

// Fields not named here keep their defaults. One of them matters to later tests: the drone starts
// as a single note.
ZavePracticeModeStudy study(int tonic, ZavePracticeMode mode, ZaveModeComparison comparison = ZaveModeComparison::sameTonic) {
    ZavePracticeModeStudy s;
    s.tonic = tonic;
    s.mode = mode;
    s.comparison = comparison;
    return s;
}

// The degree counts from zero, so 4 in a major key is the fifth degree.
ZaveHarmony harmony(int key, ZaveHarmonyPalette palette, int degree) {
    ZaveHarmony h;
    h.keyPc = key;
    h.palette = palette;
    h.selectedDegree = degree;
    return h;
}

// Turns the vector into a QStringList so that it can be compared with a literal list.
QStringList joined(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

} // namespace

TEST(ModeStudy, ModeTable) {
    EXPECT_EQ(practicemode::rawValue(ZavePracticeMode::mixolydian), QStringLiteral("Mixolydian"));
    EXPECT_EQ(practicemode::rawValue(ZaveModeComparison::sameParent), QStringLiteral("Same parent scale"));
    // Dorian alone of the two has no "mode-" prefix in its id, and the lookups below depend on
    // that difference.
    EXPECT_EQ(practicemode::ideaID(ZavePracticeMode::dorian), QStringLiteral("dorian"));
    EXPECT_EQ(practicemode::ideaID(ZavePracticeMode::ionian), QStringLiteral("mode-ionian"));
    // The color index points into the mode's own degree list, so the two tables must be changed
    // together.
    EXPECT_EQ(practicemode::degrees(ZavePracticeMode::lydian)[size_t(practicemode::colorIndex(ZavePracticeMode::lydian))],
              u("♯4"));
    EXPECT_EQ(practicemode::degrees(ZavePracticeMode::locrian)[size_t(practicemode::colorIndex(ZavePracticeMode::locrian))],
              u("♭5"));
    // Each mode is the major scale started on its degree.
    const auto& major = practicemode::intervals(ZavePracticeMode::ionian);
    for (ZavePracticeMode mode : practicemode::allCases) {
        // For Dorian the offset is 2 and the position 1. Its third interval, 3, gives 3+2=5, which
        // is the major scale's entry at 2+1. The last, 10, gives 12 and wraps to 0, as the index
        // 6+1 wraps to the start.
        const int offset = practicemode::parentOffset(mode);
        const auto& iv = practicemode::intervals(mode);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ((iv[i] + offset) % 12, major[(i + size_t(practicemode::position(mode))) % 7]);
    }

    // The lookup accepts the exact id only: "mode-dorian" fails because Dorian's id is the bare
    // word, and "mode-Lydian" fails on its capital letter.
    EXPECT_EQ(practicemode::forIdea(QStringLiteral("dorian")), ZavePracticeMode::dorian);
    EXPECT_EQ(practicemode::forIdea(QStringLiteral("mode-dorian")), std::nullopt);
    EXPECT_EQ(practicemode::forIdea(QStringLiteral("mode-lydian")), ZavePracticeMode::lydian);
    EXPECT_EQ(practicemode::forIdea(QStringLiteral("mode-Lydian")), std::nullopt);
    EXPECT_EQ(practicemode::forIdea(std::nullopt), std::nullopt);
    // Support is wider than naming a mode: "drone-center" names none and is still accepted,
    // whereas "advanced-modes" is refused below.
    for (const char* id : {"mode-locrian", "dorian", "explore-modes", "drone-center"})
        EXPECT_TRUE(practicemode::supports(QString::fromUtf8(id))) << id;
    for (const char* id : {"advanced-modes", "free"})
        EXPECT_FALSE(practicemode::supports(QString::fromUtf8(id))) << id;
    EXPECT_FALSE(practicemode::supports(std::nullopt));
}

TEST(ModeStudy, SelectAndInitial) {
    // With the parent shared, D Dorian belongs to C (2-2=0), and Lydian sits 5 above that, so the
    // tonic moves to F. With the tonic shared, D stays and the parent changes instead.
    auto d = study(2, ZavePracticeMode::dorian, ZaveModeComparison::sameParent);
    d.select(ZavePracticeMode::lydian);
    EXPECT_EQ(d.tonic, 5);
    EXPECT_EQ(d.title(), QStringLiteral("F Lydian"));
    auto same = study(2, ZavePracticeMode::dorian);
    same.select(ZavePracticeMode::lydian);
    EXPECT_EQ(same.tonic, 2);
    EXPECT_EQ(same.mode, ZavePracticeMode::lydian);

    struct Case {
        std::optional<QString> idea;
        ZaveHarmony harmony;
        int parent, tonic;
        ZavePracticeMode mode;
        ZaveModeComparison comparison;
    };
    // A mode named by the idea wins over the harmony's degree: A minor has the parent C, and
    // Lydian on it starts at 5. Without an idea the degree picks the mode, so degree 4 of C major
    // gives G Mixolydian. "drone-center" takes E minor as E Aeolian with parent G, and is the one
    // row that compares by parent. For "dorian" in G major the tonic is 7+2=9.
    const std::vector<Case> cases{
        {QStringLiteral("mode-lydian"), harmony(9, ZaveHarmonyPalette::minor, 0), 0, 5, ZavePracticeMode::lydian,
         ZaveModeComparison::sameTonic},
        {std::nullopt, harmony(0, ZaveHarmonyPalette::major, 4), 0, 7, ZavePracticeMode::mixolydian,
         ZaveModeComparison::sameTonic},
        {QStringLiteral("drone-center"), harmony(4, ZaveHarmonyPalette::minor, 0), 7, 4, ZavePracticeMode::aeolian,
         ZaveModeComparison::sameParent},
        {QStringLiteral("dorian"), harmony(7, ZaveHarmonyPalette::major, 0), 7, 9, ZavePracticeMode::dorian,
         ZaveModeComparison::sameTonic},
    };
    for (const auto& c : cases) {
        const auto s = ZavePracticeModeStudy::initial(c.idea, c.harmony);
        EXPECT_EQ(s.parentRoot(), c.parent);
        EXPECT_EQ(s.tonic, c.tonic);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.comparison, c.comparison);
        // The drone flag is false here although a default-built study has it true, so the starting
        // step has to set it.
        EXPECT_FALSE(s.showsNotes || s.showsTheory || s.priorSetupID || s.droneIsSingleNote);
    }
}

TEST(ModeStudy, NotesNamesAndTitle) {
    // The preview climbs from 60 plus the tonic and closes on the octave, eight notes in all.
    // Tonic 11 therefore starts at 71 and ends at 83 and is not moved down an octave.
    EXPECT_EQ(study(2, ZavePracticeMode::dorian).previewNotes(), (std::vector<int>{62, 64, 65, 67, 69, 71, 72, 74}));
    EXPECT_EQ(study(0, ZavePracticeMode::ionian).previewNotes(), (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
    EXPECT_EQ(study(11, ZavePracticeMode::locrian).previewNotes(), (std::vector<int>{71, 72, 74, 76, 77, 79, 81, 83}));

    // Names cover the seven degrees only, without the closing octave of the preview.
    EXPECT_EQ(joined(study(2, ZavePracticeMode::dorian).noteNames()), QStringList({"D", "E", "F", "G", "A", "B", "C"}));
    EXPECT_EQ(study(2, ZavePracticeMode::dorian).title(), QStringLiteral("D Dorian"));
    // Spelled from the parent key's own scale: F♯ Locrian's parent is G.
    EXPECT_EQ(joined(study(6, ZavePracticeMode::locrian).noteNames()),
              QStringList({u("F♯"), "G", "A", "B", "C", "D", "E"}));
    // C♯ Phrygian has the parent A: the tonic is spelled C♯, not D♭.
    EXPECT_EQ(study(1, ZavePracticeMode::phrygian).title(), u("C♯ Phrygian"));
}

TEST(ModeStudy, GuideAndSummary) {
    const auto d = study(2, ZavePracticeMode::dorian);
    const ZavePracticeGuide g = d.guide();
    EXPECT_EQ(g.ideaID, QStringLiteral("dorian"));
    EXPECT_EQ(g.tag, QStringLiteral("Modes"));
    EXPECT_EQ(g.title, QStringLiteral("D Dorian"));
    EXPECT_EQ(g.body, QStringLiteral("Experiment. Listen. Reflect. The mode name is a starting point, not an answer about how it must feel."));
    // The second step is built from the note names, and the fourth depends on what the study
    // compares.
    EXPECT_EQ(joined(g.steps),
              QStringList({"Let D feel like home. Hum it, then make a small phrase.",
                           "Use D, E, F, G, A, B, C. Make music with a few notes rather than racing through the scale.",
                           "Listen to the natural sixth against the minor third. What changes when you linger there?",
                           "Keep D as home and choose another mode. Which notes change the feeling?"}));
    EXPECT_EQ(g.question, QStringLiteral("What mood, image, movement, or surprise did you hear?"));
    // A generated guide must pass the same completeness check as a written one.
    EXPECT_NO_THROW(g.validate());

    // The parent's name comes from the fixed twelve names, the home note from the key's scale.
    const auto sharp = study(1, ZavePracticeMode::phrygian, ZaveModeComparison::sameParent);
    EXPECT_EQ(sharp.guide().steps[3], QStringLiteral("Keep the A major collection and choose another center. Hear where home moves."));
    // E♭ Dorian is 3-2=1, so its parent is D♭.
    const auto flatParent = study(3, ZavePracticeMode::dorian, ZaveModeComparison::sameParent);
    EXPECT_EQ(flatParent.guide().steps[3],
              u("Keep the D♭ major collection and choose another center. Hear where home moves."));
    EXPECT_EQ(flatParent.guide().steps[0], u("Let E♭ feel like home. Hum it, then make a small phrase."));

    // Locrian adds a sentence to the first step, chosen by the drone setting: one text for a
    // single note, another for the chord.
    auto locrian = study(11, ZavePracticeMode::locrian);
    EXPECT_TRUE(locrian.guide().steps[0].endsWith(
        QStringLiteral(" A single-note drone leaves the lowered fifth open for you to explore.")));
    locrian.droneIsSingleNote = false;
    EXPECT_TRUE(locrian.guide().steps[0].endsWith(
        QStringLiteral(" Hear the diminished chord underneath: its lowered fifth belongs to this mode.")));
    // Read after the switch to a chord drone, and this step keeps its single-note wording.
    EXPECT_EQ(locrian.guide().steps[2],
              QStringLiteral("Hear the lowered second and lowered fifth. A single-note drone leaves zave for their tension."));
    EXPECT_EQ(locrian.guide().ideaID, QStringLiteral("mode-locrian"));

    EXPECT_EQ(study(2, ZavePracticeMode::dorian, ZaveModeComparison::sameParent).summary(),
              u("D Dorian · Same parent scale\nD · E · F · G · A · B · C\nParent major scale: C major\nDrone: Single note"));
    // Still the study switched to a chord above.
    EXPECT_TRUE(locrian.summary().endsWith(QStringLiteral("\nDrone: Chord")));
}

TEST(ModeStudy, Drone) {
    // View, degree and inversion are set to values the drone must overwrite, and the chord level
    // to one it must leave alone.
    ZaveHarmony start = harmony(9, ZaveHarmonyPalette::minor, 3);
    start.view = QStringLiteral("progression");
    start.inversion = 2;
    start.chordLevel = ZaveChordLevel::seventh;
    const auto e = study(4, ZavePracticeMode::phrygian);
    // E Phrygian has the parent C (4-4=0), and Phrygian is the third degree, so the result is C
    // major with degree 2.
    const ZaveHarmony drone = e.applyingDrone(start);
    EXPECT_EQ(drone.keyPc, 0);
    EXPECT_EQ(drone.palette, ZaveHarmonyPalette::major);
    EXPECT_EQ(drone.view, QStringLiteral("drone"));
    EXPECT_EQ(drone.selectedDegree, 2);
    EXPECT_EQ(drone.inversion, 0);
    EXPECT_TRUE(drone.droneIsSingleNote);
    EXPECT_EQ(drone.chordLevel, ZaveChordLevel::seventh); // everything else is kept
    EXPECT_TRUE(e.matchesDrone(drone));
    EXPECT_FALSE(e.matchesDrone(start));

    auto chordDrone = e;
    chordDrone.droneIsSingleNote = false;
    // Key and degree agree here; the single-note setting alone makes the match fail.
    EXPECT_FALSE(chordDrone.matchesDrone(drone));
    const ZaveHarmony chord = chordDrone.applyingDrone(start);
    EXPECT_TRUE(chordDrone.matchesDrone(chord));
    ZaveHarmony inverted = chord;
    inverted.inversion = 1;
    // A match goes by the notes that sound, not by the stored inversion. The next check shows that
    // these notes do differ, so the expected answer here is false.
    EXPECT_EQ(chordDrone.matchesDrone(inverted), inverted.droneNotes() == chord.droneNotes());
    EXPECT_NE(inverted.droneNotes(), chord.droneNotes());
}

TEST(ChordStudy, FromLensAndPreview) {
    ZaveHarmony h;
    h.lens = ZaveChord{9, ZaveChordQuality::m7};
    auto s = ZavePracticeChordStudy::fromLens(h);
    EXPECT_EQ(s.root, 9);
    EXPECT_EQ(s.suffix, QStringLiteral("m7"));
    // With only a chord in the lens, the tones are the quality's intervals added to the root and
    // wrapped: 9, 12, 16, 19 become 9, 0, 4, 7.
    EXPECT_EQ(s.pitchClasses, (std::vector<int>{9, 0, 4, 7}));
    EXPECT_EQ(s.frets, std::vector<int>(6, -1));
    EXPECT_NO_THROW(s.validate());
    // A lens context takes precedence: its suffix and tones replace those of the m7 chord that is
    // still set.
    h.lensContext = ZaveLensContext{QStringLiteral("sus2"), {9, 11, 4}};
    s = ZavePracticeChordStudy::fromLens(h);
    EXPECT_EQ(s.suffix, QStringLiteral("sus2"));
    EXPECT_EQ(s.pitchClasses, (std::vector<int>{9, 11, 4}));

    ZavePracticeChordStudy g;
    g.root = 7;
    // The root is stored second on purpose. The preview must reorder the tones upward from it, to
    // 7, 11, 2, so that G (55) is the lowest note.
    g.pitchClasses = {2, 7, 11};
    EXPECT_EQ(g.previewNotes(), ZaveHarmony::voiced({7, 11, 2}, 0, 3));
    EXPECT_EQ(g.previewNotes(), (std::vector<int>{55, 59, 62}));
}
