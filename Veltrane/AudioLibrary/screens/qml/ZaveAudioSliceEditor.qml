import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// Cuts a named span out of a recording without changing it: the whole waveform with the kept
// slices; a tap near a sound, or "Choose slice", proposes one and opens the "Slice" sheet, in
// which it is named, trimmed, heard, kept, made a project or used as a drum sound.
ColumnLayout {
    id: editor
    property QtObject session
    property string itemID
    // The storage banner, handed in by the host.
    property Component storageStatus
    readonly property ZaveAudioSliceEditorModel model: sliceModel

    spacing: 10
    Layout.fillWidth: true

    ZaveAudioSliceEditorModel {
        id: sliceModel
        session: editor.session
        itemID: editor.itemID
    }

    ZaveWaveformPlot {
        objectName: "audio.slice.waveform"
        waveform: sliceModel.waveform
        duration: sliceModel.duration
        selection: sliceModel.selection
        selectTime: function (t) { sliceModel.propose(t) }
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "audio.slice.choose"
        text: "Choose slice"
        compact: true
        enabled: sliceModel.canChoose
        onClicked: sliceModel.propose(0)
    }
    Repeater {
        model: sliceModel.regions
        delegate: MechanicalButtonStyle {
            required property string regionID
            required property string label
            objectName: "audio.slice.region." + regionID
            text: label
            compact: true
            Layout.maximumWidth: editor.width
            onClicked: sliceModel.openRegion(regionID)
        }
    }
    ZaveHelpButton {
        objectName: "audio.slice.help"
        title: "Slices"
        detail: "Click near a sound in the waveform, then adjust Start and End. Play Slice hears the selection; Hear in Context includes what surrounds it. Keep slice saves its name and boundaries without cutting the original.\n\nChoose a drum role and Use in Rhythm to play this sound from the grid. Suggestions are starting points; listen and adjust the cut yourself."
    }

    SliceSheet {
        session: editor.session
        shown: sliceModel.sheetOpen
        onDone: sliceModel.closeSheet()

        ColumnLayout {
            visible: sliceModel.hasProposal
            spacing: 10
            Layout.fillWidth: true

            ZaveHeading {
                eyebrow: sliceModel.itemTitle
                title: "Proposed slice"
                Layout.fillWidth: true
            }
            Loader {
                active: editor.storageStatus !== null
                visible: active
                sourceComponent: editor.storageStatus
                Layout.fillWidth: true
            }
            ZaveInputField {
                objectName: "audio.slice.name"
                placeholderText: "Slice name"
                text: sliceModel.name
                onTextEdited: sliceModel.rename(text)
                Layout.fillWidth: true
            }
            ZaveSection {
                title: "Listen & trim"
                Layout.fillWidth: true
                EquipmentLabel { text: "Whole recording"; Layout.fillWidth: true }
                ZaveWaveformPlot {
                    objectName: "audio.slice.whole"
                    waveform: sliceModel.waveform
                    duration: sliceModel.duration
                    selection: sliceModel.selection
                    Layout.fillWidth: true
                }
                EquipmentLabel { text: "Around your slice"; Layout.fillWidth: true }
                ZaveWaveformPlot {
                    objectName: "audio.slice.context"
                    waveform: sliceModel.waveform
                    duration: sliceModel.contextDuration
                    displayStart: sliceModel.contextStart
                    selection: sliceModel.selection
                    position: sliceModel.playHead
                    Layout.fillWidth: true
                }
                ZaveAudioTimeField {
                    objectName: "audio.slice.start"
                    title: "Start"
                    value: sliceModel.start
                    from: 0
                    to: Math.max(sliceModel.end - 0.1, 0)
                    showSlider: true
                    onValueEdited: function (v) { sliceModel.setStart(v) }
                }
                ZaveAudioTimeField {
                    objectName: "audio.slice.end"
                    title: "End"
                    value: sliceModel.end
                    from: Math.min(sliceModel.start + 0.1, sliceModel.duration)
                    to: sliceModel.duration
                    showSlider: true
                    onValueEdited: function (v) { sliceModel.setEnd(v) }
                }
                ZaveControlGroup {
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    MechanicalButtonStyle {
                        objectName: "audio.slice.play"
                        text: "Play Slice"
                        compact: true
                        onClicked: sliceModel.play(false)
                    }
                    MechanicalButtonStyle {
                        objectName: "audio.slice.context.play"
                        text: "Hear in Context"
                        compact: true
                        onClicked: sliceModel.play(true)
                    }
                    MechanicalButtonStyle {
                        objectName: "audio.slice.stop"
                        text: "Stop"
                        compact: true
                        onClicked: sliceModel.stopPreview()
                    }
                }
                Text {
                    objectName: "audio.slice.playerStatus"
                    text: sliceModel.playerStatus
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: LibraryPalette.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            ZaveSection {
                title: "Keep & use"
                Layout.fillWidth: true
                ZaveMenuStyle {
                    objectName: "audio.slice.role"
                    model: sliceModel.roleTitles
                    currentIndex: sliceModel.roleIndex
                    Accessible.name: "Role, " + currentText
                    onActivated: index => sliceModel.roleIndex = index
                }
                MechanicalButtonStyle {
                    objectName: "audio.slice.keep"
                    text: "Keep slice"
                    enabled: sliceModel.canKeep
                    onClicked: sliceModel.keep()
                }
                MechanicalButtonStyle {
                    objectName: "audio.slice.assign"
                    text: "Assign role & open project"
                    onClicked: sliceModel.assignAndOpenProject()
                }
            }
            ZaveDisclosurePanel {
                objectName: "audio.slice.rhythm"
                title: "Use in Rhythm"
                icon: "square.grid.3x3"
                accent: LibraryPalette.sage
                Layout.fillWidth: true
                ZaveMenuStyle {
                    objectName: "audio.slice.drumRole"
                    model: sliceModel.rhythmRoles
                    currentIndex: sliceModel.rhythmRoles.indexOf(sliceModel.rhythmRole)
                    Accessible.name: "Drum role, " + currentText
                    onActivated: index => sliceModel.rhythmRole = sliceModel.rhythmRoles[index]
                }
                MechanicalButtonStyle {
                    objectName: "audio.slice.useInRhythm"
                    text: "Use slice for this role"
                    enabled: sliceModel.canUseInRhythm
                    onClicked: sliceModel.useInRhythm()
                }
                Text {
                    objectName: "audio.slice.rhythmLimit"
                    visible: sliceModel.tooLongForRhythm
                    text: "Rhythm sample limit · 30 seconds"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.goldText
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "audio.slice.kitMessage"
                    visible: sliceModel.kitMessage !== ""
                    text: sliceModel.kitMessage
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: LibraryPalette.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
