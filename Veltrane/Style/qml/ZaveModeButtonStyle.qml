import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A mode key: a keycap lit red on the consoles; on the original look a dark key with a
// hairline that turns red when `active`.
T.Button {
    id: control
    property bool active: false
    property string symbol
    readonly property color foreground: ZaveStyle.isOriginal || ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight)
    opacity: pressed ? 0.7 : 1
    transform: Translate { y: control.pressed && ZaveStyle.isConsole ? 2 : 0 }
    Accessible.name: text

    ZaveFocusRing { cornerRadius: 8 }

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
            accent: ZaveStyle.red
        }
        Rectangle {
            objectName: "flatFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal
            radius: 8
            color: control.active ? ZaveStyle.red : ZaveStyle.panelFace
            border.width: 1
            border.color: control.active ? ZaveStyle.red : ZaveStyle.rule
        }
    }
}
