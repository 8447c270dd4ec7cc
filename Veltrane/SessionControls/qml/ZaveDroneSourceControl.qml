import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControls

// Whether the drone holds the selected chord or follows the progression's chords.
RowLayout {
    id: control
    property QtObject session

    spacing: 8
    Layout.fillWidth: true

    ZaveDroneSourceModel {
        id: source
        session: control.session
    }

    EquipmentLabel { text: "Drone source" }
    ZaveMenuStyle {
        objectName: "harmony.drone.source"
        model: ["Static", "Follow progression"]
        currentIndex: source.followsProgression ? 1 : 0
        Accessible.name: "Drone source"
        Accessible.description: currentText
        onActivated: index => source.choose(index === 1)
    }
    Item { Layout.fillWidth: true }
}
