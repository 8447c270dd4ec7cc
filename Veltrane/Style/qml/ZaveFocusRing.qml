import QtQuick
import Veltrane.Style

// The ring round a control while it has keyboard focus (Tab), in every theme.
Rectangle {
    property Item target
    property real cornerRadius: 6
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: ZaveStyle.teal
    visible: target !== null && target.visualFocus
    Accessible.ignored: true
}
