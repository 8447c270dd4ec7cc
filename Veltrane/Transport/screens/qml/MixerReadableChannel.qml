import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens

// One channel of the mixer's Large controls layout: the name key, the three switches and
// full-width level and tone sliders with their readouts.
ColumnLayout {
    id: group
    required property ZaveMixerModel mixer
    required property string layerId
    readonly property var channel: mixer.revision >= 0 ? mixer.layer(layerId) : ({})
    readonly property string kindKey: channel.kind ?? ""
    readonly property string displayName: channel.name ?? ""

    spacing: 8

    component Readout: RowLayout {
        property string title
        property string value
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: title + ", " + value
        Text { text: parent.title; font: ZaveStyle.control; color: ConsoleColours.mutedText }
        Item { Layout.fillWidth: true }
        Text { objectName: "value"; text: parent.value; font: ZaveStyle.control; color: ZaveStyle.ink }
    }

    T.AbstractButton {
        objectName: "mixer.edit." + group.kindKey
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        Layout.minimumHeight: 44
        Accessible.role: Accessible.Button
        Accessible.name: "Edit " + group.displayName.toLowerCase()
        Accessible.description: "Opens this channel's editor without stopping playback."
        onClicked: group.mixer.openEditor(group.kindKey)
        ZaveFocusRing { cornerRadius: 6 }
        background: Item {}
        contentItem: RowLayout {
            Text {
                Layout.fillWidth: true
                text: group.displayName
                font: ZaveStyle.heading(22, "title2", true)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(font.pixelSize * 0.85)
                color: ZaveStyle.ink
            }
            ZaveSymbol { name: "arrow.up.right"; size: 14 }
        }
    }

    RowLayout {
        spacing: 6
        MechanicalButtonStyle {
            objectName: "mixer.enabled." + group.kindKey
            compact: true
            active: group.channel.enabled === true
            text: active ? "On" : "Off"
            Accessible.name: group.displayName + ", " + (active ? "enabled" : "off")
            onClicked: group.mixer.toggle(group.layerId, "enabled")
            Accessible.checkable: true
            Accessible.checked: active
        }
        MechanicalButtonStyle {
            objectName: "mixer.mute." + group.kindKey
            compact: true
            active: group.channel.muted === true
            text: "Mute"
            Accessible.name: group.displayName + " mute, " + (active ? "on" : "off")
            onClicked: group.mixer.toggle(group.layerId, "muted")
            Accessible.checkable: true
            Accessible.checked: active
        }
        MechanicalButtonStyle {
            objectName: "mixer.solo." + group.kindKey
            compact: true
            active: group.channel.soloed === true
            text: "Solo"
            Accessible.name: group.displayName + " solo, " + (active ? "on" : "off")
            onClicked: group.mixer.toggle(group.layerId, "soloed")
            Accessible.checkable: true
            Accessible.checked: active
        }
    }

    Readout {
        objectName: "mixer.levelLabel." + group.kindKey
        title: "Level"
        value: Math.trunc((group.channel.level ?? 0) * 100) + "%"
    }
    TintedSlider {
        objectName: "mixer.level." + group.kindKey
        Layout.fillWidth: true
        from: 0
        to: 1
        value: group.mixer.revision >= 0 ? group.mixer.level(group.layerId) : 0
        tint: ZaveStyle.actionTint
        Accessible.name: group.displayName + " level"
        onMoved: group.mixer.setLevel(group.layerId, value)
    }
    Readout {
        objectName: "mixer.toneLabel." + group.kindKey
        title: "Tone"
        value: ZaveControlMath.toneState(group.channel.tone ?? 0.5)
    }
    TintedSlider {
        objectName: "mixer.tone." + group.kindKey
        Layout.fillWidth: true
        from: 0
        to: 1
        value: group.mixer.revision >= 0 ? group.mixer.tone(group.layerId) : 0.5
        tint: ConsoleColours.activeGreen
        Accessible.name: group.displayName + " tone, low-pass to high-pass"
        onMoved: group.mixer.setTone(group.layerId, value)
    }
    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: ZaveStyle.rule
        Accessible.ignored: true
    }
}
