import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// An alert over everything on screen: a title, a message and its actions, one
// button each ({name, text}); the first action named "cancel" also answers Escape.
Item {
    id: alert
    property string title
    property string message
    // The alert box's objectName; "<objectName>.box" unless named.
    property string boxName: objectName + ".box"
    property var actions: []
    signal triggered(string name)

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
        objectName: alert.boxName
        width: Math.min(360, alert.width - 40)
        height: column.implicitHeight + 32
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                objectName: alert.objectName + ".title"
                text: alert.title
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Text {
                objectName: alert.objectName + ".message"
                visible: text !== ""
                text: alert.message
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("footnote")
                color: ZaveStyle.ink
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Repeater {
                model: alert.actions
                delegate: T.AbstractButton {
                    required property var modelData
                    objectName: alert.objectName + "." + modelData.name
                    implicitHeight: 44
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.text
                    onClicked: alert.triggered(modelData.name)
                    contentItem: Text {
                        text: modelData.text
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
    }
    Shortcut {
        sequence: "Escape"
        enabled: alert.visible
        onActivated: alert.triggered("cancel")
    }
}
