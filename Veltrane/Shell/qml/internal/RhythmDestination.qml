import QtQuick
import Veltrane.Lessons
import Veltrane.Drums
import Veltrane.Shell

// The Rhythm destination's page, made when the destination is first shown. The parts it hands
// the page load their files when the page first shows them: the save controls, the lesson
// switch and the lesson material (whose file names every tool a lesson can play).
RhythmView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    saveMusicControls: Component {
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/MyMusic/ZaveSaveMusicControls.qml", {
                session: host.shell.session,
                name: "Rhythm",
                identifier: "rhythm.save"
            })
            // An object-typed value is handed over as it is at creation, then kept in step.
            onLoaded: item.session = Qt.binding(() => host.shell.session)
        }
    }
    grooveLessonToggle: Component {
        Loader {
            id: toggle
            property string title
            property var target
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/Teacher/TeacherMaterialToggle.qml", {
                title: toggle.title,
                target: toggle.target
            })
            onLoaded: {
                item.title = Qt.binding(() => toggle.title)
                item.target = Qt.binding(() => toggle.target)
            }
        }
    }
    teacherAssignments: Component {
        ZaveTeacherAssignments {
            id: rhythmAssignments
            session: host.shell.session
            destination: "rhythm"
            materialContent: Component {
                LessonMaterialSlot {
                    session: host.shell.session
                    tool: rhythmAssignments.materialTool
                    keyboardFirst: rhythmAssignments.keyboardFirst
                    pendingTitle: host.shell.toolTitle(rhythmAssignments.materialTool)
                }
            }
        }
    }
}
