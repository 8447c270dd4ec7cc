import QtQuick
import Veltrane.Practice
import Veltrane.Lessons
import Veltrane.Shell

// The Practice destination's page, made when the destination is first shown.
ZavePracticeHomeView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    storageStatus: Component {
        StorageBanner { session: host.shell.session }
    }
    // The lesson sheet's page: the student's "My Lesson", with its own bar.
    myLesson: Component {
        StudentLessonView {
            id: myLesson
            readonly property string pageTitle: "My Lesson"
            readonly property bool ownBar: true
            session: host.shell.session
            teacherMode: host.shell.teacherMode
            materialContent: Component {
                LessonMaterialSlot {
                    session: host.shell.session
                    tool: myLesson.materialTool
                    keyboardFirst: myLesson.keyboardFirst
                    material: myLesson.material
                }
            }
            onTeacherModeToggled: on => host.shell.teacherMode = on
            onDone: host.teacherVisible = false
        }
    }
}
