import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The takes of a practice session: marking a moment, the takes with their notes and
// recordings, recording a take, and attaching a saved recording.
ZaveDisclosurePanel {
    id: panel
    property var model
    property color muted
    // The recorder's capture controls, made by the editor while "Record take" is open.
    property Component captureControls: null

    objectName: "practice.takes"
    title: "Takes · " + model.takeCount
    icon: "mic"

    ColumnLayout {
        spacing: 10
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "practice.takes.mark"
            text: "Mark take"
            compact: true
            enabled: panel.model.canAddTake
            onClicked: panel.model.markTake()
        }
        Repeater {
            // By count: a take's row stays while its note is typed.
            model: panel.model.takeCount
            delegate: ColumnLayout {
                id: take
                required property int index
                readonly property var modelData: panel.model.takes[index] || ({})
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "practice.take.caption." + take.modelData.takeID
                    text: take.modelData.caption
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: panel.muted
                }
                PracticeField {
                    objectName: "practice.take.note." + take.modelData.takeID
                    placeholderText: "Take note"
                    value: take.modelData.note
                    Layout.fillWidth: true
                    onEdited: text => panel.model.setTakeNote(take.modelData.takeID, text)
                }
                MechanicalButtonStyle {
                    objectName: "practice.take.play." + take.modelData.takeID
                    visible: take.modelData.recording === "available"
                    text: take.modelData.playText
                    compact: true
                    onClicked: panel.model.playTake(take.modelData.takeID)
                }
                Text {
                    visible: take.modelData.recording === "removed"
                    text: "Recording removed · restore in My Music"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: panel.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        ZaveDisclosurePanel {
            id: recordGroup
            objectName: "practice.takes.record"
            title: "Record take"
            icon: "record.circle"
            // Folding the group ends a take that is starting or recording, and keeps it.
            Loader {
                active: recordGroup.expanded && panel.captureControls !== null
                visible: active
                sourceComponent: panel.captureControls
                Layout.fillWidth: true
            }
        }
        Binding {
            target: panel.model
            property: "recordsTakes"
            value: recordGroup.expanded
        }
        ZaveMenuStyle {
            objectName: "practice.takes.recording"
            model: panel.model.recordingChoices
            currentIndex: panel.model.recordingIndex
            Accessible.name: "Saved recording"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => panel.model.chooseRecording(index)
        }
        MechanicalButtonStyle {
            objectName: "practice.takes.attach"
            text: "Attach recording"
            compact: true
            enabled: panel.model.recordingIndex > 0 && panel.model.canAddTake
            onClicked: panel.model.attachRecording()
        }
    }
}
