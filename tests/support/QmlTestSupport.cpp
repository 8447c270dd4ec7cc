/*
 * Shows QML scenes in a window for tests and turns QML warnings into test failures. A message
 * handler and the engine's warnings signal feed one list behind a mutex, which a QmlWarningWatch
 * opens when made and reports when destroyed. A scene builds its item on its own engine or a
 * shared one, settles it, then serves lookups, grabs and screenshots; the free helpers scroll,
 * click and tab through its items. The list and the previous message handler are global, so
 * watches must not overlap.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QtEndian>

#include <array>
#include <map>
#include <cstring>
#include <QQmlComponent>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

namespace {
// Guards the sink and the list behind it, as Qt calls the message handler on whichever thread
// logged.
QMutex qmlWarningMutex;
// Null while no watch is listening; messages are then only passed on.
QStringList* qmlWarningSink = nullptr;
QtMessageHandler previousQmlHandler = nullptr;

// Decides by category first, then by text: a message in another category still counts if it names
// a place such as "Main.qml:12". Platform plugin messages are ruled out before that, whatever
// their text says.
bool fromQml(const QMessageLogContext& context, const QString& message) {
    const QLatin1String category(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("qt.qpa")))
        return false;
    return category == QLatin1String("qml") || category == QLatin1String("js") ||
           category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick")) ||
           message.contains(QLatin1String(".qml:")) || message.contains(QLatin1String("QML "));
}

// Debug and info messages are not collected, so console.log in a scene does not fail a test while
// console.warn does. Collected or not, a message still reaches the previous handler.
void qmlWarningHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message)) {
        QMutexLocker lock(&qmlWarningMutex);
        if (qmlWarningSink)
            qmlWarningSink->append(message);
    }
    if (previousQmlHandler)
        previousQmlHandler(type, context, message);
}

QStringList& sceneWarnings() {
    static QStringList warnings;
    return warnings;
}
} // namespace

QmlWarningWatch::QmlWarningWatch() {
    {
        QMutexLocker lock(&qmlWarningMutex);
        sceneWarnings().clear();
        // The sink is open before the handler is installed, so the first message it sees already
        // has a place to go.
        qmlWarningSink = &sceneWarnings();
    }
    previousQmlHandler = qInstallMessageHandler(qmlWarningHandler);
}

// Whatever is still in the list becomes a failure; warnings taken or cleared earlier do not. The
// list is copied out under the lock and reported after the old handler is back.
QmlWarningWatch::~QmlWarningWatch() {
    QStringList seen;
    {
        QMutexLocker lock(&qmlWarningMutex);
        seen = sceneWarnings();
        sceneWarnings().clear();
        qmlWarningSink = nullptr;
    }
    // The engine reports a warning both as a signal and through the message log.
    seen.removeDuplicates();
    qInstallMessageHandler(previousQmlHandler);
    previousQmlHandler = nullptr;
    for (const auto& w : seen)
        ADD_FAILURE() << "QML warning: " << w.toStdString();
}

// The connection lasts as long as the engine. The lambda captures nothing and reaches only
// globals, so it does not depend on this watch object.
void QmlWarningWatch::watch(QQmlEngine& engine) {
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
        QMutexLocker lock(&qmlWarningMutex);
        for (const auto& e : errors)
            sceneWarnings().append(e.toString());
    });
}

QStringList QmlWarningWatch::warnings() const {
    QMutexLocker lock(&qmlWarningMutex);
    return sceneWarnings();
}

// Unlike warnings(), this empties the list, so a test that expects a warning can check it here
// without failing when the watch ends.
QStringList QmlWarningWatch::take() {
    QMutexLocker lock(&qmlWarningMutex);
    QStringList seen = sceneWarnings();
    sceneWarnings().clear();
    seen.removeDuplicates();
    return seen;
}

void QmlWarningWatch::clear() {
    QMutexLocker lock(&qmlWarningMutex);
    sceneWarnings().clear();
}

namespace {
// Read as each scene is constructed, so turning sharing on affects only scenes made afterwards.
bool engineShared = false;
QQmlEngine* sharedEngine = nullptr;

// Made on first use and kept between scenes. Its signal is connected once here, not through
// watch() for each scene, which would add another connection every time and repeat each warning.
QQmlEngine* theSharedEngine() {
    if (!sharedEngine) {
        sharedEngine = new QQmlEngine;
        sharedEngine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Its warnings go to whichever watch is listening at the time.
        QObject::connect(sharedEngine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            QMutexLocker lock(&qmlWarningMutex);
            if (qmlWarningSink)
                for (const auto& e : errors)
                    qmlWarningSink->append(e.toString());
        });
        atTestsEnd([] {
            delete sharedEngine;
            // Cleared so that a later call makes a new engine instead of returning the deleted
            // one.
            sharedEngine = nullptr;
        });
    }
    return sharedEngine;
}
} // namespace

void shareQmlEngine() { engineShared = true; }

// If the document does not compile, or its root is not an item, the errors go into the warnings
// and the window stays unshown; the test then fails when the watch ends.
QmlScene::QmlScene(const QString& qml, QSize size) {
    if (engineShared) {
        m_engineInUse = theSharedEngine();
    } else {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_watch.watch(*m_engine);
        m_engineInUse = m_engine.get();
    }

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    QQmlComponent component(m_engineInUse);
    // Each scene its own address: a shared engine never hands one scene's document to another.
    static int scenes = 0;
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("file:///scene-%1.qml").arg(++scenes)));
    if (component.isError()) {
        for (const auto& e : component.errors())
            sceneWarnings().append(e.toString());
        return;
    }
    QObject* made = component.create();
    m_root = qobject_cast<QQuickItem*>(made);
    // The cast gives null both when creation failed and when the root is some other object;
    // deleting null does nothing, so one branch serves both.
    if (!m_root) {
        sceneWarnings().append(QStringLiteral("the scene's root is not an item"));
        delete made;
        return;
    }
    // The parent item places the root in the window's visual tree, so it is drawn; the QObject
    // parent makes the window own it, so it is deleted with the window.
    m_root->setParentItem(m_window->contentItem());
    m_root->setParent(m_window.get());
    // A root that sets its own size keeps it. In a 400 by 300 window, a root with width 200 and no
    // height becomes 200 by 300.
    if (m_root->width() <= 0)
        m_root->setWidth(size.width());
    if (m_root->height() <= 0)
        m_root->setHeight(size.height());
    m_window->show();
    settle();
}

QmlScene::~QmlScene() {
    // The window goes first and takes the root item with it, so the items are gone before their
    // engine.
    m_window.reset();
    if (m_engine) {
        m_engine.reset();
        return;
    }
    // On the shared engine: what the scene's objects handed to deleteLater, and the script
    // values only they held, go now, while this scene's watch still listens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_engineInUse->collectGarbage();
    // The collection can itself queue objects for deletion, hence a second round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches depth first through visual children, starting with the given item or, for null, the
// scene's root. The first match wins when names repeat, and hidden items are found too.
QQuickItem* QmlScene::tryFind(const QString& objectName, QQuickItem* under) const {
    QQuickItem* start = under ? under : m_root;
    if (!start)
        return nullptr;
    if (start->objectName() == objectName)
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = tryFind(objectName, child))
            return found;
    return nullptr;
}

// A miss is noted as a failure but the test runs on, so callers must still expect null.
QQuickItem* QmlScene::find(const QString& objectName, QQuickItem* under) const {
    auto* item = tryFind(objectName, under);
    if (!item)
        ADD_FAILURE() << "no item named " << objectName.toStdString();
    return item;
}

void QmlScene::settle() {
    // Deferred calls and bindings first; a frame then polishes every layout.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Called for the rendering it forces; the image is dropped. The events after it deliver what
    // that frame posted.
    m_window->grabWindow();
    QCoreApplication::processEvents();
}

QImage QmlScene::grab() {
    settle();
    return m_window->grabWindow();
}


// The first call for a folder picks its directory and later calls in this process get the same
// one. For "shell/home" the lock is ".shell-home.lock"; if another process holds it, shots go to
// "shell/home." followed by this process's id.
QString screenshotFolder(const QString& folder) {
    // A lock held while the process lives marks the folder taken; a dead owner's lock is stale.
    static QMutex mutex;
    // Keeps the lock objects alive until the process exits; dropping an entry would free its
    // folder for another process.
    static std::map<QString, std::pair<QString, std::unique_ptr<QLockFile>>> taken;
    QMutexLocker lock(&mutex);
    auto found = taken.find(folder);
    if (found != taken.end())
        return found->second.first;
    const QString root = QStringLiteral(VELTRANE_BINARY_DIR "/screenshots/");
    QDir().mkpath(root);
    auto owner = std::make_unique<QLockFile>(root + QLatin1Char('.') + QString(folder).replace(QLatin1Char('/'), QLatin1Char('-'))
                                             + QStringLiteral(".lock"));
    // Turns off staleness by age. With QLockFile's default of 30 seconds, a second process could
    // take over the folder of a longer run.
    owner->setStaleLockTime(0);
    QString dir = root + folder;
    // Does not wait. The entry is stored even without the lock, so the directory stays fixed for
    // this process.
    if (!owner->tryLock(0))
        dir += QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    taken.emplace(folder, std::make_pair(dir, std::move(owner)));
    return dir;
}

// The path is returned even if writing failed, which is noted as a failure. A repeated name
// replaces the earlier picture.
QString QmlScene::screenshot(const QString& folder, const QString& name) {
    const QString dir = screenshotFolder(folder);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(writePng(grab(), path)) << path.toStdString();
    return path;
}

namespace {
// The CRC-32 that PNG uses, one table lookup a byte. The usual check holds: the text "123456789"
// gives 0xcbf43926.
quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND is
// therefore 12 bytes: length 0, four letters, checksum. The type must have four characters, as
// exactly four are read.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char word[4];
    qToBigEndian<quint32>(quint32(data.size()), word);
    png.append(word, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    qToBigEndian<quint32>(crc32(typed), word);
    png.append(word, 4);
}
} // namespace

// Writes a plain PNG: signature, header, one data chunk, end. A null image gives false and no
// file.
bool writePng(const QImage& image, const QString& path) {
    if (image.isNull())
        return false;
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const qsizetype rowBytes = qsizetype(pixels.width()) * (alpha ? 4 : 3);
    // Each row: filter type 0 (none), then the row as it is.
    QByteArray rows(qsizetype(pixels.height()) * (rowBytes + 1), '\0');
    // Copied row by row because QImage pads its lines to four bytes: five RGB pixels take 15 bytes
    // here but 16 in the image.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(rows.data() + y * (rowBytes + 1) + 1, pixels.constScanLine(y), size_t(rowBytes));
    // qCompress gives a zlib stream behind four bytes of length.
    const QByteArray compressed = qCompress(rows, 1).mid(4);

    // The last three bytes stay zero: the standard compression and filter methods, and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(pixels.width()), header.data());
    qToBigEndian<quint32>(quint32(pixels.height()), header.data() + 4);
    header[8] = 8;                 // bits per channel
    header[9] = alpha ? 6 : 2;     // RGBA or RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", QByteArray());
    // The data goes to a temporary file that commit renames, so a failed write leaves an earlier
    // picture untouched.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit();
}

QStringList QmlScene::warnings() const { return m_watch.warnings(); }

void QmlScene::clearWarnings() { m_watch.clear(); }

// Scrolls the nearest ancestor named "scroller" so that the target's top sits a third of the way
// down. With height 600, content 2000 and the target at 900, contentY becomes 900 - 200 = 700; a
// target at 100 gives -100, clamped to 0. Without such an ancestor nothing happens.
void scrollIntoView(QQuickItem* target) {
    for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
        if (up->objectName() != QLatin1String("scroller"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        // Measured against the content item, so the result does not depend on how far the view is
        // already scrolled.
        const double y = target->mapToItem(content, QPointF(0, 0)).y();
        // Never below zero, even when the content is shorter than the view: clamp needs its upper
        // bound no lower than its lower one.
        const double most = std::max(0.0, up->property("contentHeight").toDouble() - up->height());
        up->setProperty("contentY", std::clamp(y - up->height() / 3, 0.0, most));
        return;
    }
}

// Sends the click to the window at the item's centre, so whatever lies on top there receives it;
// scroll the item into view first. A null item ends only this function, not the calling test.
void click(QQuickWindow& window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

QString accessibleText(const QQuickItem* item, const QString& what, const char* property) {
    if (QObject* attached = accessibleOf(item))
        return attached->property(property).toString();
    ADD_FAILURE() << what.toStdString() << " has no accessible properties";
    return {};
}

// The limit must allow a full round of Tab, or controls beyond it count as not reached.
void expectTabReachesNamedControls(QmlScene& scene, const QStringList& expected, int limit) {
    const QStringList reached = tabCycle(scene, limit);
    for (const QString& name : reached)
        EXPECT_FALSE(name.startsWith(QStringLiteral("no ring: "))) << name.toStdString();
    for (const QString& name : expected)
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : reached) {
        // Entries that match no shown item, such as those marked "no ring: ", are skipped here;
        // the missing ring has already been reported above.
        QQuickItem* control = findShown(scene.window().contentItem(), name);
        if (!control)
            continue;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(access, nullptr) << name.toStdString();
        EXPECT_FALSE(access->text(QAccessible::Name).isEmpty()) << name.toStdString() << " has no accessible name";
    }
}

// Names the controls Tab reaches, in order, until focus returns to the first, leaves the items, or
// the limit is hit. With A, B and C, the fourth Tab lands on A again and the result is A, B, C.
QStringList tabCycle(QmlScene& scene, int limit) {
    scene.settle();
    // Starts from the window's content item, so earlier focus does not change the order.
    scene.window().contentItem()->forceActiveFocus();
    QStringList reached;
    QQuickItem* first = nullptr;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(&scene.window(), Qt::Key_Tab);
        scene.settle();
        QQuickItem* focused = scene.window().activeFocusItem();
        if (!focused || focused == scene.window().contentItem())
            break;
        // The control is the nearest item that carries a focus ring.
        QQuickItem* control = focused;
        QQuickItem* ring = nullptr;
        // A ring is the control's own child, or sits deeper (in its background) naming it as target.
        const std::function<QQuickItem*(QQuickItem*, QQuickItem*, bool)> ringOf = [&](QQuickItem* under, QQuickItem* owner, bool direct) -> QQuickItem* {
            // Only the first level counts as direct. Further down a ring must name this control as
            // its target, or a container would claim the ring of a control nested in it.
            for (QQuickItem* child : under->childItems()) {
                if (child->objectName() == QStringLiteral("focusRing")
                    && (direct || child->property("target").value<QQuickItem*>() == owner))
                    return child;
                if (QQuickItem* deeper = ringOf(child, owner, false))
                    return deeper;
            }
            return nullptr;
        };
        // Focus may sit on an inner item while the ring belongs to an ancestor, so the search
        // climbs until one has a ring.
        while (control) {
            ring = ringOf(control, control, true);
            if (ring && ring->parentItem() != control && ring->property("target").value<QQuickItem*>() != control)
                ring = nullptr;
            if (ring)
                break;
            control = control->parentItem();
        }
        // No ancestor has a ring: the focused item itself is reported, marked "no ring: ".
        if (!control)
            control = focused;
        if (control == first)
            break;
        if (!first)
            first = control;
        const QString name = control->objectName().isEmpty() ? QString::fromUtf8(control->metaObject()->className())
                                                             : control->objectName();
        // A ring that exists but is hidden while its control has focus counts as missing.
        reached << (ring && ring->isVisible() ? name : QStringLiteral("no ring: ") + name);
    }
    return reached;
}

} // namespace testsupport
