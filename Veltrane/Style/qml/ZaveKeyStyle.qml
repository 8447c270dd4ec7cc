import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// What every key style shares: the label (an optional symbol and the text, in `foreground`)
// and the face behind it: a keycap on the consoles, a flat face on the original look, and an
// optional hairline over either in every theme. Each key style sets the colours, the sizes
// and how the key answers a press; a console key sinks by 2 points while pressed.
T.Button {
    id: control
    property bool active: false
    property string symbol
    property color foreground: ZaveStyle.ink
    property bool sinksWhenPressed: true

    // The keycap on the consoles.
    property bool keycapLit: active
    property bool keycapGreen: false
    property bool keepsIvory: false
    property color keycapAccent: ZaveStyle.gold

    // The flat face on the original look; a key without one shows only its label there.
    property bool hasFlatFace: true
    property real flatRadius: 6
    property color flatColor: ZaveStyle.controlFace
    property real flatBorderWidth: 0
    property color flatBorderColor: "transparent"

    // A hairline drawn over either face in every theme; none while transparent.
    property color outline: "transparent"
    // The ring round the key while it has keyboard focus.
    property bool showsFocusRing: true

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    transform: Translate { y: control.sinksWhenPressed && control.pressed && ZaveStyle.isConsole ? 2 : 0 }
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
            objectName: "keyFace"
            anchors.fill: parent
            visible: ZaveStyle.isConsole
            active: control.keycapLit
            green: control.keycapGreen
            keepsIvory: control.keepsIvory
            accent: control.keycapAccent
        }
        Rectangle {
            objectName: "flatFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal && control.hasFlatFace
            radius: control.flatRadius
            color: control.flatColor
            border.width: control.flatBorderWidth
            border.color: control.flatBorderColor
        }
        Rectangle {
            objectName: "border"
            anchors.fill: parent
            visible: control.outline.a > 0
            radius: control.flatRadius
            color: "transparent"
            border.width: 1
            border.color: control.outline
        }
        ZaveFocusRing {
            target: control.showsFocusRing ? control : null
            cornerRadius: control.flatRadius
        }
    }
}
