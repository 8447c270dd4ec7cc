import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// An on/off switch in the kit's colours, its label leading, 44 points high at least.
T.Switch {
    id: control
    ZaveFocusRing { cornerRadius: 6 }
    font: ZaveStyle.control
    padding: 6
    spacing: 12
    implicitWidth: implicitContentWidth + implicitIndicatorWidth + spacing + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    Accessible.name: text

    indicator: Rectangle {
        implicitWidth: 50
        implicitHeight: 28
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? ZaveStyle.actionTint : ZaveStyle.inputFace
        border.width: control.checked ? 0 : 1
        border.color: ZaveStyle.mutedText
        Rectangle {
            width: parent.height - 6
            height: width
            radius: width / 2
            x: 3 + control.visualPosition * (parent.width - width - 6)
            y: 3
            color: ZaveStyle.onDark
            border.width: control.checked ? 0 : 1
            border.color: ZaveStyle.mutedText
        }
    }
    contentItem: Text {
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ZaveStyle.ink
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
