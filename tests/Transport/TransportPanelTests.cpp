// The transport tool: Play and Stop, the loop switch and the measure pickers, which never
// make a reversed loop.

#include "TransportFixture.h"

#include "Store/DocumentFixture.h"

using namespace transporttest;
using namespace documenttest;

namespace {

// Runs the transport tool's view over a loaded session, with input from clicks on screen or writes
// to the panel model. SetUp loads a document, shows the view and finds the model, in that order;
// the tests then change the loop and compare what the session holds with what the labels and
// switch show. The session's loop is the state the view and the tests share.
class TransportPanel : public TransportTest {
protected:
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
        // Guards the fixed indices 0, 1 and 2 that the tests pass to measure().
        ASSERT_GE(session->timeline().measures.size(), 3u);
        show("TransportView {}", QSize(420, 900));
        // The model belongs to the shown scene, so this pointer is borrowed and lasts no longer
        // than that scene.
        panel = scene->root()->findChild<QObject*>(QStringLiteral("transportPanelModel"));
        ASSERT_NE(panel, nullptr);
    }
    QString measure(int position) const { return session->timeline().measures.at(position).id; }
    // With no loop set this gives two null strings, so a comparison with real measure IDs fails
    // instead of reading an empty optional.
    std::pair<QString, QString> loop() const {
        const auto& l = session->core().transport.loop;
        return l ? std::pair(l->firstMeasureID, l->lastMeasureID) : std::pair<QString, QString>();
    }
    QObject* panel = nullptr;
};

TEST_F(TransportPanel, LoopSwitchLoopsTheWholeTimelineAndShowsThePickers) {
    // Clears any loop first, so that the first click below turns the switch on.
    session->setLoop(std::nullopt, std::nullopt);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("transport.loopLabel")), QStringLiteral("All measures · once"));
    EXPECT_EQ(scene->tryFind(QStringLiteral("transport.firstMeasure")), nullptr);
    click(QStringLiteral("transport.loop"));
    // Indices count from 0 and the label from 1: with three measures, last is 2 and the label ends
    // in 3.
    const int last = int(session->timeline().measures.size()) - 1;
    EXPECT_EQ(loop(), std::pair(measure(0), measure(last)));
    EXPECT_EQ(text(QStringLiteral("transport.loopLabel")), QStringLiteral("Loop · measures 1–%1").arg(last + 1));
    EXPECT_NE(scene->tryFind(QStringLiteral("transport.firstMeasure")), nullptr);
    EXPECT_TRUE(item(QStringLiteral("transport.loop"))->property("checked").toBool());
    click(QStringLiteral("transport.loop"));
    EXPECT_FALSE(session->core().transport.loop.has_value());
    EXPECT_FALSE(item(QStringLiteral("transport.loop"))->property("checked").toBool());
    // A loop set through the session, without a click, must move the switch too.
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
        // The colours are compared through name(), which holds red, green and blue but no alpha.
        const QColor green = ZaveStyle::palette(theme, QColor(0x63, 0x8F, 0x82), 0x789585, 0x64887C);
        EXPECT_EQ(track->property("color").value<QColor>().name(), green.name()) << styletest::themeName(theme);
    }
    // The appearance is shared beyond this test, so the theme is put back.
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

TEST_F(TransportPanel, PickersPullTheOtherEndAlong) {
    session->setLoop(measure(1), measure(2));
    panel->setProperty("firstMeasure", measure(2));
    EXPECT_EQ(loop(), std::pair(measure(2), measure(2)));
    session->setLoop(measure(1), measure(2));
    // The new last measure lies before the first, 0 against 1, so the first is pulled down to 0.
    panel->setProperty("lastMeasure", measure(0));
    EXPECT_EQ(loop(), std::pair(measure(0), measure(0)));
    session->setLoop(measure(0), measure(0));
    // Widening the range pulls nothing: the first measure stays at 0.
    panel->setProperty("lastMeasure", measure(2));
    EXPECT_EQ(loop(), std::pair(measure(0), measure(2)));
}

TEST_F(TransportPanel, PlayAndStopFollowTheTransport) {
    session->useKit(std::nullopt); // the built-in sound needs no preparing
    EXPECT_EQ(text(QStringLiteral("transport.playStop")), QStringLiteral("Play"));
    click(QStringLiteral("transport.playStop"));
    EXPECT_TRUE(audio->running) << session->property("errorMessage").toString().toStdString();
    click(QStringLiteral("transport.stopReleaseAll"));
    EXPECT_FALSE(audio->running);
}

TEST_F(TransportPanel, Screenshots) {
    // With a loop set, the pictures include the measure pickers.
    session->setLoop(measure(0), measure(1));
    scene->settle();
    shootEveryTheme(QStringLiteral("transport"));
}

} // namespace
