import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens

// The strum tool's page: the heading and the strum editor.
ZavePage {
    id: page
    objectName: "strumView"
    property QtObject session
    // The teacher's lesson bookmark, handed down by the host.
    property Component lessonBookmark: null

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
            lessonBookmark: page.lessonBookmark
            Layout.fillWidth: true
        }
    }
}
