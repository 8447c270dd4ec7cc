import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The small sheet from which a strum is chosen: the saved strums ("My strums") or the ten
// starter patterns ("Strum patterns"). A row loads its pattern through the session and closes
// the sheet; "Cancel" closes it with no change.
Item {
    id: sheet
    property QtObject editor
    property bool savedOnly: false
    signal dismissed()

    readonly property var rows: savedOnly ? editor.savedStrums : editor.starters
    visible: false
    z: 20
    function open() { visible = true; cancel.forceActiveFocus() }
    function close() { visible = false; dismissed() }

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.close() }
    }
    ZaveEquipmentSurface {
        id: panel
        objectName: sheet.savedOnly ? "strum.savedSheet" : "strum.starterSheet"
        x: 12
        y: 12
        width: sheet.width - 24
        height: Math.min(sheet.height - 24, content.implicitHeight + 24)
        base: ZaveStyle.panelFace
        cornerRadius: 10

        ColumnLayout {
            id: content
            x: 12
            y: 12
            width: panel.width - 24
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    id: cancel
                    objectName: "strum.sheet.cancel"
                    text: "Cancel"
                    compact: true
                    onClicked: sheet.close()
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.savedOnly ? "My strums" : "Strum patterns"
                    horizontalAlignment: Text.AlignHCenter
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    color: ZaveStyle.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.preferredWidth: cancel.width }
            }
            Flickable {
                id: choiceScroller
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(list.implicitHeight, 420)
                ZaveFocusReveal { flickable: choiceScroller }
                contentHeight: list.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ColumnLayout {
                    id: list
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: sheet.rows
                        delegate: MechanicalButtonStyle {
                            required property var modelData
                            required property int index
                            objectName: sheet.savedOnly ? "strum.saved." + index : "strum.starter." + modelData.key
                            Layout.fillWidth: true
                            text: modelData.title
                            compact: true
                            onClicked: {
                                if (sheet.savedOnly)
                                    sheet.editor.useSaved(modelData.id)
                                else
                                    sheet.editor.useStarter(modelData.key)
                                sheet.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
