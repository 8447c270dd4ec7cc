import QtQuick
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.TransportScreens

// A switch whose track takes its tint while on. The stock track draws in the palette's dark
// shade, which is the page face and vanishes on the dark consoles.
T.Switch {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    // Wider at the large text sizes, as the kit's own switch keeps it: a knob lit in the label's
    // ink 6 points from a large label reads as part of the word.
    spacing: ZaveStyle.largeText ? 12 : 6
    property color tint: ConsoleColours.activeGreen
    ZaveFocusRing { cornerRadius: 6 }

    font: ZaveStyle.control

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 50
        implicitHeight: 28
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.tint : ZaveStyle.inputFace
        // Off, the outline alone shows where the track lies.
        border.width: control.checked ? 0 : 1
        border.color: ConsoleColours.mutedText

        Rectangle {
            objectName: "switchKnob"
            width: parent.height - 6
            height: width
            radius: width / 2
            x: 3 + control.visualPosition * (parent.width - width - 6)
            y: 3
            color: ZaveStyle.onDark
            border.width: control.visualFocus ? 2 : (control.checked ? 0 : 1)
            border.color: control.visualFocus ? ZaveStyle.actionTint : ConsoleColours.mutedText
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: ZaveStyle.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
