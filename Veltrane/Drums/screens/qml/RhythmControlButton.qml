import QtQuick
import Veltrane.Style
import Veltrane.DrumsScreens

// The rhythm screen's square controls (toolbar keys, measure buttons, the variation key): a
// console keycap, or on the original look a small face that turns gold while `active`.
ZaveKeyStyle {
    id: control
    // One symbol instead of text: 17-point medium in a 28 × 44 frame.
    property string glyph
    foreground: ZaveStyle.isConsole ? (ZaveStyle.darkKeys ? RhythmColours.cream : RhythmColours.darkInk)
                                    : (active ? RhythmColours.darkInk : RhythmColours.cream)
    font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
    leftPadding: glyph !== "" ? 0 : 8
    rightPadding: glyph !== "" ? 0 : 8
    topPadding: 0
    bottomPadding: 0
    implicitWidth: Math.max(44, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(44, implicitContentHeight)
    opacity: pressed ? 0.7 : (enabled ? 1 : 0.45)
    sinksWhenPressed: false
    keycapAccent: RhythmColours.gold
    flatRadius: 5
    flatColor: active ? RhythmColours.gold : RhythmColours.raised
    outline: active ? RhythmColours.faded(RhythmColours.gold, 0.5) : ZaveStyle.rule

    contentItem: Item {
        implicitWidth: control.glyph !== "" ? 28 : label.implicitWidth
        implicitHeight: 44
        ZaveSymbol {
            visible: control.glyph !== ""
            anchors.centerIn: parent
            name: control.glyph
            size: 17
            color: control.foreground
        }
        Text {
            id: label
            visible: control.glyph === ""
            anchors.centerIn: parent
            text: control.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: control.font
            color: control.foreground
        }
    }
}
