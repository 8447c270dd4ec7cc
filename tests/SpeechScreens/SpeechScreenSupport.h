#pragma once

// What the speech screen tests share: finding shown items and popups, and screenshots in every
// theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"

#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QImage>
#include <QQuickItem>

namespace speechscreens {

inline QQuickItem* findShown(QQuickItem* start, const QString& name) {
    if (!start->isVisible())
        return nullptr;
    if (start->objectName() == name)
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findShown(child, name))
            return found;
    return nullptr;
}

// A popup (dialog, menu) is an object beside the items of the page that declares it.
inline QObject* findPopup(QQuickItem* start, const QString& name) {
    if (auto* found = start->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return found;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findPopup(child, name))
            return found;
    return nullptr;
}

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
