// The Harmony page on a real session, driven through its controls' objectNames as a student
// would: the key and palette, the tools menu, the mode buttons, the drone choices, pads and
// preview, the chord layer sheet. Each checks the session and what the audio is asked to play.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

#include "Veltrane/Harmony/screens/ZaveCircleModel.h"
#include "Veltrane/Harmony/screens/ZaveHarmonyLessonModel.h"
#include "Veltrane/Harmony/screens/ZaveHarmonyPageModel.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/SessionControls/screens/ZaveLayerControlModel.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QAccessible>
#include <QSettings>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace sessiontest;
using harmonytest::Theme;

namespace {

// Drives the Harmony editor in a QML scene: a test presses controls by objectName, then compares
// three ends of the same edit, namely the session's composition, the text or accessible text on
// the page, and the last configuration handed to the audio. Most checks compare the notes the
// audio got with those the session's harmony computes. QSettings, teacher mode and ZaveAppearance
// live outside the fixture, so SetUp clears the stored settings and tests that change the shared
// look put the text size back. A second fixture runs the page on the engine with a clock moved by
// hand, to follow the chord being played.
class HarmonyPage : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override {
        // QSettings outlives the session and the test, so a value left by an earlier run could
        // change what the page shows at first. The three keys go before the session starts and
        // before a page is built.
        QSettings().remove(QLatin1String(ZaveHarmonyPageModel::theoryKey));
        QSettings().remove(QLatin1String(ZaveHarmonyPageModel::teacherKey));
        QSettings().remove(QLatin1String(ZaveCircleModel::keyListKey));
        startAndLoad();
        session->navigate(VTDestination::harmony);
        settle();
    }
    // Builds a new scene in place of the last one. The alias lifts the editor's session property
    // to the root object, so the scene can be given its session there without knowing the editor's
    // id.
    void showPage(QSize size = QSize(430, 1400)) {
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                 "ZavePage { property alias session: page.session\n"
                                 "  ZaveHarmonyEditor { id: page } }"),
                  size);
    }
    // With the host's preview sheet, as the app hands over the teacher's: it gets the material
    // and `shown`, and says `dismissed` when it closes.
    void showHostedPage(QSize size = QSize(430, 1400)) {
        // A Component is a recipe, so no object named hostedPreview exists until the page
        // instantiates it. A test has to look for it after the first preview, not right after
        // showing the page.
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                 "ZavePage { property alias session: page.session\n"
                                 "  ZaveHarmonyEditor { id: page\n"
                                 "    lessonMaterialPreview: Component { Item { objectName: \"hostedPreview\"\n"
                                 "      property var material; property bool shown; signal dismissed() } } } }"),
                  size);
    }
    // A stable menu: opens it and takes the option with this objectName.
    void chooseFrom(const QString& menu, const QString& option) {
        press(menu);
        press(option);
    }
    // Reads what Qt hands to a screen reader, which may differ from the text on screen. A missing
    // item or a missing interface gives an empty string, so a comparison with a non-empty text
    // fails without a crash, while one with an empty text would pass for an absent item too.
    QString accessible(const QString& name, QAccessible::Text what) const {
        QQuickItem* found = item(name);
        if (!found)
            return {};
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(found);
        return access ? access->text(what) : QString();
    }
    // Reads the control's QML property "active". An absent item counts as not selected, so a false
    // result alone does not show that the control is on the page.
    bool selected(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->property("active").toBool();
    }
    // The argument called line is the objectName of a text inside the pad, "top" or "main". The
    // eight pads use the same inner names, so the search has to start at the pad: index 1 with
    // "main" gives Dm in C major.
    QString padText(int index, const char* line) const {
        QQuickItem* pad = item(QStringLiteral("harmony.degree.%1").arg(index));
        QQuickItem* text = pad ? scene->find(QString::fromUtf8(line), pad) : nullptr;
        return text ? text->property("text").toString() : QString();
    }
    // What the drone is configured to play now.
    std::vector<int> configuredDrone() const {
        // Computes the notes from the composition inside the latest configuration, not from the
        // session. Comparing them with harmony().droneNotes() therefore shows that an edit reached
        // the audio. With no configuration yet the result is empty.
        return audio->configurations.empty() ? std::vector<int>{}
                                             : audio->configurations.back().composition.harmony.droneNotes();
    }
};

// The rows run in order on one page and build on one another: after the first sets key 6, the
// second changes the palette and still expects key 6. That shows that one menu leaves the other's
// value alone.
TEST_F(HarmonyPage, KeyAndPaletteMenusWriteTheHarmonyAndTheirLabelsFollow) {
    showPage();
    const struct {
        const char* menu;
        const char* option;
        int key;
        const char* palette;
        const char* keyName;
        const char* paletteName;
    } rows[] = {
        {"harmony.keyChoice", "option.6", 6, "major", "Key, F♯", "Palette, Major"},
        {"harmony.paletteChoice", "option.minor", 6, "minor", "Key, F♯", "Palette, Minor"},
        {"harmony.keyChoice", "option.10", 10, "minor", "Key, B♭", "Palette, Minor"},
        {"harmony.paletteChoice", "option.major", 10, "major", "Key, B♭", "Palette, Major"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        chooseFrom(QString::fromUtf8(row.menu), QString::fromUtf8(row.option));
        EXPECT_EQ(harmony().keyPc, row.key);
        EXPECT_EQ(common::json::rawValue(harmony().palette), QString::fromUtf8(row.palette));
        EXPECT_EQ(accessible(QStringLiteral("harmony.keyChoice"), QAccessible::Name), QString::fromUtf8(row.keyName));
        EXPECT_EQ(accessible(QStringLiteral("harmony.paletteChoice"), QAccessible::Name), QString::fromUtf8(row.paletteName));
        // The accessible value carries the stored spelling, "major", while the name above carries
        // the displayed one, "Palette, Major".
        EXPECT_EQ(accessible(QStringLiteral("harmony.paletteChoice"), QAccessible::Value), QString::fromUtf8(row.palette));
    }
    // The drone follows the key: the tonic chord of B♭ major is configured.
    EXPECT_EQ(configuredDrone(), harmony().droneNotes());
    // Modulo 12 drops the octave and leaves the pitch class: 46 and 58 both give 10, which is B♭.
    EXPECT_EQ(harmony().droneNotes().front() % 12, 10);
}

// Six options lead to six different tools, then the same menu starts a practice idea that depends
// on the current mode.
TEST_F(HarmonyPage, TheToolsMenuOpensEachToolAndStartsAnIdea) {
    showPage();
    const struct {
        const char* option;
        ZaveTool tool;
    } rows[] = {
        {"harmony.menu.chordLens", ZaveTool::lenses}, {"harmony.menu.scaleLens", ZaveTool::scaleLens},
        {"option.voicings", ZaveTool::voicings},      {"option.circleOfFifths", ZaveTool::circle},
        {"option.listenFirst", ZaveTool::ear},        {"option.keyboard", ZaveTool::keyboard},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        // Both values are set to the opposite of what is expected. Without this, a student panel
        // hidden by the row before would satisfy the check even if this option did not hide it.
        session->setPresentedTool(std::nullopt);
        session->setShowsStudentPanel(true);
        chooseFrom(QStringLiteral("harmony.moreTools"), QString::fromUtf8(row.option));
        EXPECT_EQ(session->presentedTool(), std::optional(row.tool));
        EXPECT_FALSE(session->showsStudentPanel());
    }
    session->setPresentedTool(std::nullopt);

    // A practice idea: "dorian" over a drone, "context" over a progression.
    for (const char* mode : {"drone", "progression"}) {
        SCOPED_TRACE(mode);
        // The mode has to be chosen before the menu opens, since the idea is picked by the view
        // the harmony is in at that moment.
        press(QStringLiteral("harmony.mode.") + QString::fromUtf8(mode));
        chooseFrom(QStringLiteral("harmony.moreTools"), QStringLiteral("option.tryIdea"));
        ASSERT_FALSE(session->practiceJournal().sessions.empty());
        // The newest session is expected at the front: in the second pass "context" must stand
        // there although the first pass has already started "dorian". The string_view makes the
        // comparison one of characters, not of pointers.
        EXPECT_EQ(session->practiceJournal().sessions.front().ideaID,
                  std::optional(QString::fromUtf8(std::string_view(mode) == "drone" ? "dorian" : "context")));
        session->setPresentedTool(std::nullopt);
    }
}

// The names appear in two places that must agree, a label on the pad and the end of its accessible
// name. Pad 1 is the second degree, Dorian; pad 7 is the tonic again, so it reads Ionian like pad
// 0 would.
TEST_F(HarmonyPage, ModeNamesShowOnThePadsAndInTheirSpokenLabels) {
    showPage();
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.modeLabel.1")));
    EXPECT_EQ(accessible(QStringLiteral("harmony.degree.1"), QAccessible::Name), QStringLiteral("ii, Dm"));
    chooseFrom(QStringLiteral("harmony.moreTools"), QStringLiteral("harmony.deeperTheory"));
    // The key is spelled out here instead of taken from the model, so this also pins the name
    // under which the choice is stored; changing that name would lose the choice for existing
    // users.
    EXPECT_TRUE(QSettings().value(QStringLiteral("practice-deeper-theory")).toBool());
    ASSERT_TRUE(tryItem(QStringLiteral("harmony.modeLabel.1")));
    EXPECT_EQ(text(QStringLiteral("harmony.modeLabel.1")), QStringLiteral("Dorian"));
    EXPECT_EQ(accessible(QStringLiteral("harmony.degree.1"), QAccessible::Name), QStringLiteral("ii, Dm, Dorian"));
    EXPECT_EQ(accessible(QStringLiteral("harmony.degree.7"), QAccessible::Name),
              QStringLiteral("I, C, tonic one octave higher, Ionian"));
    // The menu entry is a toggle: the same press that showed the names takes them away again.
    chooseFrom(QStringLiteral("harmony.moreTools"), QStringLiteral("harmony.deeperTheory"));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.modeLabel.1")));
}

// The pads' numerals grow with the text size like the chord names under them.
TEST_F(HarmonyPage, ThePadsNumeralsGrowWithTheText) {
    showPage();
    // Finds the text anew at each call and reads its size in pixels. QFont reports -1 for a font
    // sized in points, so the comparison works as long as the numerals are sized in pixels.
    const auto numeralSize = [&] {
        QQuickItem* pad = item(QStringLiteral("harmony.degree.1"));
        QQuickItem* top = pad ? scene->find(QStringLiteral("top"), pad) : nullptr;
        return top ? top->property("font").value<QFont>().pixelSize() : 0;
    };
    const int standard = numeralSize();
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    EXPECT_GT(numeralSize(), standard) << "the numerals stay at the standard size";
    // Growing must not alter the numeral itself.
    EXPECT_EQ(padText(1, "top"), QStringLiteral("ii"));
    // The appearance is shared by the whole process, so the largest size would otherwise carry
    // over into later tests.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

// Eight pads stand for seven degrees: pad 7 selects degree 0 like pad 0 and differs by the raised
// flag. The rows go from 7 to 0 and later back to 7, so the flag has to be cleared by the plain
// tonic and set again by the raised one.
TEST_F(HarmonyPage, PadsSelectTheDegreeLightOnePadAndTheDroneFollows) {
    showPage();
    const struct {
        int pad;
        int degree;
        bool raised;
        const char* name;
    } rows[] = {
        {4, 4, false, "G"}, {7, 0, true, "C ↑"}, {0, 0, false, "C"}, {5, 5, false, "Am"}, {7, 0, true, "C ↑"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pad);
        press(QStringLiteral("harmony.degree.%1").arg(row.pad));
        EXPECT_EQ(harmony().selectedDegree, row.degree);
        // The flag is optional, and an unset one counts as not raised.
        EXPECT_EQ(harmony().droneTonicOctaveUp.value_or(false), row.raised);
        // Pads 0 and 7 share a degree, so a page that lit pads by degree alone would light both
        // and fail here.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(selected(QStringLiteral("harmony.degree.%1").arg(i)), i == row.pad) << i;
        EXPECT_EQ(text(QStringLiteral("harmony.drone.name")), QString::fromUtf8(row.name));
        EXPECT_EQ(configuredDrone(), harmony().droneNotes());
    }
    // The raised tonic sounds an octave above the plain one.
    press(QStringLiteral("harmony.drone.preview"));
    // The last row left pad 7 chosen, so this first preview sounds the raised tonic. The notes are
    // copied because the next preview adds to the auditions and could move the entry.
    const std::vector<int> raised = audio->auditions.back().notes;
    press(QStringLiteral("harmony.degree.0"));
    press(QStringLiteral("harmony.drone.preview"));
    // Exactly two auditions for two presses: selecting a pad in between must not play a preview by
    // itself.
    ASSERT_EQ(audio->auditions.size(), 2u);
    EXPECT_FALSE(audio->auditions.back().sequential);
    EXPECT_FALSE(audio->auditions.back().nylon);
    // The preview has to sound the same notes as the drone for the pad now chosen, here the plain
    // tonic.
    EXPECT_EQ(audio->auditions.back().notes, harmony().droneNotes());
    EXPECT_NE(raised, audio->auditions.back().notes);
}

// One switch changes several things at once: numerals become plain numbers, chord names become
// note names, the preview button is renamed and the drone drops from three notes to one. Going
// back to chords must restore the three.
TEST_F(HarmonyPage, NotesOrChordsChangeThePadsThePreviewAndTheDrone) {
    showPage();
    EXPECT_EQ(padText(7, "top"), QStringLiteral("I ↑"));
    EXPECT_EQ(padText(1, "main"), QStringLiteral("Dm"));
    EXPECT_EQ(text(QStringLiteral("harmony.drone.preview")), QStringLiteral("Hear chord"));
    chooseFrom(QStringLiteral("harmony.noteChordChoice"), QStringLiteral("harmony.noteChordChoice.notes"));
    EXPECT_TRUE(harmony().droneIsSingleNote);
    EXPECT_EQ(accessible(QStringLiteral("harmony.noteChordChoice"), QAccessible::Name), QStringLiteral("Harmony view, Notes"));
    // Numbers count from one and run on past the scale, so pad 7 reads 8, not 1 again, although
    // its note is C like that of pad 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(padText(i, "top"), QString::number(i + 1));
    EXPECT_EQ(padText(7, "main"), QStringLiteral("C"));
    // The spoken name follows the pad too: index 2 is the third note of C major, so it reads "3,
    // E" instead of a numeral and a chord.
    EXPECT_EQ(accessible(QStringLiteral("harmony.degree.2"), QAccessible::Name), QStringLiteral("3, E"));
    EXPECT_EQ(text(QStringLiteral("harmony.drone.preview")), QStringLiteral("Hear note"));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.inversion"))) << "a single note has no inversion";
    EXPECT_EQ(configuredDrone().size(), 1u);
    chooseFrom(QStringLiteral("harmony.noteChordChoice"), QStringLiteral("harmony.noteChordChoice.chords"));
    EXPECT_FALSE(harmony().droneIsSingleNote);
    EXPECT_EQ(configuredDrone().size(), 3u);
}

// The rows depend on their order. The second repeats the first to cover a choice already made, the
// third switches to open so that the fourth can find the family rows, and the last goes back to
// triads while the lush family stays stored.
TEST_F(HarmonyPage, TheChordLayerSheetWritesOneChoiceAndCloses) {
    showPage();
    const struct {
        const char* row;
        ZaveChordLevel level;
        ZaveOpenFamily family;
        const char* label;
        const char* value;
    } rows[] = {
        {"harmony.layer.level.1", ZaveChordLevel::seventh, ZaveOpenFamily::spacious, "7ths", "7ths"},
        {"harmony.layer.level.1", ZaveChordLevel::seventh, ZaveOpenFamily::spacious, "7ths", "7ths"},
        {"harmony.layer.level.2", ZaveChordLevel::open, ZaveOpenFamily::spacious, "Open · Spacious", "Open, Spacious"},
        {"harmony.layer.family.2", ZaveChordLevel::open, ZaveOpenFamily::lush, "Open · Lush", "Open, Lush"},
        {"harmony.layer.level.0", ZaveChordLevel::triad, ZaveOpenFamily::lush, "Triads", "Triads"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        press(QStringLiteral("harmony.layer"));
        // Checked against the level before this row's press: the family choices are offered just
        // while the stored level is open. In the fourth row they are there because the third row
        // set it.
        EXPECT_EQ(tryItem(QStringLiteral("harmony.layer.family.0")) != nullptr, harmony().chordLevel == ZaveChordLevel::open);
        // Counted after the sheet has opened, so a configuration sent by opening it could not pass
        // for the one the choice must cause.
        const std::size_t configured = audio->configurations.size();
        press(QString::fromUtf8(row.row));
        EXPECT_EQ(harmony().chordLevel, row.level);
        EXPECT_EQ(harmony().openFamily, row.family);
        EXPECT_FALSE(tryItem(QStringLiteral("harmony.layer.level.0"))) << "the sheet closes";
        QQuickItem* button = item(QStringLiteral("harmony.layer"));
        ASSERT_NE(button, nullptr);
        // The button and its accessible description word the same choice differently: a middle dot
        // on screen, "Open · Lush", and a comma when spoken, "Open, Lush".
        EXPECT_EQ(scene->find(QStringLiteral("text"), button)->property("text").toString(), QString::fromUtf8(row.label));
        EXPECT_EQ(accessible(QStringLiteral("harmony.layer"), QAccessible::Description), QString::fromUtf8(row.value));
        // Even the choice already made is written, and the drone is configured again.
        EXPECT_GT(audio->configurations.size(), configured);
        EXPECT_EQ(configuredDrone(), harmony().droneNotes());
    }
    // Cancel writes nothing.
    press(QStringLiteral("harmony.layer"));
    // Taken with the sheet already open, so the comparison covers the cancel press alone.
    const ZaveComposition before = session->composition();
    press(QStringLiteral("harmony.layer.cancel"));
    EXPECT_EQ(session->composition(), before);
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.layer.level.0")));
}

// Going to the progression writes the harmony's current palette and chord level into the steps as
// overrides. From then on a step keeps its own sound when the harmony-wide setting changes.
TEST_F(HarmonyPage, ModeButtonsPinTheProgressionAndShowTheModesSections) {
    showPage();
    EXPECT_TRUE(tryItem(QStringLiteral("harmony.degree.0")));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.progression.expand")));
    EXPECT_TRUE(selected(QStringLiteral("harmony.mode.drone")));
    press(QStringLiteral("harmony.mode.progression"));
    EXPECT_EQ(harmony().view, QStringLiteral("progression"));
    // The harmony starts as major triads, so those are the values the steps must have taken over.
    for (const auto& step : harmony().progressionSteps) {
        EXPECT_EQ(step.paletteOverride, std::optional(ZaveHarmonyPalette::major));
        EXPECT_EQ(step.levelOverride, std::optional(ZaveChordLevel::triad));
    }
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.degree.0")));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.noteChordChoice")));
    EXPECT_TRUE(selected(QStringLiteral("harmony.mode.progression")));
    // The same button opens and closes the editor, and its accessible name tells what the next
    // press does.
    EXPECT_EQ(accessible(QStringLiteral("harmony.progression.expand"), QAccessible::Name), QStringLiteral("Edit progression"));
    press(QStringLiteral("harmony.progression.expand"));
    EXPECT_EQ(accessible(QStringLiteral("harmony.progression.expand"), QAccessible::Name), QStringLiteral("Done editing"));
    EXPECT_TRUE(tryItem(QStringLiteral("progression.addChord"))) << "the progression editor is open";
    press(QStringLiteral("harmony.progression.expand"));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.addChord")));

    // Tapping the current mode still pins: a later harmony-wide change leaves the steps.
    session->editComposition([](ZaveComposition& c) {
        for (auto& s : c.harmony.progressionSteps)
            s.levelOverride.reset();
        c.harmony.chordLevel = ZaveChordLevel::seventh;
    });
    press(QStringLiteral("harmony.mode.progression"));
    for (const auto& step : harmony().progressionSteps)
        EXPECT_EQ(step.levelOverride, std::optional(ZaveChordLevel::seventh));
}

// The circle has two homes: under the pads in drone view, and behind a fold that starts closed in
// progression view. In both it writes the same key.
TEST_F(HarmonyPage, TheCircleStandsUnderThePadsOrInItsOwnFoldAndSetsTheKey) {
    showPage(QSize(430, 1800));
    ASSERT_TRUE(tryItem(QStringLiteral("circle.diagram"))) << "inline under the drone pads";
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.circle.expand")));
    // The number in the name is a pitch class, not a place on the circle: 7 is G, and 2 further
    // down is D.
    press(QStringLiteral("circle.major.7"));
    EXPECT_EQ(harmony().keyPc, 7);
    EXPECT_EQ(padText(0, "main"), QStringLiteral("G"));
    EXPECT_EQ(accessible(QStringLiteral("harmony.keyChoice"), QAccessible::Name), QStringLiteral("Key, G"));

    press(QStringLiteral("harmony.mode.progression"));
    EXPECT_FALSE(tryItem(QStringLiteral("circle.diagram")));
    press(QStringLiteral("harmony.circle.expand"));
    ASSERT_TRUE(tryItem(QStringLiteral("circle.diagram")));
    press(QStringLiteral("circle.major.2"));
    EXPECT_EQ(harmony().keyPc, 2);
    // Choosing a key from the circle must not throw the student back to the drone view.
    EXPECT_EQ(harmony().view, QStringLiteral("progression"));
    press(QStringLiteral("harmony.circle.expand"));
    EXPECT_FALSE(tryItem(QStringLiteral("circle.diagram")));
}

TEST_F(HarmonyPage, PadNamesTooWideForTheirPadsShrinkToFitOnceShown) {
    // The largest text on a narrow page: "Bdim" is wider than its pad at its own size.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    showPage(QSize(330, 1400));
    for (int i = 0; i < 8; ++i) {
        QQuickItem* pad = item(QStringLiteral("harmony.degree.%1").arg(i));
        ASSERT_NE(pad, nullptr);
        QQuickItem* name = scene->find(QStringLiteral("main"), pad);
        ASSERT_NE(name, nullptr);
        // contentWidth is the width of the laid-out text and width that of its box; half a point
        // allows for rounding. Text cut with an ellipsis can fit its box as well, which is why
        // truncation is checked separately.
        EXPECT_LE(name->property("contentWidth").toDouble(), name->width() + 0.5)
            << name->property("text").toString().toStdString();
        EXPECT_FALSE(name->property("truncated").toBool()) << name->property("text").toString().toStdString();
    }
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

TEST_F(HarmonyPage, PresetsReplaceTheProgressionInTheKeyAndTheSummaryCounts) {
    // Key 3, E♭, is set before the page appears. In C, a preset that ignored the key and wrote
    // fixed chords could go unnoticed.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.keyPc = 3;
        c.harmony.view = QStringLiteral("progression");
    });
    showPage();
    EXPECT_EQ(text(QStringLiteral("harmony.progression.summaryHeading")), QStringLiteral("Chord sequence · 4"));
    // The first chords show that presets are built relative to the key: preset 2 begins on the
    // second degree, which in E♭ is Fm7. The palette switches with the preset, and the last row
    // takes preset 5 twice in a row.
    const struct {
        int preset;
        std::size_t steps;
        ZaveHarmonyPalette palette;
        const char* first;
    } rows[] = {
        {0, 12, ZaveHarmonyPalette::major, "E♭7"}, {1, 12, ZaveHarmonyPalette::minor, "E♭m7"},
        {2, 4, ZaveHarmonyPalette::major, "Fm7"},  {3, 4, ZaveHarmonyPalette::minor, "Fm7♭5"},
        {4, 4, ZaveHarmonyPalette::major, "E♭"},   {5, 4, ZaveHarmonyPalette::major, "E♭"},
        {5, 4, ZaveHarmonyPalette::major, "E♭"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.preset);
        // The first step's id is noted before the press. The notes of a repeated preset are the
        // same, so the id is what tells a rebuilt progression from one left untouched.
        const QUuid before = harmony().progressionSteps.front().id;
        press(QStringLiteral("harmony.progression.presets"));
        press(QStringLiteral("harmony.progression.presets.%1").arg(row.preset));
        EXPECT_EQ(harmony().progressionSteps.size(), row.steps);
        EXPECT_EQ(harmony().palette, row.palette);
        EXPECT_EQ(harmony().keyPc, 3) << "the key is kept";
        EXPECT_NE(harmony().progressionSteps.front().id, before) << "rebuilt, also the same preset again";
        EXPECT_EQ(text(QStringLiteral("harmony.progression.summaryHeading")),
                  QStringLiteral("Chord sequence · %1").arg(row.steps));
        EXPECT_EQ(harmony().stepChord(0).label, QString::fromUtf8(row.first));
        // The steps are compared whole, ids included, so the audio must have been configured from
        // this very progression.
        EXPECT_EQ(audio->configurations.back().composition.harmony.progressionSteps, harmony().progressionSteps);
    }
    EXPECT_TRUE(session->savedSetups().empty()) << "a preset keeps no backup";
    // The spoken name lists the chords of the preset applied last. Only its start is compared, so
    // more words may follow the four chords.
    EXPECT_TRUE(accessible(QStringLiteral("harmony.progression.chords"), QAccessible::Name)
                    .startsWith(QStringLiteral("Progression: E♭, B♭, Cm, A♭")));
}

// The values sit on both sides of the two limits: 0.48 and 0.52 still read Open, while 0.479 and
// 0.521 already fall outside. It needs neither a session nor a scene, since toneLabel is static.
TEST(LayerTone, ReadsLowPassOpenOrHighPass) {
    const struct {
        double tone;
        const char* label;
    } rows[] = {{0.0, "Low-pass"}, {0.479, "Low-pass"}, {0.48, "Open"}, {0.5, "Open"},
                {0.52, "Open"},    {0.521, "High-pass"}, {1.0, "High-pass"}};
    for (const auto& row : rows)
        EXPECT_EQ(ZaveLayerControlModel::toneLabel(row.tone), QString::fromUtf8(row.label)) << row.tone;
}

// Solo is a sound of its own beside the mixer: the button starts the transport with one layer, and
// the layer it names follows the view.
TEST_F(HarmonyPage, SoloPlaysTheDroneOrTheKeysAloneAndStops) {
    showPage();
    // Copied before the first press and compared at the end, to show that playing one layer alone
    // leaves the stored levels and switches as they were.
    const VTMixer mixer = session->core().mixer;
    EXPECT_EQ(accessible(QStringLiteral("layer.power.Drone"), QAccessible::Name), QStringLiteral("Start drone"));
    press(QStringLiteral("layer.power.Drone"));
    EXPECT_EQ(session->standaloneSound(), std::optional(ZaveSession::StandaloneSound::drone));
    EXPECT_TRUE(audio->isTransportRunning());
    EXPECT_EQ(accessible(QStringLiteral("layer.power.Drone"), QAccessible::Name), QStringLiteral("Stop drone"));
    EXPECT_TRUE(selected(QStringLiteral("layer.power.Drone")));

    // Over a progression the button plays the keys alone, replacing the drone.
    press(QStringLiteral("harmony.mode.progression"));
    EXPECT_EQ(accessible(QStringLiteral("layer.power.Progression"), QAccessible::Name), QStringLiteral("Start keys"));
    // The drone was started and not stopped by the test, so this press has to change the
    // standalone sound from drone to keys rather than stop it. The press after that stops the
    // transport.
    press(QStringLiteral("layer.power.Progression"));
    EXPECT_EQ(session->standaloneSound(), std::optional(ZaveSession::StandaloneSound::keys));
    press(QStringLiteral("layer.power.Progression"));
    EXPECT_FALSE(audio->isTransportRunning());
    EXPECT_EQ(session->core().mixer, mixer) << "the saved mixer settings stay";
}

TEST_F(HarmonyPage, SoloIsDisabledWhileATakeIsRecordingOrBeforeTheMusicLoads) {
    showPage();
    // The recorder's state is a plain field here, so writing it notifies nobody. The changed
    // signal has to be emitted by hand before the page can react.
    recorder->current = SessionRecorder::State::recording;
    emit recorder->changed();
    settle();
    EXPECT_FALSE(item(QStringLiteral("layer.power.Drone"))->isEnabled());
    recorder->current = SessionRecorder::State::idle;
    emit recorder->changed();
    settle();
    EXPECT_TRUE(item(QStringLiteral("layer.power.Drone"))->isEnabled());
    // Starts a second session with start() instead of startAndLoad(), which leaves it without its
    // loaded music, and builds a new page on it.
    session.reset();
    start();
    showPage();
    EXPECT_FALSE(item(QStringLiteral("layer.power.Drone"))->isEnabled());
}

// The shared layer power key in its prominent look, for the keys layer: stopped it reads
// Start keys and starts the keys with the transport; running it reads Stop keys and switches
// only the keys off. Its hint says which.
TEST_F(HarmonyPage, TheKeysPowerKeyStartsTheKeysAndStopsOnlyThem) {
    // The scene holds just the power button, without the editor. Its name property, Progression,
    // chooses the layer and is also the end of the objectName the test looks for.
    showScene(QStringLiteral("import QtQuick\nimport Veltrane.SessionControlsScreens\n"
                             "Item { property QtObject session\n"
                             "  ZaveLayerPowerButton { session: parent.session; name: \"Progression\"; prominent: true; width: 300 } }"),
              QSize(320, 120));
    // Switches the keys off first, so that the test begins from a known state whatever the
    // session's default is.
    session->setProgressionKeysEnabled(false);
    settle();
    ASSERT_FALSE(audio->running);
    // Asks for the interface again at each use, so the texts are read as they are after the latest
    // press.
    const auto access = [&] { return QAccessible::queryAccessibleInterface(item(QStringLiteral("layer.power.Progression"))); };
    // The accessible name stays the same and the state is given as On or Off, whereas the visible
    // title changes between Start keys and Stop keys.
    EXPECT_EQ(access()->text(QAccessible::Name), QStringLiteral("Keys power"));
    EXPECT_EQ(access()->role(), QAccessible::Button);
    EXPECT_EQ(access()->text(QAccessible::Description), QStringLiteral("Starts this layer with the current transport."));
    EXPECT_EQ(access()->text(QAccessible::Value), QStringLiteral("Off"));
    EXPECT_EQ(text(QStringLiteral("layer.power.Progression.title")), QStringLiteral("Start keys"));

    press(QStringLiteral("layer.power.Progression"));
    EXPECT_TRUE(layer(QStringLiteral("Progression")).enabled);
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(text(QStringLiteral("layer.power.Progression.title")), QStringLiteral("Stop keys"));
    EXPECT_EQ(access()->text(QAccessible::Description), QStringLiteral("Switches off this layer while other layers continue."));
    EXPECT_EQ(access()->text(QAccessible::Value), QStringLiteral("On"));

    press(QStringLiteral("layer.power.Progression"));
    EXPECT_FALSE(layer(QStringLiteral("Progression")).enabled);
    // This is where the layer key differs from solo: a second press on the solo button ends the
    // transport, here it goes on.
    EXPECT_TRUE(audio->running) << "the transport keeps running for the other layers";
    EXPECT_EQ(text(QStringLiteral("layer.power.Progression.title")), QStringLiteral("Start keys"));
}

// Covers two settings of the drone's sound that lie on different sides of the session: the tone
// belongs to the mixer layer, the bass note to the harmony.
TEST_F(HarmonyPage, TheDroneToneAndBassAreSetFromThePage) {
    showPage();
    press(QStringLiteral("harmony.sound.expand"));
    EXPECT_EQ(text(QStringLiteral("tone.Drone.value")), QStringLiteral("Open"));
    QQuickItem* slider = item(QStringLiteral("tone.Drone"));
    ASSERT_NE(slider, nullptr);
    // The arrow keys go to the item with focus, so the slider has to take it first.
    slider->forceActiveFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&scene->window(), Qt::Key_Left);
    scene->settle();
    // 0.48 is the lowest tone that still reads Open, so three steps to the left must carry the
    // value past that limit for the label to change to Low-pass.
    EXPECT_LT(layer(QStringLiteral("Drone")).tone, 0.48);
    EXPECT_EQ(text(QStringLiteral("tone.Drone.value")), QStringLiteral("Low-pass"));
    EXPECT_EQ(audio->configurations.back().mixer, session->core().mixer) << "the engine hears the tone";

    chooseFrom(QStringLiteral("harmony.bassNote"), QStringLiteral("harmony.bassNote.6"));
    // The bass is stored as a pitch class without an octave, 6 for F♯, and the chord is then named
    // with a slash, C/F♯.
    EXPECT_EQ(harmony().droneBassPitchClass, std::optional(6));
    EXPECT_EQ(text(QStringLiteral("harmony.bassNote.label")), QStringLiteral("Bass: F♯"));
    EXPECT_EQ(text(QStringLiteral("harmony.drone.name")), QStringLiteral("C/F♯"));
    ASSERT_FALSE(configuredDrone().empty());
    EXPECT_EQ(configuredDrone().front() % 12, 6) << "the chosen bass sounds lowest";
    chooseFrom(QStringLiteral("harmony.bassNote"), QStringLiteral("harmony.bassNote.voicing"));
    // Voicing bass is the absence of a value, not a number, so that the pitch class 0 stays free
    // for C.
    EXPECT_EQ(harmony().droneBassPitchClass, std::nullopt);
    EXPECT_EQ(text(QStringLiteral("harmony.bassNote.label")), QStringLiteral("Voicing bass"));
    EXPECT_EQ(text(QStringLiteral("harmony.drone.name")), QStringLiteral("C"));

    // The first note of the picker is C, a bass like any other, not the voicing bass.
    press(QStringLiteral("harmony.degree.4"));
    chooseFrom(QStringLiteral("harmony.bassNote"), QStringLiteral("harmony.bassNote.0"));
    EXPECT_EQ(harmony().droneBassPitchClass, std::optional(0));
    EXPECT_EQ(text(QStringLiteral("harmony.drone.name")), QStringLiteral("G/C"));
    ASSERT_FALSE(configuredDrone().empty());
    EXPECT_EQ(configuredDrone().front() % 12, 0);
}

// The lesson menu needs two things at once, the teacher setting and a host that supplies a
// preview. The test adds them one after the other, then sends a chord scale and a progression
// through the preview.
TEST_F(HarmonyPage, InTeacherModeHarmonyBecomesALessonMaterial) {
    showHostedPage();
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.lessonMaterials"))) << "only in teacher mode";
    // Written straight into the settings, and a new page is built afterwards that reads it at the
    // start. Switching while a page is open is a test of its own.
    QSettings().setValue(QLatin1String(ZaveHarmonyPageModel::teacherKey), true);
    showPage();
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.lessonMaterials"))) << "only with a preview to show it in";
    session->editComposition([](ZaveComposition& c) {
        c.harmony.keyPc = 3;
        c.harmony.palette = ZaveHarmonyPalette::minor;
    });
    showHostedPage();
    press(QStringLiteral("harmony.lessonMaterials"));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.lessonMaterials.progression"))) << "no progression over a drone";
    EXPECT_EQ(text(QStringLiteral("harmony.lessonMaterials.chordScale")), QStringLiteral("Add E♭ minor chord scale to lesson"));
    press(QStringLiteral("harmony.lessonMaterials.chordScale"));
    QObject* hosted = scene->root()->findChild<QObject*>(QStringLiteral("hostedPreview"));
    ASSERT_NE(hosted, nullptr) << "the host's preview is made at the first preview";
    EXPECT_TRUE(hosted->property("shown").toBool());
    EXPECT_TRUE(hosted->property("material").isValid()) << "with the material";
    // Stands in for the host closing its sheet: it emits dismissed, and the page has to answer by
    // setting shown to false. The object found at the first preview is used for the later ones
    // too, which relies on the page keeping that one instance.
    const auto close = [&] {
        QMetaObject::invokeMethod(hosted, "dismissed");
        scene->settle();
        EXPECT_FALSE(hosted->property("shown").toBool());
    };
    auto* lessons = scene->root()->findChild<ZaveHarmonyLessonModel*>();
    ASSERT_NE(lessons, nullptr);
    EXPECT_EQ(lessons->previewTitle(), QStringLiteral("E♭ minor chord scale"));
    // Reads the lesson back out of the link, so what is checked is what somebody opening the link
    // would get, not the model's own copy.
    const ZaveSharedLesson shared = ZaveSharedLesson::readLink(lessons->previewLink());
    ASSERT_TRUE(shared.extendedMaterial && shared.extendedMaterial->harmony);
    const ZaveHarmony& scale = *shared.extendedMaterial->harmony;
    // Seven steps with degrees 0 to 6: the scale has one chord for each degree and leaves out the
    // raised tonic that the eighth pad offers.
    ASSERT_EQ(scale.progressionSteps.size(), 7u);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(scale.progressionSteps[std::size_t(k)].degree, k);
    EXPECT_EQ(shared.extendedMaterial->guitarVoicingVersion, std::optional<qint64>(3));
    // The shared material is a progression, but it is built aside: making it must not switch the
    // student's own page to that view.
    EXPECT_EQ(harmony().view, QStringLiteral("drone")) << "the page stays in drone view";
    const QString first = lessons->previewID();
    close();
    press(QStringLiteral("harmony.lessonMaterials"));
    press(QStringLiteral("harmony.lessonMaterials.chordScale"));
    EXPECT_NE(lessons->previewID(), first) << "new steps, a new material";
    close();

    press(QStringLiteral("harmony.mode.progression"));
    QStringList ids;
    // Takes the same progression twice. Its steps come from the harmony as it stands, ids and all,
    // so the material's id repeats, unlike that of the chord scale, whose steps are made new for
    // each preview.
    for (int i = 0; i < 2; ++i) {
        press(QStringLiteral("harmony.lessonMaterials"));
        press(QStringLiteral("harmony.lessonMaterials.progression"));
        EXPECT_EQ(lessons->previewTitle(), QStringLiteral("E♭ minor progression"));
        ids << lessons->previewID();
        close();
    }
    EXPECT_EQ(ids[0], ids[1]) << "the same harmony is the same material";
    // Takes the setting out again, so that teacher mode does not stay on in the stored settings.
    QSettings().remove(QLatin1String(ZaveHarmonyPageModel::teacherKey));
}

// A window of compact height (below 480 points) has no title row; in teacher mode the
// lesson-materials menu moves into the mode row, between the solo and help buttons, and still
// opens. At 480 points the title row is back and holds the menu.
TEST_F(HarmonyPage, AtCompactHeightTheLessonMenuMovesIntoTheModeRow) {
    // Switched on before a page is built, so both heights start with the menu in place and differ
    // just in where it stands.
    TeacherExperience::setTeacherMode(true);
    struct Case {
        int height;
        bool compact;
    };
    // One point apart, on both sides of the limit: 479 is still compact, 480 is not.
    for (const Case c : {Case{479, true}, Case{480, false}}) {
        showHostedPage(QSize(430, c.height));
        EXPECT_EQ(tryItem(QStringLiteral("heading.Harmony")) == nullptr, c.compact) << c.height;
        QQuickItem* menu = item(QStringLiteral("harmony.lessonMaterials"));
        QQuickItem* solo = item(QStringLiteral("layer.power.Drone"));
        QQuickItem* help = item(QStringLiteral("harmony.help"));
        ASSERT_TRUE(menu && solo && help) << c.height;
        // The three controls may sit in different rows with different parents, so their boxes are
        // compared in scene coordinates.
        const QRectF m = menu->mapRectToScene(menu->boundingRect());
        const QRectF s = solo->mapRectToScene(solo->boundingRect());
        const QRectF h = help->mapRectToScene(help->boundingRect());
        if (c.compact) {
            EXPECT_GE(m.left(), s.right()) << "after the solo button";
            EXPECT_LE(m.right(), h.left()) << "before the help button";
            // The second rectangle borrows the menu's own left edge and width and takes its top
            // and height from the solo button. They therefore meet exactly when the menu and the
            // button overlap in height, which is what being in one row means.
            EXPECT_TRUE(m.intersects(QRectF(m.left(), s.top(), m.width(), s.height()))) << "in the mode row";
        } else {
            EXPECT_LT(m.bottom(), s.top()) << "in the title row above";
        }
        press(QStringLiteral("harmony.lessonMaterials"));
        EXPECT_TRUE(tryItem(QStringLiteral("harmony.lessonMaterials.chordScale"))) << c.height;
        // Closes the open menu before the next pass replaces the page, or before the test ends.
        QTest::keyClick(&scene->window(), Qt::Key_Escape);
        scene->settle();
    }
    TeacherExperience::setTeacherMode(false);
    // Switching off may leave a stored value behind; removing the key brings the settings back to
    // what SetUp provides.
    QSettings().remove(QLatin1String(ZaveHarmonyPageModel::teacherKey));
}

// Teacher mode switched on another screen (the student panel, the teacher sheet) while the
// page is shown: the lesson-materials menu comes and goes at once.
TEST_F(HarmonyPage, TheLessonMenuFollowsTeacherModeSwitchedElsewhere) {
    showHostedPage();
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.lessonMaterials")));
    // The page is not rebuilt in this test: the scene shown above has to notice the switch by
    // itself, in both directions.
    TeacherExperience::setTeacherMode(true);
    scene->settle();
    press(QStringLiteral("harmony.lessonMaterials"));
    EXPECT_TRUE(tryItem(QStringLiteral("harmony.lessonMaterials.chordScale")));
    // The menu is closed first, so the last check is about the menu button alone and not about an
    // open list.
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.lessonMaterials")));
    QSettings().remove(QLatin1String(ZaveHarmonyPageModel::teacherKey));
}

// The display counts from one and the harmony from zero: a stored inversion of 2 is shown as 3.
TEST_F(HarmonyPage, TheInversionStepperCountsFromOneAndStopsAtTheChordsLastNote) {
    showPage();
    QQuickItem* stepper = item(QStringLiteral("harmony.inversion"));
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->property("displayText").toString(), QStringLiteral("1"));
    // Four key presses for two possible steps: the value goes 0, 1, 2 and must then stay at 2.
    // Focus is taken again in each round so that the key reaches the stepper even if the edit
    // moved it.
    for (int i = 0; i < 4; ++i) {
        stepper->forceActiveFocus();
        QTest::keyClick(&scene->window(), Qt::Key_Up);
        scene->settle();
    }
    EXPECT_EQ(harmony().inversion, 2) << "a triad has three positions";
    EXPECT_EQ(stepper->property("displayText").toString(), QStringLiteral("3"));
    EXPECT_EQ(configuredDrone(), harmony().droneNotes());
}

// Uses start() without loading. Choices made now must be dropped quietly, leaving the composition
// equal to the first one and no error message; an edit let through would be made on a placeholder
// and not on the student's music.
TEST_F(HarmonyPage, NothingIsWrittenBeforeTheMusicHasLoaded) {
    session.reset();
    start();
    const ZaveComposition initial = session->composition();
    showPage();
    chooseFrom(QStringLiteral("harmony.keyChoice"), QStringLiteral("option.4"));
    press(QStringLiteral("harmony.degree.3"));
    press(QStringLiteral("harmony.mode.progression"));
    EXPECT_EQ(session->composition(), initial);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(HarmonyPage, TabReachesEveryControlWithAFocusRingAndAName) {
    showPage();
    // The names are those of a page freshly opened in drone view. Controls that appear after
    // opening a fold or changing the mode are not there to be reached by Tab at this point.
    testsupport::expectTabReachesNamedControls(
        *scene,
        {"harmony.keyChoice", "harmony.paletteChoice", "harmony.moreTools", "harmony.noteChordChoice", "harmony.layer",
         "harmony.mode.drone", "harmony.mode.progression", "harmony.quickLens", "harmony.scaleLens", "harmony.degree.0", "harmony.degree.7",
         "harmony.drone.preview", "harmony.sound.expand"},
        80);
}

// Every look at both sizes; the mode and power keys' titles are judged lit too (the Drone or
// Progression key chosen, the drone sounding), on their own fill.
TEST_F(HarmonyPage, Screenshots) {
    // One page is led through its states in turn, so the order counts: what one block opens or
    // starts has to be closed or stopped before the next picture.
    showPage(QSize(430, 1100));
    press(QStringLiteral("harmony.sound.expand"));
    ASSERT_TRUE(selected(QStringLiteral("harmony.mode.drone")));
    // The result counts the texts that were judged; requiring more than 0 keeps the check from
    // passing when no text was found.
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-drone"), {}, true), 0) << "no body text was judged";
    press(QStringLiteral("layer.power.Drone"));
    ASSERT_TRUE(selected(QStringLiteral("layer.power.Drone"))) << "the drone sounds, its key lit";
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-drone-sounding"), {}, true), 0) << "no body text was judged";
    // Stops the drone again, so that the pictures that follow do not show its key lit.
    press(QStringLiteral("layer.power.Drone"));
    press(QStringLiteral("harmony.layer"));
    // Choosing a level closes the sheet, hence the second press on the layer button. Open is
    // chosen because the family rows appear just at that level, and so the picture contains them.
    press(QStringLiteral("harmony.layer.level.2"));
    press(QStringLiteral("harmony.layer"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-chord-layer"), {}, true), 0) << "no body text was judged";
    // The sheet has to be gone before the mode button beneath it can be pressed.
    press(QStringLiteral("harmony.layer.cancel"));
    press(QStringLiteral("harmony.mode.progression"));
    ASSERT_TRUE(selected(QStringLiteral("harmony.mode.progression")));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("harmony-progression"), {}, true), 0) << "no body text was judged";
}

// Runs the page on a session with the engine, starting in progression view with the progression
// layer enabled. Time passes only through run(), which needs a scene to be shown first because it
// settles it at the end.
class HarmonyPageOnTheEngine : public harmonytest::HarmonyScene<EngineSessionTest> {
protected:
    void SetUp() override {
        startOnTheEngine();
        session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("progression"); });
        session->editCore([](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.kind == VTLayerKind::progression)
                    l.enabled = true;
        });
        settle();
    }
    void run(double seconds) {
        // Moves the clock in steps of 5 ms and handles events after each, so the page follows in
        // small steps instead of one jump. The tiny margin absorbs rounding in the sum: run(0.5)
        // makes 100 steps, not 101.
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(std::chrono::milliseconds(5));
            QCoreApplication::processEvents();
        }
        scene->settle();
    }
    // The marker named playing is part of the score cell and is shown or hidden, so its visibility
    // tells the state. A cell that does not exist counts as dark.
    bool lit(int step) const {
        QQuickItem* cell = tryItem(QStringLiteral("harmony.progression.score.%1").arg(step));
        return cell && scene->find(QStringLiteral("playing"), cell)->isVisible();
    }
    // The score tells a screen reader which chord is playing through its description, which is
    // empty while nothing plays.
    QString scoreValue() const {
        return QAccessible::queryAccessibleInterface(item(QStringLiteral("harmony.progression.chords")))
            ->text(QAccessible::Description);
    }
};

TEST_F(HarmonyPageOnTheEngine, TheScoreLightsTheChordTheEngineIsPlaying) {
    showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                             "ZavePage { property alias session: page.session\n"
                             "  ZaveHarmonyEditor { id: page } }"),
              QSize(430, 1400));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("harmony.progression.chords")))
                  ->text(QAccessible::Name),
              QStringLiteral("Progression: C, Am, F, G"));
    EXPECT_EQ(scoreValue(), QString());
    // At 240 beats a minute a beat lasts 0.25 s and a chord of four beats one second. The checks
    // at 0.5 s and 1.5 s thus fall in the middle of the first and second chord, away from the
    // change.
    editTempo(240);
    session->play(true);
    run(0.5);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    EXPECT_EQ(scoreValue(), QStringLiteral("Playing chord 1"));
    run(1.0);
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(lit(1));
    EXPECT_EQ(scoreValue(), QStringLiteral("Playing chord 2"));
    session->stop();
    // A little time has to pass after the stop before the page has taken it in and cleared its
    // marker.
    run(0.1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(lit(i)) << i;
    EXPECT_EQ(scoreValue(), QString());
}

// A raised-tonic flag kept beside another degree raises nothing: only that degree's pad is lit
// and the drone's name has no arrow.
TEST_F(HarmonyPage, ARaisedTonicFlagBesideAnotherDegreeLightsOnlyThatDegree) {
    showPage();
    // Written straight into the composition, so degree 3 and the flag stand together whatever a
    // press on a pad would do with the flag.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.selectedDegree = 3;
        c.harmony.droneTonicOctaveUp = true;
    });
    settle();
    // Both values must have survived the edit. If the session had cleared the flag on the way, the
    // checks below would pass without testing anything.
    ASSERT_EQ(harmony().selectedDegree, 3);
    ASSERT_EQ(harmony().droneTonicOctaveUp, std::optional(true));
    // Pad 7 is the one at risk, since it stands for the raised flag, but it must stay dark unless
    // the degree is 0 as well.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(selected(QStringLiteral("harmony.degree.%1").arg(i)), i == 3) << i;
    EXPECT_EQ(text(QStringLiteral("harmony.drone.name")), QStringLiteral("F"));
}

} // namespace
