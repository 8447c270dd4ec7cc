import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A setting's row in the appearance controls: its title and the value shown, opening the
// values in order. `choices`: [{rawValue, title}]; choosing one emits `chosen(rawValue)`.
T.AbstractButton {
    id: picker
    property string title
    property var choices: []
    property string current
    signal chosen(string rawValue)
    readonly property int currentIndex: {
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].rawValue === current)
                return i
        return -1
    }

    implicitWidth: titleText.implicitWidth + value.implicitWidth + 8
    implicitHeight: Math.max(44, row.implicitHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: title
    Accessible.description: currentIndex >= 0 ? choices[currentIndex].title : ""
    onClicked: menu.open()
    ZaveFocusRing { cornerRadius: 6 }

    // The value shown beside the title when both fit on one line, else below it.
    contentItem: GridLayout {
        id: row
        columns: picker.implicitWidth <= picker.width ? 2 : 1
        columnSpacing: 8
        rowSpacing: 2
        Text {
            id: titleText
            objectName: "title"
            text: picker.title
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            id: value
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Text {
                objectName: "value"
                text: picker.currentIndex >= 0 ? picker.choices[picker.currentIndex].title : ""
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.actionTint
            }
            ZaveSymbol {
                name: "chevron.up.chevron.down"
                size: 13
                color: ZaveStyle.actionTint
            }
        }
    }
    background: Item {}

    ZavePickerMenu {
        id: menu
        objectName: "choices"
        x: picker.width - width
        y: picker.height
        model: picker.choices
        checkedIndex: picker.currentIndex
        onChosen: index => picker.chosen(picker.choices[index].rawValue)
    }
}
