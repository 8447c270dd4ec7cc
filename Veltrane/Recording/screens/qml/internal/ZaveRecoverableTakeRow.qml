import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens

// One interrupted take, with "Retry saving audio".
ColumnLayout {
    id: row
    required property string captureID
    required property string createdText
    required property bool recovering
    required property bool audioReady
    property ZaveCaptureModel capture

    spacing: 8

    Text {
        text: "Recover take · " + row.createdText
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "capture.recover." + row.captureID
        text: row.recovering ? "Recovering\u2026" : "Retry saving audio"
        compact: true
        enabled: !row.recovering && !row.capture.busy
        onClicked: row.capture.recover(row.captureID)
    }
    MechanicalButtonStyle {
        objectName: "capture.shareCaptured." + row.captureID
        visible: row.audioReady
        text: "Share / Save captured audio"
        symbol: "square.and.arrow.up"
        compact: true
        onClicked: {
            savePicker.suggestedName = row.capture.capturedAudioFileName(row.captureID)
            savePicker.open()
        }
    }
    ZaveFileChooser {
        id: savePicker
        objectName: "capture.savePicker." + row.captureID
        title: "Share / Save captured audio"
        saving: true
        onPicked: (file) => row.capture.saveCapturedAudio(row.captureID, file)
    }
}
