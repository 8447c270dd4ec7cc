import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Veltrane.Style
import Veltrane.Lessons

// The sheet on which a shared lesson is seen before it is kept: its text, "Open practice
// material" when it carries some, and "Add to my notebook". It keeps nothing itself.
Item {
    id: preview
    property QtObject session
    // A received lesson (handed over whole), or the id of a kept wrap-up.
    property var lesson
    property string keptLessonID
    // The tool that plays the material, made by the host in the material sheet; it reads
    // `materialTool` and `keyboardFirst`.
    property Component materialContent
    readonly property string materialTool: model.materialTool
    readonly property bool keyboardFirst: model.keyboardFirst
    readonly property alias model: model
    signal dismissed()

    ZaveSharedLessonPreviewModel {
        id: model
        session: preview.session
        lesson: preview.lesson
        keptLessonID: preview.keptLessonID
        onDismissRequested: preview.dismissed()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        id: card
        objectName: "lessonPreview"
        width: Math.min(600, preview.width - 40)
        height: Math.min(preview.height - 40, bar.implicitHeight + column.implicitHeight + 48)
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.pageFace
        border.width: 1
        border.color: ZaveStyle.rule
        clip: true

        RowLayout {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            Text {
                objectName: "lessonPreview.navigationTitle"
                text: "Shared lesson"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline")
                color: ZaveStyle.ink
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ZaveSecondaryButton {
                objectName: "lessonPreview.cancel"
                text: "Cancel"
                enabled: !model.saving
                onClicked: preview.dismissed()
            }
        }

        ScrollView {
            id: scroller
            objectName: "scroller"
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; margins: 16 }
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            ColumnLayout {
                id: column
                width: scroller.availableWidth
                spacing: 16
                Text {
                    objectName: "lessonPreview.title"
                    text: model.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.adjusted(ZaveStyle.heading(22, "title2"), { bold: true })
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TextEdit {
                    objectName: "lessonPreview.text"
                    text: model.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    selectionColor: ZaveStyle.actionTint
                    wrapMode: TextEdit.Wrap
                    Layout.fillWidth: true
                    Accessible.name: "Lesson text"
                }
                ZaveAdaptiveButton {
                    objectName: "lesson.openMaterial"
                    visible: model.hasMaterial
                    prominent: true
                    text: "Open practice material"
                    onClicked: model.openMaterial()
                }
                Text {
                    objectName: "lesson.exists"
                    visible: model.exists
                    text: "This lesson is already in your notebook. Your local copy will be kept."
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "lesson.message"
                    visible: model.message !== ""
                    text: model.message
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ZaveAdaptiveButton {
                    objectName: "lesson.import.add"
                    prominent: true
                    text: model.addLabel
                    enabled: model.canAdd
                    onClicked: model.add()
                }
            }
        }
    }

    // The material's tool, over the preview until "Done" or Escape.
    Item {
        id: materialSheet
        objectName: "lesson.material"
        anchors.fill: parent
        visible: model.materialOpen
        Rectangle {
            anchors.fill: parent
            color: ZaveStyle.pageFace
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        RowLayout {
            id: materialBar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            Text {
                objectName: "lesson.material.title"
                text: model.title
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline")
                color: ZaveStyle.ink
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ZaveAdaptiveButton {
                objectName: "lesson.material.done"
                prominent: true
                text: "Done"
                onClicked: model.closeMaterial()
            }
        }
        Loader {
            objectName: "lesson.material.content"
            anchors { left: parent.left; right: parent.right; top: materialBar.bottom; bottom: parent.bottom; topMargin: 8 }
            active: model.materialOpen && preview.materialContent !== null
            sourceComponent: preview.materialContent
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: preview.visible
        onActivated: model.materialOpen ? model.closeMaterial() : (model.saving ? undefined : preview.dismissed())
    }
}
