import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.PracticeScreens

// The practice list: one card per item (ticked off in place, its text edited in place,
// "Practice" starting a session from it), then the field and "Add" that append an item.
// "Done typing" shows while one of its fields has focus.
ColumnLayout {
    id: practiceList
    property QtObject session
    // The add field's text; it belongs to this appearance of the list only.
    property string taskText: ""
    readonly property color accent: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property bool editing: {
        for (let i = 0; i < cards.count; ++i) {
            const card = cards.itemAt(i)
            if (card && card.fieldFocused)
                return true
        }
        return newField.activeFocus
    }

    objectName: "practice.list"
    spacing: 10
    Layout.fillWidth: true

    ZavePracticeListModel {
        id: list
        session: practiceList.session
    }

    function addTask() {
        list.add(practiceList.taskText)
        practiceList.taskText = ""
        newField.focus = false
        practiceList.forceActiveFocus()
    }

    Repeater {
        id: cards
        // By count: a card stays while its text is typed.
        model: list.taskCount
        delegate: ZaveLibraryCard {
            id: card
            required property int index
            readonly property var task: list.tasks[index] || ({})
            readonly property bool fieldFocused: itemField.activeFocus
            objectName: "practice.list.item." + task.taskID
            accent: practiceList.accent
            GridLayout {
                columns: ZaveStyle.largeText ? 1 : 3
                columnSpacing: 8
                rowSpacing: 8
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    objectName: "practice.list.done." + card.task.taskID
                    symbol: card.task.isDone ? "checkmark" : ""
                    text: card.task.isDone ? "" : " "
                    active: card.task.isDone === true
                    compact: true
                    checkable: true
                    checked: card.task.isDone === true
                    implicitWidth: 44
                    keycapAccent: practiceList.accent
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: card.task.text ? card.task.text : "Practice item"
                    onClicked: list.setDone(card.task.taskID, !card.task.isDone)
                }
                PracticeField {
                    id: itemField
                    objectName: "practice.list.text." + card.task.taskID
                    placeholderText: "Practice item"
                    value: card.task.text || ""
                    Layout.fillWidth: true
                    onEdited: text => list.setText(card.task.taskID, text)
                }
                MechanicalButtonStyle {
                    objectName: "practice.list.practice." + card.task.taskID
                    text: "Practice"
                    compact: true
                    Accessible.description: card.task.text || ""
                    onClicked: list.practice(card.task.taskID)
                }
            }
        }
    }

    PracticeField {
        id: newField
        objectName: "practice.list.new"
        placeholderText: "Add a song, exercise, phrase, or idea\u2026"
        value: practiceList.taskText
        Accessible.description: "Type a next step, then add it."
        Layout.fillWidth: true
        onEdited: text => practiceList.taskText = text
    }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "practice.list.add"
            text: "Add"
            compact: true
            enabled: list.canAdd(practiceList.taskText)
            onClicked: practiceList.addTask()
        }
        Item { Layout.fillWidth: true }
        MechanicalButtonStyle {
            objectName: "practice.list.keyboardDone"
            visible: practiceList.editing
            text: "Done typing"
            compact: true
            // A click leaves the focus where it is, so the key stays until it is released.
            focusPolicy: Qt.TabFocus
            onClicked: {
                practiceList.forceActiveFocus()
                Qt.inputMethod.hide()
            }
        }
    }
}
