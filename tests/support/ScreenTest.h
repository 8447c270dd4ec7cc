#pragma once

// What every screens test shares: one QML engine per test executable, a clean start for each
// case (empty settings, the original look at the standard text size, no help topic), and the
// ways a user reaches a screen's controls by objectName (press, type, wait for), with
// screenshots in the four themes at the standard and the largest text size.

#include "support/DrawnText.h"
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveHelpState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QQuickItem>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

// What a case leaves in the process, put back to the start: the settings, the look, the help.
inline void resetScreenState() {
    styletest::useTemporarySettings();
    QSettings().clear();
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveHelpState::shared()->clear();
    ZaveHelpState::shared()->setAtTop(false);
}

// The screenshots' folder: the test executable's name without "test_" (test_HarmonyScreens
// writes HarmonyScreens).
inline QString shotFolder() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.startsWith(QLatin1String("test_")))
        name = name.mid(5);
    return name;
}

// `Base` is ::testing::Test or a session fixture; when it has a `session`, each scene is handed it.
template <typename Base = ::testing::Test>
class ScreenTest : public Base {
protected:
    ScreenTest() {
        shareQmlEngine();
        resetScreenState();
    }
    ~ScreenTest() override {
        scene.reset();
        resetScreenState();
    }

    // Shows a QML document (imports included) at `size`, the session handed in.
    void showQml(const QString& qml, QSize size) {
        scene.reset();
        scene = std::make_unique<QmlScene>(qml, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        if constexpr (requires { this->session.get(); })
            scene->root()->setProperty("session", QVariant::fromValue<QObject*>(this->session.get()));
        scene->settle();
    }

    QQuickItem* tryItem(const QString& name) const { return findShown(scene->window().contentItem(), name); }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = tryItem(name);
        if (!found)
            ADD_FAILURE() << "no visible item named " << name.toStdString();
        return found;
    }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    bool enabled(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isEnabled();
    }
    // Scrolls the control into view and clicks it; it must be enabled.
    void press(QQuickItem* target, const QString& what) {
        ASSERT_NE(target, nullptr) << what.toStdString();
        scrollIntoView(target);
        scene->settle();
        ASSERT_TRUE(target->isEnabled()) << what.toStdString() << " is disabled";
        click(scene->window(), target);
        scene->settle();
    }
    void press(const QString& name) { press(item(name), name); }
    // Clicks into a text field, selects all, erases it and types.
    void typeOver(const QString& name, const QString& typed) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        scrollIntoView(field);
        scene->settle();
        click(scene->window(), field);
        QTest::keySequence(&scene->window(), QKeySequence::SelectAll);
        QTest::keyClick(&scene->window(), Qt::Key_Delete);
        for (const QChar c : typed)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    // Lets the scene run until the condition holds, at most 30 s; true when it holds.
    bool settleUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(30000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scene->settle();
        }
        return condition();
    }
    // The scene in the four themes at the standard and the largest text size, named
    // <name>-<theme>[-largest]; `before` runs ahead of each (to scroll a control into view).
    void shootEveryTheme(const QString& name, const std::function<void()>& before = {}) {
        styletest::inEveryLook(*scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
            if (before) {
                before();
                scene->settle();
            }
            const QString look = styletest::lookName(name, theme, size);
            scene->screenshot(shotFolder(), look);
            expectButtonsHoldTheirText(look);
        });
    }
    // No button in view is shorter than its label's text (a fixed height a larger text outgrew).
    void expectButtonsHoldTheirText(const QString& look) {
        const QStringList outgrown = buttonsOutgrownByTheirText(scene->window());
        EXPECT_TRUE(outgrown.isEmpty()) << look.toStdString() << ":\n  " << outgrown.join(QStringLiteral("\n  ")).toStdString();
    }
    // shootEveryTheme, and in each look every body text wholly in view reads against what is
    // drawn behind it; at the standard text size (with `layoutAtLargest` at the largest too)
    // every text also fits its box and its holder (expectTextReadsWell). Returns how many body
    // texts were judged in all.
    int shootAndCheckEveryTheme(const QString& name, const std::function<void()>& before = {},
                                bool layoutAtLargest = false) {
        int judged = 0;
        styletest::inEveryLook(*scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
            if (before) {
                before();
                scene->settle();
            }
            const QString look = styletest::lookName(name, theme, size);
            scene->screenshot(shotFolder(), look);
            expectButtonsHoldTheirText(look);
            judged += expectTextReadsWell(*scene, look, styletest::bodyText(theme),
                                          layoutAtLargest || size == zavetextsize::standard).judged;
        });
        return judged;
    }
    int shootAndCheckEveryTheme(const QString& name, const QString& shown) {
        return shootAndCheckEveryTheme(name, [&] {
            if (!shown.isEmpty())
                scrollIntoView(scene->find(shown));
        });
    }
    // With `shown`, the page scrolls to that control first, so a large text size still shows it.
    void shootEveryTheme(const QString& name, const QString& shown) {
        shootEveryTheme(name, [&] {
            if (!shown.isEmpty())
                scrollIntoView(scene->find(shown));
        });
    }

    std::unique_ptr<QmlScene> scene;
};

} // namespace testsupport
