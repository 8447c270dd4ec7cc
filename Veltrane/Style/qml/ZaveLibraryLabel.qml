import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The symbol-and-text line of a library card, list or button: the symbol in `accent`, the
// title, and an optional detail line under it.
RowLayout {
    id: label
    property string title
    property string icon
    property string detail
    property color accent: ZaveStyle.teal
    // The title takes the colour of its surroundings; ink unless the caller says otherwise.
    property color color: ZaveStyle.ink

    spacing: 9
    Layout.fillWidth: true

    ZaveSymbol {
        objectName: "icon"
        name: label.icon
        size: 17
        color: label.accent
        Layout.preferredWidth: 22
    }
    ColumnLayout {
        id: texts
        spacing: 3
        Layout.fillWidth: true
        // Rows keep a 44-point touch target even with one line.
        Layout.minimumHeight: 44
        Text {
            objectName: "title"
            text: label.title
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: label.color
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "detail"
            visible: label.detail !== ""
            text: label.detail
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
