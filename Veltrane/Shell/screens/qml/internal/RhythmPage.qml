import QtQuick
import Veltrane.LessonsScreens
import Veltrane.DrumsScreens
import Veltrane.ShellScreens

// The Rhythm page with everything its host hands it, on the Rhythm destination and in a lesson
// material's preview alike. The parts load their files when the page first shows them: the
// save controls, the lesson switch, the strum and gate editors and the lesson material (whose
// file names every tool a lesson can play).
RhythmView {
    id: host
    saveMusicControls: Component {
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/MyMusicScreens/ZaveSaveMusicControls.qml", {
                session: host.session,
                name: "Rhythm",
                identifier: "rhythm.save"
            })
            // An object-typed value is handed over as it is at creation, then kept in step.
            onLoaded: item.session = Qt.binding(() => host.session)
        }
    }
    grooveLessonToggle: Component {
        Loader {
            id: toggle
            property string title
            property var target
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/TeacherScreens/TeacherMaterialToggle.qml", {
                title: toggle.title,
                target: toggle.target
            })
            onLoaded: {
                item.title = Qt.binding(() => toggle.title)
                item.target = Qt.binding(() => toggle.target)
            }
        }
    }
    strumEditor: Component {
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/GuitarScreens/ZaveStrumEditor.qml", {
                session: host.session,
                lessonBookmark: strumBookmark
            })
            onLoaded: item.session = Qt.binding(() => host.session)
        }
    }
    gateEditor: Component {
        Loader {
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/GuitarScreens/ZaveGateEditor.qml", {
                session: host.session
            })
            onLoaded: item.session = Qt.binding(() => host.session)
        }
    }
    teacherAssignments: Component {
        ZaveTeacherAssignments {
            id: rhythmAssignments
            session: host.session
            destination: "rhythm"
            materialContent: Component {
                LessonMaterialSlot {
                    session: host.session
                    tool: rhythmAssignments.materialTool
                    keyboardFirst: rhythmAssignments.keyboardFirst
                }
            }
        }
    }

    // The strum editor's lesson bookmark, from the teacher's file when teacher mode first shows it.
    Component {
        id: strumBookmark
        Loader {
            id: bookmark
            property string title
            property var target
            property string buttonTitle
            Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/TeacherScreens/TeacherBookmarkButton.qml", {
                title: bookmark.title,
                target: bookmark.target,
                buttonTitle: bookmark.buttonTitle
            })
            onLoaded: {
                item.title = Qt.binding(() => bookmark.title)
                item.target = Qt.binding(() => bookmark.target)
                item.buttonTitle = Qt.binding(() => bookmark.buttonTitle)
            }
        }
    }
}
