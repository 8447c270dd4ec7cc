// The mixer's "Sound & rhythm" and "Keys sound" panels: what they show of the composition and
// the mixer, the one field each control edits, refused and ignored edits, and the jumps.

#include "TransportFixture.h"

#include <QSettings>

using namespace transporttest;

namespace {

using PS = ZaveProgressionSound;

// Works the mixer's two panels with clicks, keys and drags, then compares the session's
// composition with what the controls show. Most tests call showPanels, which builds a new page and
// opens both panels, and then act through clickIn or, for popups, clickOverlay. Refusals are
// provoked by breakTheGate, after which edits fail with this message. A derived fixture runs the
// same page on a session that was started but not loaded.
const QString refused = QStringLiteral("The change could not be applied: Invalid rhythmic gate");

class SoundRhythmPanel : public TransportTest {
protected:
    void SetUp() override {
        // Settings can outlast a test, so a stored value for this key is dropped before the page
        // is built.
        QSettings().remove(QStringLiteral("veltrane.mixerLargeControls"));
        startAndLoad();
    }
    // Each call makes a new page, where the panels start closed; that is why one click on each
    // header opens them. Calling it again is also how a test gets back to the mixer after a jump.
    void showPanels() {
        show("MixerView {}", QSize(420, 2100));
        for (const char* panel : {"mixer.soundRhythm", "mixer.keysSound"})
            clickIn(QString::fromUtf8(panel), QStringLiteral("disclosureHeader"));
    }
    // The item named `inner` inside `outer`, clicked.
    void clickIn(const QString& outer, const QString& inner) {
        // Names such as segment.1 occur in several pickers, so the search stays inside the outer
        // item. Settling first lets the layout come to rest before the click is aimed.
        scene->settle();
        auto* container = item(outer);
        auto* target = container ? scene->find(inner, container) : nullptr;
        if (target)
            testsupport::click(scene->window(), target);
        scene->settle();
        settle();
    }
    // Popups live in the window's overlay, outside the page.
    QQuickItem* overlayItem(const QString& objectName) const {
        return scene->tryFind(objectName, scene->window().contentItem());
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on to its own checks.
    void clickOverlay(const QString& objectName) {
        scene->settle();
        auto* target = overlayItem(objectName);
        ASSERT_NE(target, nullptr) << objectName.toStdString();
        testsupport::click(scene->window(), target);
        scene->settle();
        settle();
    }
    bool showsChoices() const { return item(QStringLiteral("mixer.keys.sound"))->property("showsChoices").toBool(); }
    int shownIndex(const char* picker) const { return item(QString::fromUtf8(picker))->property("currentIndex").toInt(); }
    double sliderValue(const char* slider) const { return item(QString::fromUtf8(slider))->property("value").toDouble(); }
    // A composition no edit of one panel field can make valid: its gate length is out of range.
    void breakTheGate() {
        // Set as a whole composition, the bad length stays in place. An edit is judged on the
        // complete composition, so even a harmless change of the feel or the keyboard tone is then
        // refused because of the gate.
        ZaveComposition broken = session->composition();
        broken.gate.length = 150;
        session->setComposition(broken);
    }
};

TEST_F(SoundRhythmPanel, BothPanelsStartClosed) {
    show("MixerView {}", QSize(420, 2100));
    for (const char* panel : {"mixer.soundRhythm", "mixer.keysSound"})
        EXPECT_FALSE(item(QString::fromUtf8(panel))->property("expanded").toBool()) << panel;
    EXPECT_FALSE(item(QStringLiteral("mixer.feel"))->isVisible());
}

TEST_F(SoundRhythmPanel, AbsentFieldsShowTheirDefaults) {
    // Makes sure the fields really are absent; otherwise the texts below could come from stored
    // values.
    ASSERT_FALSE(session->composition().harmonyFeelMilliseconds);
    ASSERT_FALSE(session->composition().progressionPluckIsStrummed);
    ASSERT_FALSE(session->composition().keyboardTone);
    showPanels();
    EXPECT_EQ(text(QStringLiteral("mixer.feelValue")), QStringLiteral("0 ms"));
    EXPECT_EQ(sliderValue("mixer.feel"), 0.0) << "the slider sits in the middle";
    EXPECT_EQ(shownIndex("mixer.keysFeel"), 0) << "Together";
    EXPECT_EQ(item(QStringLiteral("mixer.keys.sound"))->property("selectedTitle").toString(), QStringLiteral("Warm piano"));
}

TEST_F(SoundRhythmPanel, OneFeelStepLeftStoresMinusFive) {
    showPanels();
    // The starting value is absent and counts as 0, so one step of 5 to the left gives -5.
    key(QStringLiteral("mixer.feel"), Qt::Key_Left);
    EXPECT_EQ(session->composition().harmonyFeelMilliseconds, std::optional(-5.0));
    EXPECT_EQ(text(QStringLiteral("mixer.feelValue")), QStringLiteral("-5 ms"));
    EXPECT_EQ(sliderValue("mixer.feel"), -5.0);
}

// Each slider stops at its own end: a key press past the end stores the end again.
TEST_F(SoundRhythmPanel, TheSlidersStopAtTheirEnds) {
    showPanels();
    auto press = [this](const char* slider, Qt::Key k, int times) {
        for (int i = 0; i < times; ++i)
            key(QString::fromUtf8(slider), k);
    };
    press("mixer.feel", Qt::Key_Left, 10); // nine steps of 5 reach -45
    EXPECT_EQ(session->composition().harmonyFeelMilliseconds, std::optional(-45.0));
    EXPECT_EQ(text(QStringLiteral("mixer.feelValue")), QStringLiteral("-45 ms"));
    // From -45 to 45 is 90 ms, or 18 steps of 5; the nineteenth press pushes against the end.
    press("mixer.feel", Qt::Key_Right, 19);
    EXPECT_EQ(session->composition().harmonyFeelMilliseconds, std::optional(45.0));
    const struct {
        const char* slider;
        // A pointer to member lets the loop below read either gate field through the same
        // expression.
        double ZaveRhythmGate::*field;
    } gates[] = {{"mixer.gateAttack", &ZaveRhythmGate::attack}, {"mixer.gateLength", &ZaveRhythmGate::length}};
    // The gate sliders have no steps: dragged past either end, they hold the end.
    for (const auto& g : gates) {
        const QString name = QString::fromUtf8(g.slider);
        scene->settle();
        const QSizeF size = item(name)->size();
        const QPointF middle(size.width() / 2, size.height() / 2);
        // Released 60 pixels beyond the right edge, so the value has to be held at 100 and not run
        // on with the pointer.
        drag(name, middle, QPointF(size.width() + 60, middle.y()));
        settle();
        EXPECT_DOUBLE_EQ(session->composition().gate.*g.field, 100) << g.slider;
        scene->settle();
        // The handle now rests at the right end, so the drag back starts 10 pixels inside that
        // edge and ends 60 pixels beyond the left one.
        drag(name, QPointF(size.width() - 10, middle.y()), QPointF(-60, middle.y()));
        settle();
        EXPECT_DOUBLE_EQ(session->composition().gate.*g.field, 0) << g.slider;
    }
    // Running into an end is held by the slider and never reaches the session as an edit it must
    // refuse.
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(SoundRhythmPanel, TheFeelReadsWholeMillisecondsTowardZero) {
    // The rows tell cutting off from rounding: -15.7 would round to -16 and 12.9 to 13. The row
    // with -0.4 also makes sure that no minus sign is left in front of the zero.
    const std::pair<double, const char*> rows[] = {{-15.7, "-15 ms"}, {12.9, "12 ms"}, {-0.4, "0 ms"}, {45, "45 ms"}};
    showPanels();
    for (const auto& [ms, shown] : rows) {
        session->editComposition([ms](ZaveComposition& c) { c.harmonyFeelMilliseconds = ms; });
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("mixer.feelValue")), QString::fromUtf8(shown)) << ms;
    }
}

TEST_F(SoundRhythmPanel, KeysFeelStoresBothChoicesExplicitly) {
    showPanels();
    clickIn(QStringLiteral("mixer.keysFeel"), QStringLiteral("segment.1"));
    EXPECT_EQ(session->composition().progressionPluckIsStrummed, std::optional(true));
    EXPECT_EQ(shownIndex("mixer.keysFeel"), 1);
    clickIn(QStringLiteral("mixer.keysFeel"), QStringLiteral("segment.0"));
    // The picker shows segment 0 for an absent value as well as for a stored false, so only the
    // optional tells the two apart.
    EXPECT_EQ(session->composition().progressionPluckIsStrummed, std::optional(false)) << "stored, not left absent";
    EXPECT_EQ(shownIndex("mixer.keysFeel"), 0);
}

TEST_F(SoundRhythmPanel, TheProgressionSoundSwitchesTheDroneAndKeysLayers) {
    // Segments 0 to 3 stand for drone, keys, both and off. The rows run in another order so that
    // each one after the first switches at least one layer: from both to off changes two, from off
    // to drone one, from drone to keys two.
    const struct {
        int segment;
        PS sound;
        bool drone, keys;
    } rows[] = {{2, PS::both, true, true}, {3, PS::off, false, false}, {0, PS::drone, true, false}, {1, PS::pluck, false, true}};
    showPanels();
    for (const auto& row : rows) {
        clickIn(QStringLiteral("mixer.progressionSound"), QStringLiteral("segment.") + QString::number(row.segment));
        EXPECT_EQ(layer(QStringLiteral("Drone")).enabled, row.drone) << row.segment;
        EXPECT_EQ(layer(QStringLiteral("Progression")).enabled, row.keys) << row.segment;
        EXPECT_EQ(session->composition().harmony.progressionSound, row.sound) << row.segment;
        EXPECT_EQ(shownIndex("mixer.progressionSound"), row.segment);
        if (row.drone) {
            EXPECT_EQ(session->droneSourceOverride(), std::optional(true)) << row.segment;
        }
    }
    // The drone switched off by hand: the picker reads Keys.
    session->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::enabled);
    clickIn(QStringLiteral("mixer.progressionSound"), QStringLiteral("segment.2"));
    // The loop ended on Keys with the drone off, so the first toggle switched it on. The click on
    // segment 2 then has both layers on, and this toggle takes the drone out again. Only the
    // progression layer is left, so the picker must read segment 1 although segment 2 was the last
    // one clicked.
    session->toggleLayer(QStringLiteral("Drone"), &VTAudioLayer::enabled);
    scene->settle();
    EXPECT_EQ(shownIndex("mixer.progressionSound"), 1);
}

TEST_F(SoundRhythmPanel, SubdivisionAndGateEditTheirOwnField) {
    showPanels();
    // A full copy, taken before the first edit, as the base for the comparison at the end.
    const ZaveComposition before = session->composition();
    clickIn(QStringLiteral("mixer.strumSubdivision"), QStringLiteral("segment.1"));
    EXPECT_EQ(session->composition().strum.subdivision, QStringLiteral("sixteenth"));
    EXPECT_EQ(shownIndex("mixer.strumSubdivision"), 1);
    click(QStringLiteral("mixer.gate"));
    EXPECT_EQ(session->composition().gate.enabled, !before.gate.enabled);
    key(QStringLiteral("mixer.gateAttack"), Qt::Key_Right);
    // Only the direction is checked, since the gate sliders have no fixed step to expect.
    EXPECT_GT(session->composition().gate.attack, before.gate.attack);
    key(QStringLiteral("mixer.gateLength"), Qt::Key_Left);
    EXPECT_LT(session->composition().gate.length, before.gate.length);
    // Starts from the old composition and takes over just the four edited fields. The attack and
    // length are copied from the session because their exact values are not fixed here; any other
    // field that moved makes the comparison fail.
    ZaveComposition expected = before;
    expected.strum.subdivision = QStringLiteral("sixteenth");
    expected.gate.enabled = !before.gate.enabled;
    expected.gate.attack = session->composition().gate.attack;
    expected.gate.length = session->composition().gate.length;
    EXPECT_EQ(session->composition(), expected) << "nothing else changed";
}

TEST_F(SoundRhythmPanel, ARefusedEditSaysWhyAndTheControlShowsTheOldValue) {
    showPanels();
    breakTheGate();
    scene->settle();
    // The key press moves the slider first and the refusal comes after, so the control has to be
    // brought back to the session's value.
    key(QStringLiteral("mixer.feel"), Qt::Key_Left);
    EXPECT_EQ(session->errorMessage(), std::optional(refused));
    EXPECT_FALSE(session->composition().harmonyFeelMilliseconds);
    EXPECT_EQ(text(QStringLiteral("mixer.feelValue")), QStringLiteral("0 ms"));
    EXPECT_EQ(sliderValue("mixer.feel"), 0.0);

    // Switching the gate on or off leaves its length at 150, so this edit is refused too, and the
    // switch must not keep the state the click gave it.
    const bool gate = session->composition().gate.enabled;
    click(QStringLiteral("mixer.gate"));
    EXPECT_EQ(item(QStringLiteral("mixer.gate"))->property("checked").toBool(), gate);
}

TEST_F(SoundRhythmPanel, JumpsOpenTheStrumAndGatePanesAndTheKitsTool) {
    showPanels();
    click(QStringLiteral("mixer.jump.strum"));
    EXPECT_EQ(session->rhythmPane(), QStringLiteral("strum"));
    EXPECT_EQ(session->core().destination, VTDestination::rhythm);
    // Stops the test here if there is no jump, since the next line dereferences the optional.
    ASSERT_TRUE(session->editorJump());
    EXPECT_EQ(session->editorJump()->target, ZaveEditorTarget::strum);

    showPanels();
    click(QStringLiteral("mixer.jump.gate"));
    EXPECT_EQ(session->rhythmPane(), QStringLiteral("gate"));
    EXPECT_EQ(session->editorJump()->target, ZaveEditorTarget::gate);

    // The kits tool has no window of its own, so it opens as a sheet even where windows exist.
    std::vector<ZaveTool> windows;
    // Records each request for a tool window; the list must still be empty once the kits tool has
    // opened.
    session->openToolWindow = [&](ZaveTool tool) { windows.push_back(tool); };
    showPanels();
    // Opened beforehand, so that its closing shows the jump went through presenting a tool.
    session->setShowsStudentPanel(true);
    click(QStringLiteral("mixer.jump.handoff"));
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::handoff));
    EXPECT_FALSE(session->showsStudentPanel());
    EXPECT_TRUE(windows.empty());
}

TEST_F(SoundRhythmPanel, KeysSoundReleasesTheKeyboardAndStoresTheChoice) {
    // Puts two held notes straight into the core, without pressing keys, so that the release has
    // something to clear.
    session->editCore([](VTSessionCore& core) { core.keyboard.heldNotes = {60, 64}; });
    showPanels();
    click(QStringLiteral("mixer.keys.sound"));
    EXPECT_TRUE(showsChoices());
    EXPECT_NE(overlayItem(QStringLiteral("mixer.keys.sound.choices")), nullptr);
    clickOverlay(QStringLiteral("mixer.keys.sound.choice.1"));
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    EXPECT_EQ(session->composition().keyboardTone, std::optional(ZaveKeyboardTone::electricPiano));
    EXPECT_EQ(item(QStringLiteral("mixer.keys.sound"))->property("selectedTitle").toString(), QStringLiteral("Electric piano"));
    EXPECT_FALSE(showsChoices()) << "a new choice closes the sheet";
}

TEST_F(SoundRhythmPanel, ARefusedKeysSoundKeepsTheSheetOpenOnTheOldChoice) {
    showPanels();
    // Broken only after the page is up and before the choice is made, so the refusal falls on the
    // choice itself.
    breakTheGate();
    click(QStringLiteral("mixer.keys.sound"));
    clickOverlay(QStringLiteral("mixer.keys.sound.choice.1"));
    EXPECT_EQ(session->errorMessage(), std::optional(refused));
    EXPECT_FALSE(session->composition().keyboardTone);
    EXPECT_EQ(item(QStringLiteral("mixer.keys.sound"))->property("selectedTitle").toString(), QStringLiteral("Warm piano"));
    EXPECT_TRUE(showsChoices());
    // A refused choice does not close the sheet, but Done still must, with the composition as
    // broken as before.
    clickOverlay(QStringLiteral("mixer.keys.sound.done"));
    EXPECT_FALSE(showsChoices());
}

TEST_F(SoundRhythmPanel, TheDroneSourceShowsAndStoresTheChoice) {
    showPanels();
    auto* picker = item(QStringLiteral("harmony.drone.source"));
    EXPECT_EQ(picker->property("currentText").toString(), QStringLiteral("Static"));
    click(QStringLiteral("harmony.drone.source"));
    clickOverlay(QStringLiteral("choice.1"));
    // The choice has to arrive in two places, the session's override and the composition's own
    // field.
    EXPECT_EQ(session->droneSourceOverride(), std::optional(true));
    EXPECT_EQ(session->composition().harmony.droneFollowsProgression, std::optional(true));
    EXPECT_EQ(picker->property("currentText").toString(), QStringLiteral("Follow progression"));
}

TEST_F(SoundRhythmPanel, Screenshots) {
    showPanels();
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-panels")), 0) << "no body text was judged";
    // The second round of pictures is taken with the choices open over the panels.
    click(QStringLiteral("mixer.keys.sound"));
    EXPECT_GT(shootEveryTheme(QStringLiteral("mixer-keys-sound-choices")), 0) << "no body text was judged";
}

class SoundRhythmBeforeLoad : public SoundRhythmPanel {
protected:
    // Leaves out the loading that the parent's SetUp does, while the helpers stay usable because
    // showPanels needs only a started session.
    void SetUp() override { start(); }
};

TEST_F(SoundRhythmBeforeLoad, EditsAreIgnoredWithoutAMessage) {
    showPanels();
    const ZaveComposition before = session->composition();
    key(QStringLiteral("mixer.gateAttack"), Qt::Key_Right);
    key(QStringLiteral("mixer.feel"), Qt::Key_Left);
    EXPECT_EQ(session->composition(), before);
    // The difference from a refused edit: before loading, a change is dropped without an error
    // message.
    EXPECT_FALSE(session->errorMessage());
    // The sliders must also return to the session's values and not stay where the keys moved them.
    EXPECT_EQ(sliderValue("mixer.gateAttack"), before.gate.attack);
    EXPECT_EQ(sliderValue("mixer.feel"), 0.0);
}

} // namespace
