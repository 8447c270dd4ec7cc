#pragma once

// What the audio screen tests share: finding a shown item anywhere in the window (sheets and
// menus included) and screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <gtest/gtest.h>

#include <memory>

namespace audioscreens {

using testsupport::findShown;

inline void shootEveryTheme(testsupport::QmlScene& scene, const QString& name) {
    styletest::shootEveryLook(scene, QStringLiteral("AudioLibraryScreens"), name);
}

// A session with the audio screens' QML on top, driven by objectName as a user would.
class AudioScreenTest : public sessiontest::SessionTest {
protected:
    AudioScreenTest() {
        styletest::useTemporarySettings();
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }
    ~AudioScreenTest() override {
        scene.reset();
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }

    // The QML (after the module's imports) with the session handed in.
    void showScene(const QString& qml, QSize size) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.AudioLibrary\n") + qml, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    QQuickItem* tryItem(const QString& name) const { return findShown(scene->window().contentItem(), name); }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = tryItem(name);
        if (!found)
            ADD_FAILURE() << "no visible item named " << name.toStdString();
        return found;
    }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString() << " is disabled";
        testsupport::click(scene->window(), target);
        scene->settle();
        settle();
        scene->settle();
    }
    bool enabled(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isEnabled();
    }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    std::unique_ptr<testsupport::QmlScene> scene;
};

} // namespace audioscreens
