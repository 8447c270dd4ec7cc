import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// One student's page: the profile, the lesson recorder (record, paused, resume, finish), an
// imported recording, the lesson history and the recently deleted lessons. Everything it does
// is an operation of the session's teacher library; a recording goes on when the page closes.
Item {
    id: page
    objectName: "teacher.studentLessons"
    property QtObject session
    property string studentID
    readonly property alias title: lessons.title
    signal editStudent(string id)
    // The lesson whose wrap-up is open ("" = none).
    property string openLessonID: ""
    property bool deletedExpanded: false

    TeacherStudentLessonsModel {
        id: lessons
        session: page.session
        studentID: page.studentID
    }
    onStudentIDChanged: openLessonID = ""

    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    component Line: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.body
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ZavePage {
        anchors.fill: parent
        visible: page.openLessonID === ""
        spacing: 10

        ColumnLayout {
            visible: lessons.present
            spacing: 10
            Layout.fillWidth: true

            Line { objectName: "teacher.studentEmailText"; text: lessons.email }
            Line { objectName: "teacher.studentInstrumentText"; text: lessons.instrument }
            Line {
                objectName: "teacher.studentGoalsText"
                visible: lessons.goals !== ""
                text: lessons.goals
            }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.editStudent"
                text: "Edit student"
                onClicked: page.editStudent(page.studentID)
            }

            RowLayout {
                visible: lessons.recordingHere
                spacing: 8
                Layout.fillWidth: true
                ZaveSymbol {
                    name: "record.circle"
                    color: ZaveStyle.red
                }
                Text {
                    objectName: "teacher.recordingLabel"
                    text: lessons.recordingLabel
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.red
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.resumeRecording"
                visible: lessons.recordingHere && lessons.recordingPaused
                text: "Resume recording"
                onClicked: lessons.resume()
            }
            ZavePrimaryButton {
                limitsText: false
                objectName: "teacher.finishLesson"
                visible: lessons.recordingHere
                text: "Finish lesson & prepare wrap-up"
                onClicked: lessons.finish()
            }
            ZavePrimaryButton {
                limitsText: false
                objectName: "teacher.record"
                visible: !lessons.recordingHere
                enabled: lessons.canRecord
                text: "Record lesson"
                symbol: "record.circle"
                onClicked: lessons.record()
            }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.importAudio"
                visible: !lessons.recordingHere
                text: "Import lesson recording"
                symbol: "waveform"
                onClicked: importChooser.open()
            }
            Caption { text: "Imports keep the original file in its source app; only Veltrane's copy is cleaned up." }

            TeacherMaterialsSection {
                visible: lessons.recordingMaterials.length > 0
                materials: lessons.recordingMaterials
                lessonID: lessons.recordingID
                store: lessons.store
                onSelected: material => {
                    page.previewLessonID = lessons.recordingID
                    page.previewMaterial = material
                    preview.shown = true
                }
            }

            Line {
                objectName: "teacher.studentMessage"
                visible: lessons.hasMessage
                text: lessons.message
            }

            Text {
                text: "Lesson history"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline")
                color: ZaveStyle.mutedText
                Layout.topMargin: 6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Caption { objectName: "teacher.historySyncMessage"; text: lessons.historySyncMessage }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.syncHistory"
                text: "Refresh lesson history"
                enabled: !lessons.syncingHistory
                onClicked: lessons.syncHistory()
            }
            Text {
                objectName: "teacher.noLessons"
                visible: lessons.lessons.length === 0
                text: "No saved lessons on this device yet. Refresh to load the wrap-ups saved on your teacher computer."
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: lessons.lessons
                delegate: RowLayout {
                    required property var modelData
                    spacing: 6
                    Layout.fillWidth: true
                    TeacherRow {
                        objectName: "teacher.lesson." + modelData.id
                        text: modelData.date
                        detail: modelData.label
                        onClicked: page.openLessonID = modelData.id
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "teacher.deleteLesson." + modelData.id
                        text: "Delete"
                        Accessible.name: "Delete lesson of " + modelData.date
                        onClicked: lessons.deleteLesson(modelData.id)
                    }
                }
            }

            ZaveDisclosurePanel {
                objectName: "teacher.deletedLessons"
                visible: lessons.deletedLessons.length > 0
                title: "Recently deleted lessons"
                icon: "clock.arrow.circlepath"
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Repeater {
                        model: lessons.deletedLessons
                        delegate: RowLayout {
                            required property var modelData
                            spacing: 6
                            Layout.fillWidth: true
                            Line { text: modelData.date }
                            ZaveSecondaryButton {
                                limitsText: false
                                objectName: "teacher.restoreLesson." + modelData.id
                                text: "Restore"
                                Accessible.name: "Restore lesson of " + modelData.date
                                onClicked: lessons.restoreLesson(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    // The lesson's wrap-up, pushed over the page.
    ColumnLayout {
        anchors.fill: parent
        visible: page.openLessonID !== ""
        spacing: 0
        TeacherBar {
            title: "Lesson wrap-up"
            titleName: "teacher.lessonTitle"
            leadingText: "‹ " + lessons.title
            leadingName: "teacher.lessonBack"
            onLeading: page.openLessonID = ""
        }
        Loader {
            active: page.openLessonID !== ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: TeacherLessonDetail {
                session: page.session
                store: lessons.store
                lessonID: page.openLessonID
            }
        }
    }

    property var previewMaterial
    property string previewLessonID
    TeacherMaterialPreview {
        id: preview
        store: lessons.store
        material: page.previewMaterial
        lessonID: page.previewLessonID
    }

    ZaveFileChooser {
        id: importChooser
        objectName: "teacher.importChooser"
        title: "Import lesson recording"
        nameFilters: ["Audio (*.m4a *.mp3 *.wav *.aif *.aiff *.caf *.flac *.ogg *.aac)", "All files (*)"]
        onPicked: file => lessons.importRecording(file)
    }
}
