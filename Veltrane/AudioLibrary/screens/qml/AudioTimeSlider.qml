import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// The audio screens' slider (time fields, levels): the filled part in `tint`, a round knob
// that rings when focused. Arrow keys move it as a user drags it.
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
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 28
        implicitHeight: 28
        radius: width / 2
        color: ZaveStyle.onDark
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? ZaveStyle.actionTint : LibraryPalette.muted
    }

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 200
        implicitHeight: 4
        width: control.availableWidth
        height: implicitHeight
        radius: 2
        color: ZaveStyle.rule

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.tint
        }
    }
}
