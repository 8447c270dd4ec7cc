import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A full-width row that leads somewhere: symbol, title and a chevron. On the original look a
// panel row with a stripe of `color` and a bottom rule; on the consoles an ivory keycap.
// A tap emits `clicked`.
Item {
    id: shortcut
    property string title
    property string icon
    property color color: ZaveStyle.gold
    readonly property alias pressed: button.pressed
    readonly property color foreground: ZaveStyle.isOriginal || ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk
    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    Layout.fillWidth: true

    T.Button {
        id: button
        anchors.fill: parent
        text: shortcut.title
        font: ZaveStyle.controlFont(Font.DemiBold, true)
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(54, implicitContentHeight + topPadding + bottomPadding)
        opacity: pressed ? 0.75 : 1
        Accessible.name: shortcut.title
        onClicked: shortcut.clicked()
        ZaveFocusRing { cornerRadius: 6 }

        contentItem: RowLayout {
            spacing: 8
            ZaveSymbol {
                objectName: "icon"
                name: shortcut.icon
                size: 15
                color: ZaveStyle.isOriginal || ZaveStyle.isBlack ? shortcut.color : ZaveStyle.darkInk
            }
            Text {
                objectName: "title"
                text: shortcut.title
                textFormat: Text.PlainText
                font: button.font
                color: shortcut.foreground
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveSymbol {
                objectName: "chevron"
                name: "chevron.right"
                size: 9
                color: ZaveStyle.isOriginal ? ZaveStyle.mutedText : shortcut.foreground
                opacity: ZaveStyle.isOriginal ? 1 : 0.65
            }
        }

        background: Item {
            objectName: "face"
            ZaveConsoleKeyFace {
                anchors.fill: parent
                visible: ZaveStyle.isConsole
            }
            Rectangle {
                objectName: "flatFace"
                anchors.fill: parent
                visible: ZaveStyle.isOriginal
                radius: 3
                color: ZaveStyle.panelFace
            }
            Rectangle {
                objectName: "stripe"
                visible: ZaveStyle.isOriginal
                width: 4
                height: parent.height
                color: shortcut.color
            }
            Rectangle {
                objectName: "bottomRule"
                visible: ZaveStyle.isOriginal
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: ZaveStyle.rule
            }
        }
    }
}
