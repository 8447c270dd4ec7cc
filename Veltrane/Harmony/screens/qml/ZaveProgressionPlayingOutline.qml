import QtQuick
import Veltrane.Style

// The gold outline around a chord cell while that chord sounds: drawn along the inside of the
// cell's edge, over its content, and never in the way of a click on the cell.
Rectangle {
    property bool sounding: false
    readonly property color playingGold: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)

    objectName: "playingOutline"
    anchors.fill: parent
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: sounding ? playingGold : "transparent"
    Accessible.ignored: true
}
