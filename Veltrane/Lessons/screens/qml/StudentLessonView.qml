import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens

// "My Lesson": the student's lesson details, the kept lessons (each opens in its preview) and
// the way to the notebook, and the app's teacher-mode switch.
Item {
    id: view
    objectName: "student.myLesson"
    property QtObject session
    signal done()
    // The kept lesson whose preview is up.
    property string previewID
    // The tool that plays an opened lesson's material, made by the host; it reads
    // `materialTool`, `keyboardFirst` and `material`.
    property Component materialContent: null
    readonly property string materialTool: previewLoader.item ? previewLoader.item.materialTool : ""
    readonly property bool keyboardFirst: previewLoader.item ? previewLoader.item.keyboardFirst : false
    readonly property var material: previewLoader.item ? previewLoader.item.material : undefined

    ZaveStudentLessonModel {
        id: lessonModel
        session: view.session
    }

    component SectionHeader: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline")
        color: ZaveStyle.mutedText
        Layout.fillWidth: true
        Layout.topMargin: 8
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            color: ZaveStyle.panelFace
            implicitHeight: 56
            Layout.fillWidth: true
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                ZaveSecondaryButton {
                    objectName: "sheet.done"
                    text: "Done"
                    onClicked: view.done()
                }
                Text {
                    objectName: "sheet.title"
                    text: "My Lesson"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline")
                    color: ZaveStyle.ink
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { implicitWidth: 60 }
            }
        }
        ZavePage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            SectionHeader { text: "My lesson time" }
            ZaveInputField {
                objectName: "student.teacherName"
                placeholderText: "Teacher name"
                text: lessonModel.teacherName
                onTextEdited: lessonModel.teacherName = text
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Lesson day"
                    textFormat: Text.PlainText
                    font: ZaveStyle.control
                    color: ZaveStyle.ink
                    Layout.fillWidth: true
                }
                ZaveSecondaryButton {
                    id: dayButton
                    objectName: "student.lessonDay"
                    text: lessonModel.lessonDay
                    Accessible.name: "Lesson day: " + lessonModel.lessonDay
                    onClicked: dayMenu.popup(dayButton, 0, dayButton.height)
                }
                ZavePickerMenu {
                    id: dayMenu
                    model: lessonModel.dayChoices
                    checkedIndex: lessonModel.dayIndex
                    onChosen: index => lessonModel.lessonDay = lessonModel.dayChoices[index]
                }
            }
            ZaveInputField {
                objectName: "student.lessonTime"
                placeholderText: "Time, e.g. 4:30 pm"
                text: lessonModel.lessonTime
                onTextEdited: lessonModel.lessonTime = text
                Layout.fillWidth: true
            }
            Caption { text: "Your lesson details are saved on this device." }

            SectionHeader { text: "My lesson notebook" }
            Text {
                text: "Open a lesson link from your teacher and choose Add to my notebook to keep the notes and assignments here."
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: lessonModel.lessons
                delegate: T.AbstractButton {
                    id: row
                    required property var modelData
                    objectName: "student.lesson." + modelData.id
                    text: modelData.title
                    Layout.fillWidth: true
                    implicitHeight: Math.max(44, label.implicitHeight + 16)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: view.previewID = modelData.id
                    ZaveFocusRing { cornerRadius: 6 }
                    background: Rectangle {
                        radius: 6
                        color: ZaveStyle.controlFace
                        opacity: row.pressed ? 0.7 : 1
                    }
                    contentItem: RowLayout {
                        Text {
                            id: label
                            text: row.text
                            textFormat: Text.PlainText
                            font: ZaveStyle.control
                            color: ZaveStyle.ink
                            wrapMode: Text.Wrap
                            leftPadding: 10
                            Layout.fillWidth: true
                        }
                        ZaveSymbol {
                            name: "chevron.right"
                            size: 13
                            color: ZaveStyle.mutedText
                            Layout.rightMargin: 10
                        }
                    }
                }
            }
            ZaveSecondaryButton {
                objectName: "student.openNotes"
                text: "My notes & questions"
                onClicked: {
                    view.done()
                    lessonModel.openNotes()
                }
            }

            SectionHeader { text: "App mode" }
            TeacherModeControl { session: view.session }
        }
    }

    Loader {
        id: previewLoader
        anchors.fill: parent
        active: view.previewID !== ""
        sourceComponent: ZaveSharedLessonPreview {
            session: view.session
            keptLessonID: view.previewID
            materialContent: view.materialContent
            onDismissed: view.previewID = ""
        }
    }
}
