// The transport tool: Play and Stop, the loop switch and the measure pickers, which never
// make a reversed loop.

#include "TransportFixture.h"

#include "Store/DocumentFixture.h"

#include <QTest>

using namespace transporttest;
using namespace documenttest;

namespace {

class TransportPanel : public TransportTest {
protected:
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
        ASSERT_GE(session->timeline().measures.size(), 3u);
        show("TransportView {}", QSize(420, 900));
        panel = scene->root()->findChild<QObject*>(QStringLiteral("transportPanelModel"));
        ASSERT_NE(panel, nullptr);
    }
    QString measure(int position) const { return session->timeline().measures.at(position).id; }
    std::pair<QString, QString> loop() const {
        const auto& l = session->core().transport.loop;
        return l ? std::pair(l->firstMeasureID, l->lastMeasureID) : std::pair<QString, QString>();
    }
    QObject* panel = nullptr;
};

TEST_F(TransportPanel, LoopSwitchLoopsTheWholeTimelineAndShowsThePickers) {
    session->setLoop(std::nullopt, std::nullopt);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("transport.loopLabel")), QStringLiteral("All measures · once"));
    EXPECT_EQ(scene->tryFind(QStringLiteral("transport.firstMeasure")), nullptr);
    click(QStringLiteral("transport.loop"));
    const int last = int(session->timeline().measures.size()) - 1;
    EXPECT_EQ(loop(), std::pair(measure(0), measure(last)));
    EXPECT_EQ(text(QStringLiteral("transport.loopLabel")), QStringLiteral("Loop · measures 1–%1").arg(last + 1));
    EXPECT_NE(scene->tryFind(QStringLiteral("transport.firstMeasure")), nullptr);
    EXPECT_TRUE(item(QStringLiteral("transport.loop"))->property("checked").toBool());
    click(QStringLiteral("transport.loop"));
    EXPECT_FALSE(session->core().transport.loop.has_value());
    EXPECT_FALSE(item(QStringLiteral("transport.loop"))->property("checked").toBool());
    session->setLoop(measure(0), measure(1));
    scene->settle();
    EXPECT_TRUE(item(QStringLiteral("transport.loop"))->property("checked").toBool());
}

// The loop switch's track while on, in the theme's active green: the stock track takes the
// page face and disappears on the dark consoles.
TEST_F(TransportPanel, LoopSwitchOnShowsTheActiveGreenOfEveryTheme) {
    session->setLoop(measure(0), measure(1));
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        auto* track = scene->tryFind(QStringLiteral("switchTrack"), item(QStringLiteral("transport.loop")));
        ASSERT_NE(track, nullptr);
        const QColor green = ZaveStyle::palette(theme, QColor(0x63, 0x8F, 0x82), 0x789585, 0x64887C);
        EXPECT_EQ(track->property("color").value<QColor>().name(), green.name()) << styletest::themeName(theme);
    }
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

// Each picker opens its themed menu of "Measure N" rows, the current one checked; a choice
// made there pulls the other end along so the loop is never reversed.
TEST_F(TransportPanel, PickersPullTheOtherEndAlong) {
    const auto choose = [&](const QString& picker, int position) {
        click(picker);
        auto* row = menuRow(QStringLiteral("choices"), QStringLiteral("choice.%1").arg(position), picker);
        if (!row)
            return;
        EXPECT_EQ(row->property("text").toString(), QStringLiteral("Measure %1").arg(position + 1));
        testsupport::click(scene->window(), row);
        scene->settle();
    };
    struct Case {
        int first, last;
        const char* picker;
        int chosen;
        int wantFirst, wantLast;
    } cases[] = {
        {1, 2, "transport.firstMeasure", 2, 2, 2},
        {0, 1, "transport.firstMeasure", 2, 2, 2}, // after the last: the last comes along
        {1, 2, "transport.lastMeasure", 0, 0, 0},
        {0, 0, "transport.lastMeasure", 2, 0, 2},
        {0, 2, "transport.firstMeasure", 1, 1, 2},
    };
    for (const auto& c : cases) {
        session->setLoop(measure(c.first), measure(c.last));
        scene->settle();
        choose(QString::fromUtf8(c.picker), c.chosen);
        EXPECT_EQ(loop(), std::pair(measure(c.wantFirst), measure(c.wantLast))) << c.picker << " " << c.chosen;
        EXPECT_EQ(item(QStringLiteral("transport.firstMeasure"))->property("currentText").toString(),
                  QStringLiteral("Measure %1").arg(c.wantFirst + 1));
    }
}

// The pickers are the kit's menu keys (themed face, themed menu with a check on the current
// measure), not the stock combo box in the system's grey.
TEST_F(TransportPanel, PickersAreThemedMenusWithTheCurrentMeasureChecked) {
    session->setLoop(measure(1), measure(2));
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        auto* picker = item(QStringLiteral("transport.lastMeasure"));
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(QByteArray(picker->metaObject()->className()).startsWith("ZaveMenuStyle")) << "a kit picker";
        EXPECT_EQ(accessibleName(QStringLiteral("transport.lastMeasure")), QStringLiteral("Last measure"));
        auto* value = scene->tryFind(QStringLiteral("value"), picker);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->property("font").value<QFont>().family(), ZaveStyle::font(ZaveStyle::Face::control, theme,
                  zavetextsize::standard, 14, ZaveTextStyle::subheadline).family());
        click(QStringLiteral("transport.lastMeasure"));
        for (int i = 0; i < 3; ++i) {
            auto* row = menuRow(QStringLiteral("choices"), QStringLiteral("choice.%1").arg(i), QStringLiteral("transport.lastMeasure"));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->property("checked").toBool(), i == 2) << i;
        }
        QTest::keyClick(&scene->window(), Qt::Key_Escape);
        scene->settle();
    }
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

// Tab walks Play, Loop, both pickers, Stop / release all keys and the help, each showing its
// focus ring while it has the keyboard.
TEST_F(TransportPanel, TabReachesEveryControlInOrderWithAFocusRing) {
    session->setLoop(measure(0), measure(1));
    scene->settle();
    EXPECT_EQ(tabCycle(), (QStringList{"transport.playStop", "transport.loop", "transport.firstMeasure",
                                       "transport.lastMeasure", "transport.stopReleaseAll", "transport.help"}));
}

TEST_F(TransportPanel, PlayAndStopFollowTheTransport) {
    session->useKit(std::nullopt); // the built-in sound needs no preparing
    EXPECT_EQ(text(QStringLiteral("transport.playStop")), QStringLiteral("Play"));
    click(QStringLiteral("transport.playStop"));
    EXPECT_TRUE(audio->running) << session->property("errorMessage").toString().toStdString();
    click(QStringLiteral("transport.stopReleaseAll"));
    EXPECT_FALSE(audio->running);
}

// The panel's Play plays a chosen backing, never the drum grid in its place.
TEST_F(TransportPanel, PlayPlaysTheChosenBackingRatherThanTheDrumGrid) {
    session->setPracticeBacking(ZaveSession::StandaloneSound::click);
    click(QStringLiteral("transport.playStop"));
    EXPECT_TRUE(audio->running) << session->property("errorMessage").toString().toStdString();
    EXPECT_EQ(session->practiceBacking(), ZaveSession::StandaloneSound::click) << "the choice is kept";
    EXPECT_EQ(session->standaloneSound(), ZaveSession::StandaloneSound::click) << "the click plays";
}

// "Stop / release all keys" while nothing plays still lets every held key go.
TEST_F(TransportPanel, StopReleaseAllKeysLetsHeldKeysGoWhileNothingPlays) {
    session->editCore([](VTSessionCore& core) { core.keyboard.heldNotes = {60, 64}; });
    ASSERT_FALSE(audio->running);
    click(QStringLiteral("transport.stopReleaseAll"));
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    EXPECT_FALSE(audio->running);
}

TEST_F(TransportPanel, Screenshots) {
    session->setLoop(measure(0), measure(1));
    scene->settle();
    // The Loop switch's label keeps clear of the lit knob: at least a quarter of its text size
    // between the track and where its letters begin.
    const auto expectTheLoopLabelClearOfItsKnob = [&](const char* where) {
        QQuickItem* loop = item(QStringLiteral("transport.loop"));
        ASSERT_NE(loop, nullptr);
        QQuickItem* track = testsupport::findShown(loop, QStringLiteral("switchTrack"));
        QQuickItem* label = loop->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(track && label);
        const double trackEnd = track->mapRectToScene(QRectF(0, 0, track->width(), track->height())).right();
        const double textStart = label->mapToScene(QPointF(label->property("leftPadding").toReal(), 0)).x();
        const QFont font = label->property("font").value<QFont>();
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
        EXPECT_GE(textStart - trackEnd, px / 4) << where << ": " << textStart - trackEnd << " between the track and a "
                                                << px << "-pixel label";
    };
    expectTheLoopLabelClearOfItsKnob("standard");
    EXPECT_GT(shootEveryTheme(QStringLiteral("transport")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    expectTheLoopLabelClearOfItsKnob("largest");
    EXPECT_GT(shootEveryTheme(QStringLiteral("transport-largest")), 0) << "no body text was judged";
    // Below the fold at the largest size: scrolled to, as a user would, before it is clicked.
    testsupport::scrollIntoView(item(QStringLiteral("transport.lastMeasure")));
    click(QStringLiteral("transport.lastMeasure"));
    QObject* choices = item(QStringLiteral("transport.lastMeasure"))->property("choices").value<QObject*>();
    ASSERT_TRUE(choices && choices->property("opened").toBool()) << "the picker's choices are open";
    EXPECT_GT(shootEveryTheme(QStringLiteral("transport-picker-open")), 0) << "no body text was judged";
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

} // namespace
