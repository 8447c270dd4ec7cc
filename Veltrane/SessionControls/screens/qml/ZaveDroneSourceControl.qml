import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens

// Whether the drone holds the selected chord or follows the progression's chords. The caption
// goes above the menu when the two do not fit one row, as at the largest text sizes; the menu
// is never wider than the panel, a choice too long for it shortened and read whole by its
// accessible description.
GridLayout {
    id: control
    property QtObject session
    readonly property bool fitsRow: caption.implicitWidth + menu.implicitWidth + columnSpacing <= width
    objectName: "harmony.drone.sourceControl"

    columns: fitsRow ? 3 : 1
    columnSpacing: 8
    rowSpacing: 4
    Layout.fillWidth: true

    ZaveDroneSourceModel {
        id: source
        session: control.session
    }

    EquipmentLabel {
        id: caption
        objectName: "harmony.drone.source.caption"
        text: "Drone source"
        Layout.fillWidth: !control.fitsRow
    }
    ZaveMenuStyle {
        id: menu
        objectName: "harmony.drone.source"
        model: ["Static", "Follow progression"]
        currentIndex: source.followsProgression ? 1 : 0
        Accessible.name: "Drone source"
        Accessible.description: currentText
        Layout.maximumWidth: control.width
        onActivated: index => source.choose(index === 1)
    }
    Item {
        visible: control.fitsRow
        Layout.fillWidth: true
    }
}
