#pragma once

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// While it lives, every QML warning or error the process logs, and every warning of the
// engines it watches, is kept. It fails the running test for each one left when it goes.
class QmlWarningWatch {
public:
    QmlWarningWatch();
    ~QmlWarningWatch();
    QmlWarningWatch(const QmlWarningWatch&) = delete;
    QmlWarningWatch& operator=(const QmlWarningWatch&) = delete;

    void watch(QQmlEngine& engine);
    QStringList warnings() const;
    // The warnings seen so far, forgotten (a fixture that outlives its tests reports them per test).
    QStringList take();
    void clear();
};

// From this call on, every scene of the process shares one engine, made on first use and gone
// when the tests end: the modules' types load once per test executable, not once per scene.
// A scene's objects go with it; what lives in the process (appearance, settings, help) is the
// fixture's to reset (support/ScreenTest.h).
void shareQmlEngine();

// One QML scene on the offscreen platform: an engine that finds the app's QML modules (its own,
// or the shared one), a window, and the item made from `qml` (a QML document, imports included)
// at `size`.
// Every QML warning or error seen while the scene lives is kept; the scene fails the
// running test for each one when it goes, so a component that warns never passes.
class QmlScene {
public:
    explicit QmlScene(const QString& qml, QSize size = QSize(360, 240));
    ~QmlScene();
    QmlScene(const QmlScene&) = delete;
    QmlScene& operator=(const QmlScene&) = delete;

    QQmlEngine& engine() { return *m_engineInUse; }
    QQuickWindow& window() { return *m_window; }
    QQuickItem* root() const { return m_root; }

    // The item with this objectName, searched depth first from the root (or from `under`);
    // fails the test and returns null when there is none.
    QQuickItem* find(const QString& objectName, QQuickItem* under = nullptr) const;
    QQuickItem* tryFind(const QString& objectName, QQuickItem* under = nullptr) const;
    // Lets pending bindings, layouts and deferred calls run.
    void settle();
    // The rendered window.
    QImage grab();
    // Writes the rendered window as <name>.png in screenshotFolder(folder); returns its path.
    QString screenshot(const QString& folder, const QString& name);

    QStringList warnings() const;
    // Forgets the warnings seen so far (for a test that provokes one on purpose).
    void clearWarnings();

private:
    QmlWarningWatch m_watch; // first made, last gone: it sees the engine's last words
    std::unique_ptr<QQmlEngine> m_engine; // none when the scene uses the shared engine
    QQmlEngine* m_engineInUse = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
};

// Where this process writes a folder's screenshots: <build>/screenshots/<folder> while it runs
// alone; a second run of the same executable at once writes beside it, in <folder>.<pid>, so
// the two never write over each other's files.
QString screenshotFolder(const QString& folder);
// The first shown item named `name` at or under `start`. Nothing under a hidden item shows,
// so hidden branches are not searched.
inline QQuickItem* findShown(QQuickItem* start, const QString& name) {
    if (!start->isVisible())
        return nullptr;
    if (start->objectName() == name)
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findShown(child, name))
            return found;
    return nullptr;
}

// The object named `name` hanging directly below `start` or an item under it: a popup or a
// dialog is no item of the tree, it hangs below the item that opened it.
inline QObject* findPopup(QQuickItem* start, const QString& name) {
    if (auto* found = start->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return found;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findPopup(child, name))
            return found;
    return nullptr;
}

// The item's Accessible attached object (its name, description, role, ...); null when the item
// sets none.
inline QObject* accessibleOf(const QQuickItem* item) {
    for (QObject* child : item->children())
        if (QByteArray(child->metaObject()->className()).contains("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

// A property of the item's Accessible attached object as text (its name unless told); a test
// failure naming `what`, and "", when the item sets none.
QString accessibleText(const QQuickItem* item, const QString& what, const char* property = "name");

// Tabs round the scene (tabCycle): every control reached shows a focus ring and has an
// accessible name, and each of `expected` is among them.
void expectTabReachesNamedControls(QmlScene& scene, const QStringList& expected, int limit = 80);

// Writes the image as a PNG, fast: rows unfiltered, the fastest deflate level. Screenshots are
// mostly flat colour, so the files stay small; Qt's writer spends far longer on filters.
bool writePng(const QImage& image, const QString& path);

// Scrolls the page (the Flickable named "scroller") that holds the item so that the item shows
// a third of the way down.
void scrollIntoView(QQuickItem* target);

// Clicks the centre of an item (a mouse press and release).
void click(QQuickWindow& window, QQuickItem* item);

// Tabs through the scene from its start until focus comes round again (at most `limit` keys):
// the objectName (else the class) of each control reached, in order, prefixed "no ring: "
// when the control shows no focus ring.
QStringList tabCycle(QmlScene& scene, int limit = 80);

} // namespace testsupport
