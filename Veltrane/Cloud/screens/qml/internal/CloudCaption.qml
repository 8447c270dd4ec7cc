import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A caption under a control: the footnote style unless told otherwise.
Text {
    property string textStyle: "footnote"
    textFormat: Text.PlainText
    font: ZaveStyle.textStyleFont(textStyle)
    color: ZaveStyle.mutedText
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
