import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens

// "From your teacher" near the top of the rhythm screen ("rhythm") and the Harmony page (any
// other destination): the kept lessons whose material belongs there, each opening in the
// shared lesson preview over the window. Nothing shows, not even space, when none qualifies.
Item {
    id: assignments
    property QtObject session
    property string destination: "harmony"
    // The tool that plays an opened lesson's material, made by the host; it reads
    // `materialTool`, `keyboardFirst` and `material`.
    property Component materialContent: null
    // The kept lesson whose preview is up.
    property string selectedID: ""
    readonly property QtObject previewItem: previewPopup ? previewPopup.contentItem.item : null
    readonly property string materialTool: previewItem ? previewItem.materialTool : ""
    readonly property bool keyboardFirst: previewItem ? previewItem.keyboardFirst : false
    readonly property var material: previewItem ? previewItem.material : undefined

    objectName: "assignments." + destination
    // Whether any kept lesson qualifies; the host leaves no space when none does.
    readonly property bool shown: lessons.assignments.length > 0
    visible: shown
    implicitWidth: section.implicitWidth
    implicitHeight: section.implicitHeight
    Layout.fillWidth: true

    ZaveTeacherAssignmentsModel {
        id: lessons
        session: assignments.session
        destination: assignments.destination
    }

    // The section is made while a lesson qualifies, the sheet when a lesson is first opened.
    Loader {
        id: section
        active: assignments.shown
        width: assignments.width
        sourceComponent: ZaveSection {
            title: "From your teacher"
            Repeater {
                model: lessons.assignments
                delegate: ZaveShortcutButton {
                    required property var modelData
                    objectName: "assignment." + modelData.title
                    title: modelData.title
                    icon: "book.closed"
                    color: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
                    onClicked: assignments.selectedID = modelData.id
                }
            }
        }
    }

    property QtObject previewPopup: null
    onSelectedIDChanged: if (selectedID !== "" && !previewPopup) previewPopup = previewComponent.createObject(assignments)

    // Over the whole window, as a sheet.
    Component {
        id: previewComponent
        T.Popup {
            parent: T.Overlay.overlay
            x: 0
            y: 0
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            padding: 0
            modal: true
            focus: true
            // The preview closes itself (Cancel, Escape, kept).
            closePolicy: T.Popup.NoAutoClose
            visible: assignments.selectedID !== ""
            onClosed: assignments.selectedID = ""
            background: Item {}
            // The preview loads from its file when a lesson is first opened, not with the page,
            // and is made afresh for each lesson opened.
            contentItem: Loader {
                id: preview
                active: assignments.selectedID !== ""
                onActiveChanged: make()
                Component.onCompleted: make()
                function make() {
                    if (!active) {
                        source = ""
                        return
                    }
                    setSource(Qt.resolvedUrl("ZaveSharedLessonPreview.qml"), {
                        session: assignments.session,
                        keptLessonID: assignments.selectedID,
                        materialContent: assignments.materialContent
                    })
                }
                // Object-typed values are handed over as they are at creation, then kept in step.
                onLoaded: {
                    item.session = Qt.binding(() => assignments.session)
                    item.keptLessonID = Qt.binding(() => assignments.selectedID)
                    item.materialContent = Qt.binding(() => assignments.materialContent)
                    item.dismissed.connect(() => assignments.selectedID = "")
                }
            }
        }
    }
}
