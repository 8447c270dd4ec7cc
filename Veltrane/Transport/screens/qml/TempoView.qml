import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens
import Veltrane.TransportScreens

// The tempo tool: the practice backing and its volume, the tempo by stepper, slider or tapped
// pulse, the click layer, and the way to the groove and meter.
ZavePage {
    id: page
    objectName: "tempoView"
    property QtObject session

    ZaveTempoModel {
        id: tempoModel
        objectName: "tempoModel"
        session: page.session
    }

    ZaveSection {
        title: "Playback source"
        Layout.fillWidth: true
        Text {
            objectName: "practiceBacking.current"
            Layout.fillWidth: true
            text: tempoModel.sourceLabel
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        MechanicalButtonStyle {
            objectName: "practiceBacking.fullMix"
            text: "Drum grid & full mix"
            active: tempoModel.fullMixActive
            compact: true
            onClicked: tempoModel.chooseFullMix()
        }
        Row {
            spacing: 8
            MechanicalButtonStyle {
                objectName: "practiceBacking.click"
                anchors.verticalCenter: parent.verticalCenter
                text: "Click"
                active: tempoModel.backing === "click"
                compact: true
                onClicked: tempoModel.chooseBacking("click")
            }
            MechanicalButtonStyle {
                objectName: "practiceBacking.rock"
                anchors.verticalCenter: parent.verticalCenter
                text: "Steady Beat"
                active: tempoModel.backing === "basicRock"
                compact: true
                onClicked: tempoModel.chooseBacking("basicRock")
            }
        }
        Text {
            objectName: "practiceBacking.volumeLabel"
            Layout.fillWidth: true
            text: "Practice backing volume"
            font: ZaveStyle.body
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        TintedSlider {
            objectName: "practiceBacking.volume"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: tempoModel.backingVolume
            onMoved: tempoModel.backingVolume = value
            Accessible.name: "Practice backing volume"
        }
        Text {
            Layout.fillWidth: true
            text: "Click and Steady Beat play on their own. Play on the Rhythm screen returns to your drum grid and mixer settings. Your saved groove stays unchanged."
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
        }
    }

    ZaveSection {
        title: "Pulse"
        Layout.fillWidth: true
        Text {
            objectName: "tempo.readout"
            Layout.fillWidth: true
            text: tempoModel.tempoText
            font: ZaveStyle.adjusted(ZaveStyle.heading(48, "largeTitle"), {})
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(font.pixelSize * 0.6)
            color: ZaveStyle.goldText
            maximumLineCount: 1
            Accessible.name: text
        }
        GridLayout {
            columns: ZaveStyle.largeText ? 1 : 2
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Tempo"
                font: ZaveStyle.body
                color: ZaveStyle.ink
                Accessible.ignored: true
            }
            ZaveStepper {
                objectName: "tempo.stepper"
                from: tempoModel.minimumTempo
                to: tempoModel.maximumTempo
                stepSize: 1
                value: Math.trunc(tempoModel.tempo)
                onValueModified: tempoModel.tempo = value
                Accessible.name: "Tempo"
            }
        }
        TintedSlider {
            objectName: "tempo.slider"
            Layout.fillWidth: true
            from: tempoModel.minimumTempo
            to: tempoModel.maximumTempo
            stepSize: 1
            value: tempoModel.tempo
            tint: ZaveStyle.actionTint
            onMoved: tempoModel.tempo = value
            Accessible.name: "Tempo"
        }
        ZaveControlGroup {
            Layout.fillWidth: true
            stacksAtLargeText: true
            MechanicalButtonStyle {
                objectName: "tempo.tap"
                text: "Tap tempo"
                onClicked: tempoModel.tap()
            }
            ZaveLayerPowerButton {
                session: page.session
                name: "Click"
            }
        }
    }

    ZaveSection {
        title: "Groove & meter"
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "The click follows the current measure's meter and grouping."
            font: ZaveStyle.textStyleFont("caption")
            color: ConsoleColours.mutedText
            wrapMode: Text.Wrap
        }
        MechanicalButtonStyle {
            objectName: "tempo.editGroove"
            text: "Edit groove & meter"
            onClicked: tempoModel.editGroove()
        }
    }

    ZaveHelpButton {
        objectName: "tempo.help"
        title: "Metronome"
        detail: "Move the slider to change the speed, or click Tap tempo in a steady pulse to set the tempo. Try a pace where you can stay relaxed and hear the spaces. Imported recordings keep their original speed."
    }
}
