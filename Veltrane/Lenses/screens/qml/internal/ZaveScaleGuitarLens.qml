import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LensesScreens

// The guitar face of the scale lens: one position of the chosen family at a time on the
// fretboard, with the menu of every position, previous and next, the label and rate choices,
// Hear and the legend. The panel's model holds the position, labels and rate.
ColumnLayout {
    id: lens
    required property ZaveScaleLensPanelModel model
    // The panel's compact selectors, at the start of the controls row.
    property Component compactSelectors
    // A short window: fretboard and controls side by side.
    property bool compact: false
    // The teacher's lesson bookmark for the shown position, from the panel's host.
    property Component lessonBookmark: null

    readonly property color legendColour: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)
    readonly property color menuColour: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)

    spacing: 8
    Layout.fillWidth: true

    Text {
        objectName: "scaleLens.guitar.empty"
        visible: lens.model.positionCount === 0
        text: "No complete guitar position is available for this scale."
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // The selectors beside the position and its arrows; at the largest text sizes on a row of
    // their own, above them.
    Component {
        id: controlsRow
        GridLayout {
            columns: ZaveStyle.largeText ? 3 : 4
            columnSpacing: 4
            rowSpacing: 4
            Loader {
                sourceComponent: lens.compactSelectors
                Layout.preferredWidth: item ? item.implicitWidth : 0
                Layout.columnSpan: ZaveStyle.largeText ? 3 : 1
            }
            T.Button {
                id: shapeButton
                objectName: "scaleLens.guitar.choosePosition"
                Layout.fillWidth: true
                implicitHeight: Math.max(44, shapeColumn.implicitHeight)
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: lens.model.patternLabel
                Accessible.description: lens.model.counterText
                background: Item { ZaveFocusRing { target: shapeButton } }
                contentItem: Item {}
                onClicked: positionMenu.open()
                ColumnLayout {
                    id: shapeColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    RowLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        Text {
                            objectName: "scaleLens.guitar.shape"
                            text: lens.model.patternLabel
                            font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                            color: lens.menuColour
                            // At the largest text sizes a long title wraps beside the arrows
                            // rather than being shrunk and cut.
                            fontSizeMode: ZaveStyle.largeText ? Text.FixedSize : Text.HorizontalFit
                            minimumPixelSize: Math.max(1, font.pixelSize * 0.7)
                            minimumPointSize: Math.max(1, font.pointSize * 0.7)
                            wrapMode: ZaveStyle.largeText ? Text.Wrap : Text.NoWrap
                            elide: ZaveStyle.largeText ? Text.ElideNone : Text.ElideRight
                            maximumLineCount: ZaveStyle.largeText ? 3 : 1
                            Layout.fillWidth: true
                            Layout.maximumWidth: implicitWidth
                        }
                        ZaveSymbol { name: "chevron.down"; size: 9; color: lens.menuColour }
                    }
                    Text {
                        objectName: "scaleLens.guitar.frets"
                        text: lens.model.counterText
                        font: ZaveStyle.textStyleFont("caption2")
                        color: lens.legendColour
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                ScaleMenu {
                    id: positionMenu
                    objectName: "scaleLens.guitar.positions"
                    y: shapeButton.height
                    options: () => lens.model.positionOptions
                    onChosen: id => lens.model.choosePosition(parseInt(id))
                }
            }
            LensArrow {
                objectName: "scaleLens.guitar.lower"
                symbol: "chevron.left"
                Accessible.name: "Previous position"
                enabled: lens.model.positionCount > 0 && lens.model.shownIndex > 0
                opacity: enabled ? 1 : 0.35
                onClicked: lens.model.previousPosition()
            }
            LensArrow {
                objectName: "scaleLens.guitar.higher"
                symbol: "chevron.right"
                Accessible.name: "Next position"
                enabled: lens.model.shownIndex < lens.model.positionCount - 1
                opacity: enabled ? 1 : 0.35
                onClicked: lens.model.nextPosition()
            }
        }
    }
    Component {
        id: choices
        RowLayout {
            spacing: 6
            ZaveScaleLabelChoice {
                identifier: "scaleLens.guitar.labels"
                label: "Fretboard labels"
                showsDegrees: lens.model.showsDegrees
                onChose: degrees => lens.model.showsDegrees = degrees
            }
            ZaveScaleRateChoice {
                identifier: "scaleLens.guitar.rate"
                beatsPerNote: lens.model.beatsPerNote
                onChose: beats => lens.model.beatsPerNote = beats
            }
        }
    }
    Component {
        id: hearButton
        ZaveScaleHearButton {
            identifier: "scaleLens.guitar.hear"
            previewing: lens.model.isScalePreview
            canHear: lens.model.canHear
            onHearRequested: lens.model.hearGuitar()
        }
    }
    Component {
        id: fretboard
        ZaveScaleGuitarFretboard {
            dots: lens.model.dots
            columns: lens.model.fretColumns
            previewSpot: lens.model.previewSpot
            canHear: lens.model.canHear
            compact: lens.compact
            onPlay: (string, fret) => lens.model.playSpot(string, fret)
        }
    }

    ColumnLayout {
        objectName: "scaleLens.guitar.workspace"
        visible: lens.model.positionCount > 0
        spacing: 6
        Layout.fillWidth: true

        // The shown position as a lesson material, at the trailing end above the controls.
        ZaveLessonBookmarkSlot {
            objectName: "scaleLens.guitar.lessonBookmark"
            bookmark: lens.lessonBookmark
            title: lens.model.positionBookmarkTitle
            target: lens.model.positionTargetValue
            buttonTitle: "Position → lesson"
            Layout.alignment: Qt.AlignRight
        }
        // Stacked: controls, fretboard, choices with Hear.
        ColumnLayout {
            visible: !lens.compact
            spacing: 6
            Layout.fillWidth: true
            Loader { sourceComponent: lens.compact ? null : controlsRow; Layout.fillWidth: true }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZaveStyle.rule }
            Loader { sourceComponent: lens.compact ? null : fretboard; Layout.fillWidth: true }
            // Hear beside the choices; at the largest text sizes below them.
            GridLayout {
                id: choiceRow
                columns: ZaveStyle.largeText ? 1 : 2
                columnSpacing: 6
                rowSpacing: 6
                Layout.fillWidth: true
                Loader { sourceComponent: lens.compact ? null : choices; Layout.fillWidth: true }
                Loader {
                    sourceComponent: lens.compact ? null : hearButton
                    Layout.fillWidth: ZaveStyle.largeText
                    Layout.preferredWidth: ZaveStyle.largeText ? -1 : (choiceRow.width - 12) / 3
                }
            }
        }
        // Side by side in a short window.
        RowLayout {
            visible: lens.compact
            spacing: 8
            Layout.fillWidth: true
            Loader { sourceComponent: lens.compact ? fretboard : null; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
            ColumnLayout {
                spacing: 6
                Layout.preferredWidth: 240
                Layout.alignment: Qt.AlignTop
                Loader { sourceComponent: lens.compact ? controlsRow : null; Layout.fillWidth: true }
                Loader { sourceComponent: lens.compact ? choices : null; Layout.fillWidth: true }
                Loader { sourceComponent: lens.compact ? hearButton : null; Layout.fillWidth: true }
            }
        }
        Text {
            objectName: "scaleLens.guitar.legend"
            text: "Gold: root · Teal: scale tone · Outline: playing"
            font: ZaveStyle.textStyleFont("caption2")
            color: lens.legendColour
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
