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

    // The button is made in teacher mode, the preview sheet at the first preview and the alert
    // at the first error: outside teacher mode a tool's header pays only for the model.
    Loader {
        id: button
        anchors.fill: parent
        active: bookmark.model.teacherMode
        sourceComponent: ZaveSecondaryButton {
            objectName: "teacher.bookmark"
            text: bookmark.buttonTitle !== "" ? bookmark.buttonTitle : bookmark.title
            // Title only, in the caption face, growing no further than "large": it sits in a
            // tool's header beside bigger controls.
            font: ZaveStyle.textStyleFont("caption", Font.DemiBold, "large")
            Accessible.description: "Preview this material, then add it to or remove it from the lesson"
            property string accessibleValue: bookmark.model.accessibleValue
            property string symbolName: bookmark.model.symbol
            onClicked: bookmark.model.tap()
        }
    }

    readonly property bool previewing: bookmark.model.preview !== undefined && bookmark.model.preview !== null
    property QtObject previewSheet: null
    onPreviewingChanged: if (previewing && !previewSheet) previewSheet = previewComponent.createObject(bookmark)
    // Through `bookmark.model`: the sheet has a `model` of its own.
    Component {
        id: previewComponent
        TeacherMaterialPreview {
            objectName: "teacher.bookmark.previewSheet"
            material: bookmark.model.preview
            lessonID: bookmark.model.previewLessonID
            store: bookmark.store
            shown: bookmark.previewing
            onDismissed: bookmark.model.closePreview()
        }
    }

    property QtObject alert: null
    Component {
        id: alertComponent
        ConfirmationDialog {
            objectName: "teacher.bookmark.alert"
            title: "Could not preview material"
            message: bookmark.model.error
            actionText: "OK"
            actionObjectName: "teacher.bookmark.alert.ok"
            cancelObjectName: "teacher.bookmark.alert.cancel"
            onConfirmed: bookmark.model.clearError()
            onClosed: bookmark.model.clearError()
        }
    }
    Connections {
        target: model
        function onPreviewChanged() {
            if (model.error === "")
                return
            if (!bookmark.alert)
                bookmark.alert = alertComponent.createObject(bookmark)
            if (!bookmark.alert.opened)
                bookmark.alert.open()
        }
    }
}
