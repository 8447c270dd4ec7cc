import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A sheet a screen presents over the whole window while `shown`, its content made anew each
// time; Escape closes it, which emits `dismissed` so the presenter can put its flag back.
T.Popup {
    id: sheet
    property bool shown: false
    property alias sourceComponent: loader.sourceComponent
    signal dismissed()

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, 760) : 0
    height: parent ? parent.height - y : 0
    x: parent ? (parent.width - width) / 2 : 0
    // Below the window's transport rail (the lowest, when a tool sheet shows its own), which
    // stays in sight.
    y: 24
    onAboutToShow: {
        let below = 24
        if (parent) {
            for (const rail of ZaveStyle.shownItems(parent.Window.contentItem, "transport.railColumn", null))
                below = Math.max(below, Math.ceil(rail.mapToItem(parent, 0, rail.height).y))
        }
        y = below
    }
    T.Overlay.modal: Rectangle { color: "#80000000" }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

    background: Rectangle {
        color: ZaveStyle.pageFace
        radius: 10
    }
    contentItem: Loader {
        id: loader
        active: sheet.shown
        focus: true
    }
}
