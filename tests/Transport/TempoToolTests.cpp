// The tempo tool over a real session on virtual time: tempo steps and limits, tap tempo and
// the practice backing.

#include "TransportFixture.h"

#include <QQuickItem>

using namespace transporttest;
using namespace std::chrono_literals;

namespace {

// Drives the tempo page by clicks, drags and property writes, and reads the outcome from the
// session, so a passing check means that the change got through the page. Time is virtual: advance
// moves the clock between taps, which makes the intervals exact and allows exact comparison of
// tempos. A few tests go the other way, changing the session and settling the scene before they
// read the page.
class TempoTool : public TransportTest {
protected:
    void SetUp() override {
        startAndLoad();
        show("TempoView {}", QSize(420, 1100));
    }
    double tempo() const { return session->core().transport.tempoBPM; }
    // Taps `count` times, `gap` apart (the first tap without waiting).
    void tapEvery(std::chrono::milliseconds gap, int count) {
        for (int i = 0; i < count; ++i) {
            // Waiting before each tap but the first makes n taps span n - 1 gaps, with no time
            // passing after the last one.
            if (i > 0)
                advance(gap);
            click(QStringLiteral("tempo.tap"));
        }
    }
};

TEST_F(TempoTool, TapsSetTheTempoFromTheirMeanInterval) {
    // A known tempo other than 120, so that both the unchanged value after one tap and the later
    // change can be seen.
    editTempo(90);
    click(QStringLiteral("tempo.tap"));
    EXPECT_DOUBLE_EQ(tempo(), 90) << "a first tap only starts a series";
    advance(500ms);
    click(QStringLiteral("tempo.tap"));
    for (int i = 0; i < 2; ++i) {
        advance(500ms);
        click(QStringLiteral("tempo.tap"));
    }
    // Four taps make three intervals of 0.5 s, and 60 / 0.5 is 120.
    EXPECT_DOUBLE_EQ(tempo(), 120);
}

TEST_F(TempoTool, APauseOfMoreThanTwoSecondsStartsANewSeries) {
    tapEvery(500ms, 3);
    EXPECT_DOUBLE_EQ(tempo(), 120);
    advance(2500ms);
    click(QStringLiteral("tempo.tap"));
    // The tap after the pause is the first of a new series and so changes nothing yet.
    EXPECT_DOUBLE_EQ(tempo(), 120);
    advance(1000ms);
    click(QStringLiteral("tempo.tap"));
    // Only the 1 s interval counts: 60 / 1 is 60. Had the old series gone on, the mean of 0.5,
    // 0.5, 2.5 and 1 s would give about 53.
    EXPECT_DOUBLE_EQ(tempo(), 60);
}

struct TapSeries {
    std::chrono::milliseconds gap;
    int taps;
    double expected;
};

TEST_F(TempoTool, TapTempoKeepsTheLastFiveTapsAndTheSessionsLimits) {
    // The expected tempo is 60000 divided by the gap in milliseconds: 600 gives 100, 200 gives 300
    // and is held at 240, and 2000 gives 30, which is also the lower limit.
    const TapSeries cases[] = {
        {600ms, 7, 100},   // only the last five taps count
        {200ms, 4, 240},   // 300 is held at the top
        {2000ms, 3, 30},   // exactly 2 s keeps the series
    };
    for (const auto& c : cases) {
        // Longer than the 2 s that end a series, so the taps of the case before do not enter this
        // mean.
        advance(5s);
        tapEvery(c.gap, c.taps);
        EXPECT_DOUBLE_EQ(tempo(), c.expected) << c.gap.count() << " ms";
    }
    // Uneven taps follow the mean: 0.4 s and 0.6 s give 120.
    advance(5s);
    click(QStringLiteral("tempo.tap"));
    advance(400ms);
    click(QStringLiteral("tempo.tap"));
    advance(600ms);
    click(QStringLiteral("tempo.tap"));
    // The first interval alone would give 150 and the last alone 100, so only the mean fits.
    EXPECT_DOUBLE_EQ(tempo(), 120);
}

TEST_F(TempoTool, StepperAndReadoutFollowTheSessionsTempo) {
    editTempo(92.6);
    scene->settle();
    // The readout cuts off the fraction: 92.6 shows as 92, not 93.
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("92 BPM"));
    auto* stepper = item(QStringLiteral("tempo.stepper"));
    // Two separate calls: the first moves the stepper, the second announces the change as a
    // user's. The step counts from the whole number shown, so 92.6 becomes 93 and not 93.6.
    QMetaObject::invokeMethod(stepper, "increase");
    QMetaObject::invokeMethod(stepper, "valueModified");
    scene->settle();
    EXPECT_DOUBLE_EQ(tempo(), 93);
    auto* model = scene->root()->findChild<QObject*>(QStringLiteral("tempoModel"));
    ASSERT_NE(model, nullptr);
    model->setProperty("tempo", 500.0);
    EXPECT_DOUBLE_EQ(tempo(), 240);
    model->setProperty("tempo", 10.0);
    EXPECT_DOUBLE_EQ(tempo(), 30);
    // NaN compares false with both limits, so a clamp built on comparisons could let it through.
    // The tempo has to stay at the 30 set just before.
    model->setProperty("tempo", std::nan(""));
    EXPECT_DOUBLE_EQ(tempo(), 30);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("30 BPM"));
}

TEST_F(TempoTool, ChoosingClickWhileStoppedOnlyMarksItUntilPlay) {
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
    click(QStringLiteral("practiceBacking.click"));
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.click"))->property("active").toBool());
    EXPECT_FALSE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
    EXPECT_EQ(text(QStringLiteral("practiceBacking.current")), QStringLiteral("Metronome only"));
    // Choosing a backing while stopped must not start the audio.
    EXPECT_FALSE(audio->running);
    click(QStringLiteral("practiceBacking.fullMix"));
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
}

TEST_F(TempoTool, ClickKeySwitchesTheClickLayerOnAndStartsPlayback) {
    // The layer is switched off first, and the check below confirms it; otherwise the key would
    // have nothing to switch on.
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
    ASSERT_FALSE(layer(QStringLiteral("Click")).enabled);
    click(QStringLiteral("tempo.clickLayer"));
    EXPECT_TRUE(layer(QStringLiteral("Click")).enabled);
    EXPECT_TRUE(audio->running);
}

TEST_F(TempoTool, EditGrooveClosesTheToolAndGoesToTheRhythmPage) {
    // The page is shown directly by the fixture, so the session is told that the tool is open.
    // Without this, the check for no presented tool could pass although the key closed nothing.
    session->setPresentedTool(ZaveTool::tempo);
    click(QStringLiteral("tempo.editGroove"));
    EXPECT_FALSE(session->presentedTool().has_value());
    EXPECT_EQ(session->core().destination, VTDestination::rhythm);
}

TEST_F(TempoTool, BackingVolumeSliderSetsTheSessionsVolume) {
    EXPECT_EQ(accessibleName(QStringLiteral("practiceBacking.volume")), QStringLiteral("Practice backing volume"));
    auto* slider = item(QStringLiteral("practiceBacking.volume"));
    ASSERT_NE(slider, nullptr);
    const qreal middle = slider->height() / 2;
    // Both drags end exactly on an edge of the slider, where the volume has to be exactly 0 or 1.
    // The second starts at x 2, close to where the first one left the knob.
    drag(QStringLiteral("practiceBacking.volume"), QPointF(slider->width() / 2, middle), QPointF(0, middle));
    EXPECT_DOUBLE_EQ(session->practiceBackingVolume(), 0);
    drag(QStringLiteral("practiceBacking.volume"), QPointF(2, middle), QPointF(slider->width(), middle));
    EXPECT_DOUBLE_EQ(session->practiceBackingVolume(), 1);
    session->setPracticeBackingVolume(0.25);
    scene->settle();
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), 0.25) << "the slider follows the session";
}

// The tempo slider's filled part in the action tint of each theme: the stock fill takes the page
// face, so on the dark consoles the slider looked empty up to its knob.
TEST_F(TempoTool, TempoSliderFillsInTheActionTintOfEveryTheme) {
    // (135 - 30) / (240 - 30) is 105 / 210, so exactly half of the slider should be filled.
    editTempo(135);
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        // The search is limited to the tempo slider, as the page has another slider for the
        // backing volume.
        auto* fill = scene->tryFind(QStringLiteral("sliderFill"), item(QStringLiteral("tempo.slider")));
        ASSERT_NE(fill, nullptr);
        // name() gives the colour as #rrggbb, so the comparison ignores alpha and how each QColor
        // stores its parts.
        EXPECT_EQ(fill->property("color").value<QColor>().name(), ZaveStyle::colour(ZaveStyle::Colour::actionTint, theme).name())
            << styletest::themeName(theme);
        EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 0.5, 0.01) << "135 lies halfway along 30 to 240";
    }
    // The appearance object is shared, so the theme is put back for the tests that run afterwards.
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

TEST_F(TempoTool, Screenshots) {
    editTempo(96);
    click(QStringLiteral("practiceBacking.rock"));
    shootEveryTheme(QStringLiteral("tempo"));
}

} // namespace
