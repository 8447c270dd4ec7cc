import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A button that is a console key (MechanicalButtonStyle, lit when `prominent`) on the
// consoles and a bordered button (filled when `prominent`) on the original look.
T.Button {
    id: control
    property bool prominent: false
    property string symbol
    // The label stops growing at xxxLarge text unless its screen has the room (false).
    property bool limitsText: true
    readonly property color foreground: ZaveStyle.isConsole ? (ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk)
        : prominent ? ZaveStyle.darkInk : ZaveStyle.actionTint

    font: ZaveStyle.isConsole ? ZaveStyle.controlFont(Font.DemiBold, limitsText) : ZaveStyle.bodyFont(Font.Medium, limitsText)
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    opacity: pressed ? 0.85 : (enabled ? 1 : 0.45)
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
            active: control.prominent
        }
        Rectangle {
            objectName: "borderedFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal
            radius: 8
            color: control.prominent ? ZaveStyle.actionTint
                                     : Qt.rgba(ZaveStyle.actionTint.r, ZaveStyle.actionTint.g, ZaveStyle.actionTint.b, 0.16)
        }
    }
}
