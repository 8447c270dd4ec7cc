// The teacher workspace home on a real session, driven by objectName as a teacher would.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Checks that the workspace comes up against a session and answers presses. showWorkspace starts
// the session, loads the QML and then hands the session over as a property; the tests click items
// in that scene and read the result from other items' properties. The imports link the static QML
// plugins into the test program, so that `import Veltrane.Teacher` resolves.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_CloudScreensPlugin)

using namespace sessiontest;

namespace {

class TeacherWorkspaceScreen : public SessionTest {
protected:
    // Runs before start(), so the session comes up on temporary settings.
    TeacherWorkspaceScreen() { styletest::useTemporarySettings(); }

    void showWorkspace() {
        start();
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Teacher\nTeacherWorkspace {}"), QSize(520, 900));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }

    // A member of the derived class, so it is destroyed before the session the base class holds
    // and its QML refers to.
    std::unique_ptr<testsupport::QmlScene> scene;
};

TEST_F(TeacherWorkspaceScreen, ShowsItsTitleAndDoneEndsIt) {
    showWorkspace();
    EXPECT_EQ(scene->find(QStringLiteral("teacher.workspaceTitle"))->property("text").toString(),
              QStringLiteral("Students & Lessons"));
    // The signal is declared in QML and has no C++ member to point to, hence the string form.
    QSignalSpy done(scene->root(), SIGNAL(done()));
    testsupport::click(scene->window(), scene->find(QStringLiteral("teacher.done")));
    scene->settle();
    EXPECT_EQ(done.size(), 1);
}

// The cloud entry opens "Account & wrap-ups" as a sheet, and its Done closes it.
TEST_F(TeacherWorkspaceScreen, TheAccountEntryOpensTheAccountScreen) {
    showWorkspace();
    // Searched as a QObject: a popup is not an item in the visual tree.
    auto* sheet = scene->root()->findChild<QObject*>(QStringLiteral("teacher.accountSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->property("visible").toBool());
    testsupport::click(scene->window(), scene->find(QStringLiteral("teacher.account")));
    scene->settle();
    ASSERT_TRUE(sheet->property("visible").toBool());
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    // Searched below the sheet's own content, so an item of the same name elsewhere in the window
    // cannot match.
    QQuickItem* account = scene->find(QStringLiteral("teacher.accountView"), content);
    ASSERT_TRUE(account);
    EXPECT_EQ(scene->find(QStringLiteral("sheet.title"), account)->property("text").toString(),
              QStringLiteral("Account & wrap-ups"));
    testsupport::click(scene->window(), scene->find(QStringLiteral("sheet.done"), account));
    scene->settle();
    EXPECT_FALSE(sheet->property("visible").toBool());
}

} // namespace
