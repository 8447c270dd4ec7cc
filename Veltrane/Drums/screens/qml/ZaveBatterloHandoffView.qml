import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The page of the hand-off tool: the drum sounds and the grooves with their kept originals
// on one page, under the save state of the saved music. The host hands it the session and
// the save-state banner it shows (a component of a screen above this one).
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus

    ZaveHeading {
        eyebrow: "Rhythm"
        title: "Drum kits"
        Layout.fillWidth: true
    }
    Loader {
        objectName: "handoff.storage"
        active: page.storageStatus !== null
        sourceComponent: page.storageStatus
        Layout.fillWidth: true
    }
    ZaveSection {
        objectName: "handoff.drumSounds"
        title: "Drum sounds"
        Layout.fillWidth: true
        ZaveDrumKitLibraryContent {
            session: page.session
        }
    }
    ZaveSection {
        objectName: "handoff.grooves"
        title: "Grooves & originals"
        Layout.fillWidth: true
        ZaveRhythmLibraryContent {
            session: page.session
        }
    }
}
