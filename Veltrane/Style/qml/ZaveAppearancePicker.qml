import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// The picker of the console theme: "Appearance" and the theme shown, opening the four
// themes in order. A choice takes effect at once in every window and is kept.
T.AbstractButton {
    id: picker
    objectName: "zave.appearance"
    readonly property var themes: ZaveAppearance.themes
    readonly property int currentIndex: {
        for (let i = 0; i < themes.length; ++i)
            if (themes[i].rawValue === ZaveAppearance.selectedTheme)
                return i
        return -1
    }

    implicitWidth: title.implicitWidth + value.implicitWidth + 8
    implicitHeight: Math.max(44, row.implicitHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: "Appearance"
    Accessible.description: currentIndex >= 0 ? themes[currentIndex].title : ""
    onClicked: choices.open()

    // The theme shown beside "Appearance" when both fit on one line, else below it.
    contentItem: GridLayout {
        id: row
        columns: picker.implicitWidth <= picker.width ? 2 : 1
        columnSpacing: 8
        rowSpacing: 2
        Text {
            id: title
            objectName: "title"
            text: "Appearance"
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
                text: picker.currentIndex >= 0 ? picker.themes[picker.currentIndex].title : ""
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
        id: choices
        objectName: "choices"
        x: picker.width - width
        y: picker.height
        model: picker.themes
        checkedIndex: picker.currentIndex
        onChosen: index => ZaveAppearance.selectedTheme = picker.themes[index].rawValue
    }
}
