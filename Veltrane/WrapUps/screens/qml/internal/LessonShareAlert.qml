import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// "Unable to share": shown while `message` holds a text; OK, Escape or any other way of
// closing it reports `dismissed`.
T.Popup {
    id: alert
    property string message
    signal dismissed()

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
    visible: message !== ""
    onClosed: if (message !== "") alert.dismissed()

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
            text: "Unable to share"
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
            text: alert.message
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        MechanicalButtonStyle {
            objectName: alert.objectName + ".ok"
            text: "OK"
            active: true
            Layout.alignment: Qt.AlignRight
            onClicked: alert.close()
        }
    }
}
