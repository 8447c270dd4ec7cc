import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style

// A scrolling page on the theme's panel face: its content in one column at most 920 points
// wide, centred on wide windows, 16 points in from the sides and 12 from the ends.
Item {
    id: page
    default property alias content: column.data
    property alias spacing: column.spacing
    readonly property alias flickable: scroller

    ZaveConsolePanelFace {
        objectName: "panelFace"
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Dragging the page puts the keyboard away.
        onMovementStarted: Qt.inputMethod.hide()
        T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            objectName: "pageColumn"
            spacing: 10
            width: Math.max(0, Math.min(920, page.width - 32))
            x: (page.width - width) / 2
            y: 12
        }
    }

    // A control of the page that takes the focus (Tab, or a click on one half out of view) is
    // brought fully into view, with a little room around it.
    function keepInView(item) {
        if (!item || item === scroller || !page.visible)
            return
        let inside = false
        for (let at = item.parent; at && !inside; at = at.parent)
            inside = at === scroller.contentItem
        if (!inside)
            return
        const top = item.mapToItem(scroller.contentItem, 0, 0).y
        const bottom = top + Math.min(item.height, scroller.height)
        const room = 12
        let y = scroller.contentY
        if (top < y + room)
            y = top - room
        else if (bottom > y + scroller.height - room)
            y = bottom - scroller.height + room
        scroller.contentY = Math.max(0, Math.min(y, scroller.contentHeight - scroller.height))
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.keepInView(page.Window.window.activeFocusItem) }
    }
}
