import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens

// The gate tool's page: the heading and the gate editor.
ZavePage {
    id: page
    objectName: "gateView"
    property QtObject session

    ZaveHeading {
        eyebrow: "Rhythm"
        title: "Rhythmic Gate"
        Layout.fillWidth: true
    }
    ZaveSection {
        title: "Shape the pulse"
        Layout.fillWidth: true
        ZaveGateEditor {
            session: page.session
            Layout.fillWidth: true
        }
    }
}
