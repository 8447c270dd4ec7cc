import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Teacher

// The lesson material bookmark a practice tool shows beside its content, in teacher mode only
// (it appears and goes as the switch changes): it opens the material's preview for the lesson
// recording now (or the next lesson). Its size is nil while hidden, so a host can drop the slot.
Item {
    id: bookmark
    property string title
    property var target
    property string buttonTitle
    property QtObject store
    readonly property alias model: model

    implicitWidth: model.teacherMode ? button.implicitWidth : 0
    implicitHeight: model.teacherMode ? button.implicitHeight : 0
    visible: model.teacherMode

    TeacherBookmarkModel {
        id: model
        title: bookmark.title
        target: bookmark.target
        store: bookmark.store
    }

    ZaveSecondaryButton {
        id: button
        objectName: "teacher.bookmark"
        visible: model.teacherMode
        anchors.fill: parent
        text: bookmark.buttonTitle !== "" ? bookmark.buttonTitle : bookmark.title
        // Title only, in the caption face, growing no further than "large": it sits in a tool's
        // header beside bigger controls.
        font: ZaveStyle.textStyleFont("caption", Font.DemiBold, "large")
        Accessible.description: "Preview this material, then add it to or remove it from the lesson"
        property string accessibleValue: model.accessibleValue
        property string symbolName: model.symbol
        onClicked: model.tap()
    }

    TeacherMaterialPreview {
        objectName: "teacher.bookmark.previewSheet"
        material: model.preview
        lessonID: model.previewLessonID
        store: bookmark.store
        shown: model.preview !== undefined && model.preview !== null
        onDismissed: model.closePreview()
    }

    ConfirmationDialog {
        id: alert
        objectName: "teacher.bookmark.alert"
        title: "Could not preview material"
        message: model.error
        actionText: "OK"
        actionObjectName: "teacher.bookmark.alert.ok"
        cancelObjectName: "teacher.bookmark.alert.cancel"
        onConfirmed: model.clearError()
        onClosed: model.clearError()
    }
    Connections {
        target: model
        function onPreviewChanged() {
            if (model.error !== "" && !alert.opened)
                alert.open()
        }
    }
}
