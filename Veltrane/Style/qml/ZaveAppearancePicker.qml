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

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(44, row.implicitHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: "Appearance"
    Accessible.description: currentIndex >= 0 ? themes[currentIndex].title : ""
    onClicked: choices.open()

    contentItem: RowLayout {
        id: row
        spacing: 8
        Text {
            objectName: "title"
            text: "Appearance"
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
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
