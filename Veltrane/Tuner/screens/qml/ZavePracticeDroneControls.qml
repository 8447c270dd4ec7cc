import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens
import Veltrane.TunerScreens

// The drone panel of a practice session: pick what the drone holds (one of the twelve notes,
// or one of the seven chords of the key), switch the drone, drums and click layers, and play
// the backing. A note outside the key moves the key to it.
ColumnLayout {
    id: panel
    property QtObject session

    objectName: "practice.drone"
    spacing: 8

    ZaveDroneControlsModel {
        id: droneModel
        session: panel.session
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Drone right here"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
            color: ZaveStyle.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        ZaveHelpButton {
            objectName: "practice.drone.help"
            title: "Free Exploration"
            detail: "Choose a note or chord, add a drone or groove if you like, and play. Change one note. Listen longer than you normally would. Start + music plays your backing; the keyboard can play on its own. If you choose a note outside the key, the key center follows it."
        }
    }

    T.Switch {
        id: single
        objectName: "practice.drone.single"
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding,
                                 implicitIndicatorHeight + topPadding + bottomPadding)
        padding: 6
        spacing: 6
        text: "Single note"
        checked: droneModel.singleNote
        font: ZaveStyle.controlFont(-1, true)
        Accessible.name: text
        onToggled: {
            droneModel.setSingleNote(checked)
            // The switch shows the harmony, also when the edit was refused.
            checked = Qt.binding(() => droneModel.singleNote)
        }
        ZaveFocusRing { cornerRadius: 6 }
        indicator: Rectangle {
            implicitWidth: 50
            implicitHeight: 28
            x: single.leftPadding
            y: single.topPadding + (single.availableHeight - height) / 2
            radius: height / 2
            color: single.checked ? ZaveStyle.palette("#638F82", 0x789585, 0x64887C) : ZaveStyle.inputFace
            border.width: single.checked ? 0 : 1
            border.color: ZaveStyle.mutedText
            Rectangle {
                width: parent.height - 6
                height: width
                radius: width / 2
                x: 3 + single.visualPosition * (parent.width - width - 6)
                y: 3
                color: ZaveStyle.onDark
                border.width: single.checked ? 0 : 1
                border.color: ZaveStyle.mutedText
            }
        }
        contentItem: Text {
            leftPadding: single.indicator.width + single.spacing
            text: single.text
            textFormat: Text.PlainText
            font: single.font
            color: ZaveStyle.ink
            verticalAlignment: Text.AlignVCenter
        }
    }

    Text {
        objectName: "practice.drone.key"
        text: droneModel.keyLine
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption", -1, true)
        color: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    GridLayout {
        id: padGrid
        objectName: "practice.drone.pads"
        Layout.fillWidth: true
        columns: droneModel.singleNote ? 4 : 3
        columnSpacing: 6
        rowSpacing: 6
        Repeater {
            model: droneModel.pads
            ZaveChoiceTile {
                required property var modelData
                objectName: (panel.padsAreNotes ? "practice.drone.note." : "practice.drone.degree.") + modelData.index
                title: modelData.title
                active: modelData.active
                // Equal columns, from the panel's width: the grid's own width follows these.
                Layout.fillWidth: false
                Layout.preferredWidth: (panel.width - padGrid.columnSpacing * (padGrid.columns - 1)) / padGrid.columns
                onClicked: panel.padModel.choosePad(modelData.index)
            }
        }
    }

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        Repeater {
            model: ["Drone", "Drums", "Click"]
            ZaveLayerPowerButton {
                required property string modelData
                session: panel.session
                name: modelData
                showsName: true
            }
        }
        Item { Layout.fillWidth: true }
    }

    MechanicalButtonStyle {
        objectName: "practice.drone.play"
        text: "Play layers"
        compact: true
        active: false
        onClicked: droneModel.playLayers()
    }

    readonly property bool padsAreNotes: droneModel.singleNote
    readonly property alias padModel: droneModel
}
