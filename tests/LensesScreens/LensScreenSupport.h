#pragma once

// What the lens screens' tests share: finding shown items by objectName anywhere in the window
// (menus open in its overlay, outside the page).

#include <QQuickItem>
#include <QString>

namespace lenstest {

inline QQuickItem* findShown(QQuickItem* start, const QString& name) {
    if (start->objectName() == name && start->isVisible())
        return start;
    for (QQuickItem* child : start->childItems())
        if (auto* found = findShown(child, name))
            return found;
    return nullptr;
}

} // namespace lenstest
