import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The rhythm screen's groove lesson sheet (teacher mode), loaded by the screen when first opened.
Item {
    id: root
    // The rhythm screen.
    property Item view

    RhythmSheet {
        sheetName: "rhythm.lessonSheet"
        session: root.view.session
        title: "Groove lesson diagram"
        shown: root.view.showsGrooveLesson
        onDone: root.view.showsGrooveLesson = false
        Text {
            objectName: "rhythm.lesson.unavailable"
            visible: root.view.rhythm.teacherGrooveTarget === undefined
            text: "This groove cannot be represented as a single-meter lesson diagram. Keep your original groove and choose a shorter single-meter excerpt for sharing."
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            visible: root.view.rhythm.teacherGrooveTarget !== undefined
            text: "This drum-staff notation is attached to the lesson email, with a link to play the groove in Veltrane."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RhythmStaffPreview {
            visible: root.view.rhythm.teacherGrooveTarget !== undefined
            session: root.view.session
            Layout.fillWidth: true
        }
        Text {
            visible: root.view.rhythm.teacherGrooveTarget !== undefined
            text: "Key: × cymbal · > accent · ( ) ghost · small notes: flam."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "rhythm.lesson.tooLong"
            visible: root.view.rhythm.teacherGrooveTarget !== undefined && root.view.rhythm.teacherGrooveMeasures > 4
            text: "Lesson attachments support one to four bars. Choose a shorter groove to include it."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Loader {
            id: grooveToggle
            objectName: "rhythm.lesson.toggle"
            active: root.view.grooveLessonToggle !== null
            visible: root.view.rhythm.teacherGrooveTarget !== undefined
            enabled: root.view.rhythm.teacherGrooveMeasures <= 4
            sourceComponent: root.view.grooveLessonToggle
            Layout.fillWidth: true
            Binding {
                target: grooveToggle.item
                when: grooveToggle.item !== null
                property: "title"
                value: root.view.rhythm.teacherGrooveTitle
            }
            Binding {
                target: grooveToggle.item
                when: grooveToggle.item !== null
                property: "target"
                value: root.view.rhythm.teacherGrooveTarget
            }
        }
    }
}
