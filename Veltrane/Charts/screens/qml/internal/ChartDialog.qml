import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style

// A small modal panel over the window in the kit's raised look: a title, a message and what
// the user puts below them.
T.Popup {
    id: dialog
    property string title
    property string message
    default property alias content: body.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    modal: true
    focus: true
    padding: 18
    closePolicy: T.Popup.CloseOnEscape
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
        }
        Text {
            objectName: "dialogMessage"
            visible: dialog.message !== ""
            text: dialog.message
            textFormat: Text.PlainText
            font: ZaveStyle.bodyFont(-1)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ColumnLayout {
            id: body
            spacing: 12
            Layout.fillWidth: true
        }
    }
}
