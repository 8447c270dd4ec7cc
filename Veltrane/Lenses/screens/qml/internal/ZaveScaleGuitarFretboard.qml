import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// One guitar position as a small tablature grid: high e at the top, one column per fret the
// position spans; each note a dot on its string and fret, gold on the tonic and teal
// otherwise, named or numbered by degree. Clicking a dot plays that note; the dot the scale
// preview sounds carries a ring.
Item {
    id: board
    // {string, fret, midi, label, root, name, id} per dot.
    property var dots: []
    property var columns: [0]
    property var stringLabels: ["E", "A", "D", "G", "B", "e"]
    property string previewSpot
    property bool canHear: false
    property bool compact: false
    signal play(int string, int fret)

    readonly property bool accessibilitySize: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")
    readonly property real cell: compact ? (ZaveStyle.isConsole ? 24 : 30) : (accessibilitySize ? 52 : 44)
    readonly property real columnWidth: Math.max(44, (width - 26) / Math.max(1, columns.length))
    readonly property var dotAt: {
        const map = {}
        for (const d of dots)
            map[d.id] = d
        return map
    }
    readonly property var stringNames: ["Low E", "A", "D", "G", "B", "High E"]
    readonly property color muted: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)
    readonly property color gold: ZaveStyle.palette(Qt.rgba(220 / 255, 156 / 255, 47 / 255, 1), 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette(Qt.rgba(99 / 255, 143 / 255, 130 / 255, 1), 0x789585, 0x64887C)
    readonly property color ink: ZaveStyle.palette(Qt.rgba(19 / 255, 25 / 255, 23 / 255, 1), 0x25251F, 0x25251F)
    readonly property color ringColour: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)

    implicitHeight: (cell + 2) * 6 + 30
    height: implicitHeight

    Column {
        id: labels
        width: 26
        topPadding: 4
        bottomPadding: 4
        spacing: 2
        Text {
            width: 26
            height: 22
            text: "Fret"
            font: ZaveStyle.textStyleFont("caption2")
            color: ZaveStyle.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: Math.max(1, font.pixelSize * 0.65)
            minimumPointSize: Math.max(1, font.pointSize * 0.65)
        }
        Repeater {
            model: [5, 4, 3, 2, 1, 0]
            delegate: Text {
                required property int modelData
                objectName: "scaleLens.guitar.string." + modelData
                width: 26
                height: board.cell
                text: board.stringLabels[modelData] || ""
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                color: ZaveStyle.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // Large text shrinks into the 26-point column.
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                minimumPointSize: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: board.stringNames[modelData] + " string"
            }
        }
    }

    Flickable {
        id: grid
        objectName: "scaleLens.guitar.fretboard"
        x: 26
        width: board.width - 26
        height: board.height
        contentWidth: board.columns.length * board.columnWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            topPadding: 4
            bottomPadding: 4
            spacing: 2
            Row {
                Repeater {
                    // By count: a new position of the same span reuses every cell.
                    model: board.columns.length
                    delegate: Text {
                        required property int index
                        width: board.columnWidth
                        height: 22
                        text: board.columns[index]
                        font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                        color: ZaveStyle.ink
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        minimumPointSize: 6
                    }
                }
            }
            Repeater {
                model: [5, 4, 3, 2, 1, 0]
                delegate: Row {
                    id: stringRow
                    required property int modelData
                    readonly property int string: modelData
                    Repeater {
                        model: board.columns.length
                        delegate: Item {
                            id: cellItem
                            required property int index
                            readonly property int fret: board.columns[index]
                            readonly property var dot: board.dotAt[stringRow.string + "." + fret]
                            width: board.columnWidth
                            height: board.cell
                            Rectangle {
                                // The string; the three wound strings are thicker.
                                width: parent.width
                                height: stringRow.string <= 2 ? 2 : 1
                                anchors.verticalCenter: parent.verticalCenter
                                color: board.muted
                                opacity: 0.6
                            }
                            Rectangle {
                                // The fret wire; the nut after the open column.
                                width: cellItem.fret === 0 ? 3 : 1
                                height: board.cell - 5
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                color: ZaveStyle.rule
                            }
                            T.AbstractButton {
                                id: dotButton
                                readonly property bool playing: !!cellItem.dot && board.previewSpot === cellItem.dot.id
                                readonly property real diameter: Math.min(board.columnWidth - 6, board.cell - 10)
                                visible: !!cellItem.dot
                                objectName: cellItem.dot ? "scaleLens.guitar.note." + cellItem.dot.id : ""
                                anchors.centerIn: parent
                                width: Math.min(board.columnWidth - 2, board.cell - 4)
                                height: width
                                enabled: board.canHear
                                focusPolicy: Qt.StrongFocus
                                Accessible.role: Accessible.Button
                                Accessible.name: cellItem.dot ? cellItem.dot.name : ""
                                Accessible.description: playing ? "Playing. Play this note" : "Play this note"
                                onClicked: board.play(cellItem.dot.string, cellItem.dot.fret)
                                background: Item {}
                                contentItem: Item {
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: dotButton.diameter
                                        height: width
                                        radius: width / 2
                                        color: cellItem.dot && cellItem.dot.root ? board.gold : board.teal
                                        border.width: 1.5
                                        border.color: board.ink
                                        Text {
                                            anchors.fill: parent
                                            anchors.margins: 2
                                            text: cellItem.dot ? cellItem.dot.label : ""
                                            font: ZaveStyle.system(12, Font.Bold)
                                            color: board.ink
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            fontSizeMode: Text.HorizontalFit
                                            minimumPixelSize: 7
                                        }
                                    }
                                    Rectangle {
                                        objectName: "ring"
                                        visible: dotButton.playing
                                        anchors.centerIn: parent
                                        width: dotButton.width
                                        height: width
                                        radius: width / 2
                                        color: "transparent"
                                        border.width: 3
                                        border.color: board.ringColour
                                    }
                                }
                                ZaveFocusRing { cornerRadius: width / 2 }
                            }
                        }
                    }
                }
            }
        }
    }
}
