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
    // Tab never leaves the keyboard on a control below the fold.
    ZaveFocusReveal { flickable: scroller }
}
