import QtQuick
import Veltrane.Style
import Veltrane.LensesScreens

// The chord lens as a tool page of its own (the Chord lens and Voicings tools).
ZavePage {
    id: page
    property QtObject session
    property bool initialKeyboard: false
    // The teacher's lesson bookmark, handed down by the host.
    property Component lessonBookmark: null
    objectName: "lens.page"

    ZaveLensContent {
        session: page.session
        initialKeyboard: page.initialKeyboard
        lessonBookmark: page.lessonBookmark
        scrollTo: function (item) {
            const y = item.mapToItem(page.flickable.contentItem, 0, 0).y
            page.flickable.contentY = Math.max(0, Math.min(y, page.flickable.contentHeight - page.flickable.height))
        }
    }
}
