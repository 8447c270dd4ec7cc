import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// One setup step: its title and text in one label, then its buttons in a row.
ColumnLayout {
    id: step
    property alias text: label.text
    default property alias buttons: row.data
    spacing: 10
    Layout.fillWidth: true

    Text {
        id: label
        objectName: step.objectName + ".text"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("footnote")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.name: text
    }
    Flow {
        id: row
        spacing: 10
        Layout.fillWidth: true
    }
}
