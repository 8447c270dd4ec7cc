import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Student profile": name, delivery e-mail, instrument and goals of one student. Save hands
// the profile to the teacher library and closes only when it was stored; Cancel keeps the
// library as it was.
Rectangle {
    id: editor
    objectName: "teacher.studentEditor"
    property QtObject session
    // The student's id; "" for a new student.
    property string studentID
    signal closed()
    property bool guideShown: false

    color: ZaveStyle.panelFace

    TeacherStudentEditorModel {
        id: profile
        session: editor.session
    }
    Component.onCompleted: profile.edit(editor.studentID)

    // Keys and clicks stay in the sheet.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TeacherBar {
            title: editor.guideShown ? "How to add lesson materials" : "Student profile"
            titleName: "teacher.editorTitle"
            leadingText: editor.guideShown ? "‹ Student profile" : "Cancel"
            leadingName: editor.guideShown ? "teacher.editorBack" : "teacher.cancelStudent"
            trailingText: editor.guideShown ? "" : "Save"
            trailingName: "teacher.saveStudent"
            onLeading: editor.guideShown ? editor.guideShown = false : editor.closed()
            onTrailing: {
                if (profile.save())
                    editor.closed()
            }
        }
        ZavePage {
            visible: !editor.guideShown
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true

            TeacherRow {
                objectName: "teacher.materialsGuide"
                text: "How to add lesson materials"
                onClicked: editor.guideShown = true
            }
            ZaveInputField {
                objectName: "teacher.studentName"
                placeholderText: "Student name"
                text: profile.name
                onTextEdited: profile.name = text
                Layout.fillWidth: true
            }
            ZaveInputField {
                objectName: "teacher.studentEmail"
                placeholderText: "Delivery email"
                text: profile.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onTextEdited: profile.email = text
                Layout.fillWidth: true
            }
            ZaveInputField {
                objectName: "teacher.studentInstrument"
                placeholderText: "Instrument"
                text: profile.instrument
                onTextEdited: profile.instrument = text
                Layout.fillWidth: true
            }
            Text {
                text: "Goals"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline")
                color: ZaveStyle.mutedText
                Layout.topMargin: 6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ZaveGrowingInputField {
                objectName: "teacher.studentGoals"
                placeholderText: "Goals"
                text: profile.goals
                onTextChanged: if (text !== profile.goals) profile.goals = text
                Accessible.name: "Goals"
                Layout.fillWidth: true
                Layout.minimumHeight: 100
            }
            Text {
                objectName: "teacher.editorMessage"
                visible: profile.hasMessage
                text: profile.message
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        TeacherMaterialsGuide {
            visible: editor.guideShown
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
