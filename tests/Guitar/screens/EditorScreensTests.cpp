// The strum and gate editors on a real session, driven through their items' objectNames as a
// user would: choosing patterns, toggling contacts and gate steps, subdivisions, chains,
// touches, following, the choice sheet and the panels; the render payload the notation takes,
// the strum layer rendered offline after an edit, and screenshots in every theme.

#include "support/LessonBookmarkStandIn.h"
#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Audio/AudioEngineInterface.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Guitar/screens/ZaveStrumEditorModel.h"
#include "Veltrane/Guitar/screens/ZaveGateEditorModel.h"
#include "Veltrane/Guitar/screens/ZaveStrumVisual.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QSettings>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// A statically linked QML plugin has to be named in the executable to be linked in and registered;
// without these lines the import in show could not rely on its module being there.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_GuitarScreensPlugin)

using namespace sessiontest;
namespace cj = common::json;

namespace {

using Theme = ZaveConsoleTheme;

using testsupport::findShown;

// Keeps only 0 and 1 and skips everything else, so a mistyped digit shortens the bar instead of
// putting a wrong value into it. Four groups of four give the 16 entries a bar needs.
std::vector<int> bar(const char* digits) {
    std::vector<int> out;
    for (const char* c = digits; *c; ++c)
        if (*c == '0' || *c == '1')
            out.push_back(*c - '0');
    return out;
}

// Drives a real editor screen on the fixture's session and engine. A test shows one screen,
// presses items by objectName, then reads the result from the session's composition, from item
// properties or from the engine. The helpers settle the scene after changes of their own, but an
// edit made straight on the session needs a settle call before the screen is read.
class EditorScreens : public testsupport::ScreenTest<EngineSessionTest> {
protected:
    void SetUp() override { startOnTheEngine(); }

    // Opens the share panel, and its folded group too when `control` is not shown yet.
    void openSharePanel(const QString& control) {
        // The inner header is pressed only while the wanted control is missing, so a group that is
        // already open is left as it is. A failed ASSERT here ends only this helper, and the test
        // that called it goes on.
        press(QStringLiteral("strum.sharePanel"));
        QQuickItem* panel = item(QStringLiteral("strum.sharePanel"));
        ASSERT_NE(panel, nullptr);
        if (!tryItem(control))
            press(scene->find(QStringLiteral("header"), panel), QStringLiteral("header"));
    }
    // `bindings` go into the screen, e.g. its lessonBookmark.
    void show(const char* type, QSize size = QSize(430, 1500), const QString& bindings = {}) {
        // The screen is built from a line of QML text, with the bindings placed between its
        // braces. Assigning the new scene destroys the one before, so item pointers taken earlier
        // must not be used after a second call.
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.GuitarScreens\n") + QString::fromLatin1(type)
                + QStringLiteral(" { %1 }").arg(bindings),
            size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The session is set once the screen exists, so the screen first loads without it.
        // Settling afterwards lets the bindings take up the session's values before a test looks
        // at them.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // A segment of a choice control, or a row of a menu it opened.
    void choose(const QString& control, int index) {
        // The segment is looked up inside its own control, because names such as segment.1 carry
        // only an index and are used with several controls.
        QQuickItem* picker = item(control);
        ASSERT_NE(picker, nullptr);
        press(scene->find(QStringLiteral("segment.%1").arg(index), picker), control);
    }
    // The rows are looked up after the control has been pressed, since they belong to the menu it
    // opens. Indexes start at 0.
    void chooseFromMenu(const QString& control, int index) {
        press(control);
        QQuickItem* row = tryItem(QStringLiteral("choice.%1").arg(index));
        ASSERT_NE(row, nullptr) << "no menu row " << index << " of " << control.toStdString();
        testsupport::click(scene->window(), row);
        scene->settle();
    }
    // The drawing's payload is JSON text. Parsing it lets the tests compare single fields without
    // depending on key order or spacing.
    cj::Value payload(const QString& drawing) {
        QQuickItem* found = item(drawing);
        if (!found)
            return {};
        return cj::parse(found->property("payload").toString().toUtf8());
    }
    // Refers to the pattern inside the session, so it shows the state at the time of reading. Take
    // a copy to compare before and after an edit.
    const ZaveStrumPattern& strum() const { return session->composition().strum; }
    const ZaveRhythmGate& gate() const { return session->composition().gate; }
    // The bar counts from 0 with a fraction, so 1.2 is inside the second bar. The phase counts
    // sixteenths from the start, so 16 + 5.5 is also in the second bar. The two are passed on as
    // given and not derived from each other; keep them in the same bar.
    void playAt(double bar, double phase) {
        ZaveRhythmVisualState v;
        v.bar = bar;
        v.masterPhase = phase;
        engine->setTransportRunning(true);
        engine->setRhythmVisual(v);
        scene->settle();
    }
    // Clears the position as well as the running flag, so no playing bar stays behind for the
    // checks that follow.
    void stopPlaying() {
        engine->setTransportRunning(false);
        engine->setRhythmVisual(ZaveRhythmVisualState::idle());
        scene->settle();
    }
    // Gives an empty string when there is no badge, which lets a test state that a bar is neither
    // playing nor being edited.
    QString badge(const QString& header) {
        QQuickItem* h = item(header);
        QQuickItem* b = h ? scene->find(QStringLiteral("badge"), h) : nullptr;
        return b ? b->property("text").toString() : QString();
    }

    // The strum layer of the composition, rendered offline for one bar at 120 bpm.
    std::vector<float> renderStrum(const ZaveComposition& composition) {
        // Two seconds at 120 bpm are four beats, one bar. At 48000 samples a second that is 96000
        // samples, or exactly 50 blocks of 1920, so the last block does not run past the bar.
        constexpr double rate = 48000;
        // The timeline comes from the session, while the strum comes from the argument. Two calls
        // with different compositions therefore differ only in what the composition changes, as
        // long as the timeline stays the same.
        const auto plan = ZavePlaybackPlan::make(session->timeline(), std::nullopt, nullptr, 120);
        const auto clock = ZaveTransport::make(0, 0, 120);
        ZaveCompositionAudio layer;
        layer.prepare(VTLayerKind::strum, composition, rate);
        std::vector<float> out;
        std::vector<float> block(1920);
        for (qint64 first = 0; first < qint64(rate * 2); first += 1920) {
            // Each block starts silent, so samples of the block before cannot end up in the output
            // twice.
            std::fill(block.begin(), block.end(), 0.0f);
            layer.render(VTLayerKind::strum, composition, {}, ZaveSampleBank::shared().nylonNotes(), plan, clock, 0, first,
                         block, rate);
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }
};

TEST_F(EditorScreens, TheStrumGridEditsThePatternThroughTheSession) {
    show("ZaveStrumView");
    // Sparse, known bars make the effect of a single tap visible in the comparisons below.
    session->editComposition([](ZaveComposition& c) {
        c.strum.A = bar("1000 0000 1000 0000");
        c.strum.B = bar("1000 0000 0000 0000");
    });
    scene->settle();
    // Eighths: one row of the even slots; a stroke label under each count.
    EXPECT_TRUE(tryItem(QStringLiteral("strum.step.2")));
    EXPECT_FALSE(tryItem(QStringLiteral("strum.step.1"))) << "hidden sixteenths have no cell";
    EXPECT_EQ(badge(QStringLiteral("strum.measure.A")), QStringLiteral("Editing"));
    EXPECT_EQ(badge(QStringLiteral("strum.measure.B")), QString());

    // A tap on the lower grid edits B, makes it current and stops following.
    ASSERT_TRUE(item(QStringLiteral("strum.follow"))->property("active").toBool()) << "following is on at first";
    // Slot 6 of B is 0 before the tap and becomes the third digit of the second group. A tap in
    // the other grid is enough to change which bar is edited; the picker is not needed.
    press(QStringLiteral("strum.B.step.6"));
    EXPECT_EQ(strum().B, bar("1000 0010 0000 0000"));
    EXPECT_EQ(strum().current, QStringLiteral("B"));
    EXPECT_FALSE(item(QStringLiteral("strum.follow"))->property("active").toBool());
    EXPECT_EQ(badge(QStringLiteral("strum.measure.B")), QStringLiteral("Editing"));

    // The touch paints: muted, then the same touch again clears the contact.
    press(QStringLiteral("strum.touch.muted"));
    // A[4] is 0 here, so the first press adds a muted hit, and the second press with the same
    // touch removes it. This is the rule of paintContact, reached through the screen.
    press(QStringLiteral("strum.step.4"));
    EXPECT_EQ(strum().A[4], 1);
    EXPECT_EQ(strum().articulation(4, QStringLiteral("A")), QStringLiteral("muted"));
    EXPECT_EQ(strum().current, QStringLiteral("A"));
    press(QStringLiteral("strum.step.4"));
    EXPECT_EQ(strum().A[4], 0);

    // Pattern picker, subdivision and chain.
    choose(QStringLiteral("strum.pattern"), 1);
    EXPECT_EQ(strum().current, QStringLiteral("B"));
    choose(QStringLiteral("strum.subdivision"), 1);
    EXPECT_EQ(strum().subdivision, QStringLiteral("sixteenth"));
    EXPECT_TRUE(tryItem(QStringLiteral("strum.step.1"))) << "sixteenths show every slot";
    EXPECT_EQ(text(QStringLiteral("strum.chain.caption")), QStringLiteral("Chain"));
    // Menu rows count from 0: row 2 is B then A, and row 3, used in a later test, is B twice.
    chooseFromMenu(QStringLiteral("strum.chain"), 2);
    EXPECT_EQ(strum().chain, (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(item(QStringLiteral("strum.chain"))->property("currentText").toString(), QStringLiteral("B \u00B7 A"));
    EXPECT_EQ(text(QStringLiteral("strum.chain.entries")), QStringLiteral("B \u00B7 A"));
    QAccessibleInterface* chain = QAccessible::queryAccessibleInterface(item(QStringLiteral("strum.chain")));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->text(QAccessible::Name), QStringLiteral("Pattern chain"));
    EXPECT_EQ(chain->text(QAccessible::Value), QStringLiteral("B \u00B7 A"));
    EXPECT_EQ(chain->text(QAccessible::Description), QString()) << "the value is not told twice";

    // The random pattern lights every beat of the bar being edited and leaves the other.
    const std::vector<int> a = strum().A;
    // The picker was last set to B, so the random pattern goes there. The copy of A taken just
    // before proves that the other bar keeps its hits.
    press(QStringLiteral("strum.shuffle"));
    // Only the four beats are certain after a draw. The slots between them are random and cannot
    // be compared with fixed values.
    for (int beat : {0, 4, 8, 12})
        EXPECT_EQ(strum().B[size_t(beat)], 1);
    EXPECT_EQ(strum().A, a);
    EXPECT_FALSE(session->errorMessage());
}

// The tone panel holds the mixer's shared tone control for the strum layer: its reading, its
// captions and its slider, which sets the layer's tone the engine hears.
TEST_F(EditorScreens, TheStrumTonePanelSetsTheStrumLayersTone) {
    // Set before the screen is shown, so the slider starts in the middle, where the reading is
    // "Open".
    session->setLayerTone(QStringLiteral("Strum"), 0.5);
    show("ZaveStrumView");
    // Looks the layer up by id on each call, so it reads the present value. The -1 for a missing
    // layer makes the comparisons with real tones fail.
    const auto strumTone = [&] {
        for (const VTAudioLayer& layer : session->core().mixer.layers)
            if (layer.id == QLatin1String("Strum"))
                return layer.tone;
        return -1.0;
    };
    ASSERT_DOUBLE_EQ(strumTone(), 0.5);
    EXPECT_FALSE(tryItem(QStringLiteral("tone.Strum"))) << "the panel starts folded";
    // The slider does not exist while the panel is folded, so the header has to be pressed before
    // the item can be looked up.
    press(scene->find(QStringLiteral("disclosureHeader"), item(QStringLiteral("strum.tonePanel"))), QStringLiteral("tone panel"));
    QQuickItem* slider = item(QStringLiteral("tone.Strum"));
    ASSERT_NE(slider, nullptr);
    QStringList shown;
    // QQuickText is a private Qt class, so text items are recognised by class name. Hidden ones
    // are left out, because the captions have to be on screen.
    for (QQuickItem* text : item(QStringLiteral("strum.tonePanel"))->findChildren<QQuickItem*>())
        if (text->inherits("QQuickText") && text->isVisible())
            shown << text->property("text").toString();
    for (const char* caption : {"Strum tone", "Low-pass", "Open", "High-pass"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption << " in " << shown.join(", ").toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(slider)->text(QAccessible::Name),
              QStringLiteral("Strum filter, low-pass through open to high-pass"));
    EXPECT_EQ(text(QStringLiteral("tone.Strum.value")), QStringLiteral("Open"));

    // Key events go to the window and reach the item that has the focus, so without this line the
    // arrow keys would not move the slider.
    slider->forceActiveFocus();
    // The rows build on each other: three presses left leave the middle, and the six to the right
    // first make up for those three and then go three further. Changing one count moves the end
    // point of the next row.
    const struct {
        Qt::Key key;
        int presses;
        const char* reading;
    } moves[] = {{Qt::Key_Left, 3, "Low-pass"}, {Qt::Key_Right, 6, "High-pass"}};
    for (const auto& move : moves) {
        for (int i = 0; i < move.presses; ++i)
            QTest::keyClick(&scene->window(), move.key);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("tone.Strum.value")), QString::fromUtf8(move.reading));
        // The stored tone has to equal the slider's own value, so the step size need not be known
        // here.
        EXPECT_DOUBLE_EQ(strumTone(), slider->property("value").toDouble()) << move.reading;
    }
    // Makes sure the tone ended clearly above the 0.5 it started from and did not just return to
    // the middle.
    EXPECT_GT(strumTone(), 0.52);
    EXPECT_EQ(engine->mixer(), session->core().mixer) << "the engine hears the tone";
}

// On the eighth grid the random pattern fills only the slots shown, so it stays shareable.
TEST_F(EditorScreens, TheRandomPatternOnEighthsLeavesTheHiddenSixteenthsEmpty) {
    show("ZaveStrumView");
    session->editComposition([](ZaveComposition& c) {
        // Both bars start empty, so a hit found in a hidden slot can only come from the random
        // key.
        c.strum.subdivision = QStringLiteral("eighth");
        c.strum.current = QStringLiteral("A");
        c.strum.A = std::vector<int>(16, 0);
        c.strum.B = std::vector<int>(16, 0);
    });
    scene->settle();
    // Each hidden slot would be drawn a hit about a third of the time: several draws show it.
    for (int draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        press(QStringLiteral("strum.shuffle"));
        // The odd slots are the ones eighths hide. With four draws of eight such slots at about
        // one chance in three, a random key that filled them would slip through roughly twice in a
        // million runs.
        for (int slot = 1; slot < 16; slot += 2)
            EXPECT_EQ(strum().A[size_t(slot)], 0) << "hidden slot " << slot;
        // exportData throws on a hit in a hidden slot, so this checks the same rule through the
        // code that depends on it.
        EXPECT_NO_THROW(strum().exportData()) << "still shareable";
    }
}

// Following stops only by the pattern picker, a grid tap or the follow key: the subdivision,
// the chain, the touch tools and the random pattern each do their work and leave it on.
TEST_F(EditorScreens, OnlyChoosingAPatternStopsTheStrumFollowing) {
    show("ZaveStrumView");
    session->editComposition([](ZaveComposition& c) {
        // A starts empty, so the four beats that the last row looks for can only come from the
        // random key.
        c.strum.A = std::vector<int>(16, 0);
        c.strum.current = QStringLiteral("A");
    });
    scene->settle();
    // The key is a toggle and its state is stored in the settings. Pressing it without looking
    // first could switch following off instead of on.
    if (!item(QStringLiteral("strum.follow"))->property("active").toBool())
        press(QStringLiteral("strum.follow"));
    // Each row pairs an action with proof that it took effect. Without the proof, a press that
    // missed its control would leave following on and pass for the wrong reason.
    const struct {
        const char* control;
        std::function<void()> use;
        std::function<bool()> done;
    } keeps[] = {
        {"subdivision", [&] { choose(QStringLiteral("strum.subdivision"), 1); },
         [&] { return strum().subdivision == QLatin1String("sixteenth"); }},
        {"chain", [&] { chooseFromMenu(QStringLiteral("strum.chain"), 3); },
         [&] { return strum().chain == std::vector<QString>{QStringLiteral("B"), QStringLiteral("B")}; }},
        {"touch", [&] { press(QStringLiteral("strum.touch.palm")); },
         [&] { return item(QStringLiteral("strum.touch.palm"))->property("active").toBool(); }},
        {"shuffle", [&] { press(QStringLiteral("strum.shuffle")); },
         [&] { return strum().A[0] == 1 && strum().A[4] == 1 && strum().A[8] == 1 && strum().A[12] == 1; }},
    };
    // The rows run in order on one screen, and their effects add up: from the first row on the
    // grid shows sixteenths, and the random key is pressed with the chain and touch already
    // changed.
    for (const auto& row : keeps) {
        SCOPED_TRACE(row.control);
        row.use();
        EXPECT_TRUE(row.done());
        EXPECT_TRUE(item(QStringLiteral("strum.follow"))->property("active").toBool());
        // An absent setting counts as on, so the default given here must be true.
        EXPECT_TRUE(QSettings().value(QLatin1String(ZaveStrumEditorModel::followKey), true).toBool());
    }
    choose(QStringLiteral("strum.pattern"), 1);
    EXPECT_EQ(strum().current, QStringLiteral("B"));
    EXPECT_FALSE(item(QStringLiteral("strum.follow"))->property("active").toBool());
    EXPECT_FALSE(QSettings().value(QLatin1String(ZaveStrumEditorModel::followKey), true).toBool());
}

TEST_F(EditorScreens, FollowingShowsAndEditsThePatternThatSounds) {
    show("ZaveStrumView");
    session->editComposition([](ZaveComposition& c) { c.strum.chain = {QStringLiteral("A"), QStringLiteral("B")}; });
    // Bar 1 takes the chain's second entry, B. Nothing was tapped or picked, so the badge moves
    // because of playback alone.
    playAt(1.2, 16 + 5.5);
    EXPECT_EQ(badge(QStringLiteral("strum.measure.B")), QStringLiteral("Playing"));
    EXPECT_EQ(badge(QStringLiteral("strum.measure.A")), QString());
    EXPECT_EQ(payload(QStringLiteral("strum.notation.B"))["running"], true);
    EXPECT_EQ(payload(QStringLiteral("strum.notation.A"))["running"], false) << "a fixed bar that is not sounding";
    // With two entries the chain starts again at bar 2, which reads A.
    playAt(2.1, 32.5);
    EXPECT_EQ(badge(QStringLiteral("strum.measure.A")), QStringLiteral("Playing"));

    // Turning following off while B sounds keeps B as the pattern being edited.
    playAt(3.0, 48);
    // Bar 3 is B again. The key takes over the bar that sounds at this moment as the one being
    // edited, so the screen does not jump to another bar when following ends.
    press(QStringLiteral("strum.follow"));
    EXPECT_EQ(strum().current, QStringLiteral("B"));
    EXPECT_EQ(item(QStringLiteral("strum.follow"))->property("text").toString(), QStringLiteral("Follow"));
    EXPECT_FALSE(QSettings().value(QLatin1String(ZaveStrumEditorModel::followKey)).toBool());
    stopPlaying();
    EXPECT_EQ(badge(QStringLiteral("strum.measure.B")), QStringLiteral("Editing"));
}

// The scenes draw the playhead from read-only state: no object in them, nor the session they
// are given, holds the engine, and what the playhead follows has nothing that changes anything.
TEST_F(EditorScreens, TheEditorsFollowPlaybackWithoutHoldingTheEngine) {
    // Reads each property declared as a pointer to a QObject type and keeps those that are not
    // null, together with their names for the failure message.
    const auto objectsOf = [](const QObject* object) {
        std::vector<std::pair<QString, QObject*>> held;
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.metaType().flags() & QMetaType::PointerToQObject)
                if (QObject* value = property.read(object).value<QObject*>())
                    held.emplace_back(QString::fromLatin1(property.name()), value);
        }
        return held;
    };
    // The session is passed over in the loop below, so what it hands out is checked here first.
    for (const auto& [name, value] : objectsOf(session.get()))
        EXPECT_FALSE(qobject_cast<AudioEngineInterface*>(value)) << "the session's " << name.toStdString();

    for (const char* view : {"ZaveStrumView", "ZaveGateView"}) {
        SCOPED_TRACE(view);
        show(view);
        // Playback runs while the objects are inspected, so the drawings are looked at in the
        // state in which they follow a position.
        playAt(0.5, 3);
        int playheads = 0;
        QList<QObject*> everything = scene->root()->findChildren<QObject*>();
        // findChildren gives descendants only, so the root has to be added by hand.
        everything.append(scene->root());
        for (QObject* object : everything) {
            for (const auto& [name, value] : objectsOf(object)) {
                if (value == session.get())
                    continue; // the session's operations are the way to act
                EXPECT_FALSE(qobject_cast<AudioEngineInterface*>(value))
                    << object->metaObject()->className() << "." << name.toStdString();
                if (name != QLatin1String("playhead"))
                    continue;
                ++playheads;
                const QMetaObject* meta = value->metaObject();
                // Starts after the members of QObject itself. Its objectName is writable and
                // deleteLater is a slot, so counting from 0 would make these checks fail for every
                // playhead.
                for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
                    EXPECT_FALSE(meta->property(i).isWritable()) << meta->property(i).name();
                for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
                    EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Signal)
                        << meta->className() << "::" << meta->method(i).name().toStdString();
            }
        }
        // Guards the loop: if the property had another name, the checks on the playhead would be
        // passed over in silence and the test would still succeed.
        EXPECT_GT(playheads, 0) << "the grids and drawings follow a playhead";
        stopPlaying();
    }
}

TEST_F(EditorScreens, TheNotationTakesTheRenderPayloadAndRedrawsOnlyOnChange) {
    show("ZaveStrumView");
    session->editComposition([](ZaveComposition& c) {
        c.strum.A = bar("1000 1010 0010 1010");
        c.strum.subdivision = QStringLiteral("eighth");
    });
    scene->settle();
    const cj::Value p = payload(QStringLiteral("strum.notation.A"));
    EXPECT_EQ(p["tool"], "strum");
    EXPECT_EQ(p["display"], "notation");
    EXPECT_EQ(p["counts"], true);
    EXPECT_EQ(p["notationPattern"], "A");
    EXPECT_EQ(p["pattern"]["current"], "A");
    EXPECT_EQ(p["pattern"]["A"], cj::Value(bar("1000 1010 0010 1010")));
    // No stored articulations means an empty list in the payload, not a missing key or a null.
    EXPECT_EQ(p["pattern"]["articulationA"], cj::Value::array());
    // An empty gate pattern goes with the strum tool; the gate editor's drawing has its steps
    // here.
    EXPECT_EQ(p["gatePattern"], cj::Value::array());
    EXPECT_EQ(p["contact"], -1.0);
    EXPECT_FALSE(p["pattern"].contains("chain"));

    // The count key exists only in notation and switches the counts of both bars.
    press(QStringLiteral("strum.counts"));
    // The key is pressed once and the other bar's payload is read, which shows that the setting
    // belongs to the screen and not to one drawing.
    EXPECT_EQ(payload(QStringLiteral("strum.notation.B"))["counts"], false);
    choose(QStringLiteral("strum.display"), 0);
    EXPECT_FALSE(tryItem(QStringLiteral("strum.counts")));
    EXPECT_TRUE(tryItem(QStringLiteral("strum.motion")));
    EXPECT_EQ(payload(QStringLiteral("strum.motion"))["counts"], false) << "kept across the switch";
    choose(QStringLiteral("strum.display"), 1);

    // A position report that changes only the bar changes nothing drawn.
    QQuickItem* drawing = item(QStringLiteral("strum.notation.A"));
    playAt(0.1, 1);
    // Taken after playback has started, because starting it changes the drawing too and would
    // spoil the count.
    const int applied = drawing->property("applyCount").toInt();
    // A copy of the present state, so each report below changes exactly one value.
    ZaveRhythmVisualState v = engine->rhythmVisual();
    v.bar = 0.4;
    engine->setRhythmVisual(v);
    scene->settle();
    EXPECT_EQ(drawing->property("applyCount").toInt(), applied);
    // One new phase must give exactly one more update. A larger number would mean that the drawing
    // was applied again without need.
    v.masterPhase = 2;
    engine->setRhythmVisual(v);
    scene->settle();
    EXPECT_EQ(drawing->property("applyCount").toInt(), applied + 1);
    stopPlaying();
}

TEST_F(EditorScreens, AGridTapIsHeardAtItsSlotInTheOfflineRender) {
    show("ZaveStrumView");
    session->editComposition([](ZaveComposition& c) {
        c.strum.A = bar("1000 0000 1000 0000");
        // Both chain entries are A, so the bar that is rendered is the one that gets tapped.
        c.strum.chain = {QStringLiteral("A"), QStringLiteral("A")};
        c.strum.subdivision = QStringLiteral("eighth");
    });
    scene->settle();
    // A copy, not a reference: the tap below changes the session's own composition.
    const ZaveComposition before = session->composition();
    press(QStringLiteral("strum.step.6")); // the "&" of beat 2: six sixteenths of 0.125 s at 120 bpm
    ASSERT_EQ(strum().A, bar("1000 0010 1000 0000"));

    // Both renders use the same timeline, clock and samples, so they agree until the added hit
    // starts to sound.
    const std::vector<float> was = renderStrum(before);
    const std::vector<float> now = renderStrum(session->composition());
    ASSERT_EQ(was.size(), now.size());
    // Looks for the first sample that differs by a millionth or more. If none does, first reaches
    // the end and the ASSERT below reports it before the time is worked out.
    size_t first = 0;
    while (first < now.size() && std::fabs(now[first] - was[first]) < 1e-6f)
        ++first;
    ASSERT_LT(first, now.size()) << "the new contact is heard";
    // Six sixteenths of 0.125 s are 0.75 s, or sample 36000. The tolerance of 0.02 s is 960
    // samples, far less than the 6000 of one sixteenth, so a hit in a neighbouring slot would not
    // pass.
    EXPECT_NEAR(double(first) / 48000, 0.75, 0.02);
    // The engine plays what the session now holds.
    EXPECT_EQ(session->composition().strum, strum());
}

TEST_F(EditorScreens, TheChoiceSheetAndThePanelsLoadSaveAndShareStrums) {
    show("ZaveStrumView");
    press(QStringLiteral("strum.starter"));
    ASSERT_TRUE(tryItem(QStringLiteral("strum.starterSheet")));
    press(QStringLiteral("strum.starter.folk"));
    // Loading a starter puts "My" before its title, so the loaded copy can be told from the
    // starter itself.
    EXPECT_EQ(strum().title, QStringLiteral("My Folk Down-Up"));
    EXPECT_FALSE(tryItem(QStringLiteral("strum.starterSheet"))) << "the sheet closes after a choice";

    press(QStringLiteral("strum.myStrumPanel"));
    // The panels fold out by their header.
    QQuickItem* panel = item(QStringLiteral("strum.myStrumPanel"));
    ASSERT_NE(panel, nullptr);
    // Opened only if the content is not there yet, so a panel that is already open keeps its
    // state.
    if (!tryItem(QStringLiteral("strum.save"))) {
        press(scene->find(QStringLiteral("header"), panel), QStringLiteral("header"));
    }
    ASSERT_TRUE(tryItem(QStringLiteral("strum.loadSaved")));
    EXPECT_FALSE(item(QStringLiteral("strum.loadSaved"))->isEnabled()) << "nothing saved yet";
    press(QStringLiteral("strum.save"));
    // An ASSERT, because front() at the end of the test is undefined on an empty library.
    ASSERT_EQ(session->strumLibrary().size(), 1u);
    EXPECT_TRUE(item(QStringLiteral("strum.loadSaved"))->isEnabled());

    // Replaces the strum that was saved. Without this step the comparison at the end would hold
    // even if loading did nothing.
    session->useStrumStarter(QStringLiteral("quarters"));
    scene->settle();
    press(QStringLiteral("strum.loadSaved"));
    press(QStringLiteral("strum.saved.0"));
    EXPECT_EQ(strum(), session->strumLibrary().front());
}

// The code shown is the strum's document in URL-safe base64 without padding, so it survives a
// link's query; a pattern whose eighth grid hides a sixteenth offers no code at all.
TEST_F(EditorScreens, TheShareCodeIsTheStrumInLinkSafeBase64OrUnavailable) {
    // A title whose document needs padding and holds "+" or "/" in plain base64.
    QString title;
    // Each added question mark makes the document one byte longer, so the search passes through
    // lengths with and without padding. When three of them fall into one base64 group they encode
    // as "Pz8/", which supplies the slash. The loop ends at the first title that has both.
    for (int n = 0; n < 64 && title.isEmpty(); ++n) {
        ZaveStrumPattern p = strum();
        p.title = QStringLiteral("Verse ") + QString(n, QLatin1Char('?'));
        const QByteArray plain = p.exportData().toBase64();
        if (plain.endsWith('=') && (plain.contains('+') || plain.contains('/')))
            title = p.title;
    }
    ASSERT_FALSE(title.isEmpty());
    session->editComposition([&](ZaveComposition& c) {
        c.strum.title = title;
        // Going from "eighth" to "sixteenth" adds three bytes, a whole base64 group, so the
        // padding found for the title is still needed.
        c.strum.subdivision = QStringLiteral("sixteenth");
    });
    show("ZaveStrumView");
    openSharePanel(QStringLiteral("strum.shareCode"));
    press(QStringLiteral("strum.shareCode"));
    const QString code = text(QStringLiteral("strum.shareCodeText"));
    EXPECT_FALSE(code.contains(QLatin1Char('='))) << code.toStdString();
    EXPECT_FALSE(code.contains(QLatin1Char('+')) || code.contains(QLatin1Char('/'))) << code.toStdString();
    // Decoding the text and comparing all its bytes shows that nothing but the alphabet and the
    // padding was changed.
    EXPECT_EQ(QByteArray::fromBase64(code.toLatin1(), QByteArray::Base64UrlEncoding), strum().exportData());

    // A hit on a hidden sixteenth of an eighth grid: nothing to share.
    session->editComposition([](ZaveComposition& c) {
        // B[3] is an odd slot, so on eighths exportData refuses the pattern. The key has to go
        // dead and the code shown before has to disappear.
        c.strum.subdivision = QStringLiteral("eighth");
        c.strum.B[3] = 1;
    });
    scene->settle();
    QQuickItem* share = item(QStringLiteral("strum.shareCode"));
    EXPECT_FALSE(share->isEnabled());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(share)->text(QAccessible::Name), QStringLiteral("Strum sharing unavailable"));
    EXPECT_EQ(text(QStringLiteral("strum.shareCodeText")), QString());
}

// The notation image saved through the kit's chooser, its own name field and Save: each save
// starts on the pattern's name, not on the file written last.
TEST_F(EditorScreens, TheNotationImageIsSavedWhereTheChooserSays) {
    show("ZaveStrumView");
    openSharePanel(QStringLiteral("strum.shareNotation"));
    press(QStringLiteral("strum.shareNotation"));
    // The image is not ready at once after the press, so the test waits for its key to appear.
    ASSERT_TRUE(settleUntil([&] { return tryItem(QStringLiteral("strum.shareNotationImage")) != nullptr; }))
        << "the image is ready to share";
    const QString folder = tmp.path() + QStringLiteral("/images");
    QDir().mkpath(folder);
    // Returns the dialog, so it checks with EXPECT: an ASSERT needs a function without a result.
    // Callers compare the pointer before they use it.
    const auto openChooser = [&] {
        press(QStringLiteral("strum.shareNotationImage"));
        QObject* dialog = testsupport::findPopup(scene->window().contentItem(), QStringLiteral("strum.notationShare.picker.dialog"));
        EXPECT_TRUE(dialog && dialog->property("visible").toBool()) << "the save dialog opens";
        return dialog;
    };
    QObject* dialog = openChooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Strum rhythm pattern A.png"));
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
    // The folder is entered first and confirmed with Return; then the name is replaced, and only
    // the accept key writes the file.
    typeOver(QStringLiteral("fileDialog.path"), folder);
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    typeOver(QStringLiteral("fileDialog.name"), QStringLiteral("verse.png"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(text(QStringLiteral("strum.notationShare.status")), QStringLiteral("Image saved"));
    const auto written = testsupport::readFile(folder + QStringLiteral("/verse.png"));
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->startsWith("\x89PNG")) << "a PNG image";

    ASSERT_EQ(openChooser(), dialog);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Strum rhythm pattern A.png")) << "not the last file";
    // The dialog keeps its folder between two saves, while the name starts again from the pattern.
    EXPECT_EQ(dialog->property("folderPath").toString(), folder);
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Strum rhythm pattern A.png")));
}

// An image that cannot be written where the chooser points says so, and leaves no file.
TEST_F(EditorScreens, ANotationImageThatCannotBeWrittenSaysSo) {
    show("ZaveStrumView");
    openSharePanel(QStringLiteral("strum.shareNotation"));
    press(QStringLiteral("strum.shareNotation"));
    ASSERT_TRUE(settleUntil([&] { return tryItem(QStringLiteral("strum.shareNotationImage")) != nullptr; }));
    // The test reaches the picker object directly, so no dialog has to be opened to name a folder
    // that does not exist.
    QObject* picker = scene->root()->findChild<QObject*>(QStringLiteral("strum.notationShare.picker"));
    ASSERT_NE(picker, nullptr);
    // A folder that is gone by the time the image is written.
    const QString unwritable = tmp.path() + QStringLiteral("/gone/verse.png");
    // Stands in for the user's choice by reporting the file as picked. The folder "gone" was never
    // made, so the file cannot be created.
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "picked", Q_ARG(QUrl, QUrl::fromLocalFile(unwritable))));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("strum.notationShare.status")), QStringLiteral("The image could not be saved there."));
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

TEST_F(EditorScreens, TheLessonBookmarkCarriesTheStrumPatternShown) {
    // A tempo chosen by the test, so the 92 in the bookmark shows that it was read from the
    // session.
    session->editCore([](VTSessionCore& core) { core.transport.tempoBPM = 92; });
    show("ZaveStrumView", QSize(430, 1500), QStringLiteral("lessonBookmark: ") + bookmarktest::standIn());
    // Compares with the strum of the moment, so the same checks serve for the first state, for a
    // loaded starter and for an edit. If there is no target, the ASSERT leaves only this lambda,
    // before the pointer-like accesses below it.
    const auto check = [&] {
        const auto given = bookmarktest::handed(item(QStringLiteral("bookmarkStandIn")));
        EXPECT_EQ(given.title, strum().title);
        EXPECT_EQ(given.buttonTitle, QStringLiteral("Strum → lesson"));
        ASSERT_TRUE(given.target);
        EXPECT_EQ(given.target->kind, QStringLiteral("strum"));
        EXPECT_EQ(given.target->root, 0);
        EXPECT_EQ(given.target->collection, QStringLiteral("Major"));
        EXPECT_EQ(given.target->modeIndex, 0);
        EXPECT_EQ(given.target->family, QStringLiteral("CAGED"));
        EXPECT_EQ(given.target->positionIndex, 0);
        EXPECT_FALSE(given.target->keyboard);
        EXPECT_EQ(given.target->tempo, 92);
        EXPECT_EQ(given.target->strum, std::optional(strum()));
        // A strum bookmark must leave these optional parts unset, so that it does not carry
        // settings of other tools.
        EXPECT_FALSE(given.target->harmony || given.target->octave || given.target->beatsPerNote
                     || given.target->arpeggio || given.target->groove || given.target->guitarVoicingVersion);
        EXPECT_NO_THROW(given.target->validate());
    };
    check();
    press(QStringLiteral("strum.starter"));
    press(QStringLiteral("strum.starter.folk"));
    EXPECT_EQ(bookmarktest::handed(item(QStringLiteral("bookmarkStandIn"))).title, QStringLiteral("My Folk Down-Up"));
    check();
    // Editing a single step must reach the bookmark as well, not just loading a whole pattern.
    press(QStringLiteral("strum.step.2"));
    check();
}

TEST_F(EditorScreens, TheGateEditorTogglesStepsFollowsAndDrawsItsNotation) {
    show("ZaveGateView");
    // The second bar is optional and absent at first; the tap below is what creates it.
    ASSERT_FALSE(gate().patternB);
    EXPECT_EQ(badge(QStringLiteral("gate.measure.A")), QStringLiteral("Editing"));
    const std::vector<int> a = gate().pattern;

    // A tap on step 5 of the lower grid creates B as a copy of A with that step turned over.
    press(QStringLiteral("gate.B.step.5"));
    ASSERT_TRUE(gate().patternB);
    // Only step 5 may differ from A. The expected value is worked out from the start state, so it
    // holds whatever that pattern contains.
    std::vector<int> expected = a;
    expected[5] = a[5] ? 0 : 1;
    EXPECT_EQ(*gate().patternB, expected);
    EXPECT_EQ(gate().selectedPattern, QStringLiteral("B"));
    EXPECT_EQ(gate().pattern, a);
    EXPECT_FALSE(item(QStringLiteral("gate.follow"))->property("active").toBool());

    press(QStringLiteral("gate.enabled"));
    EXPECT_TRUE(gate().enabled);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("gate.enabled")))->text(QAccessible::Value),
              QStringLiteral("On"));
    // The route key opens a list of choices: index 2 stands for both targets, and index 1, used in
    // a later test, for the progression.
    press(QStringLiteral("gate.route"));
    press(QStringLiteral("gate.route.choice.2"));
    EXPECT_EQ(gate().target, ZaveGateTarget::both);
    chooseFromMenu(QStringLiteral("gate.chain"), 2);
    EXPECT_EQ(gate().patternChain, (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A")}));
    choose(QStringLiteral("gate.pattern"), 0);
    EXPECT_EQ(gate().selectedPattern, QStringLiteral("A"));

    // The random key always opens the beats and keeps the stored selection.
    press(QStringLiteral("gate.shuffle"));
    // The beats are the only steps a random draw guarantees.
    for (int beat : {0, 4, 8, 12})
        EXPECT_EQ(gate().pattern[size_t(beat)], 1);
    EXPECT_EQ(gate().selectedPattern, QStringLiteral("A"));

    // Following: the playing bar's pattern is shown.
    press(QStringLiteral("gate.follow"));
    // Bar 0 takes the chain's first entry, which was set to B above, although the stored selection
    // is A.
    playAt(0.5, 3);
    EXPECT_EQ(badge(QStringLiteral("gate.measure.B")), QStringLiteral("Playing")) << "the chain starts with B";
    stopPlaying();

    // Notation shows the count key and a gate payload; its height follows the width.
    EXPECT_FALSE(tryItem(QStringLiteral("gate.counts")));
    choose(QStringLiteral("gate.display"), 1);
    ASSERT_TRUE(tryItem(QStringLiteral("gate.counts")));
    const cj::Value p = payload(QStringLiteral("gate.notation.B"));
    EXPECT_EQ(p["tool"], "gate");
    EXPECT_EQ(p["gatePattern"], cj::Value(*gate().patternB));
    EXPECT_EQ(p["pattern"]["current"], "B");
    QQuickItem* drawing = item(QStringLiteral("gate.notation.A"));
    const double w = drawing->width();
    // The height grows with the width left after 12 units, at 116 to 640, plus 13 and another 22
    // that go with the counts. A narrow drawing cannot make the first part negative.
    EXPECT_NEAR(drawing->height(), std::max(0.0, w - 12) * 116 / 640 + 13 + 22, 0.5);

    EXPECT_EQ(item(QStringLiteral("gate.attack.value"))->property("text").toString(), QStringLiteral("18%"));
    EXPECT_FALSE(session->errorMessage());
}

// The gate's following stops only by the pattern choice, a grid tap or the follow key: the
// chain, the target, the sliders, the power key and the random key leave it on.
TEST_F(EditorScreens, OnlyChoosingAPatternStopsTheGateFollowing) {
    show("ZaveGateView");
    // Empty steps at the start mean that the four open beats checked in the last row come from the
    // random key.
    session->editComposition([](ZaveComposition& c) { c.gate.pattern = std::vector<int>(16, 0); });
    scene->settle();
    if (!item(QStringLiteral("gate.follow"))->property("active").toBool())
        press(QStringLiteral("gate.follow"));
    // A copy of the state before the rows run. The slider and power rows compare with it, as they
    // only have to show a change and not a certain value.
    const ZaveRhythmGate before = gate();
    // As in the strum test, each row has its own proof, so a press without effect cannot pass as
    // one that left following on.
    const struct {
        const char* control;
        std::function<void()> use;
        std::function<bool()> done;
    } keeps[] = {
        {"chain", [&] { chooseFromMenu(QStringLiteral("gate.chain"), 3); },
         [&] { return gate().patternChain == std::vector<QString>{QStringLiteral("B"), QStringLiteral("B")}; }},
        {"target",
         [&] {
             press(QStringLiteral("gate.route"));
             press(QStringLiteral("gate.route.choice.1"));
         },
         [&] { return gate().target == ZaveGateTarget::progression; }},
        {"attack", [&] { press(QStringLiteral("gate.attack")); }, [&] { return gate().attack != before.attack; }},
        {"length", [&] { press(QStringLiteral("gate.length")); }, [&] { return gate().length != before.length; }},
        {"power", [&] { press(QStringLiteral("gate.enabled")); }, [&] { return gate().enabled != before.enabled; }},
        {"shuffle", [&] { press(QStringLiteral("gate.shuffle")); },
         [&] { return gate().pattern[0] == 1 && gate().pattern[4] == 1 && gate().pattern[8] == 1 && gate().pattern[12] == 1; }},
    };
    for (const auto& row : keeps) {
        SCOPED_TRACE(row.control);
        row.use();
        EXPECT_TRUE(row.done());
        EXPECT_TRUE(item(QStringLiteral("gate.follow"))->property("active").toBool());
    }
    choose(QStringLiteral("gate.pattern"), 1);
    // The selection is optional. An absent one becomes an empty string here, which differs from
    // both letters and fails the comparison cleanly.
    EXPECT_EQ(gate().selectedPattern.value_or(QString()), QStringLiteral("B"));
    EXPECT_FALSE(item(QStringLiteral("gate.follow"))->property("active").toBool());
}

// Switching following off while B plays keeps B, the pattern on screen, selected.
TEST_F(EditorScreens, TheGateFollowKeyTurnedOffKeepsThePlayingPatternSelected) {
    show("ZaveGateView");
    session->editComposition([](ZaveComposition& c) {
        // B has to exist for the chain to play it. A copy of the first bar will do, because this
        // test looks at names and badges, not at steps.
        c.gate.patternB = c.gate.pattern;
        c.gate.patternChain = std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")};
        c.gate.selectedPattern = QStringLiteral("A");
    });
    scene->settle();
    if (!item(QStringLiteral("gate.follow"))->property("active").toBool())
        press(QStringLiteral("gate.follow"));
    playAt(1.2, 16 + 5.5);
    ASSERT_EQ(badge(QStringLiteral("gate.measure.B")), QStringLiteral("Playing"));
    // What is shown and what is stored are two things: the screen shows B while the stored
    // selection is still A. Only the key pressed next writes it.
    EXPECT_EQ(gate().selectedPattern.value_or(QString()), QStringLiteral("A")) << "following stores nothing";
    press(QStringLiteral("gate.follow"));
    EXPECT_FALSE(item(QStringLiteral("gate.follow"))->property("active").toBool());
    EXPECT_EQ(gate().selectedPattern.value_or(QString()), QStringLiteral("B"));
    stopPlaying();
    EXPECT_EQ(badge(QStringLiteral("gate.measure.B")), QStringLiteral("Editing"));
}

TEST_F(EditorScreens, ScreenshotsOfBothEditorsInEveryTheme) {
    session->editComposition([](ZaveComposition& c) {
        // Sixteenths put all 16 slots on screen, the fullest form of the grid.
        c.strum.subdivision = QStringLiteral("sixteenth");
        c.strum.A = bar("1011 0010 1011 0010");
        // Slots 2 and 8 both have a hit in this bar, so the palm and muted marks belong to strokes
        // that sound.
        c.strum.setArticulation(QStringLiteral("palm"), 2, QStringLiteral("A"));
        c.strum.setArticulation(QStringLiteral("muted"), 8, QStringLiteral("A"));
    });
    // Playback is running for the strum pictures, so they include the state that follows a
    // position.
    show("ZaveStrumView", QSize(430, 1200));
    playAt(0.2, 3.2);
    // The tone panel open, so its control is photographed and read too.
    press(scene->find(QStringLiteral("disclosureHeader"), item(QStringLiteral("strum.tonePanel"))), QStringLiteral("tone panel"));
    ASSERT_TRUE(tryItem(QStringLiteral("tone.Strum")));
    // At the largest text size too, every text fits its box and its holder ("Following" grew
    // out of its key, the pattern menu kept the width it had before the size changed).
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("strum-editor"), {}, true), 0) << "no body text was judged";
    // The result counts the texts that were judged. Asking for more than 0 keeps a screen without
    // any readable text from passing.
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("strum-tone"), QStringLiteral("tone.Strum")), 0) << "no body text was judged";
    choose(QStringLiteral("strum.display"), 0);
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("strum-motion"), {}, true), 0) << "no body text was judged";
    // Stopped before the gate is shown, so its pictures are taken at rest.
    stopPlaying();

    show("ZaveGateView", QSize(430, 1000));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("gate-grid"), {}, true), 0) << "no body text was judged";
    choose(QStringLiteral("gate.display"), 1);
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("gate-notation"), {}, true), 0) << "no body text was judged";
}

TEST(StrumNotationPayload, GateSizesAndStillImagesFollowTheContract) {
    strumnotation::Input in;
    in.A = bar("1000 1000 1000 1000");
    in.B = in.A;
    in.current = QStringLiteral("A");
    in.subdivision = QStringLiteral("eighth");
    in.display = QStringLiteral("notation");
    EXPECT_FALSE(strumnotation::proposedHeight(in, 652)) << "a strum proposes no size";
    // Steps in the gate pattern are what turn the same input into a gate drawing, and only then is
    // a height proposed.
    in.gatePattern = in.A;
    // (652 - 12) * 116 / 640 = 116, plus 13 and 22 gives 151.
    EXPECT_EQ(strumnotation::proposedHeight(in, 652), 151.0);
    // 10 - 12 is below zero and counts as 0, so only 13 + 22 = 35 remains.
    EXPECT_EQ(strumnotation::proposedHeight(in, 10), 35.0);
    in.showsCounts = false;
    // Without counts the 22 falls away: 151 - 22 = 129, and for the narrow width 35 - 22 = 13.
    EXPECT_EQ(strumnotation::proposedHeight(in, 652), 129.0);
    EXPECT_EQ(strumnotation::proposedHeight(in, 10), 13.0);

    // A still image leaves out the live position.
    in.transportRunning = true;
    // Live values are set on purpose, so the still image has something to leave out.
    in.visual.masterPhase = 5;
    in.visual.strumContactSeconds = 1.5;
    // While capturing, running, phase and contact take fixed values. A picture of the same pattern
    // then does not depend on when it was taken.
    in.capturing = true;
    const cj::Value still = cj::parse(strumnotation::payload(in));
    EXPECT_EQ(still["running"], false);
    EXPECT_EQ(still["phase"], 0.0);
    EXPECT_EQ(still["gridSeconds"], 0.1);
    EXPECT_EQ(still["contact"], -1.0);
    in.capturing = false;
    in.notationPattern = QStringLiteral("B");
    const cj::Value live = cj::parse(strumnotation::payload(in));
    EXPECT_EQ(live["running"], false) << "a bar fixed to B while A sounds";
    EXPECT_EQ(live["pattern"]["current"], "B");
    // The contact time is passed on although this bar is not running, so the two values must not
    // be taken for one another.
    EXPECT_EQ(live["contact"], 1.5);

    // The payload is read back into a drawing, which checks that the writing and the reading side
    // agree. It is recognised as a gate by what the payload holds.
    const auto drawing = strumnotation::Drawing::apply(strumnotation::payload(in));
    EXPECT_TRUE(drawing.isGate());
    const QImage image = drawing.image(1360, 328, {});
    EXPECT_EQ(image.size(), QSize(1360, 328));
    // An empty object lacks the fields a drawing needs, and this must throw instead of giving an
    // empty picture.
    EXPECT_THROW(strumnotation::Drawing::apply("{}"), std::exception);
}

// Both ends of both grids turn their step over, and a second tap turns it back.
TEST_F(EditorScreens, TheFirstAndLastGateStepsOfEachGridTurnOver) {
    show("ZaveGateView");
    // Both bars are given, so the second one can be read without checking for its presence. Step 0
    // is open in A and closed in B, and step 15 the other way round, so each end is turned over in
    // both directions.
    session->editComposition([](ZaveComposition& c) {
        c.gate.pattern = bar("1000 1000 1000 1000");
        c.gate.patternB = bar("0000 0000 0000 0001");
    });
    scene->settle();
    const struct {
        const char* cell;
        const char* letter;
        int step;
    } rows[] = {{"gate.step.0", "A", 0}, {"gate.step.15", "A", 15}, {"gate.B.step.0", "B", 0}, {"gate.B.step.15", "B", 15}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cell);
        // A full copy. The reference taken from it below stays valid and unchanged while the
        // presses alter the session's gate.
        const ZaveRhythmGate before = gate();
        const bool isB = QLatin1String(row.letter) == QLatin1String("B");
        const std::vector<int>& was = isB ? *before.patternB : before.pattern;
        press(QString::fromLatin1(row.cell));
        EXPECT_EQ(gate().selectedPattern.value_or(QString()), QString::fromLatin1(row.letter));
        std::vector<int> expected = was;
        expected[size_t(row.step)] = was[size_t(row.step)] ? 0 : 1;
        EXPECT_EQ(isB ? *gate().patternB : gate().pattern, expected);
        EXPECT_EQ(isB ? gate().pattern : *gate().patternB, isB ? before.pattern : *before.patternB) << "the other bar stays";
        // The second tap has to restore the exact bar, so the next row starts from the same steps.
        press(QString::fromLatin1(row.cell));
        EXPECT_EQ(isB ? *gate().patternB : gate().pattern, was);
    }
}

// While following, the random key rewrites the pattern that plays and leaves the stored
// selection as it was; an absent selection is then stored as A.
TEST_F(EditorScreens, TheGateRandomKeyWhileFollowingRewritesThePlayingPatternOnly) {
    show("ZaveGateView");
    session->editComposition([](ZaveComposition& c) {
        c.gate.pattern = bar("0000 0000 0000 0000");
        c.gate.patternB = bar("0000 0000 0000 0000");
        c.gate.patternChain = std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")};
        // Starts without a selection, to show what the random key stores in that case.
        c.gate.selectedPattern = std::nullopt;
    });
    scene->settle();
    if (!item(QStringLiteral("gate.follow"))->property("active").toBool())
        press(QStringLiteral("gate.follow"));
    playAt(1.2, 16 + 5.5);
    ASSERT_EQ(badge(QStringLiteral("gate.measure.B")), QStringLiteral("Playing"));
    // B is playing and shown, so it is the bar that gets new steps, although no selection points
    // to it.
    press(QStringLiteral("gate.shuffle"));
    for (int beat : {0, 4, 8, 12})
        EXPECT_EQ((*gate().patternB)[size_t(beat)], 1) << "B, the playing pattern, is rewritten";
    EXPECT_EQ(gate().pattern, bar("0000 0000 0000 0000")) << "A is left alone";
    // The missing selection becomes A and not B: the bar rewritten while following must not turn
    // into the stored choice.
    EXPECT_EQ(gate().selectedPattern, std::optional(QStringLiteral("A")));
    EXPECT_TRUE(item(QStringLiteral("gate.follow"))->property("active").toBool());
    stopPlaying();
}

// Following switched off on one bar and on again on another shows the bar that plays now,
// not the one that played when it was switched off.
TEST_F(EditorScreens, FollowingSwitchedBackOnShowsTheBarThatPlaysNow) {
    // Both editors use the same item names after their prefix, so one loop can check them by the
    // same steps.
    for (const char* editor : {"strum", "gate"}) {
        SCOPED_TRACE(editor);
        const QString e = QString::fromLatin1(editor);
        show(e == QLatin1String("gate") ? "ZaveGateView" : "ZaveStrumView");
        session->editComposition([](ZaveComposition& c) {
            // Both chains are set in each round, whichever editor is shown, so the bars that play
            // are known: A, B and then A again.
            c.strum.chain = {QStringLiteral("A"), QStringLiteral("B")};
            c.gate.patternB = c.gate.pattern;
            c.gate.patternChain = std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")};
        });
        scene->settle();
        const QString follow = e + QStringLiteral(".follow");
        if (!item(follow)->property("active").toBool())
            press(follow);
        playAt(1.2, 16 + 5.5);
        ASSERT_EQ(badge(e + QStringLiteral(".measure.B")), QStringLiteral("Playing"));
        press(follow);
        ASSERT_FALSE(item(follow)->property("active").toBool());
        // Playback moves from bar 1 to bar 2 while following is off. An editor that remembered the
        // earlier bar would show B as playing when the key is pressed again.
        playAt(2.2, 32 + 5.5);
        press(follow);
        ASSERT_TRUE(item(follow)->property("active").toBool());
        EXPECT_EQ(badge(e + QStringLiteral(".measure.A")), QStringLiteral("Playing")) << "bar 3 plays A";
        EXPECT_EQ(badge(e + QStringLiteral(".measure.B")), QString());
        stopPlaying();
    }
}

} // namespace
