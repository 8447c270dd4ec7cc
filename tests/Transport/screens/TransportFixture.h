#pragma once

// The transport and mixer views over a real session on a temporary data folder and virtual
// time, shown offscreen and driven through their items' objectNames.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"

#include <QPointF>
#include <QQuickItem>

#include <memory>

namespace transporttest {

using namespace sessiontest;
using Theme = ZaveConsoleTheme;

inline constexpr Theme everyTheme[] = {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole};

class TransportTest : public SessionTest {
protected:
    TransportTest();
    ~TransportTest() override;

    // The session on the app's own audio engine over a null output device on the test's
    // clock, loaded.
    // `engines` may bring other engines (a recorder, a stem player...) beside the audio engine.
    // `audioStart`: when the audio session reads its devices (the app's starts on first use).
    void startOnTheEngine(std::unique_ptr<platform::AudioBackend> backend = nullptr, SessionEngines engines = {},
                          platform::AudioSession::Start audioStart = platform::AudioSession::Start::now);
    ZaveAudioEngine* engine() const { return session->audioEngine(); }

    // Shows `body` (QML using the session as `session`), with Veltrane.TransportScreens imported.
    void show(const char* body, QSize size);
    QQuickItem* item(const QString& objectName) const;
    QString text(const QString& objectName) const;
    // The accessible name, read back from the item's attached Accessible object.
    QString accessibleName(const QString& objectName) const;
    void click(const QString& objectName);
    // Press at `from` (item coordinates), move through `to` and release there.
    void drag(const QString& objectName, QPointF from, QPointF to, bool release = true);
    void moveTo(const QString& objectName, QPointF to);
    void release(const QString& objectName, QPointF at);
    void wheel(const QString& objectName, int angleDeltaY);
    void key(const QString& objectName, Qt::Key key);
    void rightClick(const QString& objectName);
    // Clicks into a text field and types `text` as keys, then `finish` (Return, Tab, none).
    void type(const QString& objectName, const QString& text, Qt::Key finish = Qt::Key_Return);
    // A row of the menu `menuName` (a popup: found below its content, open or not), the one
    // inside the item `owner` when that is given.
    QQuickItem* menuRow(const QString& menuName, const QString& rowName, const QString& owner = {}) const;
    // Tabs from nothing through the scene until focus comes round again: the objectName of
    // each control reached, in order. A control reached without a visible focus ring of its own
    // is listed as "no ring: <its name or class>", so the list shows the fault.
    QStringList tabCycle(int limit = 80);
    // Writes a screenshot per theme under <build>/screenshots/TransportScreens/.
    // Returns how many body texts were judged readable in all (layout too at the standard size).
    int shootEveryTheme(const QString& name);

    std::unique_ptr<platform::AudioSession> audioSession;
    std::unique_ptr<testsupport::QmlScene> scene;
};

} // namespace transporttest
