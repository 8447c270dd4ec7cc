import QtQuick
import QtQuick.Controls.Basic
import Veltrane.Style

// A thin progress line in the theme's tint, from 0 to 1.
ProgressBar {
    id: bar
    from: 0
    to: 1
    background: Rectangle {
        implicitHeight: 4
        radius: 2
        color: ZaveStyle.rule
    }
    contentItem: Item {
        implicitHeight: 4
        Rectangle {
            width: bar.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: ZaveStyle.actionTint
        }
    }
}
