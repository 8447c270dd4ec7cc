import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A teacher screen that comes with a later update, over the workspace until "Done".
Rectangle {
    id: sheet
    property string title
    signal done()
    color: ZaveStyle.panelFace

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TeacherBar {
            title: sheet.title
            titleName: "teacher.pendingTitle"
            leadingText: "Done"
            leadingName: "teacher.pendingDone"
            onLeading: sheet.done()
        }
        ZavePage {
            objectName: "sheet.pending"
            Layout.fillWidth: true
            Layout.fillHeight: true
            ZaveUnavailableNotice { feature: sheet.title }
        }
    }
}
