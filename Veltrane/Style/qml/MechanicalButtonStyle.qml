import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// An ordinary console key: a keycap on the consoles, a flat charcoal key on the original
// look that turns gold when `active`. `compact` gives the smaller padding of dense rows; a
// `destructive` key reads red in every theme.
T.Button {
    id: control
    property bool active: false
    property bool compact: false
    property bool destructive: false
    property string symbol
    readonly property color foreground: destructive ? ZaveStyle.red
        : ZaveStyle.isOriginal ? (active ? ZaveStyle.darkInk : ZaveStyle.ink)
        : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: compact ? 9 : 12
    rightPadding: compact ? 9 : 12
    topPadding: compact ? 5 : 8
    bottomPadding: compact ? 5 : 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    // A disabled key fades as the platform fades a disabled button.
    opacity: pressed ? 0.85 : (enabled ? 1 : 0.45)
    transform: Translate { y: control.pressed && ZaveStyle.isConsole ? 2 : 0 }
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
            radius: 6
            color: control.active ? ZaveStyle.gold : ZaveStyle.controlFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        ZaveFocusRing {
            target: control
        }
    }
}
