// The playable keyboard: its geometry and note names, then the keyboard section on a real
// session over the null audio device, played as a user plays it (mouse press, hold, drag
// across, Ctrl+click holds, letter keys, octave keys, Release all), checking the keys held in
// the session and what the keyboard voices sound; and screenshots in every theme.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Audio/NullEngineSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <chrono>
#include <thread>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;

TEST(KeyboardView, KeysTakeTheirPlacesAndGapsHoldNothing) {
    ZaveKeyboardView view;
    view.setSize(QSizeF(320, 200));
    EXPECT_EQ(view.keyRect(0), QRectF(0, 0, 39, 200));
    EXPECT_EQ(view.keyRect(1), QRectF(28, 0, 24, 122));
    EXPECT_EQ(view.keyRect(12), QRectF(280, 0, 39, 200));
    struct Case {
        QPointF point;
        std::optional<int> key;
    };
    const Case cases[] = {
        {{39.5, 150}, std::nullopt}, // the gap at the C key's right edge, below the black key
        {{39.5, 50}, 1},             // the C♯ key over it
        {{10, 190}, 0},
        {{319, 10}, 12},
        {{-1, 10}, std::nullopt},
        {{10, 201}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.keyAt(c.point), c.key) << c.point.x() << "," << c.point.y();
}

TEST(KeyboardView, NotesAreNamedWithSharpsAndTheirOctave) {
    const std::pair<int, const char*> cases[] = {{60, "C4"}, {61, "C♯4"}, {21, "A0"}, {0, "C-1"}, {127, "G9"}};
    for (const auto& [midi, name] : cases)
        EXPECT_EQ(ZaveKeyboardView::noteName(midi), QString::fromUtf8(name)) << midi;
}

TEST(KeyboardView, HoldsWithoutAContactToggleAndRefuseWhileUnavailable) {
    ZaveKeyboardView view;
    QSignalSpy reports(&view, &ZaveKeyboardView::notesChanged);
    EXPECT_TRUE(view.toggleAccessible(67));
    EXPECT_EQ(view.heldNotes(), (std::set<int>{67}));
    EXPECT_TRUE(view.toggleAccessible(128)) << "ignored, yet handled";
    EXPECT_EQ(reports.count(), 1) << "nothing changed, nothing reported";
    EXPECT_TRUE(view.toggleAccessible(67));
    EXPECT_TRUE(view.heldNotes().empty());

    view.setAvailable(false);
    EXPECT_FALSE(view.toggleAccessible(60));
    EXPECT_TRUE(view.heldNotes().empty());
    EXPECT_EQ(view.hint(), QStringLiteral("Unavailable while the tuner is using the microphone."));
}

TEST(KeyboardView, ANewResetTokenOrRegisterDropsEveryHoldSilently) {
    ZaveKeyboardView view;
    view.toggleAccessible(60);
    view.toggleAccessible(64);
    QSignalSpy reports(&view, &ZaveKeyboardView::notesChanged);
    view.setResetToken(1);
    EXPECT_TRUE(view.heldNotes().empty());
    EXPECT_TRUE(view.ownership().accessibleNotes.empty());
    view.toggleAccessible(62);
    view.setOctave(5);
    EXPECT_TRUE(view.heldNotes().empty());
    EXPECT_EQ(reports.count(), 1) << "only the hold made in between";
}

// The keyboard section on a session that plays through the engine over the null device.
class KeyboardSection : public testsupport::ScreenTest<EngineSessionTest> {
protected:
    void show(QSize size = QSize(430, 520)) {
        startOnTheEngine();
        session->enableLayer(QStringLiteral("Progression"));
        if (warmUpFirst) {
            // As the app does once its first frame is up; soon after, the instruments are in.
            session->warmUpAudio();
            ASSERT_TRUE(testsupport::waitUntil([&] { return engine->instruments() != nullptr; }));
        }
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\nZaveKeyboardPage {}"), size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
        keys = qobject_cast<ZaveKeyboardView*>(scene->find(QStringLiteral("keyboard.keys")));
        ASSERT_NE(keys, nullptr);
    }
    std::set<qint64> held() const { return session->core().keyboard.heldNotes; }
    // The centre of a key, in window coordinates, low on the key so white keys are hit below
    // the black ones.
    QPoint keyPoint(int offset) const {
        const QRectF r = keys->keyRect(offset);
        return keys->mapToScene(QPointF(r.center().x(), r.top() + r.height() * 0.8)).toPoint();
    }
    QString text(const char* name) const { return scene->find(QString::fromUtf8(name))->property("text").toString(); }
    void press(int offset, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(&scene->window(), Qt::LeftButton, modifiers, keyPoint(offset));
    }
    void moveTo(int offset) { QTest::mouseMove(&scene->window(), keyPoint(offset)); }
    void release(int offset) { QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, keyPoint(offset)); }
    // A letter pressed, or let go and given the moment in which a key repeat's press would
    // follow.
    void letter(Qt::Key key, bool down) {
        if (down) {
            QTest::keyPress(&scene->window(), key);
        } else {
            QTest::keyRelease(&scene->window(), key);
            run(0.035);
        }
    }
    // Moves virtual time on so the engine renders, letting the main thread take its reports.
    void run(double seconds) {
        for (double done = 0; done < seconds; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }

    ZaveKeyboardView* keys = nullptr;
    bool warmUpFirst = true;
};

TEST_F(KeyboardSection, OpeningTheSectionOpensTheSessionKeyboardUnderItsOwnOwner) {
    show();
    EXPECT_TRUE(session->core().keyboard.isOpen);
    EXPECT_EQ(session->core().keyboard.placement, VTKeyboardPlacement::toolDock);
    EXPECT_EQ(engine->keyboardOwners().size(), 1u);
    EXPECT_EQ(text("keyboard.octave"), QStringLiteral("C4"));
    EXPECT_EQ(text("keyboard.held"), QStringLiteral("Held: none"));

    scene.reset();
    EXPECT_TRUE(engine->keyboardOwners().empty()) << "the section gave its ownership back";
}

TEST_F(KeyboardSection, TheMousePressesHoldsDragsAcrossAndReleasesKeys) {
    show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph() && engine->graph()->keys.contains(72); }));

    press(4); // E4
    EXPECT_EQ(held(), (std::set<qint64>{64}));
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{64}));
    moveTo(5);
    moveTo(7); // dragged across F onto G
    EXPECT_EQ(held(), (std::set<qint64>{67}));
    release(7);
    EXPECT_TRUE(held().empty());

    // Ctrl+click holds keys for good; the mouse then plays over them.
    press(0, Qt::ControlModifier);
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, Qt::ControlModifier, keyPoint(0));
    press(4, Qt::ControlModifier);
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, Qt::ControlModifier, keyPoint(4));
    press(7);
    EXPECT_EQ(held(), (std::set<qint64>{60, 64, 67}));
    scene->settle();
    EXPECT_EQ(text("keyboard.held"), QStringLiteral("Held: C4, E4, G4"));
    release(7);
    EXPECT_EQ(held(), (std::set<qint64>{60, 64}));

    // What the keys sound leaves the output.
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> probes;
    for (auto& slot : engine->graph()->keyboardSlots)
        if (slot.note)
            probes.push_back(std::make_unique<nullengine::NodeRecorder>(*engine->graph()->engine, *slot.node));
    run(0.05);
    ASSERT_EQ(probes.size(), 2u);
    for (const auto& probe : probes)
        EXPECT_TRUE(probe->onset()) << "a held key is heard";
    probes.clear();

    testsupport::click(scene->window(), scene->find(QStringLiteral("keyboard.releaseAll")));
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(keys->ownership().accessibleNotes.empty()) << "the view dropped its holds with the reset token";
}

// What the keys show follows what is held and where the focus is, drawn again after every
// change: a pressed key takes the held colour and gives it back on release.
TEST_F(KeyboardSection, TheDrawnKeysFollowHoldsAndFocus) {
    show();
    // Low on the white key E (offset 4): below the black keys, above the labels.
    const auto shade = [&](int offset) {
        const QRectF r = keys->keyRect(offset);
        const QPoint at = keys->mapToScene(QPointF(r.center().x(), r.top() + r.height() * 0.7)).toPoint();
        return scene->grab().pixelColor(at);
    };
    const QString plain = shade(4).name();
    press(4);
    scene->settle();
    EXPECT_NE(shade(4).name(), plain) << "the held key is drawn held";
    release(4);
    scene->settle();
    EXPECT_EQ(shade(4).name(), plain);

    // The focused key shows its ring while the keyboard has the focus, and the ring moves
    // with the arrows.
    const auto ringEdge = [&](int offset) {
        const QRectF r = keys->keyRect(offset);
        return keys->mapToScene(QPointF(r.left() + 2.5, r.top() + r.height() * 0.7)).toPoint();
    };
    const QString unringed = scene->grab().pixelColor(ringEdge(2)).name();
    keys->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    scene->settle();
    EXPECT_NE(scene->grab().pixelColor(ringEdge(2)).name(), unringed) << "D is ringed";
    keys->setFocus(false);
    scene->settle();
    EXPECT_EQ(scene->grab().pixelColor(ringEdge(2)).name(), unringed) << "the ring went with the focus";
}

// Shown before the app has opened the audio system (a start on the Harmony page): the keys
// work at once, and one pressed then sounds when its instruments are in.
TEST_F(KeyboardSection, AKeyPressedBeforeTheSoundsAreReadySoundsWhenTheyArrive) {
    warmUpFirst = false;
    show();
    EXPECT_EQ(engine->graph(), nullptr);
    press(4); // E4
    EXPECT_EQ(held(), (std::set<qint64>{64}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->soundingKeyboardNotes() == std::set<int>{64}; }));
    EXPECT_EQ(held(), (std::set<qint64>{64}));
    EXPECT_EQ(text("keyboard.held"), QStringLiteral("Held: E4"));
    release(4);
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return engine->soundingKeyboardNotes().empty(); }));
}

// Keys pressed while their instruments are still being made are loading, not muted: the held
// line says "muted in Mixer" only while the mixer keeps them silent.
TEST_F(KeyboardSection, TheHeldLineSaysMutedOnlyWhileTheMixerSilencesTheKeys) {
    warmUpFirst = false;
    show();
    // The kit's sounds are made only once the test lets them.
    const auto ready = std::make_shared<std::atomic<bool>>(false);
    engine->setPercussionFactory([ready](ZaveBuiltInDrumKit kit, double rate, const ZaveCancelToken& cancel) {
        while (!*ready && !cancel.isCancelled()) // the engine cancels it as it goes
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ZavePercussionBank::make(kit, rate, cancel);
    });
    const auto heldLine = [&] {
        scene->settle();
        return text("keyboard.held");
    };
    const auto toggleMute = [&] { session->toggleLayer(QStringLiteral("Progression"), &VTAudioLayer::muted); };

    press(4); // E4
    ASSERT_TRUE(engine->preparingInstruments());
    EXPECT_TRUE(engine->soundingKeyboardNotes().empty());
    EXPECT_EQ(heldLine(), QStringLiteral("Held: E4")) << "loading, not muted";
    toggleMute();
    EXPECT_EQ(heldLine(), QStringLiteral("Held: E4 · muted in Mixer"));
    toggleMute();
    EXPECT_EQ(heldLine(), QStringLiteral("Held: E4"));

    *ready = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->soundingKeyboardNotes() == std::set<int>{64}; }));
    EXPECT_EQ(heldLine(), QStringLiteral("Held: E4"));
    toggleMute();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->soundingKeyboardNotes().empty(); }));
    EXPECT_EQ(heldLine(), QStringLiteral("Held: E4 · muted in Mixer"));
    release(4);
}

TEST_F(KeyboardSection, LetterKeysPlayTheKeysAsOnDesktopMusicApps) {
    show();
    keys->forceActiveFocus();
    letter(Qt::Key_A, true); // C
    letter(Qt::Key_D, true); // E
    letter(Qt::Key_G, true); // G
    EXPECT_EQ(held(), (std::set<qint64>{60, 64, 67}));
    letter(Qt::Key_D, false);
    EXPECT_EQ(held(), (std::set<qint64>{60, 67}));
    letter(Qt::Key_W, true); // C♯
    letter(Qt::Key_K, true); // the C above
    EXPECT_EQ(held(), (std::set<qint64>{60, 61, 67, 72}));
    for (Qt::Key key : {Qt::Key_A, Qt::Key_G, Qt::Key_W, Qt::Key_K})
        letter(key, false);
    EXPECT_TRUE(held().empty());

    // Space holds the focused key; the arrows move the focus.
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    QTest::keyClick(&scene->window(), Qt::Key_Right);
    QTest::keyClick(&scene->window(), Qt::Key_Space);
    EXPECT_EQ(held(), (std::set<qint64>{62}));
    EXPECT_EQ(keys->focusedKeyValue(), QStringLiteral("Held"));
    // As assistive technology reads it: the focused key and its state, then the hint.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(keys);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Keyboard"));
    EXPECT_EQ(access->text(QAccessible::Value), keys->focusedKeyName() + QStringLiteral(", Held"));
    EXPECT_EQ(access->text(QAccessible::Description), keys->hint());
    QTest::keyClick(&scene->window(), Qt::Key_Space);
    EXPECT_TRUE(held().empty());
}

// A letter held down repeats on a desktop (a release and a press, many times a second, marked
// as repeats or, where the platform could not pair them, not): the note is struck once and
// rings on, as under a held mouse press; let go, it ends.
TEST_F(KeyboardSection, AHeldLetterKeyStrikesItsNoteOnce) {
    show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->graph() && engine->graph()->keys.contains(60); }));
    keys->forceActiveFocus();
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> probes;
    for (auto& slot : engine->graph()->keyboardSlots)
        probes.push_back(std::make_unique<nullengine::NodeRecorder>(*engine->graph()->engine, *slot.node));
    const auto repeat = [&](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(&scene->window(), &event);
    };

    // The repeats as the platform marks them, then as X11 gives them when Qt cannot pair them
    // (a plain release and press a moment apart).
    const auto unmarked = [&](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false);
        QCoreApplication::sendEvent(&scene->window(), &event);
    };
    letter(Qt::Key_A, true); // C4
    run(0.06);
    for (int i = 0; i < 12; ++i) {
        if (i % 2) {
            repeat(QEvent::KeyRelease);
            repeat(QEvent::KeyPress);
        } else {
            unmarked(QEvent::KeyRelease);
            run(0.005);
            unmarked(QEvent::KeyPress);
        }
        EXPECT_EQ(held(), (std::set<qint64>{60}));
        run(0.03);
    }
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60}));

    // One voice sounds, and what it sounds is the note's attack played once from its start: a
    // second strike would start the attack over.
    std::vector<const nullengine::NodeRecorder*> sounding;
    for (const auto& probe : probes)
        if (probe->onset())
            sounding.push_back(probe.get());
    ASSERT_EQ(sounding.size(), 1u);
    const auto& heard = sounding[0]->samples();
    const std::vector<float> attack(engine->graph()->keys.at(60).attack->channel(0),
                                    engine->graph()->keys.at(60).attack->channel(0) +
                                        engine->graph()->keys.at(60).attack->frameLength());
    const double rate = engine->graph()->format.sampleRate;
    const double start = heard.front().host;
    ASSERT_GT(heard.back().host - start, 0.35);
    // The frames of the attack heard, the first silent ones left out by the recorder: the
    // offset and level under which they match best.
    double worst = 1;
    for (std::size_t offset = 0; offset < 8; ++offset) {
        const auto frameOf = [&](double host) { return std::size_t(std::llround((host - start) * rate)) + offset; };
        std::size_t loudest = 0;
        for (std::size_t i = 0; i < heard.size() && heard[i].host < start + 0.05; ++i)
            if (std::fabs(heard[i].value) > std::fabs(heard[loudest].value))
                loudest = i;
        const double gain = heard[loudest].value / attack[frameOf(heard[loudest].host)];
        double gap = 0;
        for (const auto& sample : heard)
            if (sample.host < start + 0.35)
                gap = std::max(gap, std::fabs(sample.value - gain * attack[frameOf(sample.host)]));
        worst = std::min(worst, gap);
    }
    // (The voice's level glides a little as it is set: well under a hundredth.)
    EXPECT_LT(worst, 0.01);

    letter(Qt::Key_A, false);
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardSection, TheOctaveKeysMoveTheRegisterWithinTwoToSix) {
    show();
    press(0);
    testsupport::click(scene->window(), scene->find(QStringLiteral("keyboard.octaveUp")));
    release(0);
    EXPECT_EQ(session->core().keyboard.octave, 5);
    EXPECT_TRUE(held().empty()) << "a register change releases the keys";
    scene->settle();
    EXPECT_EQ(text("keyboard.octave"), QStringLiteral("C5"));
    press(0);
    EXPECT_EQ(held(), (std::set<qint64>{72}));
    release(0);

    auto* up = scene->find(QStringLiteral("keyboard.octaveUp"));
    testsupport::click(scene->window(), up);
    scene->settle();
    EXPECT_FALSE(up->isEnabled()) << "stepping stops at 6";
    auto* down = scene->find(QStringLiteral("keyboard.octaveDown"));
    for (int i = 0; i < 4; ++i)
        testsupport::click(scene->window(), down);
    scene->settle();
    EXPECT_EQ(session->core().keyboard.octave, 2);
    EXPECT_FALSE(down->isEnabled());
}

TEST_F(KeyboardSection, TheMicrophoneMakesTheKeysUnavailable) {
    show();
    VTSessionCore core = session->core();
    core.microphoneActive = true;
    session->setCore(core);
    scene->settle();
    press(0);
    release(0);
    EXPECT_TRUE(held().empty());
    EXPECT_EQ(keys->hint(), QStringLiteral("Unavailable while the tuner is using the microphone."));
}

TEST_F(KeyboardSection, Screenshots) {
    show(QSize(430, 560));
    session->editComposition([](ZaveComposition& c) { c.harmony.selectedDegree = 5; }); // A minor tones
    press(9, Qt::ControlModifier);
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, Qt::ControlModifier, keyPoint(9));
    press(4);
    styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
        scene->screenshot(QStringLiteral("LensesScreens"), QStringLiteral("keyboard-%1-%2")
                                                              .arg(styletest::themeName(theme))
                                                              .arg(zavetextsize::name(size)));
        // Every body text reads against its surface; at the standard size every text fits.
        testsupport::expectTextReadsWell(*scene, QString::fromUtf8(styletest::themeName(theme)), styletest::bodyText(theme),
                                         size == zavetextsize::standard);
        // The pressed E and the held A are lit; the D between them is not.
        const QImage shot = scene->grab();
        const double ratio = shot.width() / double(scene->window().width());
        const auto at = [&](int offset) { return shot.pixelColor((QPointF(keyPoint(offset)) * ratio).toPoint()); };
        EXPECT_NE(at(4), at(2)) << styletest::themeName(theme) << ": the pressed key looks like a key at rest";
        EXPECT_NE(at(9), at(2)) << styletest::themeName(theme) << ": the held key looks like a key at rest";
        EXPECT_EQ(text("keyboard.held"), QStringLiteral("Held: E4, A4"));
    });
    release(4);
}

} // namespace
