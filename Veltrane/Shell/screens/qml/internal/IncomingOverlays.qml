import QtQuick
import Veltrane.Style
import Veltrane.ShellScreens
import Veltrane.LessonsScreens

// Links and files from outside: the received lesson, the pairing question and the alert for
// anything unreadable. The main window makes them the first time one of them is due.
Item {
    id: overlays
    required property ZaveShellModel shell
    required property ZaveIncomingLinks incoming

    ZaveSharedLessonPreview {
        id: lessonPreview
        anchors.fill: parent
        visible: overlays.incoming.hasIncomingLesson
        session: overlays.shell.session
        lesson: overlays.incoming.incomingLessonValue
        onDismissed: overlays.incoming.dismissIncomingLesson()
        materialContent: Component {
            LessonMaterialSlot {
                session: overlays.shell.session
                tool: lessonPreview.materialTool
                keyboardFirst: lessonPreview.keyboardFirst
                material: lessonPreview.material
            }
        }
    }
    ShellAlert {
        objectName: "pairing"
        anchors.fill: parent
        visible: overlays.incoming.confirmsTeacherPairing
        title: "Connect to your teacher computer?"
        message: overlays.incoming.pairingMessage
        actions: [{name: "connect", text: "Connect this device"}, {name: "cancel", text: "Cancel"}]
        onTriggered: name => name === "connect" ? overlays.incoming.connectPairing()
                                                : overlays.incoming.cancelPairing()
    }
    ShellAlert {
        objectName: "lessonError"
        anchors.fill: parent
        visible: overlays.incoming.hasLessonImportError
        title: "Cannot open lesson"
        message: overlays.incoming.lessonImportError
        actions: [{name: "cancel", text: "OK"}]
        onTriggered: overlays.incoming.dismissLessonImportError()
    }
    ShellAlert {
        objectName: "strumError"
        anchors.fill: parent
        visible: overlays.incoming.strumImportError !== ""
        title: "Cannot open strum"
        message: overlays.incoming.strumImportError
        actions: [{name: "cancel", text: "OK"}]
        onTriggered: overlays.incoming.dismissStrumImportError()
    }
}
