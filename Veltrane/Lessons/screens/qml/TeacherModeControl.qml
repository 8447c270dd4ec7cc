import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.LessonsScreens

// The app-mode switch "I teach lessons" and its caption, the whole of an "App mode" section on
// My Lesson and in the teacher workspace; locked while a lesson records.
ColumnLayout {
    id: control
    property QtObject session
    spacing: 6
    Layout.fillWidth: true

    TeacherModeModel {
        id: mode
        session: control.session
    }

    ZaveSwitch {
        objectName: "experience.teacherMode"
        text: "I teach lessons"
        checked: mode.teacherMode
        enabled: !mode.locked
        opacity: enabled ? 1 : 0.45
        onToggled: {
            mode.teacherMode = checked
            checked = Qt.binding(() => mode.teacherMode)
        }
        Layout.fillWidth: true
    }
    Text {
        objectName: "teacher.modeCaption"
        text: mode.caption
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
