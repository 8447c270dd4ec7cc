import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// One task of the draft: its check button, its text and its remove button.
RowLayout {
    id: row
    required property string taskID
    required property string text
    required property bool isDone
    readonly property alias field: taskField
    signal toggled()
    signal edited(string text)
    signal removed()

    spacing: 6
    Layout.fillWidth: true

    T.AbstractButton {
        objectName: "lesson.task.check." + row.taskID
        implicitWidth: 44
        implicitHeight: 44
        Layout.alignment: Qt.AlignTop
        Accessible.role: Accessible.Button
        Accessible.name: row.isDone ? "Mark incomplete" : "Mark complete"
        onClicked: row.toggled()
        ZaveFocusRing {}
        contentItem: ZaveSymbol {
            name: row.isDone ? "checkmark.square" : "square"
            size: 22
            color: row.isDone ? ZaveStyle.actionTint : ZaveStyle.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
    }
    ZaveGrowingInputField {
        id: taskField
        objectName: "lesson.task.text." + row.taskID
        placeholderText: "Task"
        text: row.text
        Layout.fillWidth: true
        Accessible.name: "Task draft"
        onTextChanged: if (activeFocus && text !== row.text) row.edited(text)
        ZaveFocusRing { cornerRadius: 5 }
        // Tab moves on to the next control, as in every other field, rather than typing a tab.
        Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }
    T.AbstractButton {
        objectName: "lesson.task.remove." + row.taskID
        implicitWidth: 44
        implicitHeight: 44
        Layout.alignment: Qt.AlignTop
        Accessible.role: Accessible.Button
        Accessible.name: "Remove task"
        onClicked: row.removed()
        ZaveFocusRing {}
        contentItem: ZaveSymbol {
            name: "trash"
            size: 20
            color: ZaveStyle.red
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
    }
}
