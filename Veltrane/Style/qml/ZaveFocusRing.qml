import QtQuick
import Veltrane.Style

// The ring a kit control draws around itself while it has keyboard focus (Tab, not a click):
// put one inside the control. It follows the control's corner radius.
Rectangle {
    id: ring
    objectName: "focusRing"
    // The control whose focus it shows: its parent unless told; the ring takes its parent's rectangle.
    property Item control: parent
    property real cornerRadius: 8
    readonly property bool shown: control !== null && (control.visualFocus !== undefined ? control.visualFocus
                                                        : control.activeFocus)
    anchors.fill: parent
    anchors.margins: -3
    z: 100
    visible: shown
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: ZaveStyle.focusRing
    Accessible.ignored: true
}
