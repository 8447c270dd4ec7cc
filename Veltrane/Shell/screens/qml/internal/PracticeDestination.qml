import QtQuick
import Veltrane.PracticeScreens
import Veltrane.ShellScreens

// The Practice destination's page, made when the destination is first shown.
ZavePracticeHomeView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    storageStatus: Component {
        StorageBanner { session: host.shell.session }
    }
    // The lesson sheet's page: the student's "My Lesson" with its own bar, from its file when
    // the sheet first shows it.
    myLesson: Component {
        Item {
            readonly property string pageTitle: "My Lesson"
            readonly property bool ownBar: true
            Loader {
                id: lesson
                anchors.fill: parent
                Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/LessonsScreens/StudentLessonView.qml", {
                    session: host.shell.session,
                    materialContent: lessonMaterial
                })
                onLoaded: {
                    item.session = Qt.binding(() => host.shell.session)
                    item.done.connect(() => host.teacherVisible = false)
                }
            }
            Component {
                id: lessonMaterial
                LessonMaterialSlot {
                    session: host.shell.session
                    tool: lesson.item ? lesson.item.materialTool : ""
                    keyboardFirst: lesson.item ? lesson.item.keyboardFirst : false
                    material: lesson.item ? lesson.item.material : undefined
                }
            }
        }
    }
}
