import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.Shell

// The alert a failed change raises: "Change unavailable" with the session's message and "OK",
// which clears the message. Escape dismisses it too.
Item {
    id: alert
    required property ZaveShellModel shell
    visible: shell.hasErrorMessage

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        objectName: "alert.changeUnavailable"
        width: Math.min(320, alert.width - 40)
        height: column.implicitHeight + 32
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Change unavailable"

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                objectName: "alert.title"
                text: "Change unavailable"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Text {
                objectName: "alert.message"
                text: alert.shell.errorMessage
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("footnote")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            T.AbstractButton {
                objectName: "alert.ok"
                implicitHeight: 44
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: "OK"
                onClicked: alert.shell.clearErrorMessage()
                contentItem: Text {
                    text: "OK"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("body", Font.DemiBold)
                    color: ZaveStyle.actionTint
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: "transparent"
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: ZaveStyle.rule
                    }
                }
            }
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: alert.visible
        onActivated: alert.shell.clearErrorMessage()
    }
}
