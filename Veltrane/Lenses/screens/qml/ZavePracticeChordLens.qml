import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.GuitarScreens
import Veltrane.LensesScreens

// The chord lens of one practice run: choose a chord, hear it, then reveal its tones, sketch a
// voicing on the fretboard and compare reference grips. Everything is kept with the run.
ZaveSection {
    id: lens
    property QtObject session
    property string runID
    readonly property alias model: study

    readonly property color gold: ZaveStyle.palette(Qt.rgba(220 / 255, 156 / 255, 47 / 255, 1), 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette(Qt.rgba(99 / 255, 143 / 255, 130 / 255, 1), 0x789585, 0x64887C)
    readonly property color muted: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)
    readonly property color markedInk: ZaveStyle.palette(Qt.rgba(19 / 255, 25 / 255, 23 / 255, 1), 0x25251F, 0x25251F)
    readonly property color cellInk: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)
    readonly property color cellFace: ZaveStyle.palette(Qt.rgba(38 / 255, 41 / 255, 39 / 255, 1), 0x42433B, 0xC6B99C)
    readonly property var noteNames: ["C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"]

    objectName: "practice.lens"
    title: "Chord Lens · your chord"
    enabled: study.editable

    ZavePracticeChordLensModel {
        id: study
        session: lens.session
        runID: lens.runID
        largeText: ZaveStyle.textSize.startsWith("accessibility")
        onSessionChanged: if (session && lens.runID !== "") appear()
        onRunIDChanged: if (session && runID !== "") appear()
    }
    Component.onDestruction: study.disappear()

    Text {
        objectName: "practice.lens.chord"
        text: study.chordName
        font: ZaveStyle.heading(28, "title2")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ZaveDisclosurePanel {
        objectName: "practice.lens.chooseChord"
        title: "Choose a chord"
        icon: "music.note"
        accent: lens.gold
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Flow {
                Layout.fillWidth: true
                spacing: 8
                ZaveStableMenu {
                    accessibilityIdentifier: "practice.lens.root"
                    accessibilityLabel: "Root"
                    accessibilityValue: lens.noteNames[study.root]
                    signature: ZaveStyle.stableMenuSignature("practice-root:" + study.root)
                    options: lens.noteNames.map((n, i) => ({ id: String(i), title: n, isSelected: i === study.root }))
                    onSelected: id => study.chooseRoot(parseInt(id))
                    implicitHeight: 44
                    implicitWidth: rootLabel.implicitWidth + 16
                    Text {
                        id: rootLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Root: " + lens.noteNames[study.root] + " ▾"
                        font: ZaveStyle.controlFont(Font.DemiBold)
                        color: ZaveStyle.actionTint
                    }
                }
                ZaveStableMenu {
                    accessibilityIdentifier: "practice.lens.quality"
                    accessibilityLabel: "Chord type"
                    accessibilityValue: study.chordType
                    signature: ZaveStyle.stableMenuSignature("practice-type:" + study.chordType)
                    options: ["major", "minor", "7", "maj7", "m7", "dim", "dim7", "m7b5"]
                        .map(q => ({ id: q, title: q, isSelected: q === study.chordType }))
                        .concat([{ id: "custom", title: "Other / custom tones", isSelected: study.chordType === "custom" }])
                    onSelected: id => study.chooseType(id)
                    implicitHeight: 44
                    implicitWidth: typeLabel.implicitWidth + 16
                    Text {
                        id: typeLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Chord type: " + study.chordType + " ▾"
                        font: ZaveStyle.controlFont(Font.DemiBold)
                        color: ZaveStyle.actionTint
                    }
                }
            }
            MechanicalButtonStyle {
                id: importButton
                objectName: "practice.lens.import"
                text: "Bring in a chord"
                compact: true
                onClicked: importMenu.open()
                ZaveMenu {
                    id: importMenu
                    y: importButton.height
                    ZaveMenuItem { objectName: "practice.lens.import.harmony"; text: "From Harmony"; onTriggered: study.bringFromHarmony() }
                    ZaveMenuItem { objectName: "practice.lens.import.lens"; text: "From Chord Lens"; onTriggered: study.bringFromChordLens() }
                }
            }
            Text {
                text: "This chord belongs to your practice. Your backing stays as it is."
                font: ZaveStyle.textStyleFont("caption")
                color: lens.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveDisclosurePanel {
                objectName: "practice.lens.custom"
                visible: study.chordType === "custom"
                title: "Name & chord tones"
                icon: "music.note"
                accent: lens.gold
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    T.TextField {
                        id: suffixField
                        objectName: "practice.lens.suffix"
                        Layout.fillWidth: true
                        text: study.suffix
                        placeholderText: "Suffix, for example sus4 or add9"
                        placeholderTextColor: lens.muted
                        font: ZaveStyle.body
                        color: ZaveStyle.ink
                        padding: 10
                        implicitHeight: 44
                        Accessible.name: "Suffix"
                        onTextEdited: study.setSuffix(text)
                        background: Rectangle {
                            radius: 6
                            color: ZaveStyle.inputFace
                            border.color: ZaveStyle.rule
                            ZaveFocusRing { target: suffixField }
                        }
                    }
                    Text {
                        text: "Keep the exact notes of an extended chord, or choose your own. No fingering is invented for an unknown chord."
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: study.largeText ? 2 : 3
                        columnSpacing: 6
                        rowSpacing: 6
                        Repeater {
                            model: 12
                            delegate: MechanicalButtonStyle {
                                required property int index
                                objectName: "practice.lens.custom." + index
                                Layout.fillWidth: true
                                Layout.minimumWidth: 10
                                compact: true
                                text: lens.noteNames[index]
                                active: study.pitchClasses.indexOf(index) >= 0
                                Accessible.description: active ? "Included" : "Not included"
                                onClicked: study.toggleTone(index)
                            }
                        }
                    }
                }
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 7
        MechanicalButtonStyle {
            objectName: "practice.lens.hear"
            text: "Hear chord"
            active: true
            compact: true
            enabled: study.canHear
            onClicked: study.hearChord()
        }
        MechanicalButtonStyle {
            objectName: "practice.lens.stop"
            text: "Stop sound"
            compact: true
            onClicked: study.stopSound()
        }
    }
    Text {
        text: "Listen and find another voicing first. Reveal only what helps."
        font: ZaveStyle.textStyleFont("subheadline")
        color: lens.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ZaveDisclosurePanel {
        objectName: "practice.lens.reveal"
        title: "Lens · reveal & compare"
        icon: "eye"
        accent: lens.teal
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            MechanicalButtonStyle {
                objectName: "practice.lens.tones"
                text: "Reveal chord tones"
                compact: true
                active: study.showsTones
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: study.showsTones
                onClicked: study.setShowsTones(!study.showsTones)
            }
            Text {
                objectName: "practice.lens.notes"
                visible: study.showsTones
                text: study.toneNames
                font: ZaveStyle.textStyleFont("headline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: study.showsTones
                text: "Enharmonic spellings may differ; the sounding pitches stay the same."
                font: ZaveStyle.textStyleFont("caption")
                color: lens.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveDisclosurePanel {
                objectName: "practice.lens.fretboard"
                title: "Try the fretboard"
                icon: "guitars"
                accent: lens.teal
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Text {
                        text: "Click to hear and pick one fret per string. Click it again to remove it. Use your instrument to find a comfortable fingering."
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        MechanicalButtonStyle {
                            objectName: "practice.lens.lowerFrets"
                            symbol: "chevron.left"
                            compact: true
                            Accessible.name: "Lower frets"
                            enabled: study.fretStart > 0
                            onClicked: study.lowerFrets()
                        }
                        Text {
                            objectName: "practice.lens.window"
                            text: study.windowCaption
                            font: ZaveStyle.textStyleFont("caption")
                            color: ZaveStyle.ink
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        MechanicalButtonStyle {
                            objectName: "practice.lens.higherFrets"
                            symbol: "chevron.right"
                            compact: true
                            Accessible.name: "Higher frets"
                            enabled: study.fretStart < study.highestStart
                            onClicked: study.higherFrets()
                        }
                    }
                    Repeater {
                        model: [5, 4, 3, 2, 1, 0]
                        delegate: RowLayout {
                            id: stringRow
                            required property int modelData
                            spacing: 4
                            Layout.fillWidth: true
                            Text {
                                text: study.stringName(stringRow.modelData)
                                font: ZaveStyle.textStyleFont("caption")
                                color: ZaveStyle.ink
                                Layout.preferredWidth: 28
                            }
                            Repeater {
                                model: study.fretCount
                                delegate: T.Button {
                                    id: fretCell
                                    required property int index
                                    readonly property int fret: study.fretStart + index
                                    readonly property var info: { study.frets; study.showsTones; study.pitchClasses; return study.cell(stringRow.modelData, fret) }
                                    objectName: "practice.lens.fret." + stringRow.modelData + "." + fret
                                    Layout.fillWidth: true
                                    implicitHeight: 44
                                    Accessible.name: info.label
                                    Accessible.description: info.value
                                    onClicked: study.tapFret(stringRow.modelData, fret)
                                    background: Rectangle {
                                        radius: 5
                                        color: fretCell.info.picked ? lens.gold : fretCell.info.tone ? lens.teal : lens.cellFace
                                        border.width: 1
                                        border.color: ZaveStyle.rule
                                        ZaveFocusRing { target: fretCell; cornerRadius: 5 }
                                    }
                                    contentItem: Item {
                                      Column {
                                        anchors.centerIn: parent
                                        spacing: 2
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: fretCell.info.name
                                            font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                                            color: fretCell.info.picked || fretCell.info.tone ? lens.markedInk : lens.cellInk
                                        }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: fretCell.info.picked ? "✓" : fretCell.info.mark === "root" ? "R" : fretCell.info.mark === "tone" ? "•" : ""
                                            visible: text !== ""
                                            font: ZaveStyle.textStyleFont("caption2")
                                            color: fretCell.info.picked || fretCell.info.tone ? lens.markedInk : lens.cellInk
                                        }
                                      }
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "practice.lens.myFrets"
                        text: study.myFrets
                        font: ZaveStyle.textStyleFont("caption")
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    MechanicalButtonStyle {
                        objectName: "practice.lens.hearMine"
                        text: "Hear my voicing"
                        compact: true
                        enabled: study.canHear && study.hasPicks
                        onClicked: study.hearMine()
                    }
                    Text {
                        objectName: "practice.lens.feedback"
                        visible: text !== ""
                        text: study.feedback
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "Choosing a different chord starts a fresh fret sketch. Your session notes are kept."
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            MechanicalButtonStyle {
                objectName: "practice.lens.shapes"
                text: "Compare reference shapes"
                compact: true
                active: study.showsShapes
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: study.showsShapes
                onClicked: study.setShowsShapes(!study.showsShapes)
            }
            ColumnLayout {
                visible: study.showsShapes && study.referenceCount > 0
                Layout.fillWidth: true
                spacing: 6
                Text {
                    text: "Reference, not an answer key"
                    font: ZaveStyle.textStyleFont("caption")
                    color: lens.muted
                }
                RowLayout {
                    objectName: "practice.lens.reference"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 44
                    Text {
                        text: study.referenceName
                        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                        color: ZaveStyle.ink
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                    MechanicalButtonStyle {
                        objectName: "practice.lens.reference.previous"
                        symbol: "minus"
                        compact: true
                        Accessible.name: "Previous reference grip"
                        enabled: study.referenceIndex > 0
                        onClicked: study.setReferenceIndex(study.referenceIndex - 1)
                    }
                    MechanicalButtonStyle {
                        objectName: "practice.lens.reference.next"
                        symbol: "plus"
                        compact: true
                        Accessible.name: "Next reference grip"
                        enabled: study.referenceIndex < study.referenceCount - 1
                        onClicked: study.setReferenceIndex(study.referenceIndex + 1)
                    }
                }
                ZavePracticeShapeDiagram {
                    objectName: "practice.lens.referenceDiagram"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 192
                    shape: ({ name: study.referenceName, frets: study.referenceFrets })
                }
                Text {
                    objectName: "practice.lens.reference.frets"
                    text: study.referenceLine
                    font: ZaveStyle.textStyleFont("subheadline")
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "practice.lens.reference.omissions"
                    visible: text !== ""
                    text: study.referenceOmissions
                    font: ZaveStyle.textStyleFont("caption")
                    color: lens.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "practice.lens.hearReference"
                    text: "Hear reference voicing"
                    compact: true
                    enabled: study.canHear
                    onClicked: study.hearReference()
                }
            }
            Text {
                objectName: "practice.lens.noShape"
                visible: study.showsShapes && study.referenceCount === 0
                text: "No reference fingering for this chord. Its exact tones are still available on the fretboard; try combining them yourself."
                font: ZaveStyle.textStyleFont("subheadline")
                color: lens.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
