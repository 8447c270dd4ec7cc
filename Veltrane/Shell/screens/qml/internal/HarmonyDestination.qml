import QtQuick
import Veltrane.LessonsScreens
import Veltrane.HarmonyScreens
import Veltrane.TeacherScreens
import Veltrane.ShellScreens

// The Harmony destination's page, made when the destination is first shown.
HarmonyView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    lessonBookmark: Component {
        TeacherBookmarkButton {}
    }
    // Made at the first preview; the sheet loads from its file then, not with the page.
    lessonMaterialPreview: Component {
        TeacherPreviewHost {}
    }
    teacherAssignments: Component {
        ZaveTeacherAssignments {
            id: harmonyAssignments
            session: host.shell.session
            destination: "harmony"
            // The material's tool loads from its file only when a material is first opened:
            // it names the other pages' screens, which a Harmony start never shows.
            materialContent: Component {
                LessonMaterialSlot {
                    session: host.shell.session
                    tool: harmonyAssignments.materialTool
                    keyboardFirst: harmonyAssignments.keyboardFirst
                    material: harmonyAssignments.material
                }
            }
        }
    }
}
