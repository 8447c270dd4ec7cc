import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.SessionControlsScreens
import Veltrane.TransportScreens

// The content of the mixer's "Sound & rhythm" panel: the drone source, the progression sound,
// the feel of the keys, the shared harmony timing, the strum grid, the gate and the jumps to
// the strum and gate editors and the drum kits. Every control shows the session's value, so a
// refused change shows the old one again.
ColumnLayout {
    id: panel
    property QtObject session

    spacing: 10
    Layout.fillWidth: true

    ZaveSoundRhythmModel {
        id: sound
        objectName: "soundRhythmModel"
        session: panel.session
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption", -1, true)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
    }

    // A jump to another editor or tool: the title and an arrow on a key-off face.
    component JumpKey: T.AbstractButton {
        id: jumpKey
        property string tool
        Layout.fillWidth: true
        implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
        padding: 12
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: sound.jump(tool)
        ZaveFocusRing { cornerRadius: 6 }
        background: Rectangle {
            radius: 6
            color: ConsoleColours.keyOffFace
        }
        contentItem: RowLayout {
            spacing: 0
            Text {
                text: jumpKey.text
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                color: ConsoleColours.ivory
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item { Layout.minimumWidth: 1 }
            Text {
                text: "↗"
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                color: ConsoleColours.ivory
            }
        }
    }

    ZaveDroneSourceControl {
        session: panel.session
    }

    EquipmentLabel { text: "Progression sound" }
    ZaveChoiceStyle {
        objectName: "mixer.progressionSound"
        Layout.fillWidth: true
        model: ["Drone", "Keys", "Both", "Off"]
        currentIndex: sound.progressionSound
        Accessible.name: "Progression sound"
        onActivated: index => sound.chooseProgressionSound(index)
    }

    ZaveChoiceStyle {
        objectName: "mixer.keysFeel"
        Layout.fillWidth: true
        model: ["Together", "Strum"]
        currentIndex: sound.keysStrummed ? 1 : 0
        Accessible.name: "Keys feel"
        onActivated: index => sound.setKeysStrummed(index === 1)
    }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        RowLayout {
            Layout.fillWidth: true
            EquipmentLabel { text: "Shared feel" }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "mixer.feelValue"
                text: sound.feelText
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", -1, true)
                color: ZaveStyle.ink
            }
        }
        TintedSlider {
            id: feelSlider
            objectName: "mixer.feel"
            Layout.fillWidth: true
            from: -45
            to: 45
            stepSize: 5
            snapMode: T.Slider.SnapAlways
            value: sound.feel
            tint: ZaveStyle.actionTint
            Accessible.name: "Harmony timing, ahead to behind"
            onMoved: {
                sound.setFeel(value)
                value = Qt.binding(() => sound.feel)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Caption { text: "Ahead"; color: ConsoleColours.mutedText }
            Item { Layout.fillWidth: true }
            Caption { text: "Behind"; color: ConsoleColours.mutedText }
        }
    }

    ZaveChoiceStyle {
        objectName: "mixer.strumSubdivision"
        Layout.fillWidth: true
        model: ["8ths", "16ths"]
        currentIndex: sound.subdivision
        Accessible.name: "Strum subdivision"
        onActivated: index => sound.setSubdivision(index)
    }
    JumpKey {
        objectName: "mixer.jump.strum"
        text: "Strum pattern / notation"
        tool: "strum"
    }

    TintedSwitch {
        id: gateSwitch
        objectName: "mixer.gate"
        Layout.fillWidth: true
        text: "Gate"
        checked: sound.gateEnabled
        Accessible.name: "Gate"
        onToggled: {
            sound.setGateEnabled(checked)
            checked = Qt.binding(() => sound.gateEnabled)
        }
    }
    Caption { text: "Gate affects Drone only"; color: ConsoleColours.mutedText }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Caption { text: "Attack" }
        TintedSlider {
            objectName: "mixer.gateAttack"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: sound.gateAttack
            tint: ConsoleColours.activeGreen
            Accessible.name: "Gate attack, fast to soft"
            onMoved: {
                sound.setGateAttack(value)
                value = Qt.binding(() => sound.gateAttack)
            }
        }
        Caption { text: "Length" }
        TintedSlider {
            objectName: "mixer.gateLength"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: sound.gateLength
            tint: ConsoleColours.activeGreen
            Accessible.name: "Gate length, short to full"
            onMoved: {
                sound.setGateLength(value)
                value = Qt.binding(() => sound.gateLength)
            }
        }
    }
    JumpKey {
        objectName: "mixer.jump.gate"
        text: "Gate pattern / notation"
        tool: "gate"
    }
    JumpKey {
        objectName: "mixer.jump.handoff"
        text: "Drum sounds & kits"
        tool: "handoff"
    }
}
