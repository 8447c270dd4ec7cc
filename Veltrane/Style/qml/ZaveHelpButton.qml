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
    // Its topic shows in the window it stands in.
    readonly property bool showsOwnTopic: ZaveHelpState.hasTopic && ZaveHelpState.title === title
                                          && ZaveHelpState.window === Window.window
    onClicked: ZaveHelpState.toggle(title, detail, Window.window)
    // A topic whose text changes while it shows (a problem that changes or clears) is shown
    // anew, and goes with the button that raised it.
    onDetailChanged: if (showsOwnTopic) ZaveHelpState.show(title, detail, Window.window)
    Component.onDestruction: if (showsOwnTopic) ZaveHelpState.clear()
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
