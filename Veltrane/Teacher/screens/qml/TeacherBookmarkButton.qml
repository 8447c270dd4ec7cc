import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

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
    onPreviewingChanged: if (previewing && !previewSheet) makePreviewSheet()
    // The sheet and the alert load from their files when first due: a tool that shows the
    // bookmark loads neither's types.
    function make(file, properties) {
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        return component.createObject(bookmark, properties)
    }
    // Through `bookmark.model`: the sheet has a `model` of its own.
    function makePreviewSheet() {
        const sheet = make(Qt.resolvedUrl("TeacherMaterialPreview.qml"), {
            objectName: "teacher.bookmark.previewSheet",
            material: bookmark.model.preview,
            lessonID: bookmark.model.previewLessonID,
            store: bookmark.store,
            shown: bookmark.previewing
        })
        if (!sheet)
            return
        sheet.material = Qt.binding(() => bookmark.model.preview)
        sheet.lessonID = Qt.binding(() => bookmark.model.previewLessonID)
        sheet.store = Qt.binding(() => bookmark.store)
        sheet.shown = Qt.binding(() => bookmark.previewing)
        sheet.dismissed.connect(() => bookmark.model.closePreview())
        previewSheet = sheet
    }

    property QtObject alert: null
    function makeAlert() {
        const dialog = make("qrc:/qt/qml/Veltrane/Style/ConfirmationDialog.qml", {
            objectName: "teacher.bookmark.alert",
            title: "Could not preview material",
            message: bookmark.model.error,
            actionText: "OK",
            actionObjectName: "teacher.bookmark.alert.ok",
            cancelObjectName: "teacher.bookmark.alert.cancel"
        })
        if (!dialog)
            return
        dialog.message = Qt.binding(() => bookmark.model.error)
        dialog.confirmed.connect(() => bookmark.model.clearError())
        dialog.closed.connect(() => bookmark.model.clearError())
        alert = dialog
    }
    Connections {
        target: model
        function onPreviewChanged() {
            if (model.error === "")
                return
            if (!bookmark.alert)
                bookmark.makeAlert()
            if (bookmark.alert && !bookmark.alert.opened)
                bookmark.alert.open()
        }
    }
}
