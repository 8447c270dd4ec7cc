import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A sheet whose screen comes later: its title, "Done" and the notice that says so.
Item {
    id: page
    property string title
    signal done()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SheetBar {
            title: page.title
            doneOnLeading: false
            onDone: page.done()
            Layout.fillWidth: true
        }
        ZavePage {
            objectName: "sheet.pending"
            Layout.fillWidth: true
            Layout.fillHeight: true
            ZaveUnavailableNotice {
                feature: page.title
            }
        }
    }
}
