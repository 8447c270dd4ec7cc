import QtQuick
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.GuitarScreens

// A chord on a fretted instrument (guitar, ukulele or bass), in one of two looks: a grid of
// frets 0 to 24 that scrolls sideways and marks every location of every chord tone, or a
// compact chord box of one exact fingering. Every cell of the grid and every played note of
// the box plays its note when tapped; nothing else here acts.
Item {
    id: board
    property QtObject session
    // Open-string MIDI notes in tuning order (lowest-listed string first).
    property var tuning: []
    // Pitch classes of the chord, or of its context when one is set; and the chord's root.
    property var chordTones: []
    property int root: 0
    // The chord box's fingering: one fret per string in tuning order, null for a string not
    // played; empty draws nothing.
    property var fingering: []
    property bool showsAllLocations: true
    property real fretWidth: 44
    property real stringHeight: 30
    readonly property alias model: fretModel

    readonly property int labelWidth: 48
    readonly property int headerHeight: 24
    readonly property int fretCount: 25

    implicitWidth: showsAllLocations ? labelWidth + fretCount * fretWidth : 320
    implicitHeight: showsAllLocations ? headerHeight + tuning.length * stringHeight : 230

    ZaveFretboardModel {
        id: fretModel
        session: board.session
        tuning: board.tuning
        chordTones: board.chordTones
        root: board.root
        fingering: board.fingering
    }

    Loader {
        anchors.fill: parent
        sourceComponent: board.showsAllLocations ? gridLook : boxLook
    }

    // ---- Every location of every chord tone ----
    Component {
        id: gridLook
        Row {
            id: grid
            // Read once per change: every string row looks itself up in it.
            readonly property var rows: fretModel.rows

            Column {
                width: board.labelWidth
                Text {
                    width: board.labelWidth
                    height: board.headerHeight
                    text: "Fret"
                    font: ZaveStyle.textStyleFont("caption2")
                    color: ZaveFretPalette.parchment
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    maximumLineCount: 1
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.65))
                    minimumPointSize: Math.max(1, font.pointSize * 0.65)
                    Accessible.ignored: true
                }
                Repeater {
                    model: grid.rows.length
                    delegate: Text {
                        required property int index
                        readonly property var row: grid.rows[index]
                        objectName: "lens.stringLabel." + index
                        width: board.labelWidth
                        height: board.stringHeight
                        text: row ? row.name : ""
                        font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                        color: ZaveFretPalette.parchment
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        maximumLineCount: 1
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row ? row.accessibleName : ""
                    }
                }
            }

            Flickable {
                id: scroller
                objectName: "lens.fretboard"
                width: Math.max(0, board.width - board.labelWidth)
                height: board.headerHeight + grid.rows.length * board.stringHeight
                contentWidth: board.fretCount * board.fretWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Accessible.role: Accessible.Grouping
                Accessible.name: "All note locations, frets zero through 24"

                // Brings the nut into view once the grid is laid out: fret 0 to the centre,
                // which at the start of the range leaves the grid at its left end.
                NumberAnimation {
                    id: toNut
                    target: scroller
                    property: "contentX"
                    duration: 200
                    easing.type: Easing.OutQuad
                }
                function showNut() {
                    const centred = board.fretWidth / 2 - width / 2
                    toNut.to = Math.max(0, Math.min(centred, contentWidth - width))
                    toNut.restart()
                }
                Component.onCompleted: Qt.callLater(showNut)
                // A cell reached with Tab scrolls into view.
                function reveal(item) {
                    const x = item.mapToItem(contentItem, 0, 0).x
                    if (x < contentX)
                        contentX = x
                    else if (x + item.width > contentX + width)
                        contentX = Math.min(contentWidth - width, x + item.width - width)
                }

                Column {
                    Row {
                        Repeater {
                            model: board.fretCount
                            delegate: Text {
                                required property int index
                                width: board.fretWidth
                                height: board.headerHeight
                                text: index
                                font: ZaveStyle.adjusted(ZaveStyle.system(11, Font.Medium), { family: ZaveStyle.monoFamily })
                                color: ZaveFretPalette.fretInk
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                Accessible.ignored: true
                            }
                        }
                    }
                    Grid {
                        columns: board.fretCount
                        Repeater {
                            // A new chord updates only the cells it changes; the same
                            // instrument keeps every cell.
                            model: fretModel.cells
                            delegate: T.AbstractButton {
                                id: cell
                                required property int note
                                required property string noteLabel
                                required property bool tone
                                required property bool rootNote
                                required property string cellName
                                required property string cellValue
                                required property int stringRow
                                required property int fret
                                readonly property string accessibleValue: cellValue
                                readonly property real thickness: grid.rows[stringRow] ? grid.rows[stringRow].thickness : 1
                                objectName: "lens.fret." + stringRow + "." + fret
                                width: board.fretWidth
                                height: board.stringHeight
                                focusPolicy: Qt.StrongFocus
                                Accessible.role: Accessible.Button
                                Accessible.name: cellName
                                onClicked: fretModel.hear(note)
                                onActiveFocusChanged: if (activeFocus) scroller.reveal(cell)

                                background: Item {
                                    Rectangle {
                                        // The string.
                                        objectName: "string"
                                        width: parent.width
                                        height: cell.thickness
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: ZaveFretPalette.fretInk
                                        opacity: 0.45
                                    }
                                    ZaveFretNoteMarker {
                                        objectName: "marker"
                                        visible: cell.tone
                                        anchors.centerIn: parent
                                        label: cell.noteLabel
                                        fillColor: cell.rootNote ? ZaveFretPalette.rootGold : ZaveFretPalette.chordTeal
                                        diameter: 27
                                        filled: true
                                    }
                                    Rectangle {
                                        // The fret wire; the nut after the open strings.
                                        objectName: "wire"
                                        width: cell.fret === 0 ? 3 : 1
                                        height: parent.height
                                        anchors.right: parent.right
                                        color: ZaveStyle.rule
                                    }
                                    ZaveFocusRing {
                                        target: cell
                                        cornerRadius: 4
                                        anchors.margins: 1
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- One fingering as a chord box ----
    // Its marks stop growing with the text size where the box has no more room (xxxLarge).
    Component {
        id: boxLook
        Item {
            id: box
            objectName: "lens.fretboard.compact"
            readonly property var marks: fretModel.marks
            readonly property int strings: board.tuning.length
            readonly property real boxWidth: Math.min(320, width)
            readonly property real x0: (width - boxWidth) / 2 + 36
            readonly property real x1: (width - boxWidth) / 2 + boxWidth - 20
            readonly property real gap: strings >= 3 ? (x1 - x0) / (strings - 1) : x1 - x0
            readonly property real y0: 30
            readonly property int base: fretModel.baseFret
            readonly property int frets: fretModel.boxFretCount
            readonly property real spacing: 160 / frets
            function stringX(i) { return x0 + i * gap }

            Accessible.role: Accessible.Grouping

            Item {
                anchors.fill: parent
                visible: fretModel.hasFingering

                Repeater {
                    model: box.strings
                    delegate: Rectangle {
                        // The string.
                        required property int index
                        x: box.stringX(index) - 0.5
                        y: box.y0
                        width: 1
                        height: 160
                        color: ZaveStyle.rule
                    }
                }
                Repeater {
                    model: box.frets + 1
                    delegate: Rectangle {
                        // A fret line; the nut when the box starts at fret 1.
                        required property int index
                        objectName: "boxFret." + index
                        readonly property real thickness: index === 0 && box.base === 1 ? 3 : 1
                        x: box.x0
                        y: box.y0 + index * box.spacing - thickness / 2
                        width: box.x1 - box.x0
                        height: thickness
                        color: ZaveStyle.rule
                    }
                }
                Text {
                    objectName: "lens.fretboard.baseFret"
                    readonly property real centreX: box.x0 - 20
                    readonly property real centreY: box.y0 + box.spacing / 2
                    x: centreX - width / 2
                    y: centreY - height / 2
                    text: box.base
                    font: ZaveStyle.compact(0, "body")
                    color: ZaveFretPalette.parchment
                    Accessible.ignored: true
                }
                Repeater {
                    model: box.marks.length
                    delegate: Item {
                        id: stringMarks
                        required property int index
                        readonly property var mark: box.marks[index]
                        readonly property real x0: box.stringX(stringMarks.index)

                        Text {
                            // A string not played.
                            objectName: "lens.fingering.muted." + stringMarks.index
                            visible: stringMarks.mark.kind === "muted"
                            x: stringMarks.x0 - width / 2
                            y: box.y0 - 14 - height / 2
                            text: "×"
                            font: ZaveStyle.compact(0, "body")
                            color: ZaveFretPalette.parchment
                            Accessible.ignored: true
                        }
                        T.AbstractButton {
                            id: note
                            readonly property bool played: stringMarks.mark.kind === "open"
                                                           || stringMarks.mark.kind === "pressed"
                            readonly property bool open: stringMarks.mark.kind === "open"
                            readonly property color tint: stringMarks.mark.root ? ZaveFretPalette.rootGold
                                                                                : ZaveFretPalette.chordTeal
                            visible: played
                            enabled: played
                            objectName: played ? "lens.fingering.note." + stringMarks.index + "." + stringMarks.mark.fret : ""
                            width: 30
                            height: 30
                            x: stringMarks.x0 - 15
                            y: (open ? box.y0 - 14 : box.y0 + box.spacing * (stringMarks.mark.fret - box.base + 0.5)) - 15
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.Button
                            Accessible.name: stringMarks.mark.accessibleName
                            onClicked: fretModel.hear(stringMarks.mark.note)

                            background: Item {
                                Rectangle {
                                    objectName: "dot"
                                    visible: !note.open
                                    anchors.centerIn: parent
                                    width: 24
                                    height: 24
                                    radius: 12
                                    color: note.tint
                                }
                                Text {
                                    visible: note.open
                                    anchors.centerIn: parent
                                    text: "○"
                                    font: ZaveStyle.compact(0, "body")
                                    color: note.tint
                                }
                                Rectangle {
                                    objectName: "bassRing"
                                    visible: stringMarks.mark.bass
                                    anchors.centerIn: parent
                                    width: 24
                                    height: 24
                                    radius: 12
                                    color: "transparent"
                                    border.width: 2
                                    border.color: ZaveFretPalette.bassRed
                                }
                                ZaveFocusRing {
                                    target: note
                                    cornerRadius: 12
                                }
                            }
                        }
                        Text {
                            objectName: "lens.stringLabel." + stringMarks.index
                            x: stringMarks.x0 - width / 2
                            y: box.y0 + 180 - height / 2
                            text: stringMarks.mark.name
                            font: ZaveStyle.textStyleFont("caption")
                            color: ZaveFretPalette.parchment
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
        }
    }
}
