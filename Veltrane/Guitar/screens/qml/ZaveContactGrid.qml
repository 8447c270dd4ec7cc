import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// One bar as rows of eight tappable cells, each with its count label (and an optional stroke
// label below) and filled where the slot has a contact. A tap reports the slot; the screen
// decides what changes.
Item {
    id: grid
    property var slots: []
    property var hits: []
    property color color: ZaveStyle.red
    property string title
    property var stroke: null
    property int currentSlot: -1
    property string identifierPrefix
    signal toggled(int slot)

    readonly property color cream: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)
    readonly property color amber: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    readonly property color ink: ZaveStyle.palette(Qt.color("#131917"), 0x25251F, 0x25251F)
    readonly property color empty: ZaveStyle.palette(Qt.color("#262927"), 0x42433B, 0xC6B99C)
    readonly property int rowCount: Math.floor((slots.length + 7) / 8)
    readonly property int visibleContacts: {
        let n = 0
        for (const s of slots)
            if (hits[s] === 1)
                ++n
        return n
    }

    function count(slot) {
        switch (slot % 4) {
        case 0: return String(Math.floor(slot / 4) + 1)
        case 1: return "e"
        case 2: return "&"
        default: return "a"
        }
    }

    implicitWidth: 320
    implicitHeight: rows.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: title + " full measure, " + visibleContacts + " visible contacts"
    Accessible.description: "Read beats from left to right, then down. Click a contact to change it."

    Column {
        id: rows
        width: grid.width
        spacing: 4
        Repeater {
            model: grid.rowCount
            delegate: Row {
                id: row
                required property int index
                width: grid.width
                spacing: 4
                Repeater {
                    // A count, not the slot list itself: a new list of the same slots keeps the cells.
                    model: Math.max(0, Math.min(8, grid.slots.length - row.index * 8))
                    delegate: T.AbstractButton {
                        id: cell
                        required property int index
                        readonly property int slot: grid.slots[row.index * 8 + index]
                        readonly property bool lit: grid.hits[slot] === 1
                        objectName: grid.identifierPrefix + ".step." + slot
                        width: (row.width - 4 * 7) / 8
                        implicitHeight: Math.max(36, label.implicitHeight + 8)
                        height: implicitHeight
                        focusPolicy: Qt.StrongFocus
                        checkable: false
                        Accessible.role: Accessible.Button
                        Accessible.name: grid.title + ", beat " + (Math.floor(slot / 4) + 1) + ", " + grid.count(slot)
                                         + ", " + (lit ? "contact" : "no contact")
                        Accessible.selected: lit
                        onClicked: grid.toggled(slot)
                        background: Rectangle {
                            radius: 5
                            color: cell.lit ? grid.color : grid.empty
                            border.width: grid.currentSlot === cell.slot ? 2 : 1
                            border.color: grid.currentSlot === cell.slot ? grid.amber : ZaveStyle.rule
                        }
                        contentItem: Column {
                            id: label
                            spacing: 0
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: grid.count(cell.slot)
                                font: ZaveStyle.system(11, cell.slot % 4 === 0 ? Font.Bold : Font.Normal)
                                color: cell.lit ? grid.ink : grid.cream
                                Accessible.ignored: true
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: grid.stroke !== null
                                text: grid.stroke !== null ? grid.stroke(cell.slot) : ""
                                font: ZaveStyle.system(13, Font.Bold)
                                color: cell.lit ? grid.ink : grid.cream
                                Accessible.ignored: true
                            }
                        }
                        ZaveFocusRing { cornerRadius: 5 }
                    }
                }
            }
        }
    }
}
