// The groove's measure count at its limits, through the rhythm toolbar: a 32nd measure is
// added and a 33rd never is; the last measure is removed down to one and never below.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"

#include <QTest>

using namespace sessiontest;

namespace {

// Drives the rhythm view's add and remove controls at both ends of the allowed range, 1 and 32
// measures, on a real session. Each pass sets an exact count, builds a new view, clicks, and
// compares the session's timeline with the expected count. The view is dropped before the next
// pass replaces the groove, so no old page follows the change.
class RhythmMeasureLimit : public testsupport::ScreenTest<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        session->newGroove(VTMeter{4, 4, {4}});
        settle();
    }
    // Starts again from a new groove, which has one measure, and adds until the count is reached.
    // The count must lie between 1 and 32: the session refuses a 33rd, so a higher number would
    // keep the loop running.
    void holdMeasures(int count) {
        session->newGroove(VTMeter{4, 4, {4}});
        settle();
        while (int(session->timeline().measures.size()) < count) {
            session->addGrooveMeasure();
            settle();
        }
        ASSERT_EQ(int(session->timeline().measures.size()), count);
    }
    void showView() {
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.DrumsScreens\nRhythmView {}"), QSize(430, 1500));
        scene->root()->setSize(QSizeF(430, 1500));
        scene->settle();
    }
    // Clicks the control whatever it shows: a refused click must change nothing.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
        // The session finishes what the click began, and the view is then settled once more so
        // that its controls show the new count.
        settle();
        scene->settle();
    }
    int measures() const { return int(session->timeline().measures.size()); }
};

TEST_F(RhythmMeasureLimit, AddMeasureStopsAtThirtyTwo) {
    // Pairs of count before and after one click: 31 becomes 32, and 32 stays.
    for (const auto& [before, after] : {std::pair{31, 32}, std::pair{32, 32}}) {
        SCOPED_TRACE(before);
        holdMeasures(before);
        showView();
        // The key must also look disabled at 32, not merely do nothing.
        EXPECT_EQ(item(QStringLiteral("rhythm.addMeasure"))->isEnabled(), before < 32) << "shown as the limit";
        click(QStringLiteral("rhythm.addMeasure"));
        EXPECT_EQ(measures(), after);
        EXPECT_FALSE(item(QStringLiteral("rhythm.addMeasure"))->isEnabled());
        scene.reset();
    }
    // The session refuses a 33rd as well, whoever asks.
    session->addGrooveMeasure();
    settle();
    EXPECT_EQ(measures(), 32);
}

TEST_F(RhythmMeasureLimit, RemoveLastStopsAtOne) {
    for (const auto& [before, after] : {std::pair{2, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(before);
        holdMeasures(before);
        showView();
        // The remove entry is reached through the options, so these are opened first.
        click(QStringLiteral("rhythm.options"));
        click(QStringLiteral("rhythm.removeLast"));
        // Removal may ask for confirmation. The question is answered if it appears, so that the
        // test depends on the resulting count alone.
        if (tryItem(QStringLiteral("rhythm.remove.confirm")))
            click(QStringLiteral("rhythm.remove.confirm"));
        EXPECT_EQ(measures(), after);
        scene.reset();
    }
}

// The "Groove & meter" panel's own Add and Remove keys keep the same limits and show them.
TEST_F(RhythmMeasureLimit, TheGroovePanelsMeasureKeysKeepTheLimits) {
    // Each new view starts with the panel closed. Its header is searched for inside the panel, as
    // that name is not unique to it.
    const auto openPanel = [this] {
        showView();
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), item(QStringLiteral("rhythm.meterPanel")));
        ASSERT_NE(header, nullptr);
        testsupport::scrollIntoView(header);
        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
    };
    for (const auto& [before, after] : {std::pair{31, 32}, std::pair{32, 32}}) {
        SCOPED_TRACE(before);
        holdMeasures(before);
        openPanel();
        EXPECT_EQ(item(QStringLiteral("rhythm.settingsAddMeasure"))->isEnabled(), before < 32);
        click(QStringLiteral("rhythm.settingsAddMeasure"));
        EXPECT_EQ(measures(), after);
        scene.reset();
    }
    for (const auto& [before, after] : {std::pair{2, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(before);
        holdMeasures(before);
        openPanel();
        // Remove is enabled from two measures up, so at one the click lands on a disabled key and
        // the count stays at 1.
        EXPECT_EQ(item(QStringLiteral("rhythm.settingsRemoveLast"))->isEnabled(), before >= 2);
        click(QStringLiteral("rhythm.settingsRemoveLast"));
        if (tryItem(QStringLiteral("rhythm.remove.confirm")))
            click(QStringLiteral("rhythm.remove.confirm"));
        EXPECT_EQ(measures(), after);
        scene.reset();
    }
}

} // namespace
