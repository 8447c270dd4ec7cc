import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Guitar

// The strum tool's page: the heading and the strum editor.
ZavePage {
    id: page
    objectName: "strumView"
    property QtObject session

    ZaveHeading {
        eyebrow: "Rhythm"
        title: "Strum"
        Layout.fillWidth: true
    }
    ZaveSection {
        title: "Shape the rhythm"
        Layout.fillWidth: true
        ZaveStrumEditor {
            session: page.session
            Layout.fillWidth: true
        }
    }
}
