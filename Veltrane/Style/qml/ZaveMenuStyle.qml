import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A picker shown as a menu on a console key: the key shows the current choice, a tap opens
// the choices. `model` is a list of titles (or objects with a `title`); choosing one emits
// `activated(index)` — keeping the choice is the caller's work. Its text stops growing at
// xxxLarge, and it stays a menu at every text size.
ZaveKeyStyle {
    id: picker
    property var model: []
    property int currentIndex: -1
    readonly property string currentText: currentIndex >= 0 && model && currentIndex < model.length
                                          ? titleAt(currentIndex) : ""
    readonly property color tint: ZaveStyle.isOriginal ? ZaveStyle.gold : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk
    signal activated(int index)

    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 6
    rightPadding: 6
    implicitHeight: Math.max(44, implicitContentHeight)
    sinksWhenPressed: false
    flatBorderWidth: 1
    flatBorderColor: ZaveStyle.rule
    Accessible.role: Accessible.ComboBox
    Accessible.name: currentText
    onClicked: {
        if (!choices)
            choices = menuComponent.createObject(picker)
        choices.open()
    }

    // A choice is a title or an object with a `title`, as the menu's rows read it.
    function titleAt(i) {
        const m = model[i]
        return typeof m === "string" ? m : (m && m.title !== undefined ? m.title : String(m))
    }

    contentItem: RowLayout {
        spacing: 4
        Text {
            objectName: "value"
            text: picker.currentText
            textFormat: Text.PlainText
            font: picker.font
            color: picker.tint
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 6
        }
        ZaveSymbol {
            objectName: "indicator"
            name: "chevron.up.chevron.down"
            size: picker.font.pixelSize * 0.8
            color: picker.tint
            Layout.rightMargin: 4
        }
    }

    // The menu is made on the first tap: a screen holds many pickers and few are opened.
    property ZavePickerMenu choices: null
    Component {
        id: menuComponent
        ZavePickerMenu {
            objectName: "choices"
            y: picker.height
            model: picker.model
            checkedIndex: picker.currentIndex
            onChosen: index => picker.activated(index)
        }
    }
}
