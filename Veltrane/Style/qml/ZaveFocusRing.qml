import QtQuick
import Veltrane.Style

// The ring round a control while it has keyboard focus (Tab, not a click), in every theme. Put
// one inside the control, or inside its background with `target` naming the control; it takes
// the rectangle of what it is placed in and follows its corner radius. Every control holds one
// and few are ever shown, so the ring is drawn only while it shows.
Loader {
    id: ring
    objectName: "focusRing"
    // The control whose focus it shows: its parent unless told.
    property Item target: parent
    property real cornerRadius: 6
    readonly property bool shown: target !== null && (target.visualFocus !== undefined ? target.visualFocus
                                                      : target.activeFocus)
    anchors.fill: parent
    anchors.margins: -3
    z: 100
    visible: shown
    active: shown
    sourceComponent: Rectangle {
        radius: ring.cornerRadius + 3
        color: "transparent"
        border.width: 2
        border.color: ZaveStyle.focusRing
    }
}
