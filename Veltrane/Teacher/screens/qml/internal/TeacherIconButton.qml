import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A borderless symbol button whose whole 44 × 44 frame takes the click; its accessible name
// is set by the host.
T.AbstractButton {
    id: control
    property string symbol
    property color tint: ZaveStyle.actionTint
    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    opacity: pressed ? 0.7 : (enabled ? 1 : 0.45)
    contentItem: ZaveSymbol {
        objectName: "symbol"
        name: control.symbol
        size: 22
        color: control.tint
    }
    background: Item { ZaveFocusRing { target: control } }
}
