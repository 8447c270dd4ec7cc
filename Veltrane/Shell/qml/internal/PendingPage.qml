import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Shell

// A destination whose screen comes later: its title and the notice that says so.
ZavePage {
    id: pending
    property string title
    objectName: "pendingPage"

    ZavePageTitle {
        title: pending.title
        Layout.fillWidth: true
    }
    ZaveUnavailableNotice {
        feature: pending.title
    }
}
