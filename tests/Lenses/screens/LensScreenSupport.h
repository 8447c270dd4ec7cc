#pragma once

// What the lens screens' tests share: finding shown items by objectName anywhere in the window
// (menus open in its overlay, outside the page), and a practice run's chord lens on a page.

#include "support/QmlTestSupport.h"

#include "Common/UuidText.h"

#include <QUuid>

#include <memory>

namespace lenstest {

using testsupport::findShown;

// The chord lens of the practice run `runID` on a scrolling page of its own ("scroller"), on
// `session`, settled; null (with the scene's warnings) when it cannot be made.
inline std::unique_ptr<testsupport::QmlScene> practiceLensScene(QObject* session, const QUuid& runID) {
    auto scene = std::make_unique<testsupport::QmlScene>(
        QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\n"
                       "Flickable { id: page; objectName: \"scroller\"; property alias session: lens.session;"
                       " property alias runID: lens.runID; contentHeight: lens.implicitHeight; clip: true\n"
                       " ZavePracticeChordLens { id: lens; width: page.width } }"),
        QSize(430, 900));
    if (!scene->root())
        return scene;
    scene->root()->setProperty("session", QVariant::fromValue(session));
    scene->root()->setProperty("runID", common::uuids::upper(runID));
    scene->settle();
    return scene;
}

} // namespace lenstest
