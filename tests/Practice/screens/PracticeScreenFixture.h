#pragma once

// What the practice screens' tests share: a real session on a temporary store, a screen of
// the Veltrane.PracticeScreens module shown on it, and the ways a student reaches its controls by
// objectName (support/ScreenTest.h, with choose and answer), screenshots included.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QGuiApplication>
#include <QTest>

namespace practicescreens {

using namespace sessiontest;
using namespace documenttest;
using namespace std::chrono_literals;

using Theme = ZaveConsoleTheme;

using testsupport::findPopup;
using testsupport::findShown;

inline QString key(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

class PracticeScreen : public testsupport::ScreenTest<SessionTest> {
protected:
    void load() {
        writeSaved(richDocument());
        startAndLoad();
        session->useKit(std::nullopt);
    }
    // Shows one of the module's screens, created bare, with the session handed to it.
    void showScreen(const QString& type, QSize size) { showSource(type + QStringLiteral(" {}"), size); }
    // Shows a scene of the module's types, given as QML after the imports.
    void showSource(const QString& qml, QSize size) {
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.PracticeScreens\n") + qml, size);
    }
    // Opens a folded panel by its header.
    void unfold(const QString& panel) {
        QQuickItem* outer = item(panel);
        ASSERT_NE(outer, nullptr) << panel.toStdString();
        if (outer->property("expanded").toBool())
            return;
        outer->setProperty("expanded", true);
        scene->settle();
    }
    void type(const QString& name, const QString& typed) { typeOver(name, typed); }
    // Opens a picker and clicks its row.
    void choose(const QString& picker, int row) {
        press(picker);
        QObject* menu = item(picker)->findChild<QObject*>(QStringLiteral("choices"));
        ASSERT_NE(menu, nullptr) << picker.toStdString();
        auto* content = menu->property("contentItem").value<QQuickItem*>();
        QQuickItem* choice = content ? scene->tryFind(QStringLiteral("choice.%1").arg(row), content) : nullptr;
        ASSERT_NE(choice, nullptr) << picker.toStdString() << " row " << row;
        testsupport::click(scene->window(), choice);
        scene->settle();
    }
    QStringList choices(const QString& picker) const {
        QQuickItem* found = item(picker);
        return found ? found->property("model").toStringList() : QStringList();
    }
    // The button of a confirmation dialog, as the user clicks it.
    void answer(const QString& button) {
        QQuickItem* target = scene->tryFind(button, scene->window().contentItem());
        ASSERT_NE(target, nullptr) << button.toStdString();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    ZavePracticeRun selected() const {
        const auto run = session->selectedPracticeRun();
        if (!run)
            ADD_FAILURE() << "no selected run";
        return run.value_or(ZavePracticeRun{});
    }
    // Lets every immediate and debounced save run to its end. Each round moves the clock past
    // the save delay, then waits (at most 30 s) until the store has answered all it was asked
    // so far; a save scheduled meanwhile leaves the state saving and takes another round.
    void saveDone() {
        for (int round = 0; round < 10; ++round) {
            scene->settle();
            if (session->storageState() != StorageState::saving)
                return;
            advance(300ms);
            const auto answered = std::make_shared<bool>(false);
            storeAnswered(*store, answered);
            waitFor([&] { return *answered; });
        }
        scene->settle();
        EXPECT_NE(session->storageState(), StorageState::saving);
    }

private:
    // The store runs its operations in order and answers them in order: once this one is
    // answered, every earlier save has been too.
    static QCoro::Task<> storeAnswered(ZaveStore& store, std::shared_ptr<bool> answered) {
        const auto nothing = [](ZaveStoreCore&) {};
        co_await store.run(nothing);
        *answered = true;
    }
};

} // namespace practicescreens
