import QtQuick
import Veltrane.Style

// The small turning mark shown while a child process runs or the app is being opened.
Item {
    id: spinner
    property bool running: false
    implicitWidth: 18
    implicitHeight: 18
    Accessible.role: Accessible.Animation
    Accessible.name: "Working"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: ZaveStyle.rule
    }
    Item {
        id: arm
        anchors.fill: parent
        Rectangle {
            width: 5
            height: 5
            radius: 2.5
            color: ZaveStyle.actionTint
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
        }
        RotationAnimator on rotation {
            running: spinner.running && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
