/*
 * Checks how lesson materials become diagrams and when a proposed material is accepted. Small
 * helpers build a ZaveLessonMaterial; TeacherMaterialCatalog::diagram turns it into notes,
 * pitches, frets and a caption, and TeacherMaterialCatalog::make wraps it as a TeacherMaterial
 * with a link and a diagram. The checks then use matchesCatalogue, which compares a proposal with
 * a known material, and verifiedSpoken, which weighs it against the words of a transcript. They
 * start from a material that passes and alter one part at a time, so a refusal can be traced to
 * that part.
 */
#include "TeacherFixtures.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

using namespace teacherfixtures;

namespace {

// Common ground for each kind of material here. The kept tempo of 80 is where "80 BPM" in the
// expected captions comes from, and root 0 is C.
ZaveLessonMaterial materialTarget(const char* kind, int root = 0) {
    ZaveLessonMaterial t;
    t.kind = QString::fromUtf8(kind);
    t.root = root;
    t.collection = QStringLiteral("Major");
    t.family = QStringLiteral("CAGED");
    t.tempo = 80;
    t.preserveTempo = true;
    return t;
}

// Going by the cases below, mode 0 is major, 1 is Dorian and 5 is minor. The keyboard is the
// default, so a test that wants fretboard dots has to pass false.
ZaveLessonMaterial materialScale(int root, int mode, const char* family = "Positions", bool keyboard = true) {
    ZaveLessonMaterial t = materialTarget("scale", root);
    t.modeIndex = mode;
    t.family = QString::fromUtf8(family);
    t.keyboard = keyboard;
    return t;
}

QString materialJoined(const QStringList& list) { return list.join(QLatin1Char(' ')); }

ZaveGroove materialGroove() {
    ZaveGroove g;
    g.tempo = 96;
    // The fraction is there on purpose: the caption must read "Swing 58%", so the value is cut and
    // not rounded to 59.
    g.swingPercent = 58.7;
    g.meter = VTMeter{4, 4, {1, 1, 1, 1}};
    // The measures start blank and get three hits in all. Two of them differ in articulation and
    // one lies in the second bar, so the notation has something to compare beyond the first beat.
    g.measures = {ZaveGrooveMeasure::blank(QStringLiteral("m1"), g.meter),
                  ZaveGrooveMeasure::blank(QStringLiteral("m2"), g.meter)};
    // A measure's data is keyed by the role's raw name, not by the enum value, so the name is
    // looked up first.
    const QString kick = common::json::rawValue(ZaveDrumRole::kick);
    const QString snare = common::json::rawValue(ZaveDrumRole::snare);
    g.measures[0].data[kick][0][0] = ZaveArticulation::normal;
    g.measures[0].data[snare][1][0] = ZaveArticulation::accent;
    g.measures[1].data[kick][2][2] = ZaveArticulation::normal;
    return g;
}

} // namespace

TEST(TeacherMaterialDiagram, ScalesAreSpeltOnTheirOwnLetters) {
    // Spelling gives each step of a seven-note scale its own letter. That is why D♭ Dorian needs
    // F♭ and C♭, where a fixed table of twelve names would write E and B and repeat or skip
    // letters. The flag is false throughout, and F major still gets its B♭.
    const struct {
        const char* name;
        ZaveLessonMaterial t;
        const char* notes;
    } cases[] = {
        {"C major", materialScale(0, 0), "C D E F G A B C"},
        {"F major", materialScale(5, 0), "F G A B♭ C D E F"},
        {"D♭ Dorian", materialScale(1, 1), "D♭ E♭ F♭ G♭ A♭ B♭ C♭ D♭"},
        {"A minor pentatonic", materialScale(9, 5, "Pentatonic"), "A C D E G A"},
        {"G major pentatonic", materialScale(7, 0, "Pentatonic"), "G A B D E G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(materialJoined(TeacherMaterialCatalog::diagram(c.name, c.t, false).notes), QString::fromUtf8(c.notes)) << c.name;

    const TeacherDiagram cMajor = TeacherMaterialCatalog::diagram(QStringLiteral("C major"), materialScale(0, 0), false);
    EXPECT_EQ(cMajor.tonic, 0);
    // The octave is included: eight pitches from 60 up to 72, matching the eight note names with C
    // at both ends.
    EXPECT_EQ(cMajor.pitches, (std::vector<std::int64_t>{60, 62, 64, 65, 67, 69, 71, 72}));
    EXPECT_EQ(cMajor.caption, "Veltrane · 80 BPM");
    EXPECT_TRUE(cMajor.dots.empty()) << "a keyboard material has no fretboard";

    // An arpeggio takes its names from the flag instead: the middle note of the E triad is A♭ with
    // true and G♯ with false. The strict letter rule for scales does not apply here.
    ZaveLessonMaterial arpeggio = materialScale(4, 0);
    arpeggio.arpeggio = QStringLiteral("Major triad");
    EXPECT_EQ(materialJoined(TeacherMaterialCatalog::diagram("E", arpeggio, true).notes), "E A♭ B");
    EXPECT_EQ(materialJoined(TeacherMaterialCatalog::diagram("E", arpeggio, false).notes), "E G♯ B");
}

TEST(TeacherMaterialDiagram, GuitarPositionsGiveDotsAndACaption) {
    // The keyboard flag is off, so the positions of the CAGED family are laid out on a guitar
    // neck.
    const TeacherDiagram d = TeacherMaterialCatalog::diagram(QStringLiteral("G major"), materialScale(7, 0, "CAGED", false), false);
    EXPECT_EQ(d.stringNames, (QStringList{"E", "A", "D", "G", "B", "E"}));
    ASSERT_FALSE(d.dots.empty());
    // A dot holds string, fret and pitch class, with strings counted from the low E. For example
    // string 0 at fret 3 is (40 + 3) % 12 = 7, which is G. The size is asserted first because the
    // check below indexes three elements.
    for (const auto& dot : d.dots) {
        ASSERT_EQ(dot.size(), 3u);
        const int open[] = {40, 45, 50, 55, 59, 64};
        EXPECT_EQ(dot[2], (open[dot[0]] + dot[1]) % 12);
    }
    EXPECT_TRUE(d.caption.contains(" · Frets ")) << d.caption.toStdString();
    EXPECT_TRUE(d.caption.endsWith(" · Standard tuning E A D G B E"));
}

TEST(TeacherMaterialDiagram, ChordsOnGuitarUkuleleAndKeyboard) {
    ZaveLessonMaterial chord = materialTarget("chord");
    chord.harmony = ZaveHarmony{};
    chord.harmony->lens = ZaveChord{0, ZaveChordQuality::dominant7};
    // The frets run from the low string up, and -1 means a muted string. Over the open strings
    // they give 48, 52, 58, 60 and 64: C, E, B♭, C and E. G, the fifth of C7, is not among them,
    // hence "Omits 5" in the caption.
    const ZaveGuitarShape omitsFifth{QStringLiteral("C7-shape"), {-1, 3, 2, 3, 1, 0}};
    const TeacherDiagram grip = TeacherMaterialCatalog::diagram(QStringLiteral("C7"), chord, false, omitsFifth);
    EXPECT_EQ(grip.caption, "C7-shape · × · 3 · 2 · 3 · 1 · 0 · Omits 5");
    EXPECT_EQ(grip.chordFrets, (std::vector<std::int64_t>{-1, 3, 2, 3, 1, 0}));
    EXPECT_EQ(materialJoined(grip.notes), "C E B♭ C E");
    EXPECT_EQ(grip.pitches, (std::vector<std::int64_t>{48, 52, 58, 60, 64}));
    // Six strings less the muted one; the open top string at fret 0 still gets its dot.
    EXPECT_EQ(grip.dots.size(), 5u);
    EXPECT_EQ(grip.tonic, 0);

    // With the keyboard on, the guitar shape passed along must be ignored: no frets, and a caption
    // that falls back to the plain tempo form.
    chord.keyboard = true;
    const TeacherDiagram keys = TeacherMaterialCatalog::diagram(QStringLiteral("C7"), chord, false, omitsFifth);
    EXPECT_TRUE(keys.chordFrets.empty());
    EXPECT_EQ(keys.caption, "Veltrane · 80 BPM");

    chord.keyboard = false;
    chord.harmony->lensInstrument = ZaveLensInstrument::ukulele;
    chord.harmony->lens = ZaveChord{0, ZaveChordQuality::major};
    // A string without a fret is empty here, while the diagram writes it as -1. It gets no dot, so
    // three remain: G, C and E as pitch classes 7, 0 and 4. The notes follow the chord from its
    // root, C E G, and not the order of the strings.
    const ZaveFretboardFingering muted{{0, 0, 0, std::nullopt}};
    const TeacherDiagram uke = TeacherMaterialCatalog::diagram(QStringLiteral("C"), chord, false, std::nullopt, muted);
    EXPECT_EQ(uke.chordFrets, (std::vector<std::int64_t>{0, 0, 0, -1}));
    EXPECT_EQ(uke.stringNames, (QStringList{"G", "C", "E", "A"}));
    EXPECT_EQ(uke.dots, (std::vector<std::vector<std::int64_t>>{{0, 0, 7}, {1, 0, 0}, {2, 0, 4}}));
    EXPECT_EQ(materialJoined(uke.notes), "C E G");
    EXPECT_EQ(uke.caption, "Veltrane · 80 BPM");

    // A chord without harmony must still give a diagram, just one without notes.
    chord.harmony.reset();
    EXPECT_TRUE(TeacherMaterialCatalog::diagram(QStringLiteral("C"), chord, false).notes.isEmpty());
}

TEST(TeacherMaterialDiagram, ProgressionsWithAndWithoutGripStyles) {
    ZaveLessonMaterial p = materialTarget("progression");
    p.harmony = ZaveHarmony{};
    // The numbers are scale degrees counted from 0, so 0, 5, 3, 4 in C major are C, Am, F and G.
    p.harmony->progressionSteps = {ZaveProgressionStep::make(0), ZaveProgressionStep::make(5),
                                   ZaveProgressionStep::make(3), ZaveProgressionStep::make(4)};
    // No grip styles are set yet. The diagram still finds frets for each chord, but it has no
    // labels to show in its notes.
    const TeacherDiagram plain = TeacherMaterialCatalog::diagram(QStringLiteral("I–vi–IV–V"), p, false);
    EXPECT_EQ(materialJoined(plain.chords), "C Am F G");
    EXPECT_EQ(plain.durations, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(plain.counts, QStringList{"4/4"});
    EXPECT_TRUE(plain.notes.isEmpty()) << "no grip labels without grip styles";
    EXPECT_EQ(plain.progressionFrets.size(), 4u);
    EXPECT_EQ(plain.caption, "Veltrane · 80 BPM");

    // One style for each of the four steps. With styles present, the notes hold the grip labels
    // instead of staying empty.
    p.chordScaleShapes = std::vector<QString>(4, QStringLiteral("E-root barre"));
    p.guitarVoicingVersion = 3;
    const TeacherDiagram barre = TeacherMaterialCatalog::diagram(QStringLiteral("I–vi–IV–V"), p, false);
    EXPECT_EQ(barre.notes, QStringList(4, QStringLiteral("E-root barre")));
    // A barre with its root on the low E string puts C at fret 8, since 40 + 8 = 48. The other
    // strings give G, C, E, G and C above it.
    EXPECT_EQ(barre.progressionFrets[0], (std::vector<std::int64_t>{8, 10, 10, 9, 8, 8}));

    // A meter sequence replaces the single "4/4": each meter is listed in turn, and their number
    // need not match the four chords.
    p.meterSequence = std::vector<VTMeter>{VTMeter{3, 4, {}}, VTMeter{6, 8, {}}};
    EXPECT_EQ(TeacherMaterialCatalog::diagram(QStringLiteral("x"), p, false).counts, (QStringList{"3/4", "6/8"}));

    // A style the grips cannot meet is named as an alternative.
    const auto* openEasy = [] {
        // Catalogue ids are derived from a text key, so the entry can be found by rebuilding its
        // id and does not depend on its place in the list.
        const QUuid id = TeacherMaterialCatalog::stableID(QStringLiteral("chord-scale-v3:1:true:Open / easy"));
        for (const auto& m : TeacherMaterialCatalog::all())
            if (m.id == id)
                return &m;
        // The pointer leads into the list that all() returns, so it stays usable only while that
        // list lives. Null stands for not found and is asserted before any use.
        return static_cast<const TeacherMaterial*>(nullptr);
    }();
    ASSERT_TRUE(openEasy);
    // Seven chords give seven labels. Some keep the requested style, and at least one must say
    // "Alternative: ", so a student is not told that a grip is easy when it does not meet that
    // style.
    EXPECT_EQ(openEasy->diagram->notes.size(), 7);
    EXPECT_TRUE(openEasy->diagram->notes.contains("Open / easy"));
    EXPECT_TRUE(std::any_of(openEasy->diagram->notes.begin(), openEasy->diagram->notes.end(),
                            [](const QString& n) { return n.startsWith("Alternative: "); }));
}

TEST(TeacherMaterialDiagram, GroovesStrumsCirclesAndUnknownKinds) {
    ZaveLessonMaterial groove = materialTarget("groove");
    groove.groove = materialGroove();
    const TeacherDiagram g = TeacherMaterialCatalog::diagram(QStringLiteral("Groove"), groove, false);
    EXPECT_EQ(g.counts.size(), 2);
    // Two bars of six drum lanes make twelve rows, listed bar by bar. Index 6 is therefore the
    // first lane of the second bar. The size is asserted because the rows are indexed next.
    ASSERT_EQ(g.notes.size(), 12);
    EXPECT_EQ(g.chords.size(), 12);
    EXPECT_EQ(g.notes[0], "Bar 1 · Hat");
    EXPECT_EQ(g.notes[6], "Bar 2 · Hat");
    EXPECT_EQ(g.caption, "Drum staff notation · 4/4 · 96 BPM · Swing 58% · • normal / > accent / (•) ghost / × cross / "
                         "○ open / ◇ ride / ✳ crash / •• flam");
    // The notation is JSON kept as text inside the diagram, so it must be present and parse on its
    // own.
    ASSERT_TRUE(g.grooveNotation);
    EXPECT_TRUE(common::json::parse(g.grooveNotation->toUtf8()).is_object());

    ZaveLessonMaterial strum = materialTarget("strum");
    strum.strum = ZaveStrumPattern::makeDefault();
    const TeacherDiagram s = TeacherMaterialCatalog::diagram(QStringLiteral("Strum"), strum, false);
    // Both patterns have eight steps in the default eighth-note form, one for each count from "1"
    // to the last "&". A step that does nothing is drawn as a dot and not left blank.
    EXPECT_EQ(s.strumA.size(), 8);
    EXPECT_EQ(s.strumB.size(), 8);
    EXPECT_EQ(s.counts, (QStringList{"1", "&", "2", "&", "3", "&", "4", "&"}));
    EXPECT_EQ(s.strumA[1], "·");
    EXPECT_EQ(s.caption, "Slash rhythm notation · × muted · PM palm muted · Empty steps sustain · Chain A → B");
    // Changing the subdivision alone must double the counts from 8 to 16.
    strum.strum->subdivision = QStringLiteral("sixteenth");
    EXPECT_EQ(TeacherMaterialCatalog::diagram(QStringLiteral("Strum"), strum, false).counts.size(), 16);

    // A kind that the builder does not know is no error. It gives kind, title and the plain
    // caption, and comparing the whole diagram shows that the other fields keep their defaults.
    const TeacherDiagram unknown = TeacherMaterialCatalog::diagram(QStringLiteral("Odd"), materialTarget("tuning"), false);
    TeacherDiagram expected;
    expected.kind = QStringLiteral("tuning");
    expected.title = QStringLiteral("Odd");
    expected.caption = QStringLiteral("Veltrane · 80 BPM");
    EXPECT_EQ(unknown, expected);
}

namespace {

// A link carrying the same lesson as `url`, written as different JSON text.
QString materialRespelledLink(const QString& url) {
    // Decodes the lesson and writes it again with indentation, so the JSON means the same but the
    // encoded text differs. Everything up to and including the '#' is kept, so the link must
    // contain one.
    const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(url);
    const QByteArray pretty = common::json::writeBytes(lesson.toJson(), {.pretty = true});
    return url.left(url.indexOf(QLatin1Char('#')) + 1) + QString::fromLatin1(common::base64::encodeURL(pretty));
}

// Builds a C major progression from scale degrees. Shapes are optional, one per chord. The default
// title contains "chord scale", words that verifiedSpoken looks for, so a test can break just that
// condition by passing another title.
TeacherMaterial materialProgression(std::optional<QString> key, const std::vector<int>& degrees,
                                    std::optional<std::vector<QString>> shapes = std::nullopt,
                                    const QString& title = QStringLiteral("C major chord scale")) {
    ZaveLessonMaterial p = materialTarget("progression");
    p.harmony = ZaveHarmony{};
    // Drops whatever steps a new ZaveHarmony may start with, so the progression has exactly the
    // degrees asked for.
    p.harmony->progressionSteps.clear();
    for (int d : degrees)
        p.harmony->progressionSteps.push_back(ZaveProgressionStep::make(d));
    p.chordScaleShapes = std::move(shapes);
    return TeacherMaterialCatalog::make(title, p, {}, key, true, false);
}

} // namespace

TEST(TeacherMaterialChecks, ProgressionsMatchByContentOtherKindsByLinkText) {
    const TeacherMaterial allowed = materialProgression(QStringLiteral("k"), {0, 3, 4});
    // The same lesson with fresh step ids, under the same id.
    TeacherMaterial proposed = materialProgression(std::nullopt, {0, 3, 4});
    // The id, the id inside the link and the diagram are all brought in line with the allowed
    // material, which leaves the step ids as the one difference that the comparison has to
    // overlook.
    proposed.id = allowed.id;
    proposed.url = ZaveSharedLesson::withMaterial(allowed.title,
                                                  *ZaveSharedLesson::readLink(proposed.url).extendedMaterial, allowed.id)
                       .link();
    proposed.diagram = allowed.diagram;
    // Without this check the test could pass on equal link text and say nothing about comparing
    // content.
    EXPECT_NE(proposed.url, allowed.url);
    EXPECT_TRUE(allowed.matchesCatalogue(proposed));

    // The last chord is degree 5 instead of 4, Am in place of G. The diagram is still the allowed
    // one, so the refusal has to come from the lesson inside the link.
    TeacherMaterial otherChord = materialProgression(std::nullopt, {0, 3, 5});
    proposed.url = ZaveSharedLesson::withMaterial(allowed.title,
                                                  *ZaveSharedLesson::readLink(otherChord.url).extendedMaterial, allowed.id)
                       .link();
    EXPECT_FALSE(allowed.matchesCatalogue(proposed));

    const TeacherMaterial& catalogued = TeacherMaterialCatalog::all()[1]; // C Major / Ionian
    // The link decodes to the same lesson, but this entry is a scale, and a scale's link must
    // match letter for letter.
    TeacherMaterial respelt = catalogued;
    respelt.url = materialRespelledLink(catalogued.url);
    EXPECT_FALSE(catalogued.matchesCatalogue(respelt)) << "only progressions are compared by content";
    EXPECT_TRUE(catalogued.matchesCatalogue(catalogued));
    // A missing diagram counts as a difference even though title and link still agree, and so does
    // one extra space in the title below.
    TeacherMaterial noDiagram = catalogued;
    noDiagram.diagram.reset();
    EXPECT_FALSE(catalogued.matchesCatalogue(noDiagram));
    TeacherMaterial renamed = catalogued;
    renamed.title += " ";
    EXPECT_FALSE(catalogued.matchesCatalogue(renamed));

    // The counterpart to the scale above: the same respelling of the link is accepted for a
    // progression.
    TeacherMaterial respeltProgression = allowed;
    respeltProgression.url = materialRespelledLink(allowed.url);
    EXPECT_TRUE(allowed.matchesCatalogue(respeltProgression));
}

TEST(TeacherMaterialChecks, SpokenMaterialsNeedTheirWordsAndTheAppsOwnDiagram) {
    FixedEnvironment environment;
    const QString transcript = QStringLiteral("Then we played the chord scale in C, all seven chords, slowly.");
    // Marks a material as needing review and records the words it rests on. verifiedSpoken wants
    // both, and the cases below take them away one at a time.
    const auto spoken = [](TeacherMaterial m, const QString& evidence) {
        m.reviewRequired = true;
        m.spokenEvidence = evidence;
        return m;
    };
    // The chord scale has seven chords, so it needs seven styles.
    const std::vector<QString> seven(7, QStringLiteral("Automatic"));
    const TeacherMaterial chordScale =
        spoken(materialProgression(std::nullopt, {0, 1, 2, 3, 4, 5, 6}, seven), QStringLiteral("the chord scale in C"));
    EXPECT_TRUE(chordScale.verifiedSpoken(transcript));

    TeacherMaterial unmarked = chordScale;
    unmarked.reviewRequired.reset();
    EXPECT_FALSE(unmarked.verifiedSpoken(transcript));
    // The transcript has "the chord scale in C" in lower case, so a capital T means the quoted
    // words are not found: the search respects case. Empty evidence needs its own refusal, because
    // an empty text is contained in any text.
    EXPECT_FALSE(spoken(chordScale, QStringLiteral("The chord scale in C")).verifiedSpoken(transcript));
    EXPECT_FALSE(spoken(chordScale, QString()).verifiedSpoken(transcript));
    // 11980 letters plus the 20 characters of the phrase make exactly 12000, the longest evidence
    // accepted. One more x gives 12001, which is refused although the transcript contains it in
    // full.
    const QString evidence12000 = QString(11980, QLatin1Char('x')) + "the chord scale in C";
    EXPECT_TRUE(spoken(chordScale, evidence12000).verifiedSpoken(evidence12000));
    EXPECT_FALSE(spoken(chordScale, "x" + evidence12000).verifiedSpoken("x" + evidence12000));

    EXPECT_FALSE(spoken(materialProgression(std::nullopt, {0, 1, 2, 3, 4, 5, 6}, seven, QStringLiteral("C major chords")),
                        QStringLiteral("the chord scale in C"))
                     .verifiedSpoken(transcript))
        << "no chord scale in the title";
    // The link still describes the right lesson, but the diagram shows open strings for the first
    // chord. The diagram is checked against the one the app itself would draw, so altered frets
    // cannot ride along with a valid link.
    TeacherMaterial otherGrips = chordScale;
    otherGrips.diagram->progressionFrets[0] = {0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(otherGrips.verifiedSpoken(transcript));

    // A scale is never accepted from the words alone.
    TeacherMaterial scaleMaterial =
        spoken(TeacherMaterialCatalog::make(QStringLiteral("C scale"), materialScale(0, 0), {}, std::nullopt, true, false),
               QStringLiteral("the chord scale in C"));
    EXPECT_FALSE(scaleMaterial.verifiedSpoken(transcript));

    // A strum is accepted on one matching word, without "chord scale" in its title, so that title
    // rule does not reach this kind.
    ZaveLessonMaterial strum = materialTarget("strum");
    strum.strum = ZaveStrumPattern::makeDefault();
    const TeacherMaterial strumMaterial =
        spoken(TeacherMaterialCatalog::make(QStringLiteral("Strum"), strum, {}, std::nullopt, true, false),
               QStringLiteral("slowly"));
    EXPECT_TRUE(strumMaterial.verifiedSpoken(transcript));
    TeacherMaterial otherChain = strumMaterial;
    // The default pattern chains A to B; an A to A chain no longer agrees with what the link
    // describes.
    otherChain.diagram->chain = {"A", "A"};
    EXPECT_FALSE(otherChain.verifiedSpoken(transcript));
}

TEST(TeacherMaterialChecks, GroovesCompareTheirNotesWhateverTheirOrder) {
    ZaveLessonMaterial groove = materialTarget("groove");
    groove.groove = materialGroove();
    TeacherMaterial m = TeacherMaterialCatalog::make(QStringLiteral("Groove"), groove, {}, std::nullopt, true, false);
    m.reviewRequired = true;
    m.spokenEvidence = QStringLiteral("backbeat");
    const QString transcript = QStringLiteral("keep the backbeat steady");
    EXPECT_TRUE(m.verifiedSpoken(transcript));

    // Makes a copy of the material whose notation has been changed. The callback receives the note
    // list by reference, so its edits are in place before the JSON is written back as text. The
    // link stays as it was, and the comparison is between that and the edited diagram.
    const auto withNotation = [&](auto change) {
        common::json::Value v = common::json::parse(m.diagram->grooveNotation->toUtf8());
        change(v["notes"]);
        TeacherMaterial changed = m;
        changed.diagram->grooveNotation = QString::fromStdString(common::json::write(v));
        return changed;
    };
    // Order, ids and probability may differ, because they do not change which notes are on the
    // page.
    EXPECT_TRUE(withNotation([](auto& notes) {
                    std::reverse(notes.begin(), notes.end());
                    for (auto& n : notes) {
                        n["id"] = "other";
                        n["probability"] = 0.5;
                    }
                }).verifiedSpoken(transcript));
    // Moving a single note by one step makes a different rhythm and must be refused.
    EXPECT_FALSE(withNotation([](auto& notes) { notes[0]["step"] = notes[0]["step"].template get<int>() + 1; })
                     .verifiedSpoken(transcript));

    ZaveLessonMaterial silent = materialTarget("groove");
    silent.groove = materialGroove();
    // Each measure is swapped for a blank one with the same id and meter, so the groove keeps its
    // form and loses just its hits. Link and diagram then agree and the evidence is in the
    // transcript, yet it must still be refused.
    for (auto& measure : silent.groove->measures)
        measure = ZaveGrooveMeasure::blank(measure.id, silent.groove->meter);
    TeacherMaterial empty = TeacherMaterialCatalog::make(QStringLiteral("Groove"), silent, {}, std::nullopt, true, false);
    empty.reviewRequired = true;
    empty.spokenEvidence = QStringLiteral("backbeat");
    EXPECT_FALSE(empty.verifiedSpoken(transcript)) << "a groove without notes proves nothing";
}
