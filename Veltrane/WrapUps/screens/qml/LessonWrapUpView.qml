import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.WrapUpsScreens

// The wrap-up tool: the editor of the session's active draft, rebuilt afresh whenever another
// draft becomes active; empty when none is. In teacher mode a "Teacher" button opens the
// teacher's side over it.
Item {
    id: page
    property QtObject session
    // The setting "practice.teacherEnabled", as the shell keeps it.
    property bool teacherMode: false
    property bool showingTeacher: false
    // Handed in by the shell: the storage banner, the questions for the next lesson, and what
    // the teacher sheet shows (the teacher workspace or the student's lesson form).
    property Component storageStatus
    property Component questions
    property Component teacherDestination

    objectName: "wrapUp.page"

    LessonWrapUpPageModel {
        id: pageModel
        session: page.session
    }

    Repeater {
        model: pageModel.activeDraftID !== "" ? [pageModel.activeDraftID] : []
        delegate: LessonWrapUpEditor {
            required property string modelData
            width: page.width
            height: page.height
            session: page.session
            draftID: modelData
            storageStatus: page.storageStatus
            questions: page.questions
            toolbar: MechanicalButtonStyle {
                objectName: "teacher.fromWrapUp"
                visible: page.teacherMode
                text: "Teacher"
                compact: true
                onClicked: page.showingTeacher = true
            }
        }
    }

    T.Popup {
        id: teacherSheet
        objectName: "wrapUp.teacherSheet"
        parent: T.Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.min(40, parent.height / 10) : 0
        width: parent ? Math.min(parent.width, 560) : 360
        height: parent ? parent.height - y : 300
        modal: true
        focus: true
        padding: 0
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: "#80000000" }
        visible: page.showingTeacher && pageModel.activeDraftID !== ""
        onClosed: page.showingTeacher = false
        background: Rectangle {
            radius: 12
            color: ZaveStyle.panelFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        contentItem: Loader {
            active: teacherSheet.visible
            sourceComponent: page.teacherDestination
        }
    }
}
