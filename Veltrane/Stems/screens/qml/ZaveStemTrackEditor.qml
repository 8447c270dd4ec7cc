import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens
import Veltrane.StemsScreens

// One track of a stem project on a card in its role's colour: audition, mute, solo and level
// (heard at once while the project plays), and, once its recording is inspected, its name,
// role, trimmed span and offset, and detaching it from the project.
ZaveLibraryCard {
    id: card
    property QtObject session
    property string projectID
    property string trackID
    readonly property ZaveStemTrackEditorModel model: trackModel

    objectName: "stem.track." + trackID
    accent: {
        switch (trackModel.role) {
        case "vocals": return ZaveStyle.palette("#9DB69F", 0xACB9A0, 0x57776B)
        case "drums": return ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
        case "bass": return ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
        default: return ZaveStyle.palette("#CB5227", 0xC35D36, 0xB35130)
        }
    }

    ZaveStemTrackEditorModel {
        id: trackModel
        session: card.session
        projectID: card.projectID
        trackID: card.trackID
    }

    EquipmentLabel {
        text: trackModel.role
        Layout.fillWidth: true
    }
    Text {
        objectName: "stem.name." + card.trackID
        text: trackModel.name
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveControlGroup {
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "stem.audition." + card.trackID
            text: trackModel.auditioning ? "Stop audition" : "Audition"
            compact: true
            active: trackModel.auditioning
            enabled: trackModel.canAudition
            Accessible.name: (trackModel.auditioning ? "Stop audition of " : "Audition ") + trackModel.name
            readonly property string accessibleValue: trackModel.auditionValue
            onClicked: trackModel.audition()
        }
        MechanicalButtonStyle {
            objectName: "stem.mute." + card.trackID
            text: trackModel.muted ? "Muted" : "Mute"
            compact: true
            active: trackModel.muted
            readonly property string accessibleValue: trackModel.muted ? "On" : "Off"
            onClicked: trackModel.toggleMute()
        }
        MechanicalButtonStyle {
            objectName: "stem.solo." + card.trackID
            text: trackModel.soloed ? "Solo on" : "Solo"
            compact: true
            active: trackModel.soloed
            readonly property string accessibleValue: trackModel.soloed ? "On" : "Off"
            onClicked: trackModel.toggleSolo()
        }
    }
    ZaveDisclosureStyle {
        objectName: "stem.settings." + card.trackID
        visible: trackModel.usable
        accessibleTitle: "Track settings · Trim & offset"
        Layout.fillWidth: true
        label: Text {
            text: "Track settings · Trim & offset"
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
        }
        ZaveInputField {
            objectName: "stem.rename." + card.trackID
            placeholderText: "Track name"
            text: trackModel.name
            Accessible.name: "Track name"
            onTextEdited: trackModel.rename(text)
            Layout.fillWidth: true
        }
        ZaveWaveformPlot {
            objectName: "stem.waveform." + card.trackID
            waveform: trackModel.waveform
            duration: trackModel.projectDuration
            sourceStart: trackModel.sourceStart
            sourceEnd: trackModel.sourceEnd
            offset: trackModel.offset
            selection: trackModel.selection
            position: trackModel.playHead
            Layout.fillWidth: true
        }
        ZaveMenuStyle {
            objectName: "stem.role." + card.trackID
            model: trackModel.roleChoices
            currentIndex: trackModel.roleIndex
            Accessible.name: "Role: " + currentText
            onActivated: index => trackModel.chooseRole(index)
            Layout.fillWidth: true
        }
        ZaveAudioTimeField {
            objectName: "stem.sourceStart." + card.trackID
            title: "Source start"
            value: trackModel.sourceStart
            from: 0
            to: Math.max(trackModel.sourceEnd - 0.1, 0)
            showSlider: true
            onValueEdited: function (v) { trackModel.setSourceStart(v) }
        }
        ZaveAudioTimeField {
            objectName: "stem.sourceEnd." + card.trackID
            title: "Source end"
            value: trackModel.sourceEnd
            from: Math.min(trackModel.sourceStart + 0.1, trackModel.itemDuration)
            to: trackModel.itemDuration
            showSlider: true
            onValueEdited: function (v) { trackModel.setSourceEnd(v) }
        }
        ZaveAudioTimeField {
            objectName: "stem.offset." + card.trackID
            title: "Offset"
            value: trackModel.offset
            from: 0
            to: 86400
            onValueEdited: function (v) { trackModel.setOffset(v) }
        }
        MechanicalButtonStyle {
            objectName: "stem.detach." + card.trackID
            text: "Detach track"
            compact: true
            onClicked: detachAlert.open()
        }
    }
    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        Text {
            text: "Level"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            Accessible.ignored: true
        }
        AudioTimeSlider {
            objectName: "stem.level." + card.trackID
            from: 0
            to: 1
            stepSize: 0.01
            tint: card.accent
            value: trackModel.level
            Accessible.name: trackModel.name + " level"
            Layout.fillWidth: true
            onMoved: {
                trackModel.setLevel(value)
                value = Qt.binding(function () { return trackModel.level })
            }
        }
    }
    MechanicalButtonStyle {
        objectName: "stem.detachMissing." + card.trackID
        visible: !trackModel.usable
        text: "Detach track"
        compact: true
        onClicked: detachAlert.open()
    }
    ConfirmationDialog {
        id: detachAlert
        objectName: "stem.detachAlert." + card.trackID
        title: "Detach this track?"
        message: "The original remains in the audio library and can be assigned again."
        actionText: "Detach"
        destructive: true
        actionObjectName: "stem.detachConfirm." + card.trackID
        cancelObjectName: "stem.detachCancel." + card.trackID
        // Detaching removes this card, dialog included: it runs once the dialog has closed.
        onConfirmed: Qt.callLater(trackModel.detach)
    }
}
