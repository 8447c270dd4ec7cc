import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// A full-width button that opens a group of controls in a full-height sheet. A chord strip
// stays pinned at the sheet's top: the chord being edited, a cell per chord that selects it,
// the sounding chord marked; the toolbar starts and stops playback.
MechanicalButtonStyle {
    id: panel
    required property ZaveProgressionEditorModel editor
    property string title
    property string iconName
    property string identifier
    // The controls the sheet edits; made each time the sheet opens.
    property Component contentComponent
    readonly property alias presented: sheet.visible

    objectName: identifier
    compact: true
    Layout.fillWidth: true
    text: title
    symbol: iconName
    Accessible.name: title
    onClicked: sheet.open()

    ZaveSymbol {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 13
        color: ZaveStyle.mutedText
    }

    ZaveSheet {
        id: sheet
        title: panel.title
        fullHeight: true
        cancelText: panel.editor.transportRunning ? "Stop" : "Play"
        cancelName: panel.identifier + ".transport"
        doneText: "Done"
        doneName: panel.identifier + ".done"
        onCancelClicked: panel.editor.togglePlay()

        // The pinned chord strip.
        Rectangle {
            color: ZaveStyle.panelFace
            implicitHeight: strip.implicitHeight + 24
            Layout.fillWidth: true
            ColumnLayout {
                id: strip
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Text {
                    objectName: panel.identifier + ".editing"
                    text: panel.editor.editingText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                    color: ZaveStyle.ink
                    Layout.fillWidth: true
                }
                ListView {
                    id: cells
                    objectName: panel.identifier + ".strip"
                    orientation: ListView.Horizontal
                    spacing: 6
                    clip: true
                    model: panel.editor.cells
                    // Cells stand 2 points below the top: room for the focus ring.
                    implicitHeight: Math.max(52, (currentItem ? currentItem.implicitHeight : 0) + 4)
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    currentIndex: panel.editor.selectedStep
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: width / 2 - 32
                    preferredHighlightEnd: width / 2 + 32
                    highlightMoveDuration: 0
                    delegate: ZaveChordButtonStyle {
                        required property int index
                        required property string label
                        required property bool selected
                        required property bool playing
                        required property string accessibleName
                        objectName: panel.identifier + ".step." + index
                        y: 2
                        active: selected
                        id: stripCell
                        text: (index + 1) + " · " + label
                        font: ZaveStyle.controlFont(Font.Normal, true)
                        topPadding: 4
                        bottomPadding: 4
                        implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
                        implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                        Accessible.name: accessibleName
                        Accessible.description: selected ? "Selected for editing" : ""
                        onClicked: panel.editor.selectStep(index)
                        contentItem: Column {
                            spacing: 4
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: stripCell.text
                                textFormat: Text.PlainText
                                font: stripCell.font
                                color: stripCell.foreground
                            }
                            ZaveProgressionPlayingMarker {
                                anchors.horizontalCenter: parent.horizontalCenter
                                sounding: stripCell.playing
                            }
                        }
                        ZaveProgressionPlayingOutline { sounding: stripCell.playing }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ZaveStyle.rule
            }
        }
        Flickable {
            id: scroller
            objectName: panel.identifier + ".content"
            ZaveFocusReveal { flickable: scroller }
            clip: true
            contentHeight: body.implicitHeight + 32
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                id: body
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 10
                Loader {
                    active: sheet.visible
                    sourceComponent: panel.contentComponent
                    Layout.fillWidth: true
                }
            }
        }
    }
}
