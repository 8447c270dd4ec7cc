#pragma once

// A lesson screen on a real, loaded session, driven by objectName: finding shown items
// anywhere in the window, tapping, typing, and the screenshots in every theme and text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include "Common/Text.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QTest>

namespace lessonscreen {

class LessonScreenTest : public testsupport::ScreenTest<sessiontest::SessionTest> {
protected:
    ~LessonScreenTest() override {
        scene.reset();
        session.reset();
    }
    void SetUp() override { startAndLoad(); }

    // `body` is one QML object (the imports are added) whose `session` property is set.
    void show(const QString& body, QSize size = QSize(600, 900)) {
        showQml(QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Veltrane.Style\nimport Veltrane.LessonsScreens\n") + body,
                size);
    }
    // The shown item, or null (no failure: tests ask whether it shows).
    QQuickItem* item(const QString& name) const { return tryItem(name); }
    bool shows(const QString& name) const { return item(name) != nullptr; }
    // A property of the item's Accessible attached object ("name", "description", ...).
    QString accessible(const QString& name, const char* property = "name") const {
        QQuickItem* found = item(name);
        if (!found) {
            ADD_FAILURE() << "no visible item named " << name.toStdString();
            return {};
        }
        return testsupport::accessibleText(found, name, property);
    }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void type(const QString& name, const QString& words) {
        tap(name);
        for (const QChar c : words) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(&scene->window(), Qt::Key_Return);
            else
                QTest::keyClick(&scene->window(), c.toLatin1());
        }
        scene->settle();
    }
    // Select all and type over it.
    void replace(const QString& name, const QString& words) {
        tap(name);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : words)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    void paste(const QString& name, const QString& words) {
        tap(name);
        QGuiApplication::clipboard()->setText(words);
        QTest::keyClick(&scene->window(), Qt::Key_V, Qt::ControlModifier);
        scene->settle();
    }
    // Select all and erase, as a user clears a field.
    void erase(const QString& name) {
        tap(name);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Backspace);
        scene->settle();
    }
    double yOf(const QString& name) const {
        QQuickItem* found = item(name);
        if (!found)
            ADD_FAILURE() << "no visible item named " << name.toStdString();
        return found ? found->mapToScene(QPointF()).y() : 0;
    }
    void screenshots(const QString& name) { shootEveryTheme(name); }
    static QString idText(const QUuid& id) { return common::uuids::upper(id); }
};

} // namespace lessonscreen
