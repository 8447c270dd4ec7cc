import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Teacher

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
        }
    }
}
