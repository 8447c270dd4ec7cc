import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style

// A modal question with one action and Cancel. Either button closes it; only the action
// emits `confirmed`.
Popup {
    id: dialog
    property string title
    property string message
    property string actionText
    property bool destructive: false
    property string actionObjectName
    property string cancelObjectName
    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    modal: true
    focus: true
    padding: 18
    closePolicy: Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: "#80000000" }

    background: Rectangle {
        radius: 12
        color: ZaveStyle.raisedFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "dialogTitle"
            text: dialog.title
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "dialogMessage"
            visible: dialog.message !== ""
            text: dialog.message
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            MechanicalButtonStyle {
                objectName: dialog.cancelObjectName
                text: "Cancel"
                onClicked: dialog.close()
            }
            MechanicalButtonStyle {
                objectName: dialog.actionObjectName
                text: dialog.actionText
                destructive: dialog.destructive
                active: !dialog.destructive
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
