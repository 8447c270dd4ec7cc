import QtQuick
import Veltrane.Lessons
import Veltrane.Harmony
import Veltrane.Teacher
import Veltrane.Shell

// The Harmony destination's page, made when the destination is first shown.
HarmonyView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    lessonBookmark: Component {
        TeacherBookmarkButton {}
    }
    lessonMaterialPreview: Component {
        Item {
            id: previewHost
            property var material
            property bool shown: false
            signal dismissed()
            TeacherMaterialPreview {
                material: previewHost.material
                shown: previewHost.shown
                onDismissed: previewHost.dismissed()
            }
        }
    }
    teacherAssignments: Component {
        ZaveTeacherAssignments {
            id: harmonyAssignments
            session: host.shell.session
            destination: "harmony"
            materialContent: Component {
                LessonMaterialContent {
                    session: host.shell.session
                    tool: harmonyAssignments.materialTool
                    keyboardFirst: harmonyAssignments.keyboardFirst
                    pendingTitle: harmonyAssignments.materialTool === "progression"
                                  ? "Harmony" : host.shell.toolTitle(harmonyAssignments.materialTool)
                }
            }
        }
    }
}
