// The scale lens: its keyboard diagram's geometry and spoken value, then the Scale Lens page
// on a loaded session, driven as a user drives it (tonic, scale, family and instrument menus,
// octave keys, label and rate choices, Hear, the position menu and arrows by mouse and key,
// fretboard dots), checking what the session is asked to play and that exploring leaves the
// session's harmony alone; on the app's engine, the notes Hear plays leave the output at the
// global tempo. Screenshots of every position kind and of the keyboard in every theme.

#include "support/LessonBookmarkStandIn.h"
#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Audio/NullEngineSupport.h"
#include "LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/screens/ZaveLensDiagrams.h"
#include "Veltrane/Lenses/screens/ZaveScaleLensPanelModel.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTest>

#include <map>

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;
using lenstest::findShown;

// ---- The keyboard diagram ----

TEST(ScaleLensKeyboard, TheDrawnRangeBeginsAndEndsOnWhiteKeys) {
    // One row of expectations: the marked notes, the reported white-key count, and the white notes
    // that keys() returns. Count and list are held separately because they differ for an empty
    // diagram, where the count is 1 and the list has nothing in it.
    struct Case {
        QList<int> notes;
        int whiteKeys;
        std::vector<int> whiteNotes;
    };
    // The first row has black keys at both ends: 61 widens down to 60 and 66 up to 67, giving the
    // whites 60, 62, 64, 65 and 67. The second row already begins and ends on white keys, so
    // nothing is added to its eight.
    const Case cases[] = {
        {{61, 63, 66}, 5, {60, 62, 64, 65, 67}},
        {{60, 62, 64, 65, 67, 69, 71, 72}, 8, {60, 62, 64, 65, 67, 69, 71, 72}},
        {{}, 1, {}},
    };
    for (const Case& c : cases) {
        ZaveScaleLensKeyboard keys;
        keys.setNotes(c.notes);
        EXPECT_EQ(keys.whiteKeyCount(), c.whiteKeys) << c.notes.size();
        std::vector<int> whites;
        // The size affects the rectangles, not which keys come back, and here just the black flag
        // and the note are read. Geometry is checked further down at a size that gives round
        // numbers.
        for (const auto& key : keys.keys(QSizeF(400, 176)))
            if (!key.black)
                whites.push_back(key.note);
        EXPECT_EQ(whites, c.whiteNotes);
    }
    // C♯ straddles the first two white keys, F♯ the boundary before the fifth.
    ZaveScaleLensKeyboard keys;
    keys.setNotes({61, 63, 66});
    // Five white keys across 500 make w = 100. A black key is 0.6 w wide and centred on a
    // boundary, so C♯ spans 70 to 130 and F♯ 370 to 430, both 61 high. The white key C is 99 wide,
    // one less than its step, and takes the full height of 100.
    const double w = 500.0 / 5;
    for (const auto& key : keys.keys(QSizeF(500, 100))) {
        if (key.note == 61) {
            EXPECT_EQ(key.rect, QRectF(w - 0.3 * w, 0, 0.6 * w, 61));
        }
        if (key.note == 66) {
            EXPECT_EQ(key.rect, QRectF(4 * w - 0.3 * w, 0, 0.6 * w, 61));
        }
        if (key.note == 60) {
            EXPECT_EQ(key.rect, QRectF(0, 0, w - 1, 100));
        }
    }
}

// The spoken value follows the list as it was set: it is neither sorted nor stripped of
// duplicates, so the second list speaks D4 at its start and again at its end.
TEST(ScaleLensKeyboard, SpeaksEveryNoteInOrderWithItsDegreeWhenAsked) {
    ZaveScaleLensKeyboard keys;
    keys.setNotes({60, 64, 67});
    keys.setRoot(0);
    EXPECT_EQ(keys.accessibilityValue(), QStringLiteral("C4, E4, G4. Root: C"));
    // Degrees are counted from the root, not from the first note. With root 2 (D), 65 lies three
    // semitones above 62 and reads ♭3, and 72 lies ten above and reads ♭7.
    keys.setNotes({62, 65, 69, 72, 62});
    keys.setRoot(2);
    keys.setShowsDegrees(true);
    EXPECT_EQ(keys.accessibilityValue(),
              QStringLiteral("Labels: Degrees. D4, degree 1; F4, degree ♭3; A4, degree 5; C5, degree ♭7; D4, degree 1. "
                             "Root: D"));
    // Unmarked keys keep their names; marked keys show degrees.
    EXPECT_EQ(keys.keyLabel(61), QStringLiteral("C♯4"));
    // 65 is in the list set above and degrees are on, so it shows its degree, while 61 is not in
    // the list and keeps its name. Both label checks must come before the notes are emptied.
    EXPECT_EQ(keys.keyLabel(65), QStringLiteral("♭3"));
    keys.setNotes({});
    // With no notes the sentence keeps its frame: the label prefix, an empty list with its full
    // stop, then the root. That is where the lone full stop in the middle comes from.
    EXPECT_EQ(keys.accessibilityValue(), QStringLiteral("Labels: Degrees. . Root: D"));
}

// ---- The Scale Lens page ----

// Scrolls every list and page that holds the item until it is in view, as a user would.
void reveal(QQuickItem* target) {
    // The general scroll comes first, and the loop below then adjusts the nested lists one by one.
    // A flickable named scroller is passed over there, so it stays where this call left it.
    testsupport::scrollIntoView(target);
    for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
        // The check goes by class name and accepts subclasses, so list views count as flickables
        // too. The walk continues to the topmost parent, which handles a list inside another
        // scrolling item.
        if (!up->inherits("QQuickFlickable") || up->objectName() == QLatin1String("scroller"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        // Mapping into the content item gives a position that does not depend on how far the view
        // is scrolled now, so it can be turned straight into contentY and contentX.
        const QPointF at = target->mapToItem(content, QPointF(0, 0));
        // Content shorter than its view would give a negative limit, and std::clamp needs an upper
        // bound no lower than its lower one. For content 300 high in a view 400 high the limit
        // becomes 0 and the view stays at its top.
        const double mostY = std::max(0.0, up->property("contentHeight").toDouble() - up->height());
        const double mostX = std::max(0.0, up->property("contentWidth").toDouble() - up->width());
        // Places the target a third of the way down the view where the range allows. With the
        // target at 500, a view 300 high and content 900 high, contentY is 500 - 100 = 400, inside
        // 0 to 600; a target at 50 would give -50 and is held at 0.
        up->setProperty("contentY", std::clamp(at.y() - up->height() / 3, 0.0, mostY));
        up->setProperty("contentX", std::clamp(at.x() - up->width() / 3, 0.0, mostX));
    }
}

// An accessibility text of an item, as a screen reader reads it.
QString accessible(QQuickItem* item, const char* what) {
    // Accessible is an attached property, so its name has to be resolved through the item's QML
    // context. A property that cannot be resolved reads as an invalid variant and comes back as an
    // empty string.
    return QQmlProperty(item, QStringLiteral("Accessible.") + QLatin1String(what), qmlContext(item)).read().toString();
}

// Fixture for the page tests. show() has to run first, as it creates the scene and fetches the
// model; the other helpers then find controls by objectName and act through the window, while
// tests read the outcome from the model, the audio double or the shown text.
class ScaleLens : public testsupport::ScreenTest<SessionTest> {
protected:
    // `bindings` go into the page, e.g. its lessonBookmark.
    void show(QSize size = QSize(430, 1100), const std::function<void(ZaveHarmony&)>& harmony = {},
              const QString& bindings = {}) {
        // The session must exist before its harmony can be edited, and the edit must come before
        // the page is built, so that the lens opens on that harmony instead of seeing it change
        // afterwards.
        startAndLoad();
        if (harmony)
            session->editComposition([&](ZaveComposition& c) { harmony(c.harmony); });
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\nZaveScaleLensView { %1 }").arg(bindings), size);
        // A failed ASSERT leaves this function, not the test that called it. It stands before the
        // lines that use the root, so they are not reached with a null pointer.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
        // The panel is looked up after the session is set and the scene has settled. The cast
        // yields null when the property holds anything but this model type, which the ASSERT below
        // reports.
        model = qobject_cast<ZaveScaleLensPanelModel*>(
            scene->find(QStringLiteral("scaleLens.panel"))->property("model").value<QObject*>());
        ASSERT_NE(model, nullptr);
    }
    // The search starts at the window's content item and not at the page, so rows of an open menu,
    // which live in the overlay outside the page, are found as well.
    bool shown(const QString& name) const { return findShown(scene->window().contentItem(), name) != nullptr; }
    QString spoken(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? accessible(found, "description") : QString();
    }
    // The value as assistive technology reads it.
    QString valueRead(const QString& name) const {
        // Asks the item's accessibility interface for its value instead of reading the QML
        // property, so the route an assistive tool takes is tested as well. A missing item or a
        // missing interface gives an empty string.
        QQuickItem* found = item(name);
        QAccessibleInterface* access = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
        return access ? access->text(QAccessible::Value) : QString();
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        if (!target)
            return;
        // Scrolling moves the target, so the scene has to settle before the click is aimed. The
        // second settle, after the click, lets menus open and bindings update before the caller
        // looks at the result.
        reveal(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Rows can be found once their menu is open, so the order is menu, submenu, row. For
    // scaleLens.melodicMinor.0 the prefix matches and scaleLens.melodicMinor is clicked in
    // between; scaleLens.mode.1 matches neither prefix and is clicked straight away.
    void choose(const QString& menu, const QString& row) {
        click(menu);
        // The minor collections' modes sit in menus of their own.
        for (const char* sub : {"melodicMinor", "harmonicMinor"})
            if (row.startsWith(QStringLiteral("scaleLens.%1.").arg(QLatin1String(sub))))
                click(QStringLiteral("scaleLens.%1").arg(QLatin1String(sub)));
        click(row);
    }
    // The title a menu button shows.
    QString menuTitle(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? QQmlProperty::read(found, QStringLiteral("title")).toString() : QString();
    }
    QString menuValue(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? QQmlProperty::read(found, QStringLiteral("value")).toString() : QString();
    }
    // The tonic and scale titles, the family and instrument menus, the position title and its
    // arrows: whole, and inside the panel's width.
    void expectHeaderWholeAndInside(const char* shot) {
        // The width of the page's root is the limit for every control below, with the page's left
        // edge taken as scene x 0. Half a pixel is allowed for rounding: in a panel 430 wide, a
        // control may span -0.5 to 430.5. Vertical position is not checked.
        const double panelWidth = scene->root()->width();
        for (const char* name : {"scaleLens.root", "scaleLens.scale", "scaleLens.family", "scaleLens.instrument",
                                 "scaleLens.guitar.choosePosition", "scaleLens.guitar.lower", "scaleLens.guitar.higher"}) {
            // Controls that are not shown are skipped, not failed, because the set varies: an
            // arpeggio has no family menu, and the keyboard has no position browser.
            QQuickItem* at = findShown(scene->window().contentItem(), QString::fromUtf8(name));
            if (!at)
                continue;
            const QRectF box = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
            EXPECT_TRUE(box.left() >= -0.5 && box.right() <= panelWidth + 0.5)
                << shot << ": " << name << " spans " << box.left() << " to " << box.right() << " in a panel " << panelWidth << " wide";
            // Comparing with an empty list, instead of checking a flag, makes a failure print the
            // texts that were cut.
            EXPECT_EQ(testsupport::textsCutShort(scene->window(), at), QStringList()) << shot << ": " << name;
        }
    }
    // Null until show() has fetched it from the panel. The fixture neither creates nor deletes the
    // model, so the pointer must not be used once the scene is replaced.
    ZaveScaleLensPanelModel* model = nullptr;
};

TEST_F(ScaleLens, OpensOnTheHarmonysKeyAndNeverEditsIt) {
    show(QSize(430, 1100), [](ZaveHarmony& h) {
        h.keyPc = 9;
        h.palette = ZaveHarmonyPalette::minor;
    });
    // Taken after the page has opened and compared at the end, so it covers the tonic and scale
    // choices made in between.
    const ZaveComposition before = session->composition();
    EXPECT_EQ(menuTitle("scaleLens.root"), QStringLiteral("A"));
    EXPECT_EQ(menuTitle("scaleLens.scale"), QStringLiteral("Minor"));
    EXPECT_EQ(model->scaleLabel(), QStringLiteral("A Natural minor / Aeolian"));
    // The model's harmony holds the parent major key, not the tonic. A natural minor has tonic 9
    // and belongs to C, so keyPc is 0 here although the session's harmony was set to 9.
    EXPECT_EQ(model->harmony().keyPc, 0);
    EXPECT_EQ(menuValue("scaleLens.family"), QStringLiteral("CAGED"));
    EXPECT_EQ(menuValue("scaleLens.instrument"), QStringLiteral("Guitar"));

    // The number in a tonic row is its pitch class, so option.2 is D. Dorian is the second mode
    // and starts two semitones above its parent key: 2 - 2 = 0, which is C.
    choose("scaleLens.root", "option.2");
    choose("scaleLens.scale", "scaleLens.mode.1");
    EXPECT_EQ(model->scaleLabel(), QStringLiteral("D Dorian"));
    EXPECT_EQ(model->harmony().keyPc, 0) << "D dorian's parent key is C";
    EXPECT_FALSE(model->exploredPcs());
    EXPECT_TRUE(session->composition() == before) << "exploring never edits the harmony";
}

TEST_F(ScaleLens, TheScaleMenuSetsCollectionModeFamilyAndArpeggio) {
    show();
    // The steps run one after another on the same page, so each starts from what the step before
    // left. Reordering them changes what is tested, above all the steps that go from an arpeggio
    // back to a mode.
    struct Step {
        const char* row;
        const char* title;
        const char* label;
        const char* family; // the family menu's value; empty while it is absent
        std::vector<QString> familyItems;
    };
    // The minor collections offer neither CAGED nor Pentatonic, so the first step puts the family
    // on Positions. It stays there when a major mode brings CAGED back into the list: a family
    // that is still valid is not replaced.
    const Step steps[] = {
        {"scaleLens.melodicMinor.0", "Melodic minor", "C Melodic minor", "Positions", {"Positions", "3 notes/string"}},
        {"scaleLens.mode.6", "Locrian", "C Locrian", "Positions", {"Positions", "CAGED", "3 notes/string", "Pentatonic"}},
        {"scaleLens.arpeggio.Major triad", "Major triad", "C Major triad arpeggio", "", {}},
        {"scaleLens.harmonicMinor.4", "Phrygian dominant", "C Phrygian dominant", "Positions",
         {"Positions", "3 notes/string"}},
        {"scaleLens.mode.0", "Major", "C Major / Ionian", "Positions", {"Positions", "CAGED", "3 notes/string", "Pentatonic"}},
        // A mode chosen over an arpeggio of the same major collection leaves the arpeggio.
        {"scaleLens.arpeggio.Minor 7", "Minor 7", "C Minor 7 arpeggio", "", {}},
        {"scaleLens.mode.6", "Locrian", "C Locrian", "Positions", {"Positions", "CAGED", "3 notes/string", "Pentatonic"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        choose("scaleLens.scale", QString::fromUtf8(s.row));
        EXPECT_EQ(menuTitle("scaleLens.scale"), QString::fromUtf8(s.title));
        EXPECT_EQ(model->scaleLabel(), QString::fromUtf8(s.label));
        // An empty family means the menu must be absent. The row ends here, so the empty item list
        // of an arpeggio step is a filler and is not compared with familyOptions().
        if (*s.family == 0) {
            EXPECT_FALSE(shown("scaleLens.family"));
            continue;
        }
        EXPECT_EQ(menuValue("scaleLens.family"), QString::fromUtf8(s.family));
        std::vector<QString> items;
        for (const QVariant& o : model->familyOptions())
            items.push_back(o.toMap().value("title").toString());
        EXPECT_EQ(items, s.familyItems);
    }
    // Pentatonic offers two scales; dorian kept from before reads minor.
    choose("scaleLens.scale", "scaleLens.mode.1");
    // The loop left C Locrian, and dorian is chosen first so that a mode other than the two
    // pentatonics is carried over. Under Pentatonic keyPc is the tonic itself, 0, paired with the
    // minor palette; C dorian as a mode would have the parent key 10.
    choose("scaleLens.family", "scaleLens.family.Pentatonic");
    EXPECT_EQ(menuTitle("scaleLens.scale"), QStringLiteral("Minor pentatonic"));
    EXPECT_EQ(model->modeOptions().size(), 2);
    EXPECT_EQ(model->harmony().keyPc, 0);
    EXPECT_EQ(model->harmony().palette, ZaveHarmonyPalette::minor);
    // The arpeggio's notes in interval order, not sorted.
    choose("scaleLens.root", "option.2");
    choose("scaleLens.scale", "scaleLens.arpeggio.Major triad");
    // The triad's intervals 0, 4 and 7 on the tonic 2 give 2, 6 and 9.
    EXPECT_EQ(model->scalePcs(), (std::vector<int>{2, 6, 9}));
    // Pentatonic was the family until the arpeggio was chosen. Choosing it moves the state to
    // positions, and teacherTarget() writes that same family into the lesson material.
    EXPECT_EQ(model->state().family, ZaveScaleLensFamily::positions);
    const ZaveLessonMaterial target = model->teacherTarget();
    EXPECT_EQ(target.family, QStringLiteral("Positions"));
    EXPECT_EQ(target.arpeggio, QStringLiteral("Major triad"));
    EXPECT_EQ(target.arpeggioFingeringVersion, 2);
    EXPECT_EQ(target.tempo, session->core().transport.tempoBPM);
    // A lesson material reports a problem by throwing from validate(), so getting through without
    // an exception is the check.
    EXPECT_NO_THROW(target.validate());
}

TEST_F(ScaleLens, TheKeyboardShowsTheScaleFromItsTonicAndStepsTheOctaveWithinBounds) {
    show();
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    EXPECT_EQ(menuValue("scaleLens.instrument"), QStringLiteral("Keys"));
    EXPECT_EQ(text("scaleLens.octave"), QStringLiteral("Octave 4"));
    EXPECT_EQ(valueRead("scaleLens.keyboard"), QStringLiteral("C4, D4, E4, F4, G4, A4, B4, C5. Root: C"));
    click("scaleLens.octave.lower");
    click("scaleLens.octave.lower");
    EXPECT_EQ(text("scaleLens.octave"), QStringLiteral("Octave 2"));
    // Octave 2 is the lowest the keys reach. Two clicks lead there from 4, and the button then
    // disables itself, so no further step down is possible.
    EXPECT_FALSE(item("scaleLens.octave.lower")->isEnabled());
    // Four clicks lead from octave 2 to 6, and the fifth lands on a button that is already
    // disabled. It shows that a click past the limit changes nothing.
    for (int i = 0; i < 5; ++i)
        click("scaleLens.octave.higher");
    EXPECT_EQ(text("scaleLens.octave"), QStringLiteral("Octave 6"));
    EXPECT_FALSE(item("scaleLens.octave.higher")->isEnabled());

    choose("scaleLens.keyboard.labels", "scaleLens.keyboard.labels.degrees");
    EXPECT_EQ(spoken("scaleLens.keyboard.labels"), QStringLiteral("Degrees"));
    EXPECT_TRUE(valueRead("scaleLens.keyboard").startsWith(QStringLiteral("Labels: Degrees. C6, degree 1; D6, degree 2")));
    // Labels and rate carry over to the guitar.
    choose("scaleLens.keyboard.rate", "scaleLens.keyboard.rate.eighth");
    // The keyboard and the guitar have label and rate menus under separate names. Reading the
    // guitar's after setting the keyboard's shows that both stand for one shared choice.
    choose("scaleLens.instrument", "scaleLens.instrument.guitar");
    EXPECT_EQ(spoken("scaleLens.guitar.labels"), QStringLiteral("Degrees"));
    EXPECT_EQ(spoken("scaleLens.guitar.rate"), QStringLiteral("Eighth notes"));
}

// The rate reads quarters only for exactly one beat (a lesson may bring other lengths); each
// menu row writes its own value, also when it is already the value.
TEST_F(ScaleLens, TheRateAndLabelChoicesReadAndWriteTheirOwnValues) {
    show();
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    // Reads the title from the button's content item, which is what the closed menu shows.
    // spoken() reads the accessibility description, so the two texts are checked independently of
    // each other.
    const auto title = [&](const char* name) {
        QQuickItem* found = item(QString::fromUtf8(name));
        auto* label = found ? found->property("contentItem").value<QQuickItem*>() : nullptr;
        return label ? label->property("title").toString() : QString();
    };
    const struct {
        double beats;
        const char* title;
        const char* spoken;
    } rows[] = {{1.0, "¼ notes", "Quarter notes"}, {0.75, "⅛ notes", "Eighth notes"},
                {2.0, "⅛ notes", "Eighth notes"}, {0.5, "⅛ notes", "Eighth notes"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.beats);
        // Set on the model and not through the menu, so that lengths such as 0.75 and 2 beats can
        // be tried. Both read as eighths, because quarters are shown for exactly 1.
        model->setBeatsPerNote(row.beats);
        scene->settle();
        EXPECT_EQ(title("scaleLens.keyboard.rate"), QString::fromUtf8(row.title));
        EXPECT_EQ(spoken("scaleLens.keyboard.rate"), QString::fromUtf8(row.spoken));
    }
    // The last row above left 0.5 beats, so the first pass really changes the rate and the second
    // chooses a value already set. A row that toggled instead of writing its own value would fail
    // on the second pass.
    for (int i = 0; i < 2; ++i) {
        choose("scaleLens.keyboard.rate", "scaleLens.keyboard.rate.quarter");
        EXPECT_EQ(model->beatsPerNote(), 1.0);
        choose("scaleLens.keyboard.labels", "scaleLens.keyboard.labels.degrees");
        EXPECT_TRUE(model->showsDegrees()) << "Degrees chosen again stays degrees";
        EXPECT_EQ(title("scaleLens.keyboard.labels"), QStringLiteral("Degrees"));
    }
    for (int i = 0; i < 2; ++i) {
        choose("scaleLens.keyboard.labels", "scaleLens.keyboard.labels.notes");
        EXPECT_FALSE(model->showsDegrees());
        EXPECT_EQ(title("scaleLens.keyboard.labels"), QStringLiteral("Notes"));
    }
}

TEST_F(ScaleLens, HearPlaysTheCircuitAtTheTempoAndEveryChangeOfWhatWouldSoundStopsIt) {
    show();
    editTempo(100);
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    choose("scaleLens.keyboard.rate", "scaleLens.keyboard.rate.eighth");
    click("scaleLens.hear");
    ASSERT_EQ(audio->scaleAuditions.size(), 1u);
    const auto& heard = audio->scaleAuditions.back();
    // Up from the tonic, down, back to the tonic: here the tonic is the lowest note.
    EXPECT_EQ(heard.notes, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60}));
    EXPECT_EQ(heard.spots.front(), QStringLiteral("key.60"));
    EXPECT_EQ(heard.spots.size(), 15);
    EXPECT_EQ(heard.bpm, 100);
    // An eighth is half a beat, so at 100 BPM, or 0.6 s a beat, each note lasts 0.3 s.
    EXPECT_EQ(heard.beatsPerNote, 0.5);
    EXPECT_FALSE(heard.nylon);

    // Each of these stops a sounding preview.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"tonic", [&] { choose("scaleLens.root", "option.7"); }},
        {"octave", [&] { click("scaleLens.octave.higher"); }},
        {"rate", [&] { choose("scaleLens.keyboard.rate", "scaleLens.keyboard.rate.quarter"); }},
        {"tempo", [&] { editTempo(120); }},
        {"arpeggio", [&] { choose("scaleLens.scale", "scaleLens.arpeggio.Minor 7"); }},
        {"instrument", [&] { choose("scaleLens.instrument", "scaleLens.instrument.guitar"); }},
    };
    // The order matters: the octave and rate entries use controls of the keyboard view, so the
    // entry that switches to the guitar has to stay last. The label check after the loop relies on
    // the guitar being shown.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        audio->scalePreview = true;
        scene->settle();
        // The count is taken once the scene has settled with the preview flag on, so stops from
        // earlier entries do not count. The check asks for more, not for exactly one more, since a
        // change may stop the preview more than once.
        const int stops = audio->previewStops;
        change();
        EXPECT_GT(audio->previewStops, stops);
    }
    // Labels alone change nothing that sounds.
    audio->scalePreview = true;
    const int stops = audio->previewStops;
    choose("scaleLens.guitar.labels", "scaleLens.guitar.labels.degrees");
    EXPECT_EQ(audio->previewStops, stops);
}

TEST_F(ScaleLens, HearIsRefusedWhileTheRecorderOrMicrophoneIsBusyButStopStillWorks) {
    show();
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    recorder->current = SessionRecorder::State::recording;
    // The state is written straight into the recorder double, which announces nothing by itself.
    // The signal makes the page read it again.
    emit recorder->changed();
    scene->settle();
    EXPECT_FALSE(item("scaleLens.hear")->isEnabled());
    EXPECT_EQ(item("scaleLens.hear")->property("text").toString(), QStringLiteral("Hear"));
    // A preview another lens started can still be stopped here.
    audio->scalePreview = true;
    // The flag was set directly on the audio double, so both signals are sent by hand: one from
    // the audio, one from the model whose bindings decide between Hear and Stop.
    emit audio->changed();
    model->previewChanged();
    scene->settle();
    QQuickItem* hear = item("scaleLens.hear");
    EXPECT_TRUE(hear->isEnabled());
    EXPECT_EQ(hear->property("text").toString(), QStringLiteral("Stop"));
    const int stops = audio->previewStops;
    click("scaleLens.hear");
    // The button acts by its current meaning: while a preview sounds, a click stops it exactly
    // once. The check below shows that it does not go on to start an audition, which the recording
    // would forbid.
    EXPECT_EQ(audio->previewStops, stops + 1);
    EXPECT_TRUE(audio->scaleAuditions.empty());
}

TEST_F(ScaleLens, TheBrowserStepsThroughPositionsByMouseMenuAndKeys) {
    show();
    choose("scaleLens.family", "scaleLens.family.3 notes/string");
    const int count = model->positionCount();
    // With at least three positions the last one is neither the first nor the one reached by a
    // single step, so the index checks below cannot hold by accident.
    ASSERT_GT(count, 2);
    const QString first = text("scaleLens.guitar.frets");
    // The label counts from one while shownIndex() counts from zero, so index 0 is shown as 1 of
    // the count. The same holds for the menu rows, whose last one is count - 1.
    EXPECT_TRUE(first.startsWith(QStringLiteral("1/%1 · ").arg(count))) << first.toStdString();
    EXPECT_FALSE(item("scaleLens.guitar.lower")->isEnabled());

    click("scaleLens.guitar.higher");
    EXPECT_EQ(model->shownIndex(), 1);
    // The menu lists every position; the last one disables Next.
    choose("scaleLens.guitar.choosePosition", QStringLiteral("option.%1").arg(count - 1));
    EXPECT_EQ(model->shownIndex(), count - 1);
    EXPECT_FALSE(item("scaleLens.guitar.higher")->isEnabled());
    EXPECT_TRUE(text("scaleLens.guitar.frets").startsWith(QStringLiteral("%1/%1 · ").arg(count)));

    // From the keyboard: focus Previous and press Space.
    QQuickItem* previous = item("scaleLens.guitar.lower");
    // Space goes to whichever item has the focus, so Previous is focused first. It is enabled at
    // this point because the browser stands on the last position.
    previous->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&scene->window(), Qt::Key_Space);
    scene->settle();
    EXPECT_EQ(model->shownIndex(), count - 2);

    // A new tonic starts the browser at its first position again.
    choose("scaleLens.root", "option.5");
    EXPECT_EQ(model->shownIndex(), 0);
    EXPECT_EQ(model->positionIndex(), 0);
}

TEST_F(ScaleLens, TheGuitarPositionHasABookmarkOfItsOwnBesideTheLenss) {
    show(QSize(430, 1100), {}, QStringLiteral("lessonBookmark: ") + bookmarktest::standIn());
    // The slot is a loader, and the bookmark it has loaded is its item property. With no loader
    // found, a null object goes to handed().
    const auto handedBy = [&](const char* slot) {
        QQuickItem* loader = item(QString::fromUtf8(slot));
        return bookmarktest::handed(loader ? loader->property("item").value<QObject*>() : nullptr);
    };
    choose("scaleLens.family", "scaleLens.family.3 notes/string");
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        if (step)
            click("scaleLens.guitar.higher");
        ASSERT_EQ(model->shownIndex(), step);
        // "2/7 · 5–9": the frets follow the count.
        const QString frets = text("scaleLens.guitar.frets").section(QStringLiteral(" · "), 1);
        const auto position = handedBy("scaleLens.guitar.lessonBookmark");
        EXPECT_EQ(position.title, model->scaleLabel() + QStringLiteral(" · ") + text("scaleLens.guitar.shape")
                                      + QStringLiteral(" · frets ") + frets);
        EXPECT_EQ(position.buttonTitle, QStringLiteral("Position → lesson"));
        ASSERT_TRUE(position.target);
        // The expected target is the lens's own material with just the position replaced.
        // Comparing whole materials catches any other field in which the position's bookmark would
        // differ.
        ZaveLessonMaterial expected = model->teacherTarget();
        expected.positionIndex = step;
        EXPECT_EQ(*position.target, expected) << "the lens's material at the position shown";
        EXPECT_EQ(position.target->family, QStringLiteral("3 notes/string"));
        EXPECT_NO_THROW(position.target->validate());

        // The panel's own bookmark names the position by number.
        const auto lens = handedBy("scaleLens.lessonBookmark");
        EXPECT_EQ(lens.title, model->scaleLabel() + QStringLiteral(" · Position %1").arg(step + 1));
        EXPECT_EQ(lens.buttonTitle, QStringLiteral("Lesson"));
    }
    // The keyboard has no positions: only the panel's bookmark stays.
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    // Searched for directly because absence is the expected result here.
    EXPECT_FALSE(findShown(scene->window().contentItem(), QStringLiteral("scaleLens.guitar.lessonBookmark")));
    EXPECT_EQ(handedBy("scaleLens.lessonBookmark").title, model->scaleLabel() + QStringLiteral(" · Keyboard"));
}

TEST_F(ScaleLens, DotsAreNamedSpokenAndPlayedWithTheGuitarVoice) {
    show();
    choose("scaleLens.root", "option.7"); // G major, CAGED
    const QVariantList dots = model->dots();
    ASSERT_FALSE(dots.isEmpty());
    // Every dot is on screen under its string and fret, spoken with name and degree.
    for (const QVariant& v : dots) {
        const QVariantMap dot = v.toMap();
        QQuickItem* button = item(QStringLiteral("scaleLens.guitar.note.") + dot.value("id").toString());
        ASSERT_NE(button, nullptr);
        const bool root = dot.value("root").toBool();
        // The tonic is G, pitch class 7, so the flag has to agree with the MIDI number: 55 is a
        // root, since 55 % 12 = 7. The spoken name must carry the root suffix for the same dots
        // and for no others.
        EXPECT_EQ(root, dot.value("midi").toInt() % 12 == 7);
        EXPECT_EQ(accessible(button, "name").endsWith(QStringLiteral(", root")), root);
    }
    const QVariantMap first = dots.front().toMap();
    click(QStringLiteral("scaleLens.guitar.note.") + first.value("id").toString());
    ASSERT_EQ(audio->auditions.size(), 1u);
    EXPECT_EQ(audio->auditions.back().notes, (std::vector<int>{first.value("midi").toInt()}));
    EXPECT_TRUE(audio->auditions.back().nylon);
    EXPECT_FALSE(audio->auditions.back().sequential);

    // Hear plays the shown position's circuit, each note at its lowest string's spot.
    click("scaleLens.guitar.hear");
    // A tapped dot is recorded under auditions and a whole circuit under scaleAuditions, so the
    // tap above does not add to this count.
    ASSERT_EQ(audio->scaleAuditions.size(), 1u);
    const auto& heard = audio->scaleAuditions.back();
    EXPECT_TRUE(heard.nylon);
    EXPECT_EQ(heard.notes.size(), std::size_t(heard.spots.size()));
    EXPECT_EQ(heard.notes.front() % 12, 7);
    EXPECT_EQ(heard.notes.back() % 12, 7);
    for (int i = 0; i < heard.spots.size(); ++i) {
        const QStringList parts = heard.spots[i].split(QLatin1Char('.'));
        ASSERT_EQ(parts.size(), 2) << heard.spots[i].toStdString();
        // A guitar spot is written as string and fret. The open string's MIDI number plus the fret
        // must give the note at the same index, which ties the dot that is ringed to the note that
        // is heard. The size check above keeps parts[1] within range.
        EXPECT_EQ(ZaveScaleGuitarPosition::tuning()[size_t(parts[0].toInt())] + parts[1].toInt(), heard.notes[size_t(i)]);
    }
}

TEST(ScaleLensTarget, ALessonMaterialReopensWhatItShowed) {
    struct Case {
        const char* collection;
        const char* family;
        ZaveScaleCollection wantCollection;
        ZaveScaleLensFamily wantFamily;
    };
    // The second row tests the fallback: neither melodicMinor in that spelling nor Boxes is
    // recognised, so the lens opens on the major collection and CAGED instead of failing.
    const Case cases[] = {
        {"Harmonic minor", "3 notes/string", ZaveScaleCollection::harmonicMinor, ZaveScaleLensFamily::threeNotesPerString},
        {"melodicMinor", "Boxes", ZaveScaleCollection::major, ZaveScaleLensFamily::caged},
        {"Major", "Pentatonic", ZaveScaleCollection::major, ZaveScaleLensFamily::pentatonic},
    };
    for (const Case& c : cases) {
        ZaveLessonMaterial m;
        m.kind = QStringLiteral("scale");
        m.root = 9;
        m.collection = QString::fromUtf8(c.collection);
        m.modeIndex = 5;
        m.family = QString::fromUtf8(c.family);
        m.positionIndex = 3;
        m.keyboard = true;
        // The model is used without a session or a page: restoring a target and writing it back
        // need neither. The material leaves octave and note length unset, so the expected 4 and
        // 1.0 are the defaults.
        ZaveScaleLensPanelModel model;
        model.setInitialTarget(m);
        EXPECT_EQ(model.state().collection, c.wantCollection) << c.collection;
        EXPECT_EQ(model.state().family, c.wantFamily) << c.family;
        EXPECT_EQ(model.state().octave, 4);
        EXPECT_EQ(model.state().keyboardBeatsPerNote, 1.0);
        EXPECT_TRUE(model.state().showsKeyboard);
        EXPECT_TRUE(model.state().initialized);
        // Written back, it carries the same choices; a keyboard view keeps position 0.
        const ZaveLessonMaterial back = model.teacherTarget();
        EXPECT_EQ(back.root, 9);
        EXPECT_EQ(back.modeIndex, 5);
        EXPECT_EQ(back.positionIndex, 0);
        EXPECT_EQ(back.octave, 4);
        EXPECT_EQ(back.beatsPerNote, 1.0);
        // The collection goes out as the raw value of the one in use. For the fallback row that is
        // the major collection's value, not the text that came in.
        EXPECT_EQ(back.collection, scalecollection::rawValue(c.wantCollection));
    }
}

// ---- On the app's engine ----

class ScaleLensSound : public testsupport::ScreenTest<EngineSessionTest> {
protected:
    void show() {
        // Unlike the fixture above, this one runs the page on the app's audio engine with a clock
        // the test moves by hand, so nothing sounds or advances until run() is called.
        startOnTheEngine();
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\nZaveScaleLensView {}"), QSize(430, 1100));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    void click(const QString& name) {
        QQuickItem* target = findShown(scene->window().contentItem(), name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Moves the clock in steps of 5 ms and handles pending events after each one, so the page can
    // follow the notes as time passes. A single jump of 0.5 s would give it no chance to react in
    // between.
    void run(double seconds) {
        for (double done = 0; done < seconds; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(ScaleLensSound, HearSoundsEachNoteOnTheBeatAndRingsTheKeyThatSounds) {
    show();
    editTempo(120);
    click("scaleLens.instrument");
    click("scaleLens.instrument.keyboard");
    // The audition nodes belong to the graph, so it must exist before the loop reads them. The
    // probes are attached before Hear is clicked, or the first note's onset could be missed.
    engine->ensureGraph();
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> probes;
    for (auto* node : engine->graph()->auditionNodes)
        probes.push_back(std::make_unique<nullengine::NodeRecorder>(*engine->graph()->engine, *node));
    click("scaleLens.hear");
    ASSERT_TRUE(engine->isScalePreview());
    auto* keys = qobject_cast<ZaveScaleLensKeyboard*>(scene->find(QStringLiteral("scaleLens.keyboard")));
    ASSERT_NE(keys, nullptr);
    std::vector<std::optional<int>> ringed;
    for (int k = 0; k < 4; ++k) {
        // At 120 BPM a quarter lasts 0.5 s, so each pass moves on by one note. The readings come
        // 0.5, 1.0, 1.5 and 2.0 s after the click and must show the first four notes in turn.
        run(0.5);
        scene->settle();
        const QVariant h = keys->property("highlightedNote");
        // An invalid variant means no key is ringed. It is kept as an empty optional so that it
        // cannot be confused with a note number.
        ringed.push_back(h.isValid() ? std::optional<int>(h.toInt()) : std::nullopt);
    }
    EXPECT_EQ(ringed, (std::vector<std::optional<int>>{60, 62, 64, 65}));
    // Fifteen notes of 0.5 s take 7.5 s. With the 2 s already run this reaches 8 s, which leaves
    // half a second for the preview to end and the button to read Hear again.
    run(6.0);
    EXPECT_FALSE(engine->isScalePreview());
    QQuickItem* hear = findShown(scene->window().contentItem(), QStringLiteral("scaleLens.hear"));
    ASSERT_NE(hear, nullptr);
    EXPECT_EQ(hear->property("text").toString(), QStringLiteral("Hear"));

    // The onsets of the fifteen notes, 0.5 s apart at 120 BPM in quarter notes.
    std::vector<double> onsets;
    for (const auto& probe : probes) {
        // A sample counts as an onset when it comes more than 0.2 s after the one before it at the
        // same node. That gap is well below the 0.5 s between notes, and the start value of -10
        // lets the first sample count.
        double last = -10;
        for (const auto& s : probe->samples()) {
            if (s.host - last > 0.2)
                onsets.push_back(s.host);
            last = s.host;
        }
    }
    // Onsets were gathered node by node, and the notes may be spread over several nodes, so they
    // are put in time order before neighbours are compared.
    std::sort(onsets.begin(), onsets.end());
    ASSERT_EQ(onsets.size(), 15u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i] - onsets[i - 1], 0.5, 0.003) << i;
}

// ---- Screenshots ----

// At the largest text size the titles wrap rather than being cut, and the menus and arrows above
// the fretboard stay inside the panel, for every position of every family.
TEST_F(ScaleLens, EveryPositionTitleIsWholeAndInsideThePanelAtTheLargestSize) {
    show(QSize(430, 900));
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    // Back to the standard size however the test ends.
    const std::shared_ptr<void> standardAgain(nullptr, [](void*) { ZaveAppearance::shared()->setTextSize(zavetextsize::standard); });
    scene->settle();
    struct Family {
        const char* row;
        const char* scale;
    };
    // The family is chosen before the scale, and each pair is one the menus offer together. All
    // four scales are modes of the major collection, which is the one that offers CAGED and
    // Pentatonic.
    const Family families[] = {
        {"scaleLens.family.CAGED", "scaleLens.mode.1"},
        {"scaleLens.family.3 notes/string", "scaleLens.mode.1"},
        {"scaleLens.family.Positions", "scaleLens.mode.6"},
        {"scaleLens.family.Pentatonic", "scaleLens.mode.5"},
    };
    for (const Family& f : families) {
        choose(QStringLiteral("scaleLens.family"), QString::fromUtf8(f.row));
        choose(QStringLiteral("scaleLens.scale"), QString::fromUtf8(f.scale));
        ASSERT_GT(model->positionCount(), 1) << f.row;
        while (true) {
            const QString name = QStringLiteral("%1 #%2").arg(QString::fromUtf8(f.row)).arg(model->shownIndex());
            // The checks come before the exit test, so the last position is checked too. The
            // temporary byte array lives until the call has returned, which keeps the pointer
            // passed here valid.
            expectHeaderWholeAndInside(name.toUtf8().constData());
            if (model->shownIndex() == model->positionCount() - 1)
                break;
            const int at = model->shownIndex();
            click(QStringLiteral("scaleLens.guitar.higher"));
            // Also guards the loop: if the click did not move the browser, the exit condition
            // would not be reached and the loop would run forever. The ASSERT ends the test
            // instead.
            ASSERT_EQ(model->shownIndex(), at + 1) << name.toStdString();
        }
    }
}

TEST_F(ScaleLens, Screenshots) {
    // Adds up how many texts were judged in every shot and look. The check at the end needs it
    // above zero, so the readability checks cannot pass by having found no text.
    int judged = 0;
    show(QSize(430, 900));
    // Under the keyboard or under the fretboard, whichever the lens shows.
    const auto shownHear = [&] {
        QQuickItem* hear = tryItem(QStringLiteral("scaleLens.hear"));
        return hear ? hear : item(QStringLiteral("scaleLens.guitar.hear"));
    };
    struct Shot {
        const char* name;
        std::vector<std::pair<const char*, const char*>> steps;
    };
    // The steps add up from shot to shot. The tonic G from the first shot stays for all of them,
    // so the last one shows G dorian on the keys, and the previewing shots that follow depend on
    // the keyboard still being shown.
    const Shot shots[] = {
        {"caged", {{"scaleLens.root", "option.7"}}},
        {"three-per-string", {{"scaleLens.family", "scaleLens.family.3 notes/string"}}},
        {"positions", {{"scaleLens.family", "scaleLens.family.Positions"}}},
        {"pentatonic", {{"scaleLens.family", "scaleLens.family.Pentatonic"}, {"scaleLens.scale", "scaleLens.mode.5"}}},
        {"arpeggio", {{"scaleLens.scale", "scaleLens.arpeggio.Dominant 7"}}},
        {"keyboard", {{"scaleLens.scale", "scaleLens.mode.1"}, {"scaleLens.instrument", "scaleLens.instrument.keyboard"}}},
    };
    for (const Shot& shot : shots) {
        for (const auto& [menu, row] : shot.steps)
            choose(QString::fromUtf8(menu), QString::fromUtf8(row));
        styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
            scene->screenshot(QStringLiteral("LensesScreens"), QStringLiteral("scale-%1-%2-%3")
                                                                  .arg(QString::fromUtf8(shot.name))
                                                                  .arg(styletest::themeName(theme))
                                                                  .arg(zavetextsize::name(size)));
            // Every body text reads against its surface and fits at both sizes; Hear whole.
            judged += testsupport::expectTextReadsWell(*scene, QString::fromUtf8(styletest::themeName(theme)), styletest::bodyText(theme)).judged;
            EXPECT_EQ(testsupport::textsCutShort(scene->window(), shownHear()), QStringList()) << shot.name;
            expectHeaderWholeAndInside(shot.name);
        });
    }
    // A preview sounding: Hear reads Stop on the same fill, whole, judged in every look too.
    audio->scalePreview = true;
    emit audio->changed();
    model->previewChanged();
    scene->settle();
    // Confirms the Stop state before the pictures are taken; otherwise they would repeat the plain
    // keyboard shots under another name.
    ASSERT_EQ(item("scaleLens.hear")->property("text").toString(), QStringLiteral("Stop"));
    styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
        scene->screenshot(QStringLiteral("LensesScreens"), QStringLiteral("scale-previewing-%1-%2")
                                                              .arg(styletest::themeName(theme))
                                                              .arg(zavetextsize::name(size)));
        judged += testsupport::expectTextReadsWell(*scene, QString::fromUtf8(styletest::themeName(theme)), styletest::bodyText(theme)).judged;
        EXPECT_EQ(testsupport::textsCutShort(scene->window(), shownHear()), QStringList()) << "previewing";
    });
    EXPECT_GT(judged, 0) << "no body text was judged";
}

// An arpeggio starts the guitar browser at its first position also when it is chosen while the
// keyboard is shown.
TEST_F(ScaleLens, AnArpeggioChosenOnTheKeyboardStartsTheBrowserAtItsFirstPosition) {
    show();
    choose("scaleLens.family", "scaleLens.family.3 notes/string");
    ASSERT_GT(model->positionCount(), 2);
    click("scaleLens.guitar.higher");
    click("scaleLens.guitar.higher");
    ASSERT_EQ(model->positionIndex(), 2);
    choose("scaleLens.instrument", "scaleLens.instrument.keyboard");
    choose("scaleLens.scale", "scaleLens.arpeggio.Major triad");
    // Checked while the keyboard is still shown, so the reset must come from choosing the arpeggio
    // and not from switching back to the guitar.
    EXPECT_EQ(model->positionIndex(), 0);
    choose("scaleLens.instrument", "scaleLens.instrument.guitar");
    EXPECT_EQ(model->shownIndex(), 0);
    EXPECT_TRUE(text("scaleLens.guitar.frets").startsWith(QStringLiteral("1/"))) << text("scaleLens.guitar.frets").toStdString();
}

// A dot on every string, the highest E included, plays its own note on the guitar.
TEST_F(ScaleLens, ADotOnEachStringPlaysItsNote) {
    show();
    std::map<int, QVariantMap> firstOnString;
    for (const QVariant& v : model->dots()) {
        const QVariantMap dot = v.toMap();
        // emplace leaves an existing entry alone, so the map keeps the first dot listed for each
        // string. Six entries then mean that every string has at least one dot.
        firstOnString.emplace(dot.value("string").toInt(), dot);
    }
    ASSERT_EQ(firstOnString.size(), 6u);
    for (const auto& [string, dot] : firstOnString) {
        SCOPED_TRACE(string);
        // The count is read anew for each string, so every click has to add exactly one audition
        // and the last entry is known to come from this dot.
        const std::size_t heard = audio->auditions.size();
        click(QStringLiteral("scaleLens.guitar.note.") + dot.value("id").toString());
        ASSERT_EQ(audio->auditions.size(), heard + 1);
        EXPECT_EQ(audio->auditions.back().notes, (std::vector<int>{dot.value("midi").toInt()}));
        EXPECT_TRUE(audio->auditions.back().nylon);
    }
}

// A material's own register and note length come back with it, and go out again.
TEST(ScaleLensTarget, ALessonMaterialReopensItsOctaveAndNoteLength) {
    // None of the rows uses the defaults of octave 4 and one beat, so a value that was dropped on
    // the way would show. Lengths of 2 and 8 beats must come back unchanged, although the rate
    // menu would read them as eighths.
    const struct {
        qint64 octave;
        double beats;
    } rows[] = {{5, 0.5}, {3, 2}, {6, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.beats);
        ZaveLessonMaterial m;
        m.kind = QStringLiteral("scale");
        m.root = 2;
        m.collection = QStringLiteral("Major");
        m.family = QStringLiteral("CAGED");
        // Makes the material a keyboard one, so its note length is looked for in the state's
        // keyboardBeatsPerNote and teacherTarget() writes it out from the keyboard view.
        m.keyboard = true;
        m.octave = row.octave;
        m.beatsPerNote = row.beats;
        ZaveScaleLensPanelModel model;
        model.setInitialTarget(m);
        EXPECT_EQ(model.state().octave, row.octave);
        EXPECT_EQ(model.state().keyboardBeatsPerNote, row.beats);
        const ZaveLessonMaterial back = model.teacherTarget();
        EXPECT_EQ(back.octave, row.octave);
        EXPECT_EQ(back.beatsPerNote, row.beats);
    }
}

} // namespace
