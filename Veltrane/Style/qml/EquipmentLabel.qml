import QtQuick
import Veltrane.Style

// The small engraved caption over a control or a group of controls, always in capitals.
Text {
    text: ""
    textFormat: Text.PlainText
    font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("caption2", Font.Bold),
                             { capitalization: Font.AllUppercase, letterSpacing: 1.2 })
    color: ZaveStyle.mutedText
    wrapMode: Text.Wrap
}
