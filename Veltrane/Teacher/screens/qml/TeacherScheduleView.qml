import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Schedule & Calendar": the lesson times saved on this device, one-time or weekly. A row
// opens the entry in the editor; "Add lesson time" opens a new one for the first student.
TeacherSheet {
    id: sheet
    property QtObject store

    sheetName: "teacher.schedule"
    title: "Schedule & Calendar"
    leadingText: "Done"
    leadingName: "teacher.schedule.done"
    onLeading: dismiss()
    onAboutToShow: schedule.appear()

    TeacherScheduleModel {
        id: schedule
        store: sheet.store
    }

    TeacherGroup {
        TeacherRowButton {
            objectName: "teacher.schedule.add"
            text: "Add lesson time"
            symbol: "calendar.badge.plus"
            onClicked: schedule.add()
        }
        TeacherNote {
            text: "One-time or weekly lessons, saved on this device. No computer or AI connection needed."
            style: "footnote"
        }
    }
    ZaveSection {
        objectName: "teacher.schedule.list"
        title: "Lesson times"
        Repeater {
            model: schedule.rows
            delegate: RowLayout {
                required property var modelData
                spacing: 8
                Layout.fillWidth: true
                TeacherScheduleRow {
                    objectName: "teacher.schedule.edit." + modelData.id
                    name: modelData.name
                    when: modelData.when
                    zone: modelData.zone
                    onClicked: schedule.edit(modelData.id)
                }
                // The list's delete gesture on the desktop.
                TeacherIconButton {
                    objectName: "teacher.schedule.delete." + modelData.id
                    symbol: "minus.circle"
                    tint: ZaveStyle.red
                    Accessible.name: "Delete " + modelData.name + ", " + modelData.when
                    onClicked: schedule.remove([modelData.id])
                }
            }
        }
        TeacherNote {
            objectName: "teacher.schedule.empty"
            visible: schedule.rows.length === 0
            text: "No device-saved lesson times yet."
            muted: true
        }
    }
    TeacherGroup {
        TeacherNote {
            objectName: "teacher.schedule.calendarNote"
            text: "Lesson times are kept only in Veltrane on this computer; no calendar app is read or changed."
            style: "footnote"
        }
    }
    TeacherGroup {
        visible: schedule.info !== ""
        TeacherNote {
            objectName: "teacher.schedule.info"
            text: schedule.info
        }
    }

    TeacherScheduleEditor {
        id: editor
        store: sheet.store
        slot: schedule.editing
        shown: schedule.editing !== undefined && schedule.editing !== null
        onDismissed: schedule.closeEditor()
    }
}
