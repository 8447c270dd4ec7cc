import QtQuick
import QtQuick.Layouts
import Veltrane.TeacherScreens
import Veltrane.ShellScreens

// A teacher's saved lesson in a sheet over the window: its wrap-up, with Done. The popup sits
// in an item so that it finds its window.
Item {
    id: host
    required property ZaveShellModel shell
    property string lessonID: ""
    signal dismissed()

    ShellSheet {
        objectName: "teacherLessonSheet"
        shown: host.lessonID !== ""
        onDismissed: host.dismissed()
        sourceComponent: ColumnLayout {
            spacing: 0
            SheetBar {
                title: "Lesson wrap-up"
                onDone: host.dismissed()
                Layout.fillWidth: true
            }
            TeacherLessonDetail {
                session: host.shell.session
                lessonID: host.lessonID
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
