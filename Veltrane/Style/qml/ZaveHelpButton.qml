import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// The small round "?" that shows a help topic in the help panel, or closes it when its own
// topic is showing.
T.AbstractButton {
    id: button
    property string title
    property string detail

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: "Help: " + title
    onClicked: ZaveHelpState.toggle(title, detail)
    ZaveFocusRing {
        anchors.fill: undefined
        anchors.centerIn: parent
        width: 34
        height: 34
        cornerRadius: 14
    }

    contentItem: Item {
        Rectangle {
            objectName: "ring"
            width: 28
            height: 28
            anchors.centerIn: parent
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: ZaveStyle.rule
            Text {
                anchors.centerIn: parent
                text: "?"
                textFormat: Text.PlainText
                font: ZaveStyle.system(15, Font.DemiBold)
                color: ZaveStyle.mutedText
            }
        }
    }
    background: Item {}
}
