import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens

// The sheet on which a shared lesson is seen before it is kept: its text, "Open practice
// material" when it carries some, and "Add to my notebook". It keeps nothing itself.
Item {
    id: preview
    property QtObject session
    // A received lesson (handed over whole), or the id of a kept wrap-up.
    property var lesson
    property string keptLessonID
    // The tool that plays the material, made by the host in the material sheet; it reads
    // `materialTool`, `keyboardFirst` and `material`.
    property Component materialContent
    readonly property string materialTool: lessonModel.materialTool
    readonly property bool keyboardFirst: lessonModel.keyboardFirst
    readonly property var material: lessonModel.materialValue
    readonly property alias model: lessonModel
    signal dismissed()

    ZaveSharedLessonPreviewModel {
        id: lessonModel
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
        height: Math.min(preview.height - 40, bar.implicitHeight + scroller.contentHeight + 48)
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
                enabled: !lessonModel.saving
                onClicked: preview.dismissed()
            }
        }

        // The lesson's text as a list of pieces, so only what shows is laid out.
        ListView {
            id: scroller
            objectName: "scroller"
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; margins: 16 }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            spacing: 0
            model: lessonModel.textPieces
            T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }

            header: Item {
                width: scroller.width
                height: title.implicitHeight + 16
                Text {
                    id: title
                    objectName: "lessonPreview.title"
                    width: parent.width
                    text: lessonModel.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.adjusted(ZaveStyle.heading(22, "title2"), { bold: true })
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            delegate: TextEdit {
                required property string modelData
                required property int index
                objectName: "lessonPreview.text." + index
                width: scroller.width
                text: modelData
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                font: ZaveStyle.body
                color: ZaveStyle.ink
                selectionColor: ZaveStyle.actionTint
                wrapMode: TextEdit.Wrap
                Accessible.name: modelData
            }
            footer: ColumnLayout {
                width: scroller.width
                spacing: 16
                Item { implicitHeight: 0 }
                ZaveAdaptiveButton {
                    objectName: "lesson.openMaterial"
                    visible: lessonModel.hasMaterial
                    prominent: true
                    text: "Open practice material"
                    onClicked: lessonModel.openMaterial()
                }
                Text {
                    objectName: "lesson.exists"
                    visible: lessonModel.exists
                    text: "This lesson is already in your notebook. Your local copy will be kept."
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "lesson.message"
                    visible: lessonModel.message !== ""
                    text: lessonModel.message
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ZaveAdaptiveButton {
                    objectName: "lesson.import.add"
                    prominent: true
                    text: lessonModel.addLabel
                    enabled: lessonModel.canAdd
                    onClicked: lessonModel.add()
                }
            }
        }
    }

    // The material's tool, over the preview until "Done" or Escape.
    Item {
        id: materialSheet
        objectName: "lesson.material"
        anchors.fill: parent
        visible: lessonModel.materialOpen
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
                text: lessonModel.title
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
                onClicked: lessonModel.closeMaterial()
            }
        }
        Loader {
            objectName: "lesson.material.content"
            anchors { left: parent.left; right: parent.right; top: materialBar.bottom; bottom: parent.bottom; topMargin: 8 }
            active: lessonModel.materialOpen && preview.materialContent !== null
            sourceComponent: preview.materialContent
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: preview.visible
        onActivated: lessonModel.materialOpen ? lessonModel.closeMaterial() : (lessonModel.saving ? undefined : preview.dismissed())
    }
}
