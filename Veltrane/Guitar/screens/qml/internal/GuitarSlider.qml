import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A slider in the kit's colours: a rule-coloured groove, the filled part in the action tint.
T.Slider {
    id: control
    implicitWidth: 200
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    ZaveFocusRing { cornerRadius: 6 }

    handle: Rectangle {
        objectName: "sliderKnob"
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 26
        implicitHeight: 26
        radius: width / 2
        color: ZaveStyle.onDark
        border.width: 1
        border.color: ZaveStyle.mutedText
    }
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        implicitHeight: 4
        height: 4
        radius: 2
        color: ZaveStyle.rule
        Rectangle {
            width: control.position * parent.width
            height: parent.height
            radius: 2
            color: ZaveStyle.actionTint
        }
    }
}
