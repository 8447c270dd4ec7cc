import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A pop-up menu in the theme: the panel colour, a hairline border, a soft shadow.
T.Menu {
    id: menu
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding, widestRow + leftPadding + rightPadding)
    // As wide as its widest row, so no title is cut short while the window has room. Rows
    // hidden by their own `visible` count too: a closed menu reads every row as hidden.
    readonly property real widestRow: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const row = menu.itemAt(i)
            if (row)
                widest = Math.max(widest, row.implicitWidth)
        }
        return widest
    }
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 6
    margins: 8
    font: ZaveStyle.bodyFont(-1, true)

    delegate: ZaveMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Item {
        implicitWidth: 220
        implicitHeight: 44
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.margins: -2
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.22)
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: ZaveStyle.panelFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
    }
}
