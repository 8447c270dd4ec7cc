import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A panel whose screen comes later: its title, the notice that says so and the "Done" that
// closes it.
ZavePage {
    id: panel
    property string title
    signal done()
    objectName: "pendingPanel"

    RowLayout {
        Layout.fillWidth: true
        ZaveHeading {
            title: panel.title
            Layout.fillWidth: true
        }
        ZaveSecondaryButton {
            objectName: "panel.done"
            text: "Done"
            onClicked: panel.done()
        }
    }
    ZaveUnavailableNotice {
        feature: panel.title
    }
}
