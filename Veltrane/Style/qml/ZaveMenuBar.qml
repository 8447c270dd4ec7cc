import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// The window's own menu bar in the theme: the panel colour with a hairline below, titles in
// the theme's ink, so the bar reads in every theme (the stock bar is white whatever the theme).
T.MenuBar {
    id: bar
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    font: ZaveStyle.bodyFont(-1, true)
    leftPadding: 4

    delegate: ZaveMenuBarItem {}

    contentItem: Row {
        spacing: bar.spacing
        Repeater {
            model: bar.contentModel
        }
    }

    background: Rectangle {
        implicitHeight: 32
        color: ZaveStyle.panelFace
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: ZaveStyle.rule
        }
    }
}
