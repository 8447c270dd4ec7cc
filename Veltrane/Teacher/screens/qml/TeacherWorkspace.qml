import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.Teacher
import Veltrane.Cloud

// "Students & Lessons": the home page of teacher mode.
Item {
    id: view
    objectName: "teacher.workspace"
    property QtObject session
    signal done()

    TeacherWorkspaceModel {
        id: workspace
        session: view.session
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            color: ZaveStyle.panelFace
            implicitHeight: 56
            Layout.fillWidth: true
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                ZaveSecondaryButton {
                    objectName: "teacher.done"
                    text: "Done"
                    onClicked: view.done()
                }
                Text {
                    objectName: "teacher.workspaceTitle"
                    text: workspace.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline")
                    color: ZaveStyle.ink
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { implicitWidth: 60 }
            }
        }
        ZavePage {
            objectName: "teacher.workspacePage"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ZaveSecondaryButton {
                objectName: "teacher.account"
                text: "Account & wrap-up processing"
                onClicked: accountSheet.open()
            }
        }
    }

    // "Account & wrap-ups" as a sheet of its own; its "Done" closes it.
    Popup {
        id: accountSheet
        objectName: "teacher.accountSheet"
        parent: T.Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.min(40, parent.height / 10) : 0
        width: parent ? Math.min(parent.width, 560) : 360
        height: parent ? parent.height - y : 300
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        T.Overlay.modal: Rectangle { color: "#80000000" }
        background: Rectangle {
            radius: 12
            color: ZaveStyle.panelFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        contentItem: Loader {
            active: accountSheet.visible
            sourceComponent: TeacherAccountView {
                onDone: accountSheet.close()
            }
        }
    }
}
