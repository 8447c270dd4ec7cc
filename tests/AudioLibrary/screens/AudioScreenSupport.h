#pragma once

// What the audio screen tests share: a session under the screen, whose queued work runs after
// each press (support/ScreenTest.h holds the rest).

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <gtest/gtest.h>

#include <memory>

namespace audioscreens {

using testsupport::findShown;

// A session with the audio screens' QML on top, driven by objectName as a user would.
class AudioScreenTest : public testsupport::ScreenTest<sessiontest::SessionTest> {
protected:
    // The QML (after the module's imports) with the session handed in.
    void showScene(const QString& qml, QSize size) {
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.AudioLibraryScreens\n") + qml, size);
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
};

} // namespace audioscreens
