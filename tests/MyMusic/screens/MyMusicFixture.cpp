/*
 * Builds the My Music page in a scene, hands it the session and drives it by object name. Lookups
 * start at the window's content item and match visible items, and presses and typing let the scene
 * settle so that layout catches up. A session must exist before showPage(), and showPage() must
 * run before a lookup or a press. A failed assertion here ends the helper, not the test that
 * called it.
 */
#include "MyMusicFixture.h"

#include "Common/UuidText.h"

#include <QTest>

// Statically linked QML plugins have to be named in the program, or importing their modules fails
// at run time.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)

namespace mymusictest {

namespace {
// Depth first, an item before its children, so the first visible match in tree order wins when a
// name is repeated.
QQuickItem* findUnder(QQuickItem* start, const QString& name) {
    if (start->objectName() == name && start->isVisible())
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findUnder(child, name))
            return found;
    return nullptr;
}
} // namespace

MyMusicTest::MyMusicTest() {
    styletest::useTemporarySettings();
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

MyMusicTest::~MyMusicTest() {
    // The page holds a plain pointer to the session, so it is destroyed while the session still
    // exists.
    scene.reset();
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

void MyMusicTest::showPage(QSize size) {
    scene = std::make_unique<testsupport::QmlScene>(
        QStringLiteral("import QtQuick\nimport Veltrane.MyMusicScreens\nMyMusicPage {}"), size);
    ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
    scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
    scene->window().requestActivate();
    scene->settle();
}

QQuickItem* MyMusicTest::tryItem(const QString& objectName) const {
    // Popups live in the window's overlay, beside the page.
    return findUnder(scene->window().contentItem(), objectName);
}

QQuickItem* MyMusicTest::item(const QString& objectName) const {
    auto* found = tryItem(objectName);
    if (!found)
        ADD_FAILURE() << "no visible item named " << objectName.toStdString();
    return found;
}

void MyMusicTest::press(const QString& objectName) {
    scene->settle();
    pressItem(item(objectName), objectName);
}

void MyMusicTest::press(const QString& parent, const QString& child) {
    scene->settle();
    QQuickItem* outer = item(parent);
    ASSERT_NE(outer, nullptr);
    pressItem(scene->find(child, outer), parent + QLatin1Char('/') + child);
}

void MyMusicTest::pressItem(QQuickItem* target, const QString& objectName) {
    ASSERT_NE(target, nullptr);
    testsupport::scrollIntoView(target);
    // Scrolling moves the target, so the scene settles before the click.
    scene->settle();
    ASSERT_TRUE(target->isEnabled()) << objectName.toStdString() << " is disabled";
    testsupport::click(scene->window(), target);
    scene->settle();
}

void MyMusicTest::typeInto(const QString& objectName, const QString& text) {
    press(objectName);
    QQuickItem* field = item(objectName);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasActiveFocus()) << objectName.toStdString() << " took no focus";
    QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&scene->window(), Qt::Key_Backspace);
    // toLatin1() limits the text to Latin-1 characters. An empty text sends no keys here and just
    // leaves the field cleared.
    for (QChar c : text)
        QTest::keyClick(&scene->window(), c.toLatin1());
    scene->settle();
}

void MyMusicTest::expand(const QString& sectionID) {
    press(sectionID);
}

// A missing item gives false but also records a failure through item(), so a mistyped name cannot
// satisfy a test that expects false.
bool MyMusicTest::enabled(const QString& objectName) const {
    auto* found = item(objectName);
    return found && found->isEnabled();
}

// Records no failure, unlike item(); a hidden item counts as not shown.
bool MyMusicTest::shown(const QString& objectName) const { return tryItem(objectName) != nullptr; }

QString MyMusicTest::text(const QString& objectName) const {
    auto* found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

QString MyMusicTest::idText(const QUuid& id) { return common::uuids::upper(id); }

// Needs a session whose first routine has at least one step. The default of 0 lies just below the
// page's lower bound of 1 minute.
void MyMusicTest::breakRoutines(qint64 minutes) {
    std::vector<ZaveRoutine> routines = session->routines();
    routines[0].steps[0].minutes = minutes;
    session->setRoutines(routines);
}

} // namespace mymusictest
