import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A power switch or other on/off key. A `prominent` key is the main key of its group: red on
// the original look, always lit on Black's dark caps, a green key on Cream. The style sets no
// font, padding or size: the label brings its own.
T.Button {
    id: control
    property bool prominent: false
    property bool active: false
    property string symbol
    readonly property color foreground: ZaveStyle.isOriginal ? (active && !prominent ? ZaveStyle.darkInk : ZaveStyle.ink)
        : ZaveStyle.isBlack ? ZaveStyle.ink
        : ZaveStyle.isCream && prominent ? ZaveStyle.onDark : ZaveStyle.darkInk

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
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
            objectName: "keyFace"
            anchors.fill: parent
            visible: ZaveStyle.isConsole
            active: control.active || (ZaveStyle.isBlack && control.prominent)
            green: control.prominent && ZaveStyle.isCream
            keepsIvory: false
            accent: control.prominent ? ZaveStyle.teal : ZaveStyle.gold
        }
        Rectangle {
            objectName: "flatFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal
            radius: control.prominent ? 10 : 6
            color: control.prominent ? ZaveStyle.red : (control.active ? ZaveStyle.gold : ZaveStyle.controlFace)
        }
    }
}
