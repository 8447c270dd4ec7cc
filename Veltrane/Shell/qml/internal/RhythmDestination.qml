import QtQuick
import Veltrane.Lessons
import Veltrane.MyMusic
import Veltrane.Drums
import Veltrane.Teacher
import Veltrane.Shell

// The Rhythm destination's page, made when the destination is first shown.
RhythmView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    saveMusicControls: Component {
        ZaveSaveMusicControls {
            session: host.shell.session
            name: "Rhythm"
            identifier: "rhythm.save"
        }
    }
    grooveLessonToggle: Component {
        TeacherMaterialToggle {}
    }
    teacherAssignments: Component {
        ZaveTeacherAssignments {
            id: rhythmAssignments
            session: host.shell.session
            destination: "rhythm"
            materialContent: Component {
                LessonMaterialContent {
                    session: host.shell.session
                    tool: rhythmAssignments.materialTool
                    keyboardFirst: rhythmAssignments.keyboardFirst
                    pendingTitle: host.shell.toolTitle(rhythmAssignments.materialTool)
                }
            }
        }
    }
}
