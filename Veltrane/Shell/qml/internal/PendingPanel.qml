import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A panel whose screen comes later: its title and the "Done" that closes it.
ZavePage {
    id: panel
    property string title
    signal done()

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
}
