#pragma once

// A journey: the real app (store, session, shell, its main window and tool windows) on a data
// folder of its own, on the null audio devices and virtual time, walked as a user walks it:
// clicks, drags and keys on items found by objectName in whichever window shows them. Each
// step names itself, so a failure says which step it was in and what the windows showed. A
// journey ends by quitting and starting the app again on the same folder.

#include "support/TestSupport.h"

#include "Shell/screens/AppFixture.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlProperty>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace journey {

using shelltest::AppRun;
using shelltest::settle;
using shelltest::visibleItem;

class Journey : public ::testing::Test {
protected:
    void SetUp() override { data = tmp.path() + QStringLiteral("/data"); }
    void TearDown() override { run.reset(); }

    // Starts the app on the journey's folder and waits for its shell.
    void start() {
        run = std::make_unique<AppRun>(data, [this] { ++quits; }, true, std::function<void(QQmlEngine&)>{}, true);
        ASSERT_TRUE(run->waitForShell()) << shown().toStdString();
    }
    // Quits as the user does, by closing the main window: the app saves, then ends.
    void quit() {
        const int before = quits;
        run->window()->close();
        ASSERT_TRUE(shelltest::waitUntil([&] { return quits > before; })) << "the app never finished quitting";
        run.reset();
    }
    void restart() {
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_NO_FATAL_FAILURE(start());
    }

    // The shown windows, the newest tool window first and the main window last.
    QList<QQuickWindow*> windows() const {
        QList<QQuickWindow*> out;
        const QList<QWindow*> all = QGuiApplication::topLevelWindows();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (auto* w = qobject_cast<QQuickWindow*>(*it); w && w->isVisible() && w != run->window())
                out.push_back(w);
        out.push_back(run->window());
        return out;
    }
    // Runs pending events, then draws a frame of every shown window: a window lays out its
    // items when it draws, so a tool window left undrawn holds the places items had before
    // the last change (a click there lands where the control no longer is).
    void polish() const {
        settle();
        for (QQuickWindow* w : windows())
            w->grabWindow();
        QCoreApplication::processEvents();
    }
    QQuickItem* item(const QString& name) const {
        polish();
        for (QQuickWindow* w : windows())
            if (QQuickItem* found = visibleItem(w->contentItem(), name))
                return found;
        return nullptr;
    }
    bool shows(const QString& name) const { return item(name) != nullptr; }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? QQmlProperty::read(found, QStringLiteral("text")).toString() : QStringLiteral("(not shown)");
    }
    // The item named so, scrolled into view: once more when its list made it anew meanwhile
    // (a row of a model that changed), so the click goes to the row on screen.
    QQuickItem* scrolledTo(const QString& name) const {
        for (int tries = 0; tries < 5; ++tries) {
            const QPointer<QQuickItem> target = item(name);
            if (!target)
                return nullptr;
            AppRun::scrollIntoView(target);
            polish();
            if (target && item(name) == target)
                return target;
        }
        return item(name);
    }
    // Clicks the item's centre in its window, scrolled into view first.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* target = scrolledTo(name);
        ASSERT_NE(target, nullptr) << "nothing named " << name.toStdString() << " is on screen\n" << shown().toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString() << " is disabled";
        QQuickWindow* window = target->window();
        window->requestActivate();
        QTest::mouseClick(window, button, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        polish();
    }
    // Clicks the control as a user does after the wheel has left it low on its page: only its
    // top strip shows at the view's lower edge, and the click goes there (pressed, moved by a
    // point as a hand moves, released).
    void clickAtLowerEdge(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << "nothing named " << name.toStdString() << " is on screen\n" << shown().toStdString();
        QQuickItem* view = target->parentItem();
        while (view && !view->inherits("QQuickFlickable"))
            view = view->parentItem();
        ASSERT_NE(view, nullptr) << name.toStdString() << " is on no scrolling page";
        const qreal edge = view->mapToScene(QPointF(0, view->height())).y() - 16;
        const qreal contentY = view->property("contentY").toReal() + target->mapToScene(QPointF(0, 0)).y() - edge;
        ASSERT_GE(contentY, view->property("originY").toReal()) << name.toStdString() << " is in the page's first screenful";
        view->setProperty("contentY", contentY);
        polish();
        target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QRectF shown = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        ASSERT_NEAR(shown.top(), edge, 0.5) << name.toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString() << " is disabled";
        QQuickWindow* window = target->window();
        window->requestActivate();
        const QPoint at = QPointF(shown.center().x(), shown.top() + 8).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + QPoint(1, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(1, 0));
        polish();
    }
    // Clicks into a text field, selects what it holds and types over it.
    void typeInto(const QString& name, const QString& typed) {
        ASSERT_NO_FATAL_FAILURE(click(name));
        QQuickItem* field = item(name);
        ASSERT_TRUE(field && field->hasActiveFocus()) << name.toStdString() << " took no focus";
        QQuickWindow* window = field->window();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : typed)
            QTest::keyClick(window, c.toLatin1());
        polish();
    }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        QWindow* window = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : run->window();
        QTest::keyClick(window, static_cast<Qt::Key>(k), modifiers);
        polish();
    }
    // Virtual time runs on in small steps, as the audio clock and the screens see it.
    void pass(std::chrono::milliseconds d, const std::function<void()>& eachStep = {}) {
        using namespace std::chrono_literals;
        for (auto t = 0ms; t < d; t += 5ms) {
            run->clock.advance(5ms);
            QCoreApplication::processEvents();
            if (eachStep)
                eachStep();
        }
        settle();
    }
    bool finishSaving() { return run->finishSaving(); }

    // What the windows show, for a failed step: every named item on screen with its text.
    QString shown() const {
        if (!run)
            return QStringLiteral("(the app is not running)");
        QString out;
        QTextStream s(&out);
        int lines = 0;
        for (QQuickWindow* w : windows()) {
            s << "window \"" << w->title() << "\":\n";
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
                if (!at->isVisible())
                    return;
                if (!at->objectName().isEmpty() && ++lines <= 300) {
                    const QVariant t = at->property("text");
                    s << "  " << at->objectName();
                    if (t.isValid() && !t.toString().isEmpty())
                        s << " \"" << t.toString().left(60) << '"';
                    s << '\n';
                }
                for (QQuickItem* child : at->childItems())
                    walk(child);
            };
            walk(w->contentItem());
        }
        return out;
    }

    // One step of the journey: its name goes with every failure inside it, and the first
    // failure in it saves a screenshot of each window.
    class Step {
    public:
        Step(Journey& journey, const char* name) : m_journey(journey), m_name(name), m_trace(__FILE__, __LINE__, name) {}
        ~Step() {
            if (::testing::Test::HasFailure() && m_journey.run && !m_journey.m_shot) {
                m_journey.m_shot = true;
                const QString dir = testsupport::screenshotFolder(QStringLiteral("Journeys"));
                int n = 0;
                for (QQuickWindow* w : m_journey.windows())
                    testsupport::writePng(w->grabWindow(), QStringLiteral("%1/%2-%3-%4.png")
                                                               .arg(dir, QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                                                    QString::fromUtf8(m_name))
                                                               .arg(n++));
                ADD_FAILURE() << "in step \"" << m_name << "\" the windows showed:\n" << m_journey.shown().toStdString();
            }
        }

    private:
        Journey& m_journey;
        const char* m_name;
        ::testing::ScopedTrace m_trace;
    };

    QTemporaryDir tmp;
    QString data;
    std::unique_ptr<AppRun> run;
    int quits = 0;

private:
    bool m_shot = false;
};

} // namespace journey
