import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// What a saved wrap-up offers to other programs: its text and its lesson file or link, to copy
// or to save as a file. Shown while `shareID` names items; closing it reports `dismissed`.
Popup {
    id: sheet
    property string shareID
    property string text
    property url url
    readonly property bool isFile: url.toString().startsWith("file:")
    signal dismissed()
    signal copyRequested()
    signal saveRequested(url destination)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
    modal: true
    focus: true
    padding: 18
    closePolicy: Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: "#80000000" }
    visible: shareID !== ""
    onClosed: if (shareID !== "") sheet.dismissed()

    background: Rectangle {
        radius: 12
        color: ZaveStyle.raisedFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            text: sheet.isFile ? "Share saved wrap-up" : "Share saved lesson link"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ZaveOverflowScroller {
            id: scroller
            implicitHeight: shared.implicitHeight
            contentHeight: shared.implicitHeight
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextEdit {
                id: shared
                objectName: sheet.objectName + ".text"
                width: scroller.width
                text: sheet.isFile ? sheet.text : sheet.text + "\n" + sheet.url.toString()
                readOnly: true
                selectByMouse: true
                activeFocusOnTab: false
                textFormat: TextEdit.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                selectionColor: ZaveStyle.gold
                selectedTextColor: ZaveStyle.darkInk
                wrapMode: TextEdit.Wrap
            }
        }
        ZaveControlGroup {
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: sheet.objectName + ".copy"
                text: sheet.isFile ? "Copy text" : "Copy link"
                compact: true
                onClicked: sheet.copyRequested()
            }
            MechanicalButtonStyle {
                objectName: sheet.objectName + ".save"
                visible: sheet.isFile
                text: "Save lesson file\u2026"
                symbol: "square.and.arrow.down"
                compact: true
                onClicked: {
                    if (!picker.dialog)
                        picker.dialog = picker.dialogComponent.createObject(picker)
                    picker.dialog.open()
                }
            }
            MechanicalButtonStyle {
                objectName: sheet.objectName + ".done"
                text: "Done"
                active: true
                compact: true
                onClicked: sheet.close()
            }
        }
    }

    Item {
        id: picker
        visible: false
        property var dialog: null
        readonly property Component dialogComponent: Component {
            FileDialog {
                objectName: sheet.objectName + ".dialog"
                title: "Save lesson file"
                nameFilters: ["Lesson (*.vtlesson)"]
                fileMode: FileDialog.SaveFile
                onAccepted: sheet.saveRequested(selectedFile)
            }
        }
    }
}
