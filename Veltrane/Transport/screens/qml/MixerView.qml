import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens
import Veltrane.TransportScreens

// The mixer tool: the five practice channels as console strips, the layout choice, the sound
// and rhythm settings, the keys sound, the way to the audio and stems mixer and the help.
ZavePage {
    id: page
    objectName: "mixerView"
    property QtObject session
    // How the host moves to another tool, when it says.
    property var navigateTool: null

    readonly property bool wide: width >= 500
    readonly property real faderHeight: wide ? Math.max(120, Math.min(132, height - 420)) : 132

    ZaveMixerModel {
        id: mixerModel
        objectName: "mixerModel"
        session: page.session
    }

    Rectangle {
        objectName: "channelPanel"
        Layout.fillWidth: true
        implicitHeight: panelColumn.implicitHeight
        color: ConsoleColours.surface
        radius: 8
        border.color: ZaveStyle.rule
        border.width: 1
        clip: true

        ColumnLayout {
            id: panelColumn
            width: parent.width
            spacing: 0

            RowLayout {
                objectName: "mixer.status"
                visible: !page.wide
                Layout.fillWidth: true
                Layout.margins: 12
                EquipmentLabel { text: "Channels" }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Rectangle {
                    width: 7; height: 7; radius: 3.5
                    color: mixerModel.transportRunning ? ConsoleColours.activeGreen : ConsoleColours.mutedText
                }
                Text {
                    objectName: "mixer.statusText"
                    text: mixerModel.transportRunning ? "Playing" : "Stopped"
                    font: ZaveStyle.textStyleFont("caption", -1, true)
                    color: ConsoleColours.mutedText
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 6
                Layout.topMargin: page.wide ? 6 : 0
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    text: "Click a name to edit"
                    font: ZaveStyle.textStyleFont("caption", -1, true)
                    color: ConsoleColours.mutedText
                }
                T.AbstractButton {
                    id: layoutKey
                    objectName: "mixer.layout"
                    implicitWidth: Math.max(44, layoutText.implicitWidth)
                    implicitHeight: 44
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: "Mixer layout"
                    readonly property string accessibleValue: mixerModel.largeControls ? "Large controls" : "Console"
                    onClicked: layoutMenu.open()
                    ZaveFocusRing { cornerRadius: 6 }
                    contentItem: Text {
                        id: layoutText
                        text: "Layout"
                        font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
                        color: ZaveStyle.ink
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                    }
                    background: Item {}
                    ZaveMenu {
                        id: layoutMenu
                        objectName: "mixer.layoutMenu"
                        y: layoutKey.height
                        ZaveMenuItem {
                            objectName: "mixer.layout.console"
                            text: "Console"
                            checkable: true
                            checked: !mixerModel.largeControls
                            onTriggered: mixerModel.largeControls = false
                        }
                        ZaveMenuItem {
                            objectName: "mixer.layout.large"
                            text: "Large controls"
                            checkable: true
                            checked: mixerModel.largeControls
                            onTriggered: mixerModel.largeControls = true
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "mixer.large"
                visible: mixerModel.largeControls
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 12
                Repeater {
                    model: mixerModel.largeControls ? mixerModel.channelIds : []
                    MixerReadableChannel {
                        required property string modelData
                        objectName: "mixer.group." + modelData
                        Layout.fillWidth: true
                        mixer: mixerModel
                        layerId: modelData
                    }
                }
            }

            Row {
                objectName: "mixer.console"
                visible: !mixerModel.largeControls
                Layout.fillWidth: true
                Repeater {
                    model: mixerModel.largeControls ? [] : mixerModel.channelIds
                    MixerChannelStrip {
                        required property string modelData
                        objectName: "mixer.strip." + modelData
                        width: panelColumn.width / Math.max(1, mixerModel.channelIds.length)
                        mixer: mixerModel
                        layerId: modelData
                        wideConsole: page.wide
                        faderHeight: page.faderHeight
                    }
                }
            }
        }
    }

    // Both panels start closed each time the page is made.
    ZaveDisclosurePanel {
        objectName: "mixer.soundRhythm"
        title: "Sound & rhythm"
        icon: "waveform.path"
        accent: ConsoleColours.amberAccent
        MixerSoundRhythm {
            session: page.session
        }
    }

    ZaveDisclosurePanel {
        objectName: "mixer.keysSound"
        title: "Keys sound"
        icon: "pianokeys"
        accent: ConsoleColours.activeGreen
        ZaveKeysSoundPicker {
            session: page.session
            identifier: "mixer.keys.sound"
        }
    }

    ZaveShortcutButton {
        objectName: "mixer.audioShortcut"
        title: "Audio & stems mix"
        icon: "waveform"
        color: ConsoleColours.signalRed
        onClicked: page.navigateTool ? page.navigateTool("audioWorkspace") : mixerModel.openTool("audioWorkspace")
    }

    ZaveHelpButton {
        title: "Mixer"
        detail: "Click a channel name to open its editor while the music continues. Drone controls the sustained sound: Static holds your selected note or chord; Follow progression changes it with the chord sequence. Only one drone source plays at a time. Keys controls both progression chords and the playable keyboard, using one level, tone, mute, solo and sound choice. The gate affects only Drone; Keys and the live keyboard stay ungated. Turn it on and move its fader to balance the level. Tone filters high frequencies on the left, stays open at the center, and filters low frequencies on the right. M silences a channel; S lets you hear it on its own. You can solo several channels together.\n\nLayout lets you choose the five-channel Console or Large controls with full-width sliders. Your choice is remembered.\n\nChoose Warm piano or Electric piano in Keys sound. Stop progression keys to play the keyboard on its own; its Keys mixer settings still apply. Audio files and stems have their own mixer. You can change drum kits while playback continues."
    }
}
