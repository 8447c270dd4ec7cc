#pragma once

// What the audio screen tests share: finding a shown item anywhere in the window (sheets and
// menus included) and screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"

#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <gtest/gtest.h>

namespace audioscreens {

inline QQuickItem* findShown(QQuickItem* start, const QString& name) {
    if (start->objectName() == name && start->isVisible())
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findShown(child, name))
            return found;
    return nullptr;
}

inline void shootEveryTheme(testsupport::QmlScene& scene, const QString& name) {
    using Theme = ZaveConsoleTheme;
    for (auto size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        ZaveAppearance::shared()->setTextSize(size);
        for (Theme theme : {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene.settle();
            const QString file = scene.screenshot(
                QStringLiteral("AudioLibraryScreens"),
                name + QLatin1Char('-') + QString::fromUtf8(styletest::themeName(theme))
                    + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest")));
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
    }
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
    scene.settle();
}

} // namespace audioscreens
