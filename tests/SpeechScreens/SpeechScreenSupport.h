#pragma once

// What the speech screen tests share: finding shown items and popups, and screenshots in every
// theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"

#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QImage>
#include <QQuickItem>

namespace speechscreens {

using testsupport::findPopup;
using testsupport::findShown;

// With `shown`, the page scrolls to that control first, so a large text size still shows it.
inline void shootEveryTheme(testsupport::QmlScene& scene, const QString& name, const QString& shown = {}) {
    styletest::inEveryLook(scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
        if (!shown.isEmpty()) {
            testsupport::scrollIntoView(scene.find(shown));
            scene.settle();
        }
        const QString file = scene.screenshot(QStringLiteral("SpeechScreens"), styletest::lookName(name, theme, size));
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    });
}

} // namespace speechscreens
