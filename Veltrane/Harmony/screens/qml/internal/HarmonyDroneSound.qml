import QtQuick
import QtQuick.Layouts
import Veltrane.HarmonyScreens
import Veltrane.SessionControlsScreens

// The Harmony page's drone sound: the drone's source and its tone, loaded when the fold first
// opens.
ColumnLayout {
    id: sound
    property QtObject session

    spacing: 10
    ZaveDroneSourceControl { session: sound.session }
    ZaveToneControl {
        session: sound.session
        name: "Drone"
    }
}
