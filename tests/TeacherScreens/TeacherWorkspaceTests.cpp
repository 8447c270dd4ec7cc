// The teacher workspace home on a real session, driven by objectName as a teacher would.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)

using namespace sessiontest;

namespace {

class TeacherWorkspaceScreen : public SessionTest {
protected:
    TeacherWorkspaceScreen() { styletest::useTemporarySettings(); }

    void showWorkspace() {
        start();
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Teacher\nTeacherWorkspace {}"), QSize(520, 900));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }

    std::unique_ptr<testsupport::QmlScene> scene;
};

TEST_F(TeacherWorkspaceScreen, ShowsItsTitleAndDoneEndsIt) {
    showWorkspace();
    EXPECT_EQ(scene->find(QStringLiteral("teacher.workspaceTitle"))->property("text").toString(),
              QStringLiteral("Students & Lessons"));
    QSignalSpy done(scene->root(), SIGNAL(done()));
    testsupport::click(scene->window(), scene->find(QStringLiteral("teacher.done")));
    scene->settle();
    EXPECT_EQ(done.size(), 1);
}

} // namespace
