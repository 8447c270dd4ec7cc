import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// "On-device transcription": the optional English speech model, downloaded, paused and switched
// on or off through the store, with the store's latest status sentence. No state of its own.
ZaveSection {
    id: section
    // The observed LessonOfflineModelStore.
    property QtObject speech

    title: "On-device transcription"
    objectName: "speech.section"

    Text {
        text: "Downloaded English speech model"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    CloudCaption {
        text: "An optional download of about 150 MB for devices without Apple’s newer full-recording speech recognition. Supported devices use the faster Apple recognizer automatically. Both methods keep audio on your device with no transcription usage charge. Other languages use Apple speech. Older devices may take considerably longer for a full lesson. Keep Veltrane open while transcribing; completed sections are saved if you need to resume."
    }

    // Downloading: progress and a pause.
    T.ProgressBar {
        id: progress
        objectName: "speech.progress"
        visible: section.speech && section.speech.busy
        from: 0
        to: 1
        value: section.speech ? section.speech.progress : 0
        implicitHeight: 8
        Layout.fillWidth: true
        Accessible.name: "Speech download progress"
        background: Rectangle { radius: 4; color: ZaveStyle.inputFace; border.width: 1; border.color: ZaveStyle.rule }
        contentItem: Item {
            Rectangle {
                width: progress.visualPosition * parent.width
                height: parent.height
                radius: 4
                color: ZaveStyle.actionTint
            }
        }
    }
    ZaveSecondaryButton {
        objectName: "speech.pause"
        visible: section.speech && section.speech.busy
        text: "Pause download"
        onClicked: section.speech.pauseDownload()
    }
    // Installed: the switch.
    CloudSwitch {
        objectName: "speech.enhancedEnabled"
        visible: section.speech && !section.speech.busy && section.speech.ready
        text: "Use downloaded model when needed"
        checked: section.speech ? section.speech.enabled : false
        onToggled: section.speech.enabled = checked
        Layout.fillWidth: true
    }
    // Not installed: the download, and the way back to Apple speech while it is switched on.
    ZaveSecondaryButton {
        objectName: "speech.download"
        visible: section.speech && !section.speech.busy && !section.speech.ready
        text: "Download English speech model"
        onClicked: section.speech.startDownload()
    }
    ZaveSecondaryButton {
        objectName: "speech.useApple"
        visible: section.speech && !section.speech.busy && !section.speech.ready && section.speech.enabled
        text: "Use Apple speech instead"
        onClicked: section.speech.enabled = false
    }
    CloudCaption {
        objectName: "speech.message"
        visible: section.speech && section.speech.message !== undefined && section.speech.message !== null
        text: visible ? String(section.speech.message) : ""
    }
    CloudCaption {
        text: "Keep Veltrane open while it transcribes. Completed sections are saved, so processing can resume after an interruption. Review music terms and assigned materials before sending."
    }
}
