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
            // The material's tool loads from its file only when a material is first opened:
            // it names the other pages' screens, which a Harmony start never shows.
            materialContent: Component {
                Loader {
                    id: material
                    function pendingTitle() {
                        return harmonyAssignments.materialTool === "progression"
                               ? "Harmony" : host.shell.toolTitle(harmonyAssignments.materialTool)
                    }
                    Component.onCompleted: setSource(Qt.resolvedUrl("LessonMaterialContent.qml"), {
                        session: host.shell.session,
                        tool: harmonyAssignments.materialTool,
                        keyboardFirst: harmonyAssignments.keyboardFirst,
                        pendingTitle: material.pendingTitle()
                    })
                    onLoaded: {
                        item.session = Qt.binding(() => host.shell.session)
                        item.tool = Qt.binding(() => harmonyAssignments.materialTool)
                        item.keyboardFirst = Qt.binding(() => harmonyAssignments.keyboardFirst)
                        item.pendingTitle = Qt.binding(() => material.pendingTitle())
                    }
                }
            }
        }
    }
}
