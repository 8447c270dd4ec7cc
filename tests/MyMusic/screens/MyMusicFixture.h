#pragma once

// The My Music page of a real session on a temporary data folder and virtual time, shown in
// an offscreen window and driven through its items' objectNames.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

namespace mymusictest {

using namespace sessiontest;
using Theme = ZaveConsoleTheme;

class MyMusicTest : public SessionTest {
protected:
    MyMusicTest();
    ~MyMusicTest() override;

    // Shows the page for the session made by start() or startAndLoad().
    void showPage(QSize size = QSize(420, 900));
    // Any QML item of the scene, the page's popups and sheets included.
    QQuickItem* tryItem(const QString& objectName) const;
    QQuickItem* item(const QString& objectName) const;
    // Scrolls the page until the item shows, then clicks its centre.
    void press(const QString& objectName);
    // The same for the item named `child` inside the item named `parent`.
    void press(const QString& parent, const QString& child);
    // Replaces the text of a field as a user would: focus, select all, type.
    void typeInto(const QString& objectName, const QString& text);
    // Opens a section by its accessibility id ("library.section.Routines").
    void expand(const QString& sectionID);
    bool enabled(const QString& objectName) const;
    bool shown(const QString& objectName) const;
    QString text(const QString& objectName) const;
    // The id of a saved setup as the page's identifiers carry it.
    static QString idText(const QUuid& id);
    // A routine step the document cannot hold: every save fails until it is mended.
    void breakRoutines(qint64 minutes = 0);

    std::unique_ptr<testsupport::QmlScene> scene;

private:
    void pressItem(QQuickItem* target, const QString& what);
};

} // namespace mymusictest
