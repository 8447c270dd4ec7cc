import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens

// The capture controls: the source choice (idea takes), the recorder's status, the level
// meter, Record / Cancel start / Stop & save audio, the messages and the interrupted takes.
// Leaving the screen ends a take that is starting or recording, and keeps it.
ColumnLayout {
    id: controls
    property QtObject session
    // The wrap-up a lesson take belongs to; empty for idea takes.
    property string lessonID
    property string title
    property string note
    readonly property ZaveCaptureModel capture: captureModel
    readonly property color mutedText: LibraryPalette.muted

    spacing: 10
    Layout.fillWidth: true

    ZaveCaptureModel {
        id: captureModel
        session: controls.session
        lessonID: controls.lessonID
    }
    Component.onDestruction: captureModel.close()

    RowLayout {
        visible: controls.lessonID === ""
        spacing: 8
        Layout.fillWidth: true
        Repeater {
            model: [{ raw: "microphone", label: "Microphone" }, { raw: "appAudio", label: "App audio" }]
            delegate: MechanicalButtonStyle {
                required property var modelData
                objectName: "capture.source." + modelData.raw
                text: modelData.label
                compact: true
                active: captureModel.selectedSource === modelData.raw
                enabled: !captureModel.busy
                Accessible.checkable: true
                Accessible.checked: active
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: captureModel.chooseSource(modelData.raw)
            }
        }
    }
    Text {
        objectName: "capture.sourceExplanation"
        visible: controls.lessonID === ""
        text: captureModel.sourceExplanation
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: controls.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "capture.status"
            text: captureModel.status
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        ZaveHelpButton {
            objectName: "capture.help"
            title: "Record"
            detail: "Choose Microphone for your voice or instrument while backing plays. Choose App audio to save the progression, rhythm, strum and on-screen keyboard directly without using the microphone. App audio follows the mixer, including mute and solo. Microphone takes do not digitally include the backing; use headphones to keep speaker sound out of the mic. Saving a take leaves backing playing; global Stop stops everything.\n\nIdeas can run for up to one hour; a spoken lesson wrap-up for up to five minutes. Switching audio devices, an interruption, or leaving the app stops the take. The original audio stays on this device. Share / Save audio opens a save dialog to keep a copy where you choose. Takes live in the data folder, ~/.local/share/Veltrane (or the folder VELTRANE_DATA_DIR names); backing up that folder backs up your takes.\n\nIf storage fails, a recovery entry remains. Recently removed recordings still occupy storage and can be restored."
            Layout.alignment: Qt.AlignTop
        }
    }

    ColumnLayout {
        visible: captureModel.state === "recording"
        spacing: 5
        Layout.fillWidth: true
        ZaveLevelMeter {
            objectName: "capture.meter"
            level: captureModel.inputLevel
            label: captureModel.meterLabel
            value: captureModel.meterValue
            Layout.fillWidth: true
        }
        Text {
            objectName: "capture.sourceLine"
            text: captureModel.sourceLine
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: controls.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    MechanicalButtonStyle {
        objectName: "capture.stopSave"
        visible: captureModel.state === "recording"
        text: "Stop & save audio"
        active: true
        onClicked: captureModel.stop()
    }
    MechanicalButtonStyle {
        objectName: "capture.cancelStart"
        visible: captureModel.state === "requestingPermission" || captureModel.state === "preparing"
        text: "Cancel start"
        onClicked: captureModel.stop()
    }
    MechanicalButtonStyle {
        objectName: "capture.record"
        visible: captureModel.state !== "recording" && captureModel.state !== "requestingPermission"
                 && captureModel.state !== "preparing"
        text: controls.lessonID === "" ? "Record" : "Record wrap-up"
        enabled: captureModel.canRecord
        onClicked: captureModel.record(controls.title, controls.note)
    }

    Text {
        objectName: "capture.stopReason"
        visible: captureModel.stopReason !== ""
        text: captureModel.stopReason
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: controls.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "capture.retry"
        visible: captureModel.canRetry
        text: "Try again"
        compact: true
        onClicked: captureModel.record(controls.title, controls.note)
    }
    Text {
        objectName: "capture.message"
        visible: captureModel.recordingMessage !== ""
        text: captureModel.recordingMessage
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Repeater {
        model: captureModel.recoverableTakes
        delegate: ZaveRecoverableTakeRow {
            capture: captureModel
            Layout.fillWidth: true
        }
    }
}
