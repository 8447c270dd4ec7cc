import QtQuick
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.GuitarScreens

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
    // The columns are consecutive frets; a position of another span only moves these two.
    readonly property int firstFret: columns.length > 0 ? columns[0] : 0
    readonly property int columnCount: Math.max(1, columns.length)
    // The column of string names, as wide as its "Fret" heading needs at the text size.
    readonly property real labelWidth: Math.max(26, Math.ceil(ZaveStyleResolver.advanceWidth(ZaveStyle.textStyleFont("caption2"), "Fret")) + 4)
    readonly property real columnWidth: Math.max(44, (width - labelWidth) / columnCount)
    // The dots as a plain list in reading order (high e first, then up the neck), read once
    // per position: the buttons below are a fixed pool that takes them in that order.
    readonly property var dotList: {
        const out = []
        const n = dots.length
        for (let i = 0; i < n; ++i)
            out.push(dots[i])
        out.sort((a, b) => (b.string - a.string) || (a.fret - b.fret))
        return out
    }
    function rowTop(row) { return 4 + 22 + 2 + row * (cell + 2) }
    readonly property var stringNames: ["Low E", "A", "D", "G", "B", "High E"]
    readonly property color muted: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)
    readonly property color gold: ZaveStyle.palette(Qt.rgba(220 / 255, 156 / 255, 47 / 255, 1), 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette(Qt.rgba(99 / 255, 143 / 255, 130 / 255, 1), 0x789585, 0x64887C)
    readonly property color ringColour: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)

    implicitHeight: (cell + 2) * 6 + 30
    height: implicitHeight

    Column {
        id: labels
        width: board.labelWidth
        topPadding: 4
        bottomPadding: 4
        spacing: 2
        Text {
            width: board.labelWidth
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
                width: board.labelWidth
                height: board.cell
                text: board.stringLabels[modelData] || ""
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                color: ZaveStyle.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // Large text shrinks into the column.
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
        x: board.labelWidth
        width: board.width - board.labelWidth
        height: board.height
        contentWidth: board.columnCount * board.columnWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Fret numbers over their columns.
        Repeater {
            model: board.columnCount
            delegate: Text {
                required property int index
                x: index * board.columnWidth
                y: 4
                width: board.columnWidth
                height: 22
                text: board.firstFret + index
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                color: ZaveStyle.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                minimumPointSize: 6
            }
        }
        // The strings, high e at the top; the three wound strings are thicker.
        Repeater {
            model: 6
            delegate: Rectangle {
                required property int index
                readonly property int string: 5 - index
                width: grid.contentWidth
                height: string <= 2 ? 2 : 1
                y: board.rowTop(index) + (board.cell - height) / 2
                color: board.muted
                opacity: 0.6
            }
        }
        // A fret wire closes each column; the nut after the open column.
        Repeater {
            model: board.columnCount
            delegate: Rectangle {
                required property int index
                width: board.firstFret + index === 0 ? 3 : 1
                x: (index + 1) * board.columnWidth - width
                y: board.rowTop(0) + 2.5
                height: board.rowTop(5) + board.cell - 2.5 - y
                color: ZaveStyle.rule
            }
        }
        // The dots: a pool of buttons kept across positions, each showing the dot at its place
        // in the list, so a new scale, mode or position rewrites a few bindings and makes
        // nothing.
        Repeater {
            model: Math.max(24, board.dotList.length)
            delegate: T.AbstractButton {
                id: dotButton
                required property int index
                readonly property var dot: index < board.dotList.length ? board.dotList[index] : null
                readonly property bool playing: !!dot && board.previewSpot === dot.id
                readonly property real diameter: Math.min(board.columnWidth - 6, board.cell - 10)
                visible: !!dot
                objectName: dot ? "scaleLens.guitar.note." + dot.id : ""
                width: Math.min(board.columnWidth - 2, board.cell - 4)
                height: width
                x: (dot ? dot.fret - board.firstFret : 0) * board.columnWidth + (board.columnWidth - width) / 2
                y: board.rowTop(dot ? 5 - dot.string : 0) + (board.cell - height) / 2
                enabled: board.canHear
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: dot ? dot.name : ""
                Accessible.description: playing ? "Playing. Play this note" : "Play this note"
                onClicked: board.play(dot.string, dot.fret)
                background: Item {}
                contentItem: Item {
                    ZaveFretNoteMarker {
                        anchors.centerIn: parent
                        diameter: dotButton.diameter
                        label: dotButton.dot ? dotButton.dot.label : ""
                        fillColor: dotButton.dot && dotButton.dot.root ? board.gold : board.teal
                        filled: true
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
