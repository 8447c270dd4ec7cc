import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens
import Veltrane.StemsScreens

// One stem project: title, original mix or prepared stems, the original recording, transport,
// master level, practice range and saved regions, the track cards and "Add a track", and
// removal. Every change is a session edit of the project; the master level keeps a playback
// going, every other change stops it first.
ColumnLayout {
    id: editor
    property QtObject session
    property string projectID
    readonly property ZaveStemProjectEditorModel model: projectModel

    spacing: 14
    Layout.fillWidth: true

    ZaveStemProjectEditorModel {
        id: projectModel
        session: editor.session
        projectID: editor.projectID
    }

    ZaveGrowingInputField {
        objectName: "audio.project.title"
        placeholderText: "Project title"
        text: projectModel.title
        font: ZaveStyle.heading(24, "title2")
        Accessible.name: "Project title"
        onTextChanged: if (activeFocus && text !== projectModel.title) projectModel.setTitle(text)
        Layout.fillWidth: true
    }
    Text {
        objectName: "audio.project.tracks"
        text: projectModel.trackCount
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        Layout.fillWidth: true
    }
    ZaveControlGroup {
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "audio.project.mode.original"
            text: "Original mix"
            compact: true
            active: !projectModel.stemsMode
            Accessible.selected: active
            onClicked: projectModel.setMode(false)
        }
        MechanicalButtonStyle {
            objectName: "audio.project.mode.stems"
            text: "Prepared stems"
            compact: true
            active: projectModel.stemsMode
            Accessible.selected: active
            onClicked: projectModel.setMode(true)
        }
    }
    ZaveMenuStyle {
        objectName: "audio.project.original"
        visible: !projectModel.stemsMode
        model: projectModel.originalChoices
        currentIndex: projectModel.originalIndex
        Accessible.name: "Original mix: " + currentText
        onActivated: index => projectModel.chooseOriginal(index)
        Layout.fillWidth: true
    }
    Text {
        objectName: "audio.project.status"
        text: projectModel.status
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveControlGroup {
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "audio.project.play"
            text: "Play audio"
            compact: true
            enabled: projectModel.canPlay
            onClicked: projectModel.play()
        }
        MechanicalButtonStyle {
            objectName: "audio.project.stop"
            text: "Stop audio"
            compact: true
            enabled: projectModel.canStop
            onClicked: projectModel.stopAudio()
        }
        MechanicalButtonStyle {
            objectName: "audio.project.loop"
            text: projectModel.loop ? "Loop on" : "Loop off"
            compact: true
            onClicked: projectModel.toggleLoop()
        }
    }
    Text {
        objectName: "audio.project.position"
        text: projectModel.position
        textFormat: Text.PlainText
        font.family: ZaveStyle.textStyleFont("headline").family
        font.pixelSize: ZaveStyle.textStyleFont("headline").pixelSize
        font.weight: Font.DemiBold
        color: ZaveStyle.ink
        Accessible.name: "Position " + text
    }
    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        Text {
            text: "Audio master"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            Accessible.ignored: true
        }
        AudioTimeSlider {
            objectName: "audio.project.master"
            from: 0
            to: 1
            stepSize: 0.01
            value: projectModel.masterLevel
            Accessible.name: "Imported audio master level"
            Layout.fillWidth: true
            onMoved: {
                projectModel.setMasterLevel(value)
                value = Qt.binding(function () { return projectModel.masterLevel })
            }
        }
    }

    ZaveDisclosureStyle {
        objectName: "audio.project.range"
        visible: projectModel.showsRange
        accessibleTitle: "Practice range"
        Layout.fillWidth: true
        label: Text {
            text: "Practice range"
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
        }
        ZaveAudioTimeField {
            objectName: "audio.project.start"
            title: "Start"
            value: projectModel.rangeStart
            from: 0
            to: Math.max(projectModel.rangeEnd - 0.1, 0)
            showSlider: true
            onValueEdited: function (v) { projectModel.setStart(v) }
        }
        ZaveAudioTimeField {
            objectName: "audio.project.end"
            title: "End"
            value: projectModel.rangeEnd
            from: Math.min(projectModel.rangeStart + 0.1, projectModel.duration)
            to: projectModel.duration
            showSlider: true
            onValueEdited: function (v) { projectModel.setEnd(v) }
        }
        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "audio.project.all"
                text: "All"
                compact: true
                onClicked: projectModel.playWhole()
            }
            MechanicalButtonStyle {
                objectName: "audio.project.saveRegion"
                text: "Save region"
                compact: true
                enabled: projectModel.canSaveRegion
                onClicked: projectModel.saveRegion()
            }
            MechanicalButtonStyle {
                objectName: "audio.project.split"
                text: "Split in two"
                compact: true
                enabled: projectModel.canSplit
                onClicked: projectModel.split()
            }
        }
        Repeater {
            model: projectModel.regions
            delegate: ZaveControlGroup {
                id: regionRow
                required property string regionID
                required property string name
                required property bool selectable
                stacksAtLargeText: true
                Layout.fillWidth: true
                ZaveGrowingInputField {
                    objectName: "audio.region.name." + regionRow.regionID
                    placeholderText: "Region name"
                    text: regionRow.name
                    Accessible.name: "Region name"
                    implicitWidth: 220
                    onTextChanged: if (activeFocus && text !== regionRow.name) projectModel.renameRegion(regionRow.regionID, text)
                }
                MechanicalButtonStyle {
                    objectName: "audio.region.select." + regionRow.regionID
                    text: "Select"
                    compact: true
                    enabled: regionRow.selectable
                    Accessible.description: regionRow.name
                    onClicked: projectModel.selectRegion(regionRow.regionID)
                }
            }
        }
    }

    ZaveWaveformPlot {
        objectName: "audio.project.waveform"
        visible: projectModel.showsWaveform
        waveform: projectModel.waveform
        duration: projectModel.duration
        selection: projectModel.selection
        position: projectModel.playHead
        Layout.fillWidth: true
    }

    ColumnLayout {
        objectName: "audio.project.trackList"
        visible: projectModel.stemsMode
        spacing: 10
        Layout.fillWidth: true
        Repeater {
            model: projectModel.shownTrackIDs
            delegate: ZaveStemTrackEditor {
                required property string modelData
                session: editor.session
                projectID: editor.projectID
                trackID: modelData
            }
        }
        ZaveDisclosureStyle {
            id: addGroup
            objectName: "audio.project.addGroup"
            accessibleTitle: "Add a track"
            // Open while the project has no tracks; otherwise as the student left it.
            onExpandedChanged: {
                if (expanded !== projectModel.addOpen)
                    projectModel.setAddOpen(expanded)
                // A project without tracks keeps it open, whatever the tap did.
                if (expanded !== projectModel.addOpen)
                    Qt.callLater(function () { addGroup.expanded = projectModel.addOpen })
            }
            Binding on expanded {
                value: projectModel.addOpen
            }
            Layout.fillWidth: true
            label: Text {
                text: "Add a track"
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
            }
            ZaveMenuStyle {
                objectName: "audio.project.addAudio"
                model: projectModel.audioChoices
                currentIndex: projectModel.audioIndex
                Accessible.name: "Local audio: " + currentText
                onActivated: index => projectModel.chooseAudio(index)
                Layout.fillWidth: true
            }
            ZaveMenuStyle {
                objectName: "audio.project.addRole"
                model: projectModel.roleChoices
                currentIndex: projectModel.roleIndex
                Accessible.name: "Role: " + currentText
                onActivated: index => projectModel.chooseRole(index)
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "audio.project.addTrack"
                text: "Add prepared track"
                enabled: projectModel.canAdd
                onClicked: projectModel.addTrack()
            }
        }
    }

    MechanicalButtonStyle {
        objectName: "audio.project.remove"
        text: "Remove project"
        compact: true
        onClicked: removal.open()
    }
    ConfirmationDialog {
        id: removal
        objectName: "audio.project.removeAlert"
        title: "Remove this project?"
        message: "Restore it from Recently removed & recovery. Audio files stay on this device."
        actionText: "Remove project"
        destructive: true
        actionObjectName: "audio.project.removeConfirm"
        cancelObjectName: "audio.project.removeCancel"
        onConfirmed: projectModel.remove()
    }
}
