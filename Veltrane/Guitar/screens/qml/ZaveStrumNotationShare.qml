import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens
import "internal"

// The sheet that draws one bar of the strum as notation and offers the image: saved as a PNG
// where the user picks, or copied. It starts preparing each time it opens.
Item {
    id: sheet
    property var pattern: null
    property QtObject playhead: null
    property bool showsCounts: true
    signal dismissed()

    // "preparing", "image" or "failed".
    property string phase: "preparing"
    property string status: ""
    visible: false
    z: 20

    function open() {
        phase = "preparing"
        status = ""
        visible = true
        Qt.callLater(prepare)
    }
    function close() { visible = false; dismissed() }
    function prepare() {
        phase = drawing.hasDrawing() ? "image" : "failed"
    }

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.close() }
    }
    ZaveEquipmentSurface {
        id: panel
        objectName: "strum.notationShare"
        x: 12
        y: 12
        width: sheet.width - 24
        height: Math.min(sheet.height - 24, content.implicitHeight + 24)
        base: ZaveStyle.panelFace
        cornerRadius: 10

        ColumnLayout {
            id: content
            x: 16
            y: 12
            width: panel.width - 32
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: "Strum notation"
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    color: ZaveStyle.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MechanicalButtonStyle {
                    objectName: "strum.notationShare.done"
                    text: "Done"
                    compact: true
                    onClicked: sheet.close()
                }
            }
            Text {
                objectName: "strum.notationShare.heading"
                Layout.fillWidth: true
                text: sheet.pattern ? sheet.pattern.title + " \u00B7 Pattern " + sheet.pattern.current : ""
                wrapMode: Text.Wrap
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: width * (sheet.showsCounts ? 328 : 276) / 1360
                color: "transparent"
                border.width: 1
                border.color: ZaveStyle.rule
                radius: 6
                ZaveStrumVisual {
                    id: drawing
                    objectName: "strum.notationShare.image"
                    anchors.fill: parent
                    pattern: sheet.pattern ? sheet.pattern : ({})
                    playhead: sheet.playhead
                    display: "notation"
                    showsCounts: sheet.showsCounts
                    capturing: true
                    ink: ZaveStyle.ink
                    muted: ZaveStyle.mutedText
                    accent: ZaveStyle.red
                    playing: ZaveStyle.gold
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Strum rhythm \u00B7 Pattern " + (sheet.pattern ? sheet.pattern.current : "")
                }
                Text {
                    anchors.centerIn: parent
                    visible: sheet.phase === "preparing"
                    text: "Preparing image"
                    font: ZaveStyle.body
                    color: ZaveStyle.mutedText
                }
            }
            Text {
                objectName: "strum.notationShare.failed"
                Layout.fillWidth: true
                visible: sheet.phase === "failed"
                text: "The notation image couldn\u2019t be created. Close this window and try again."
                wrapMode: Text.Wrap
                font: ZaveStyle.body
                color: ZaveStyle.ink
            }
            RowLayout {
                visible: sheet.phase === "image"
                spacing: 8
                MechanicalButtonStyle {
                    objectName: "strum.shareNotationImage"
                    text: "Share image"
                    symbol: "square.and.arrow.up"
                    compact: true
                    Accessible.description: "Save the image as a PNG file"
                    onClicked: picker.open()
                }
                MechanicalButtonStyle {
                    objectName: "strum.copyNotationImage"
                    text: "Copy image"
                    compact: true
                    onClicked: sheet.status = drawing.copyImage(1360) ? "Image copied" : "The image could not be copied."
                }
            }
            Text {
                objectName: "strum.notationShare.status"
                Layout.fillWidth: true
                visible: sheet.status !== ""
                text: sheet.status
                wrapMode: Text.Wrap
                font: ZaveStyle.textStyleFont("caption")
                color: ZaveStyle.mutedText
            }
        }
    }
    ZaveFileChooser {
        id: picker
        objectName: "strum.notationShare.picker"
        title: "Strum rhythm \u00B7 Pattern " + (sheet.pattern ? sheet.pattern.current : "")
        nameFilters: ["PNG image (*.png)"]
        saving: true
        suggestedName: "Strum rhythm pattern " + (sheet.pattern ? sheet.pattern.current : "") + ".png"
        onPicked: file => sheet.status = drawing.saveImage(file, 1360) ? "Image saved" : "The image could not be saved there."
    }
}
