import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Shell

// A destination whose screen comes later: its title and nothing else.
ZavePage {
    id: pending
    property string title
    objectName: "pendingPage"

    ZavePageTitle {
        title: pending.title
        Layout.fillWidth: true
    }
}
