import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A large chord key: teal on the original look and gold when `active`; a keycap on the
// consoles. Its border shows in every theme, over the keycap too. It never moves when pressed.
T.Button {
    id: control
    property bool active: false
    property string symbol
    readonly property color foreground: ZaveStyle.isBlack ? (active ? ZaveStyle.gold : ZaveStyle.ink) : ZaveStyle.darkInk

    font: ZaveStyle.bodyFont(Font.Bold, true)
    leftPadding: 8
    rightPadding: 8
    topPadding: 10
    bottomPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(54, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: true
    opacity: pressed ? 0.8 : 1
    Accessible.name: text

    contentItem: KeyLabel {
        text: control.text
        symbol: control.symbol
        color: control.foreground
        font: control.font
    }

    background: Item {
        objectName: "face"
        ZaveConsoleKeyFace {
            anchors.fill: parent
            visible: ZaveStyle.isConsole
            active: control.active
        }
        Rectangle {
            objectName: "flatFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal
            radius: 8
            color: control.active ? ZaveStyle.gold : ZaveStyle.teal
        }
        Rectangle {
            objectName: "border"
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: control.active ? ZaveStyle.gold : Qt.rgba(ZaveStyle.sage.r, ZaveStyle.sage.g, ZaveStyle.sage.b, 0.35)
        }
        ZaveFocusRing {
            target: control
            cornerRadius: 8
        }
    }
}
