import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens
import Veltrane.TransportScreens

// The sheet in which a saved setup gets a new title. It edits a copy of the title and hands
// it to the session only on "Save name"; Done, Escape or a tap outside close it unchanged.
// It opens as soon as it is made and is meant to be made anew each time.
T.Popup {
    id: sheet
    property MyMusicModel library
    // The session the transport above the sheet plays.
    property QtObject session
    property string setupID
    // The title as stored when the sheet opened.
    property string storedTitle
    readonly property alias title: field.text

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.min(40, parent.height / 10) : 0
    width: parent ? Math.min(parent.width, 560) : 360
    height: parent ? parent.height - y : 400
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: "#80000000" }

    background: Rectangle {
        objectName: "sheetFace"
        radius: 12
        color: LibraryPalette.sheetFace
    }

    contentItem: Item {
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The drag indicator.
            Rectangle {
                objectName: "dragIndicator"
                implicitWidth: 36
                implicitHeight: 5
                radius: 2.5
                color: ZaveStyle.rule
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Layout.bottomMargin: 4
            }

            // The transport stays in reach; a tool it opens closes the sheet first, unchanged.
            ZaveModalTransport {
                objectName: "setup.rename.transport"
                session: sheet.session
                close: function () { sheet.close() }
                Layout.fillWidth: true
            }

            // The navigation bar: the inline title and Done.
            Rectangle {
                objectName: "navigationBar"
                color: ZaveStyle.palette("#1B1F1D", 0x30312D, 0xD7CCB4)
                implicitHeight: Math.max(48, done.implicitHeight + 8)
                Layout.fillWidth: true
                Text {
                    objectName: "navigationTitle"
                    anchors.centerIn: parent
                    text: "Rename setup"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: ZaveStyle.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MechanicalButtonStyle {
                    id: done
                    objectName: "setup.rename.done"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Done"
                    compact: true
                    onClicked: sheet.close()
                }
            }

            ZavePage {
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    ZaveInputField {
                        id: field
                        objectName: "setup.rename.title"
                        placeholderText: "Setup name"
                        Accessible.name: "Setup name"
                        Layout.fillWidth: true
                        // Return saves nothing: only "Save name" renames.
                    }
                    IconButton {
                        objectName: "setup.rename.clear"
                        symbol: "xmark.circle.fill"
                        color: LibraryPalette.muted
                        enabled: field.text !== ""
                        Accessible.name: "Clear setup name"
                        onClicked: {
                            field.text = ""
                            field.forceActiveFocus()
                        }
                    }
                }
                MechanicalButtonStyle {
                    objectName: "setup.rename.save"
                    text: "Save name"
                    active: true
                    enabled: sheet.library !== null && sheet.library.canEdit && !sheet.library.isBlank(field.text)
                    onClicked: {
                        sheet.library.renameSetup(sheet.setupID, field.text)
                        sheet.close()
                    }
                }
            }
        }

        // Help asked for on the sheet shows over the sheet, not under it.
        ZaveHelpOverlay {
            objectName: "setup.rename.helpOverlay"
            anchors.fill: parent
        }
    }

    Component.onCompleted: {
        field.text = storedTitle
        open()
    }
}
