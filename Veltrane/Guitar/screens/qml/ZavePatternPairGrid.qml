import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens

// Patterns A and B one above the other, each under a header that says which one is playing
// and which one is being edited; the playing cell carries a ring while the transport runs.
Column {
    id: pair
    property var slots: []
    property var a: []
    property var b: []
    property var chain: ["A", "B"]
    property string selected: "A"
    property color color: ZaveStyle.red
    property string title
    property var stroke: null
    property var strokeForBar: null
    property QtObject playhead: null
    signal toggled(string bar, int slot)

    readonly property string sounding: bars.sounding
    readonly property color cream: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)
    readonly property color amber: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)

    spacing: 6

    ZavePatternPlayhead {
        id: bars
        playhead: pair.playhead
        chain: pair.chain
    }

    Repeater {
        model: ["A", "B"]
        delegate: Column {
            id: block
            required property string modelData
            readonly property string bar: modelData
            readonly property bool isSounding: pair.sounding === bar
            width: pair.width
            spacing: 2
            Row {
                objectName: pair.title.toLowerCase() + ".measure." + block.bar
                spacing: 6
                Accessible.role: Accessible.Heading
                Accessible.name: block.bar + (badge.text !== "" ? ", " + badge.text : "")
                Text {
                    text: block.bar
                    font: ZaveStyle.system(12, Font.Bold)
                    color: block.isSounding ? pair.amber : pair.cream
                }
                Text {
                    id: badge
                    objectName: "badge"
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.isSounding ? "Playing" : pair.selected === block.bar ? "Editing" : ""
                    font: ZaveStyle.system(11, block.isSounding ? Font.DemiBold : Font.Normal)
                    color: block.isSounding ? pair.amber : pair.cream
                }
            }
            ZaveContactGrid {
                width: block.width
                slots: pair.slots
                hits: block.bar === "A" ? pair.a : pair.b
                color: pair.color
                title: pair.title + " " + block.bar
                stroke: pair.strokeForBar !== null ? (slot => pair.strokeForBar(block.bar, slot)) : pair.stroke
                currentSlot: block.isSounding ? bars.slot : -1
                identifierPrefix: pair.title.toLowerCase() + (block.bar === "A" ? "" : ".B")
                onToggled: slot => pair.toggled(block.bar, slot)
            }
        }
    }
}
