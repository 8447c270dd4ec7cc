import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The next practice of a session: drafted tasks, kept into the practice list one by one,
// and the practice-list item the session came from.
ZaveDisclosurePanel {
    id: panel
    property var model

    objectName: "practice.tasks"
    title: "Next practice · " + model.taskCount
    icon: "checklist"

    ColumnLayout {
        spacing: 10
        Layout.fillWidth: true
        Repeater {
            // By count: a task's row stays while its text is typed.
            model: panel.model.taskCount
            delegate: ColumnLayout {
                id: task
                required property int index
                readonly property var modelData: panel.model.tasks[index] || ({})
                spacing: 8
                Layout.fillWidth: true
                PracticeField {
                    objectName: "practice.task.text." + task.modelData.taskID
                    placeholderText: "Task"
                    value: task.modelData.text
                    enabled: !task.modelData.kept
                    Layout.fillWidth: true
                    onEdited: text => panel.model.setTaskText(task.modelData.taskID, text)
                }
                MechanicalButtonStyle {
                    objectName: "practice.task.keep." + task.modelData.taskID
                    text: task.modelData.kept ? "Kept" : "Keep task"
                    compact: true
                    enabled: task.modelData.canKeep
                    onClicked: panel.model.keepTask(task.modelData.taskID)
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "practice.tasks.add"
            text: "Add task draft"
            compact: true
            enabled: panel.model.canAddTask
            onClicked: panel.model.addTask()
        }
        MechanicalButtonStyle {
            objectName: "practice.tasks.source"
            visible: panel.model.sourceTaskShown
            text: panel.model.sourceTaskDone ? "Source task complete" : "Mark source task complete"
            compact: true
            enabled: !panel.model.sourceTaskDone
            onClicked: panel.model.completeSourceTask()
        }
    }
}
