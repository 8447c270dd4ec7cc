import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens

// The transport tool: what the engine is doing, Play and Stop, the loop and its measures, and
// a stop that releases every held key.
ZavePage {
    id: page
    objectName: "transportView"
    property QtObject session

    ZaveTransportPanelModel {
        id: panel
        objectName: "transportPanelModel"
        session: page.session
    }

    ZaveHeading {
        Layout.fillWidth: true
        eyebrow: "Global tools"
        title: "Transport"
    }

    ZaveSection {
        title: "Playback"
        Layout.fillWidth: true
        Text {
            objectName: "transport.status"
            text: panel.statusLabel
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
        }
        MechanicalButtonStyle {
            objectName: "transport.playStop"
            text: panel.running ? "Stop" : "Play"
            active: panel.running
            onClicked: panel.playOrStop()
        }
    }

    ZaveSection {
        title: "Loop"
        Layout.fillWidth: true
        Text {
            objectName: "transport.loopLabel"
            text: panel.loopLabel
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TintedSwitch {
            objectName: "transport.loop"
            text: "Loop"
            checked: panel.looping
            onToggled: panel.looping = checked
        }
        Repeater {
            model: panel.looping ? [
                {name: "transport.firstMeasure", title: "First measure", first: true},
                {name: "transport.lastMeasure", title: "Last measure", first: false}] : []
            // The title beside its picker; at the largest text sizes, above it.
            GridLayout {
                required property var modelData
                columns: ZaveStyle.largeText ? 1 : 2
                columnSpacing: 8
                rowSpacing: 4
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: modelData.title
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                ZaveMenuStyle {
                    objectName: modelData.name
                    model: panel.measureIds.map((id, i) => "Measure " + (i + 1))
                    currentIndex: panel.measureIds.indexOf(modelData.first ? panel.firstMeasure : panel.lastMeasure)
                    Accessible.name: modelData.title
                    Accessible.description: currentText
                    onActivated: (index) => {
                        if (modelData.first)
                            panel.firstMeasure = panel.measureIds[index]
                        else
                            panel.lastMeasure = panel.measureIds[index]
                    }
                }
            }
        }
    }

    MechanicalButtonStyle {
        objectName: "transport.stopReleaseAll"
        text: "Stop / release all keys"
        Accessible.description: "Stops scheduled music and releases every keyboard voice"
        onClicked: panel.stopAll()
    }

    ZaveHelpButton {
        objectName: "transport.help"
        title: "Transport"
        detail: "Play starts the chosen measures. Loop repeats them; with Loop off, they play once. Select a measure to edit it, or choose Follow to watch the measure you hear. Stop ends the music and releases held keys. Recording and tuning also stop playback."
    }
}
