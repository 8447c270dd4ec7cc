#pragma once

// What the drum pages' tests share: screenshots of a scene in every theme at the standard and
// the largest text size, into build/screenshots/DrumsScreens.

#include "support/QmlTestSupport.h"

#include "Style/StyleTestSupport.h"

#include <QImage>

namespace drumsscreens {

inline void shootEveryTheme(testsupport::QmlScene& scene, const QString& name) {
    using Theme = ZaveConsoleTheme;
    for (auto size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        ZaveAppearance::shared()->setTextSize(size);
        for (Theme theme : {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene.settle();
            const QString file = scene.screenshot(
                QStringLiteral("DrumsScreens"),
                name + QLatin1Char('-') + QString::fromUtf8(styletest::themeName(theme))
                    + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest")));
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
    }
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    scene.settle();
}

} // namespace drumsscreens
