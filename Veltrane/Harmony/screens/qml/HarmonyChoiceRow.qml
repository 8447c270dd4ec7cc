import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A selectable row of a harmony sheet, with a checkmark on the current choice.
T.AbstractButton {
    id: row
    property string title
    property bool selected: false
    readonly property color tint: selected ? ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
                                           : ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)

    Layout.fillWidth: true
    implicitHeight: Math.max(44, titleText.implicitHeight + 16)
    leftPadding: 12
    rightPadding: 12
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected
    ZaveFocusRing { cornerRadius: 8 }
    background: Rectangle {
        radius: 8
        color: ZaveStyle.palette(Qt.color("#1B1F1D"), 0x30312D, 0xD7CCB4)
    }
    contentItem: RowLayout {
        spacing: 8
        Text {
            id: titleText
            text: row.title
            textFormat: Text.PlainText
            font: ZaveStyle.bodyFont(Font.DemiBold, true)
            color: row.tint
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ZaveSymbol {
            objectName: "checkmark"
            visible: row.selected
            name: "checkmark"
            size: 14
            color: row.tint
            Accessible.ignored: true
        }
    }
}
