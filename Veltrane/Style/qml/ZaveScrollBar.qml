import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// The kit's scroll bar: a thin rounded handle in the theme's muted ink, drawn while the view
// moves or the pointer is over it (or for good with AlwaysOn), fading a moment after. Dragging
// the handle and clicking the track scroll as on any scroll bar.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    hoverEnabled: true
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        objectName: "scrollHandle"
        implicitWidth: control.interactive ? 6 : 2
        implicitHeight: control.interactive ? 6 : 2
        radius: Math.min(width, height) / 2
        color: control.pressed ? ZaveStyle.ink : ZaveStyle.mutedText
        opacity: 0

        states: State {
            name: "shown"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1)
            PropertyChanges { target: control.contentItem; opacity: 0.8 }
        }
        transitions: Transition {
            from: "shown"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; property: "opacity"; to: 0; duration: 200 }
            }
        }
    }
}
