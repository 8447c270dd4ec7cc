/*
 * Builds the world a transport screen test runs in and drives it as a user would. The constructor
 * resets settings, theme and text size, a start puts a session in place, and show() wraps a QML
 * body in a scene and hands it that session. The input helpers then look items up by objectName,
 * send window events and settle the scene, so a test can read the result on its next line.
 * Session, scene and clock are shared by all of them, so show() must come before any helper that
 * touches the scene.
 */
#include "TransportFixture.h"

#include "Style/EveryLook.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins need this reference, or the linker may drop them and the imports
// in show() fail to resolve.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)

namespace transporttest {

TransportTest::TransportTest() {
    // Goes ahead of the QSettings clear below, so that the clear acts on the temporary settings.
    styletest::useTemporarySettings();
    // The students sheet's workspace opens the app's teacher library: in a folder of this run.
    static QTemporaryDir data;
    qputenv("VELTRANE_DATA_DIR", QFile::encodeName(data.path()));
    // Each test starts from no app settings (teacher mode off, the mixer's first layout).
    QSettings().clear();
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

TransportTest::~TransportTest() {
    // The scene's root holds a plain pointer to the session, so the scene has to go first.
    scene.reset();
    // The session's engine plays on the audio session.
    session.reset();
    // The appearance object outlives the test, so a theme left by a test that an ASSERT cut short
    // is undone here.
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

void TransportTest::startOnTheEngine(std::unique_ptr<platform::AudioBackend> backend, SessionEngines engines,
                                     platform::AudioSession::Start audioStart) {
    if (!backend)
        backend = std::make_unique<platform::NullAudioBackend>(48000, clock);
    // The engine keeps only a raw pointer to this object. The fixture owns it, and the destructor
    // drops the session before members are destroyed.
    audioSession = std::make_unique<platform::AudioSession>(std::move(backend), clock, nullptr, audioStart);
    engines.audio = std::make_unique<ZaveAudioEngine>(audioSession.get(), clock);
    // Both audio fields are overwritten whatever the caller passed; the other engines go through
    // untouched.
    engines.audioSession = audioSession.get();
    start(std::move(engines));
    testsupport::await(session->loadSavedMusic());
    settle();
}

void TransportTest::show(const char* body, QSize size) {
    scene = std::make_unique<testsupport::QmlScene>(
        QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.TransportScreens\n") + QString::fromUtf8(body),
        size);
    ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
    // Set once the root exists, so bindings in the body are first evaluated without a session and
    // must cope with that.
    if (session)
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
    scene->window().requestActivate();
    scene->settle();
}

QQuickItem* TransportTest::item(const QString& objectName) const {
    // Popups stand on the window's overlay, beside the scene's root.
    if (auto* found = scene->tryFind(objectName, scene->window().contentItem()))
        return found;
    return scene->find(objectName);
}

QString TransportTest::text(const QString& objectName) const {
    auto* found = item(objectName);
    // A missing item gives an empty string, just as an item with empty text does.
    return found ? found->property("text").toString() : QString();
}

QString TransportTest::accessibleName(const QString& objectName) const {
    auto* found = item(objectName);
    return found ? testsupport::accessibleText(found, objectName) : QString();
}

void TransportTest::click(const QString& objectName) {
    // Settling first lets items created by a pending change be found.
    scene->settle();
    if (auto* found = item(objectName))
        testsupport::click(scene->window(), found);
    scene->settle();
}

namespace {
QPoint inWindow(QQuickItem* item, QPointF at) { return item->mapToScene(at).toPoint(); }
} // namespace

// Points are mapped again for every event, so they follow an item that moves under the drag. From
// (0, 0) to (0, 40) the moves land at y 10, 20, 30 and 40. Without a release the button stays
// down, for moveTo() and release() to carry on.
void TransportTest::drag(const QString& objectName, QPointF from, QPointF to, bool doRelease) {
    scene->settle();
    auto* target = item(objectName);
    if (!target)
        return;
    QTest::mousePress(&scene->window(), Qt::LeftButton, {}, inWindow(target, from));
    // In steps, as a hand moves.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&scene->window(), inWindow(target, from + (to - from) * (i / 4.0)));
    if (doRelease)
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, inWindow(target, to));
    scene->settle();
}

void TransportTest::moveTo(const QString& objectName, QPointF to) {
    if (auto* target = item(objectName))
        QTest::mouseMove(&scene->window(), inWindow(target, to));
    scene->settle();
}

void TransportTest::release(const QString& objectName, QPointF at) {
    if (auto* target = item(objectName))
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, inWindow(target, at));
    scene->settle();
}

void TransportTest::wheel(const QString& objectName, int angleDeltaY) {
    auto* target = item(objectName);
    if (!target)
        return;
    const QPointF local(target->width() / 2, target->height() / 2);
    const QPointF scenePos = target->mapToScene(local);
    // The pixel delta is left empty, so handlers work from the angle delta, where 120 is one notch
    // of a common wheel. The window picks the receiver by position, here the item's centre.
    QWheelEvent event(scenePos, scene->window().mapToGlobal(scenePos), QPoint(), QPoint(0, angleDeltaY),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scene->window(), &event);
    scene->settle();
}

void TransportTest::key(const QString& objectName, Qt::Key k) {
    auto* target = item(objectName);
    if (!target)
        return;
    // Focus is given directly, since a click could also trigger the control.
    target->forceActiveFocus();
    QTest::keyClick(&scene->window(), k);
    scene->settle();
}

void TransportTest::rightClick(const QString& objectName) {
    scene->settle();
    if (auto* target = item(objectName))
        QTest::mouseClick(&scene->window(), Qt::RightButton, {}, inWindow(target, QPointF(target->width() / 2, target->height() / 2)));
    scene->settle();
}

void TransportTest::type(const QString& objectName, const QString& text, Qt::Key finish) {
    click(objectName);
    // The focused item may be an inner text input rather than the named item, so any focus is
    // accepted.
    auto* focused = scene->window().activeFocusItem();
    if (!focused) {
        ADD_FAILURE() << objectName.toStdString() << " took no focus";
        return;
    }
    // Whatever the field held is replaced, as a user selects it first.
    QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
    // toLatin1() gives 0 outside Latin-1, so the text must stay within it. An empty text types
    // nothing and leaves the old content selected, not erased.
    for (const QChar c : text)
        QTest::keyClick(&scene->window(), c.toLatin1());
    if (finish != Qt::Key_unknown)
        QTest::keyClick(&scene->window(), finish);
    scene->settle();
}

QQuickItem* TransportTest::menuRow(const QString& menuName, const QString& rowName, const QString& owner) const {
    // Menus can share a name, as both measure pickers' "choices" do; the owner tells them apart.
    QObject* from = owner.isEmpty() ? static_cast<QObject*>(scene->root()) : item(owner);
    QObject* menu = from ? from->findChild<QObject*>(menuName) : nullptr;
    if (!menu) {
        ADD_FAILURE() << "no menu named " << menuName.toStdString();
        return nullptr;
    }
    // A popup is a QObject, not an item, so its rows are sought below its content item.
    auto* content = menu->property("contentItem").value<QQuickItem*>();
    auto* row = content ? scene->tryFind(rowName, content) : nullptr;
    if (!row)
        ADD_FAILURE() << menuName.toStdString() << " has no row " << rowName.toStdString();
    return row;
}

QStringList TransportTest::tabCycle(int limit) { return testsupport::tabCycle(*scene, limit); }

int TransportTest::shootEveryTheme(const QString& name) {
    int judged = 0;
    for (Theme theme : everyTheme) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        const QString look = name + QLatin1Char('-') + QString::fromUtf8(styletest::themeName(theme));
        scene->screenshot(QStringLiteral("TransportScreens"), look);
        judged += testsupport::expectTextReadsWell(*scene, look, styletest::bodyText(theme),
                                                   ZaveAppearance::shared()->textSize() == zavetextsize::standard)
                      .judged;
    }
    // Returns to the original theme, not the one set before the call; the text size stays as the
    // caller chose it.
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    scene->settle();
    return judged;
}

} // namespace transporttest
