import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A thin progress line in the theme's tint, from 0 to 1.
T.ProgressBar {
    id: bar
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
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
