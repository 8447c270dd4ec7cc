import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Edit wrap-up": the student wrap-up, the practice checklist (one item per line) and the
// private notes of a finished lesson, filled once when shown and saved through the store.
TeacherSheet {
    id: sheet
    property string lessonID
    property QtObject store

    sheetName: "teacher.edit"
    title: "Edit wrap-up"
    leadingText: "Cancel"
    leadingName: "teacher.edit.cancel"
    trailingText: "Save"
    trailingName: "teacher.edit.save"
    onLeading: dismiss()
    onTrailing: if (notes.save()) dismiss()
    onAboutToShow: notes.load()

    TeacherCompletedNotesModel {
        id: notes
        store: sheet.store
        lessonID: sheet.lessonID
    }

    TeacherTextEditor {
        title: "Student wrap-up"
        editorName: "teacher.edit.wrapUp"
        minimumHeight: 140
        text: notes.wrapUp
        onEdited: text => notes.wrapUp = text
    }
    TeacherTextEditor {
        title: "Practice checklist · one item per line"
        editorName: "teacher.edit.steps"
        minimumHeight: 180
        text: notes.steps
        onEdited: text => notes.steps = text
    }
    TeacherTextEditor {
        title: "Private teaching notes · never emailed"
        editorName: "teacher.edit.privateNotes"
        minimumHeight: 140
        text: notes.privateNotes
        onEdited: text => notes.privateNotes = text
    }
    TeacherNote {
        text: "Save updates the email draft from these notes. Any custom email wording will be replaced. No email is sent."
        style: "caption"
    }
    TeacherNote {
        objectName: "teacher.edit.message"
        visible: notes.message !== ""
        text: notes.message
    }
}
