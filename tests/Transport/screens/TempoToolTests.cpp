// The tempo tool over a real session on virtual time: tempo steps and limits, tap tempo and
// the practice backing.

#include "TransportFixture.h"

#include <QQuickItem>
#include <QTest>

using namespace transporttest;
using namespace std::chrono_literals;

namespace {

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
            if (i > 0)
                advance(gap);
            click(QStringLiteral("tempo.tap"));
        }
    }
};

TEST_F(TempoTool, TapsSetTheTempoFromTheirMeanInterval) {
    editTempo(90);
    click(QStringLiteral("tempo.tap"));
    EXPECT_DOUBLE_EQ(tempo(), 90) << "a first tap only starts a series";
    advance(500ms);
    click(QStringLiteral("tempo.tap"));
    for (int i = 0; i < 2; ++i) {
        advance(500ms);
        click(QStringLiteral("tempo.tap"));
    }
    EXPECT_DOUBLE_EQ(tempo(), 120);
}

TEST_F(TempoTool, APauseOfMoreThanTwoSecondsStartsANewSeries) {
    tapEvery(500ms, 3);
    EXPECT_DOUBLE_EQ(tempo(), 120);
    advance(2500ms);
    click(QStringLiteral("tempo.tap"));
    EXPECT_DOUBLE_EQ(tempo(), 120);
    advance(1000ms);
    click(QStringLiteral("tempo.tap"));
    EXPECT_DOUBLE_EQ(tempo(), 60);
}

struct TapSeries {
    std::chrono::milliseconds gap;
    int taps;
    double expected;
};

TEST_F(TempoTool, TapTempoKeepsTheLastFiveTapsAndTheSessionsLimits) {
    const TapSeries cases[] = {
        {600ms, 7, 100},   // only the last five taps count
        {200ms, 4, 240},   // 300 is held at the top
        {2000ms, 3, 30},   // exactly 2 s keeps the series
        {700ms, 3, 86},    // 85.7 goes to the nearest whole tempo, not down
    };
    for (const auto& c : cases) {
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
    EXPECT_DOUBLE_EQ(tempo(), 120);
}

// Tap tempo at its limits: a pause of exactly 2 s keeps the series and one a millisecond longer
// starts a new one; the tempo is the mean interval of the last five taps, so uneven intervals
// tell five taps from four or six.
TEST_F(TempoTool, TapTempoAtItsPauseAndTapCountLimits) {
    struct Case {
        const char* name;
        std::vector<std::chrono::milliseconds> gaps; // between taps, after a first tap
        double expected;
    };
    const std::vector<Case> cases{
        {"a pause of exactly 2 s", {500ms, 2000ms}, 48},             // 2.5 s over two intervals
        {"a pause of 2.001 s", {500ms, 2001ms}, 120},                // the last tap starts over
        {"six uneven taps", {1200ms, 400ms, 600ms, 600ms, 600ms}, 109}, // 2.2 s over four intervals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(5s);
        click(QStringLiteral("tempo.tap"));
        for (const auto gap : c.gaps) {
            advance(gap);
            click(QStringLiteral("tempo.tap"));
        }
        EXPECT_DOUBLE_EQ(tempo(), c.expected);
    }
}

TEST_F(TempoTool, StepperAndReadoutFollowTheSessionsTempo) {
    editTempo(92.6);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("92 BPM"));
    click(QStringLiteral("increase"));
    EXPECT_DOUBLE_EQ(tempo(), 93);
    click(QStringLiteral("decrease"));
    click(QStringLiteral("decrease"));
    EXPECT_DOUBLE_EQ(tempo(), 91);
    key(QStringLiteral("tempo.stepper"), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(tempo(), 92);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("92 BPM"));
}

// The tempo box takes typing: a number and Return (or Tab) sets the tempo, held within 30 to
// 240; text that is no number changes nothing and the box shows the tempo again.
TEST_F(TempoTool, TypingATempoAndReturnSetsItWithinTheLimits) {
    struct Case {
        const char* typed;
        Qt::Key finish;
        double tempo;
    } cases[] = {
        {"150", Qt::Key_Return, 150}, {"500", Qt::Key_Enter, 240}, {"500", Qt::Key_Return, 240},
        {"10", Qt::Key_Return, 30},   {"10", Qt::Key_Return, 30},
        {"88", Qt::Key_Tab, 88},      {"abc", Qt::Key_Return, 88}, {"", Qt::Key_Return, 88},
        {"99.6", Qt::Key_Return, 100},
    };
    auto* field = scene->tryFind(QStringLiteral("field"), item(QStringLiteral("tempo.stepper")));
    ASSERT_NE(field, nullptr);
    for (const auto& c : cases) {
        type(QStringLiteral("tempo.stepper"), QString::fromUtf8(c.typed), c.finish);
        EXPECT_DOUBLE_EQ(tempo(), c.tempo) << c.typed;
        EXPECT_EQ(field->property("text").toString(), QString::number(c.tempo)) << c.typed;
    }
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("100 BPM"));
}

// The tempo box is the kit's: the theme's input face and ink, the control font, never the
// stock white box in the system font.
TEST_F(TempoTool, TempoBoxWearsTheThemeOfEveryLook) {
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        auto* stepper = item(QStringLiteral("tempo.stepper"));
        auto* face = scene->tryFind(QStringLiteral("face"), stepper);
        auto* field = scene->tryFind(QStringLiteral("field"), stepper);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(face->property("color").value<QColor>().name(), ZaveStyle::colour(ZaveStyle::Colour::inputFace, theme).name());
        EXPECT_EQ(field->property("color").value<QColor>().name(), ZaveStyle::colour(ZaveStyle::Colour::ink, theme).name());
        EXPECT_EQ(field->property("font").value<QFont>().family(),
                  ZaveStyle::font(ZaveStyle::Face::control, theme, zavetextsize::standard, 14, ZaveTextStyle::subheadline).family());
    }
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

// Tab walks every control of the page in reading order, each with its focus ring.
TEST_F(TempoTool, TabReachesEveryControlInOrderWithAFocusRing) {
    EXPECT_EQ(tabCycle(), (QStringList{"practiceBacking.fullMix", "practiceBacking.click", "practiceBacking.rock",
                                       "practiceBacking.volume", "tempo.stepper", "tempo.slider", "tempo.tap",
                                       "layer.power.Click", "tempo.editGroove", "tempo.help"}));
}

TEST_F(TempoTool, ChoosingClickWhileStoppedOnlyMarksItUntilPlay) {
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
    click(QStringLiteral("practiceBacking.click"));
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.click"))->property("active").toBool());
    EXPECT_FALSE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
    EXPECT_EQ(text(QStringLiteral("practiceBacking.current")), QStringLiteral("Metronome only"));
    EXPECT_FALSE(audio->running);
    click(QStringLiteral("practiceBacking.fullMix"));
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
}

// A sound playing on its own without being the chosen backing still takes "Drum grid & full
// mix" out of its active look.
TEST_F(TempoTool, FullMixIsActiveOnlyWithNeitherABackingNorASoundOfItsOwn) {
    session->playStandalone(ZaveSession::StandaloneSound::click);
    ASSERT_FALSE(session->practiceBacking());
    ASSERT_EQ(session->standaloneSound(), ZaveSession::StandaloneSound::click);
    scene->settle();
    EXPECT_FALSE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
    EXPECT_FALSE(item(QStringLiteral("practiceBacking.click"))->property("active").toBool()) << "no backing chosen";
    click(QStringLiteral("practiceBacking.fullMix"));
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.fullMix"))->property("active").toBool());
}

// While the drum grid plays, a chosen backing takes over the running transport at once.
TEST_F(TempoTool, ChoosingABackingWhilePlayingHandsItToTheRunningTransport) {
    session->play(false);
    ASSERT_TRUE(audio->running);
    ASSERT_FALSE(session->standaloneSound());
    const auto sounding = [&](VTLayerKind kind) {
        const auto& layers = audio->configurations.back().mixer.layers;
        return std::any_of(layers.begin(), layers.end(),
                           [&](const VTAudioLayer& l) { return l.kind == kind && l.enabled && !l.muted; });
    };
    ASSERT_TRUE(sounding(VTLayerKind::drums));

    click(QStringLiteral("practiceBacking.click"));
    EXPECT_EQ(session->standaloneSound(), ZaveSession::StandaloneSound::click);
    EXPECT_TRUE(sounding(VTLayerKind::click));
    EXPECT_FALSE(sounding(VTLayerKind::drums)) << "the click plays on its own";
    EXPECT_EQ(text(QStringLiteral("practiceBacking.current")), QStringLiteral("Metronome only"));

    click(QStringLiteral("practiceBacking.rock"));
    EXPECT_EQ(session->standaloneSound(), ZaveSession::StandaloneSound::basicRock);
    ASSERT_TRUE(audio->configurations.back().loop);
    EXPECT_EQ(audio->configurations.back().loop->firstMeasureID, QStringLiteral("practice-rock")) << "the Steady Beat";
    EXPECT_TRUE(sounding(VTLayerKind::drums));
    EXPECT_FALSE(sounding(VTLayerKind::click));
    EXPECT_EQ(text(QStringLiteral("practiceBacking.current")), QStringLiteral("Steady Beat"));

    click(QStringLiteral("practiceBacking.fullMix"));
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(audio->configurations.back().loop, session->core().transport.loop) << "the drum grid's own loop again";
    EXPECT_TRUE(sounding(VTLayerKind::drums));
    EXPECT_TRUE(sounding(VTLayerKind::click));
    EXPECT_EQ(text(QStringLiteral("practiceBacking.current")), QStringLiteral("Drum grid & full mix"));
}

TEST_F(TempoTool, ClickKeySwitchesTheClickLayerOnAndStartsPlayback) {
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
    ASSERT_FALSE(layer(QStringLiteral("Click")).enabled);
    click(QStringLiteral("layer.power.Click"));
    EXPECT_TRUE(layer(QStringLiteral("Click")).enabled);
    EXPECT_TRUE(audio->running);
}

TEST_F(TempoTool, EditGrooveClosesTheToolAndGoesToTheRhythmPage) {
    session->setPresentedTool(ZaveTool::tempo);
    click(QStringLiteral("tempo.editGroove"));
    EXPECT_FALSE(session->presentedTool().has_value());
    EXPECT_EQ(session->core().destination, VTDestination::rhythm);
}

TEST_F(TempoTool, BackingVolumeSliderSetsTheSessionsVolume) {
    EXPECT_EQ(accessibleName(QStringLiteral("practiceBacking.volume")), QStringLiteral("Practice backing volume"));
    EXPECT_EQ(text(QStringLiteral("practiceBacking.volumeLabel")), QStringLiteral("Practice backing volume"));
    EXPECT_TRUE(item(QStringLiteral("practiceBacking.volumeLabel"))->isVisible());
    auto* slider = item(QStringLiteral("practiceBacking.volume"));
    ASSERT_NE(slider, nullptr);
    const qreal middle = slider->height() / 2;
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
    editTempo(135);
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        auto* fill = scene->tryFind(QStringLiteral("sliderFill"), item(QStringLiteral("tempo.slider")));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->property("color").value<QColor>().name(), ZaveStyle::colour(ZaveStyle::Colour::actionTint, theme).name())
            << styletest::themeName(theme);
        EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 0.5, 0.01) << "135 lies halfway along 30 to 240";
    }
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

TEST_F(TempoTool, Screenshots) {
    editTempo(96);
    click(QStringLiteral("practiceBacking.rock"));
    // The readout draws in the theme's accent, not as body text: every text fits, and it says the tempo.
    shootEveryTheme(QStringLiteral("tempo"));
    EXPECT_EQ(text(QStringLiteral("tempo.readout")), QStringLiteral("96 BPM"));
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    shootEveryTheme(QStringLiteral("tempo-largest"));
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    // Tab onto the tempo box: its ring shows.
    item(QStringLiteral("tempo.slider"))->forceActiveFocus(Qt::BacktabFocusReason);
    QTest::keyClick(&scene->window(), Qt::Key_Backtab);
    shootEveryTheme(QStringLiteral("tempo-stepper-focused"));
}

} // namespace
