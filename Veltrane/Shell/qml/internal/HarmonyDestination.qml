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
    // Made at the first preview; the sheet loads from its file then, not with the page.
    lessonMaterialPreview: Component {
        Item {
            id: previewHost
            property var material
            property bool shown: false
            signal dismissed()
            Component.onCompleted: {
                const component = Qt.createComponent("qrc:/qt/qml/Veltrane/Teacher/TeacherMaterialPreview.qml")
                if (component.status !== Component.Ready) {
                    console.warn(component.errorString())
                    return
                }
                const sheet = component.createObject(previewHost, {
                    material: previewHost.material,
                    shown: previewHost.shown
                })
                if (!sheet)
                    return
                sheet.material = Qt.binding(() => previewHost.material)
                sheet.shown = Qt.binding(() => previewHost.shown)
                sheet.dismissed.connect(previewHost.dismissed)
            }
        }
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
                    pendingTitle: harmonyAssignments.materialTool === "progression"
                                  ? "Harmony" : host.shell.toolTitle(harmonyAssignments.materialTool)
                }
            }
        }
    }
}
