import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Lesson time": one entry's student, first lesson, duration and weekly repeat, with skipped
// dates for a weekly series. Works on a copy; only Save and "Delete lesson time" change the
// library.
TeacherSheet {
    id: sheet
    property QtObject store
    property var slot

    sheetName: "teacher.scheduleEditor"
    title: "Lesson time"
    leadingText: "Cancel"
    leadingName: "teacher.schedule.cancel"
    trailingText: "Save"
    trailingName: "teacher.schedule.save"
    onLeading: dismiss()
    onTrailing: if (editor.save()) dismiss()
    onAboutToShow: editor.slot = sheet.slot

    TeacherScheduleEditorModel {
        id: editor
        store: sheet.store
    }

    ZaveSection {
        title: "Student"
        ZaveSecondaryButton {
            limitsText: false
            id: studentButton
            objectName: "teacher.schedule.student"
            text: editor.studentIndex >= 0 ? editor.students[editor.studentIndex] : "Student"
            Accessible.name: "Student: " + text
            onClicked: studentMenu.popup(studentButton, 0, studentButton.height)
            ZavePickerMenu {
                id: studentMenu
                objectName: "teacher.schedule.studentMenu"
                model: editor.students
                checkedIndex: editor.studentIndex
                onChosen: index => editor.setStudent(index)
            }
        }
    }
    ZaveSection {
        title: "First lesson"
        ZaveInputField {
            objectName: "teacher.schedule.date"
            text: editor.dateText
            placeholderText: "YYYY-MM-DD HH:MM"
            inputMethodHints: Qt.ImhDate | Qt.ImhTime
            Layout.fillWidth: true
            Accessible.name: "First lesson"
            onEditingFinished: if (text !== editor.dateText) editor.setDateText(text)
            ZaveFocusRing { cornerRadius: 5 }
        }
    }
    ZaveSection {
        title: "Duration"
        ZaveSecondaryButton {
            limitsText: false
            id: durationButton
            objectName: "teacher.schedule.duration"
            text: editor.durationIndex >= 0 ? editor.durations[editor.durationIndex] : ""
            Accessible.name: "Duration: " + text
            onClicked: durationMenu.popup(durationButton, 0, durationButton.height)
            ZavePickerMenu {
                id: durationMenu
                objectName: "teacher.schedule.durationMenu"
                model: editor.durations
                checkedIndex: editor.durationIndex
                onChosen: index => editor.setDuration(index)
            }
        }
        MechanicalButtonStyle {
            objectName: "teacher.schedule.weekly"
            text: "Repeat weekly"
            symbol: editor.weekly ? "checkmark" : ""
            active: editor.weekly
            compact: true
            checkable: true
            checked: editor.weekly
            Accessible.role: Accessible.CheckBox
            Accessible.checked: editor.weekly
            onClicked: editor.setWeekly(!editor.weekly)
        }
        TeacherNote {
            objectName: "teacher.schedule.zone"
            text: editor.zoneKnown ? "Time zone: " + editor.timeZoneID
                                   : "This computer's time zone is not known. Type the zone for this lesson time."
            style: "caption"
        }
        ZaveInputField {
            objectName: "teacher.schedule.zoneField"
            visible: !editor.zoneKnown
            placeholderText: "Region/City, for example Europe/Berlin"
            inputMethodHints: Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
            Accessible.name: "Time zone"
            onEditingFinished: if (text.trim() !== "") editor.setTimeZoneText(text)
            ZaveFocusRing { cornerRadius: 5 }
        }
        TeacherNote {
            text: "Edit this entry to move the lesson time. Weekly changes apply to the series. For a one-off reschedule, skip that date below and add a separate lesson time."
            style: "footnote"
        }
    }
    ZaveDisclosurePanel {
        objectName: "teacher.schedule.skips"
        visible: editor.weekly
        title: "Skip or reschedule a date"
        icon: "calendar"
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Repeater {
                model: editor.skipChoices
                delegate: TeacherRowButton {
                    required property int index
                    required property var modelData
                    objectName: "teacher.schedule.skip." + index
                    text: modelData.label
                    onClicked: editor.skip(modelData.day)
                }
            }
            TeacherRowButton {
                objectName: "teacher.schedule.restore"
                visible: editor.hasSkipped
                text: "Restore skipped dates"
                onClicked: editor.restoreSkipped()
            }
        }
    }
    ZaveAdaptiveButton {
        limitsText: false
        objectName: "teacher.schedule.deleteEntry"
        visible: editor.stored
        text: "Delete lesson time"
        onClicked: {
            editor.deleteEntry()
            sheet.dismiss()
        }
    }
    TeacherNote {
        objectName: "teacher.schedule.error"
        visible: editor.error !== ""
        text: editor.error
        warning: true
    }
}
