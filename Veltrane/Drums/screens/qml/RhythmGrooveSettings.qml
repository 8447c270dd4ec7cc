import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The settings of the groove as a whole: the full-measure row with its subdivision menu, the
// title, a new groove in another meter, adding and removing measures, the grouping, the note,
// the export and the notice about hits no lane can sound. `view` holds the screen's export and
// removal state.
ColumnLayout {
    id: settings
    required property ZaveRhythmModel rhythm
    required property Item view

    objectName: "rhythm.grooveSettings.panel"
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            EquipmentLabel { text: "Full measure" }
            Text {
                objectName: "rhythm.fullMeasure"
                text: settings.rhythm.meterNumerator + "/" + settings.rhythm.meterDenominator + " · " + settings.rhythm.cellCount + " cells"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
            }
        }
        MechanicalButtonStyle {
            id: subdivisions
            objectName: "rhythm.subdivisions"
            text: "Subdivisions"
            symbol: "chevron.down"
            compact: true
            onClicked: subdivisionMenu.popup(subdivisions, 0, subdivisions.height)
            ZaveMenu {
                id: subdivisionMenu
                ZaveMenuItem { objectName: "rhythm.subdivisions.2"; text: "2 per beat"; onTriggered: settings.rhythm.setSubdivisions(2) }
                ZaveMenuItem { objectName: "rhythm.subdivisions.3"; text: "3 per beat"; onTriggered: settings.rhythm.setSubdivisions(3) }
                ZaveMenuItem { objectName: "rhythm.subdivisions.4"; text: "4 per beat · 16ths in 4/4"; onTriggered: settings.rhythm.setSubdivisions(4) }
                T.MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: ZaveStyle.rule } }
                ZaveMenuItem { objectName: "rhythm.selectedBeat.2"; text: "Selected beat · 2"; onTriggered: settings.rhythm.setSelectedBeatSubdivisions(2) }
                ZaveMenuItem { objectName: "rhythm.selectedBeat.3"; text: "Selected beat · 3"; onTriggered: settings.rhythm.setSelectedBeatSubdivisions(3) }
                ZaveMenuItem { objectName: "rhythm.selectedBeat.4"; text: "Selected beat · 4"; onTriggered: settings.rhythm.setSelectedBeatSubdivisions(4) }
            }
        }
    }

    RhythmTextInput {
        objectName: "rhythm.grooveTitle"
        placeholderText: "Groove title"
        font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
        text: settings.rhythm.grooveTitle
        Layout.fillWidth: true
        onTextChanged: if (activeFocus && text !== settings.rhythm.grooveTitle) settings.rhythm.setGrooveTitle(text)
    }

    ZaveControlGroup {
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            id: meterButton
            objectName: "rhythm.newMeter"
            text: "New meter"
            symbol: "chevron.down"
            compact: true
            onClicked: meterMenu.popup(meterButton, 0, meterButton.height)
            ZaveMenu {
                id: meterMenu
                Instantiator {
                    model: settings.rhythm.meterChoices
                    delegate: ZaveMenuItem {
                        required property int index
                        required property string modelData
                        objectName: "rhythm.meter." + index
                        text: modelData
                        onTriggered: settings.rhythm.newGroove(index)
                    }
                    onObjectAdded: (index, object) => meterMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => meterMenu.removeItem(object)
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "rhythm.settingsAddMeasure"
            symbol: "plus"
            compact: true
            enabled: settings.rhythm.measureCount < 32
            Accessible.name: "Add measure"
            onClicked: settings.rhythm.addMeasure()
        }
        MechanicalButtonStyle {
            objectName: "rhythm.settingsRemoveLast"
            text: "Remove last measure"
            compact: true
            enabled: settings.rhythm.measureCount >= 2
            onClicked: settings.view.confirmRemove = true
        }
        Text {
            objectName: "rhythm.grouping"
            text: settings.rhythm.grouping
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            verticalAlignment: Text.AlignVCenter
            height: 44
        }
    }

    Text {
        text: "Remove last measure deletes the final bar, not the selected bar. A complete backup is kept in My Music."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ZaveStyle.textStyleFont("caption")
        color: RhythmColours.muted
        Layout.fillWidth: true
    }

    RhythmTextInput {
        objectName: "rhythm.grooveNote"
        placeholderText: "Note"
        multiline: true
        text: settings.rhythm.grooveNote
        Layout.fillWidth: true
        onTextChanged: if (activeFocus && text !== settings.rhythm.grooveNote) settings.rhythm.setGrooveNote(text)
    }

    MechanicalButtonStyle {
        objectName: "rhythm.export"
        visible: settings.view.exportURL.toString() === ""
        text: settings.view.isExporting ? "Preparing export…" : "Export edited groove"
        enabled: !settings.view.isExporting
        compact: true
        onClicked: {
            settings.view.isExporting = true
            settings.rhythm.exportGroove()
        }
    }
    MechanicalButtonStyle {
        objectName: "rhythm.share"
        visible: settings.view.exportURL.toString() !== ""
        text: "Share edited groove"
        compact: true
        // The export goes where the user chooses, as the originals' copies do.
        onClicked: sharePicker.open()
    }
    ZaveFileChooser {
        id: sharePicker
        objectName: "rhythm.sharePicker"
        title: "Share edited groove"
        saving: true
        // The groove's title as the file's name (a slash would name a folder).
        suggestedName: (settings.rhythm.grooveTitle.trim() || "Groove").replace(/\//g, "-") + ".json"
        onPicked: (file) => settings.rhythm.saveExport(settings.view.exportURL, file)
    }

    Text {
        objectName: "rhythm.unsupportedNotice"
        visible: settings.rhythm.unsupportedHits >= 1
        text: settings.rhythm.unsupportedHits + " hits preserved · sound unavailable"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.goldText
    }
}
