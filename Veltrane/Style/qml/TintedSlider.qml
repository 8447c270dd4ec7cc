import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A slider whose filled part takes its tint. The stock fill draws in the palette's dark shade,
// which is the page face and leaves the filled part looking empty on the dark consoles.
T.Slider {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
    padding: 6
    property color tint: ZaveStyle.actionTint
    ZaveFocusRing { cornerRadius: 6 }

    handle: Rectangle {
        objectName: "sliderKnob"
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width) : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : control.visualPosition * (control.availableHeight - height))
        implicitWidth: 28
        implicitHeight: 28
        radius: width / 2
        color: ZaveStyle.onDark
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? ZaveStyle.actionTint : ZaveStyle.mutedText
    }

    background: Rectangle {
        objectName: "sliderGroove"
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        implicitWidth: control.horizontal ? 200 : 4
        implicitHeight: control.horizontal ? 4 : 200
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight
        radius: 2
        color: ZaveStyle.rule
        scale: control.horizontal && control.mirrored ? -1 : 1

        Rectangle {
            objectName: "sliderFill"
            y: control.horizontal ? 0 : control.visualPosition * parent.height
            width: control.horizontal ? control.position * parent.width : parent.width
            height: control.horizontal ? parent.height : control.position * parent.height
            radius: 2
            color: control.tint
        }
    }
}
