import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SpeechScreens

// The downloaded English speech model in the account settings: its download with progress and
// pause, the switch between it and the platform's speech, and the store's latest sentence.
// Which controls show depends only on whether the store is downloading, installed and allowed.
ZaveSection {
    id: section
    // The model store; the app's one store when none is given.
    property QtObject store: null
    readonly property LessonSpeechSettingsModel speech: settings

    objectName: "speech.settings"
    title: "On-device transcription"

    LessonSpeechSettingsModel {
        id: settings
        store: section.store
    }

    Text {
        text: "Downloaded English speech model"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    SpeechCaption {
        textStyle: "footnote"
        objectName: "speech.about"
        // The size is the manifest's, so it stays true when the model changes.
        text: "An optional download" + (settings.downloadSize !== "" ? " of " + settings.downloadSize : "")
              + ": the English speech model as a verified copy of its own, for lessons transcribed section by section at speech pauses. Without it, the English model installed on this computer is used. Both methods keep audio on your device with no transcription usage charge. Other languages are not transcribed here. Older computers may take considerably longer for a full lesson. Keep Veltrane open while transcribing; completed sections are saved if you need to resume."
    }

    // Downloading: its progress and the pause.
    SpeechProgressBar {
        objectName: "speech.progress"
        visible: settings.busy
        value: settings.progress
        Layout.fillWidth: true
        Accessible.name: "Speech download progress"
    }
    MechanicalButtonStyle {
        objectName: "speech.pause"
        visible: settings.busy
        text: "Pause download"
        compact: true
        onClicked: settings.pause()
    }

    // Installed: whether it is used.
    ZaveSwitch {
        objectName: "speech.enhancedEnabled"
        visible: !settings.busy && settings.ready
        text: "Use downloaded model when needed"
        checked: settings.enabled
        Layout.fillWidth: true
        // The store decides; the switch follows it again.
        onToggled: {
            settings.setEnabled(checked)
            checked = Qt.binding(() => settings.enabled)
        }
    }

    // Not installed: the download, and the way back to the platform's speech while it is allowed.
    MechanicalButtonStyle {
        objectName: "speech.download"
        visible: !settings.busy && !settings.ready
        text: "Download English speech model"
        compact: true
        onClicked: settings.download()
    }
    MechanicalButtonStyle {
        objectName: "speech.useApple"
        visible: !settings.busy && !settings.ready && settings.enabled
        text: "Use built-in speech instead"
        compact: true
        onClicked: settings.setEnabled(false)
    }

    SpeechCaption {
        objectName: "speech.message"
        visible: settings.hasMessage
        textStyle: "footnote"
        text: settings.message
    }
    SpeechCaption {
        textStyle: "footnote"
        text: "Keep Veltrane open while it transcribes. Completed sections are saved, so processing can resume after an interruption. Review music terms and assigned materials before sending."
    }
}
