import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// Mode exploration inside a practice session: home note, mode and comparison, listening,
// note pads and theory, and the drone link. The study is stored in the session at each
// change; the link lasts while these controls are on screen.
ZaveSection {
    id: section
    property QtObject session
    property string runID
    property string ideaID
    readonly property color muted: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property color toggleTint: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    objectName: "practice.mode"
    title: "Explore the modes"
    enabled: mode.sectionEnabled

    ZavePracticeModeModel {
        id: mode
        session: section.session
        runID: section.runID
        ideaID: section.ideaID
    }
    // After the panel is built: storing the first study changes the journal it reads.
    Component.onCompleted: Qt.callLater(mode.appeared)
    Component.onDestruction: mode.disappeared()

    Text {
        objectName: "practice.mode.title"
        text: mode.title
        textFormat: Text.PlainText
        font: ZaveStyle.heading(28, "title2")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    GridLayout {
        columns: width > 420 && !ZaveStyle.largeText ? 2 : 1
        columnSpacing: 8
        rowSpacing: 8
        Layout.fillWidth: true
        ZaveMenuStyle {
            objectName: "practice.mode.tonic"
            model: mode.tonicChoices
            currentIndex: mode.tonic
            Accessible.name: "Home note"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => mode.chooseTonic(index)
        }
        ZaveMenuStyle {
            objectName: "practice.mode.choice"
            model: mode.modeChoices
            currentIndex: mode.modeIndex
            Accessible.name: "Mode"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => mode.chooseMode(index)
        }
    }
    ZaveMenuStyle {
        objectName: "practice.mode.comparison"
        model: mode.comparisonChoices
        currentIndex: mode.comparisonIndex
        Accessible.name: "When changing modes"
        Accessible.description: currentText
        Layout.fillWidth: true
        onActivated: index => mode.chooseComparison(index)
    }
    Text {
        objectName: "practice.mode.explanation"
        text: mode.explanation
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: section.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveMenuStyle {
        objectName: "practice.mode.parent"
        visible: mode.sameParent
        model: mode.parentChoices
        currentIndex: mode.parentIndex
        Accessible.name: "Parent major scale"
        Accessible.description: currentText
        Layout.fillWidth: true
        onActivated: index => mode.chooseParent(index)
    }
    Flow {
        spacing: 6
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "practice.mode.hear"
            text: "Hear mode"
            active: true
            compact: true
            enabled: mode.canHear
            onClicked: mode.hearMode()
        }
        MechanicalButtonStyle {
            objectName: "practice.mode.color"
            text: "Hear a color"
            compact: true
            enabled: mode.canHear
            onClicked: mode.hearColor()
        }
        MechanicalButtonStyle {
            objectName: "practice.mode.stop"
            text: "Stop sound"
            compact: true
            onClicked: mode.stopSound()
        }
    }
    Text {
        objectName: "practice.mode.prompt"
        text: mode.prompt
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "practice.mode.notesToggle"
        text: "Show notes to play"
        symbol: mode.showsNotes ? "checkmark" : ""
        active: mode.showsNotes
        compact: true
        checkable: true
        checked: mode.showsNotes
        Accessible.role: Accessible.CheckBox
        onClicked: mode.setShowsNotes(!mode.showsNotes)
    }
    GridLayout {
        objectName: "practice.mode.pads"
        visible: mode.showsNotes
        columns: ZaveStyle.largeText ? 2 : 4
        columnSpacing: 6
        rowSpacing: 6
        Layout.fillWidth: true
        Repeater {
            model: mode.notePads
            delegate: MechanicalButtonStyle {
                required property int index
                required property var modelData
                objectName: "practice.mode.note." + index
                text: modelData.name + (mode.showsTheory ? "\n" + modelData.degree : "")
                active: index === 0
                compact: true
                enabled: mode.canHear
                Accessible.name: "Hear " + modelData.name + (index === 0 ? ", home note" : "")
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                onClicked: mode.hearNote(index)
            }
        }
    }

    ZaveDisclosurePanel {
        objectName: "practice.mode.drone"
        title: "Drone · single note or chord"
        icon: "waveform.path"
        accent: section.toggleTint
        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            ZaveSegmentedControl {
                objectName: "practice.mode.droneKind"
                model: ["Single note", "Chord"]
                currentIndex: mode.droneKindIndex
                enabled: !mode.preparingDrone
                Accessible.name: "Drone sound"
                Layout.fillWidth: true
                onActivated: index => mode.chooseDroneKind(index)
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "practice.mode.droneDescription"
                    text: mode.droneDescription
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ZaveHelpButton {
                    title: "Practice drone"
                    detail: "Single note leaves the mode's color for you to explore. Chord uses this mode and keeps your Triads / 7ths / Open setting. Connected choices update the drone. Disconnect leaves its settings in place. Restore previous setup stops playback and brings back your saved backing. The fixed transport stops all sound."
                }
            }
            Flow {
                spacing: 6
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    objectName: "practice.mode.disconnect"
                    visible: mode.linked
                    text: "Disconnect"
                    compact: true
                    Accessible.description: "Leaves the current backing unchanged and stops following this exploration's choices"
                    onClicked: mode.disconnect()
                }
                MechanicalButtonStyle {
                    objectName: "practice.mode.useDrone"
                    visible: !mode.linked
                    text: mode.preparingDrone ? "Saving setup…" : "Connect to Drone"
                    compact: true
                    enabled: mode.canHear
                    onClicked: {
                        mode.askToConnect()
                        if (mode.confirming)
                            connectAlert.open()
                    }
                }
                MechanicalButtonStyle {
                    objectName: "practice.mode.dronePower"
                    visible: mode.powerShown
                    text: mode.droneRunning ? "Stop drone" : "Start drone"
                    active: mode.droneRunning
                    compact: true
                    enabled: mode.canHear
                    onClicked: mode.pressPower()
                }
                MechanicalButtonStyle {
                    objectName: "practice.mode.restoreSetup"
                    visible: mode.restoreShown
                    text: "Restore previous setup"
                    compact: true
                    enabled: mode.canHear
                    onClicked: mode.restorePrevious()
                }
            }
            ColumnLayout {
                visible: mode.otherBackingShown
                spacing: 6
                Layout.fillWidth: true
                Text {
                    text: "The zave is using another backing. Connect to Drone to use this exploration."
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: section.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "practice.mode.stopOther"
                    text: "Stop current drone"
                    compact: true
                    onClicked: mode.stopStudyDrone()
                }
            }
        }
    }

    MechanicalButtonStyle {
        objectName: "practice.mode.theoryToggle"
        text: "Show theory"
        symbol: mode.showsTheory ? "checkmark" : ""
        active: mode.showsTheory
        compact: true
        checkable: true
        checked: mode.showsTheory
        Accessible.role: Accessible.CheckBox
        onClicked: mode.setShowsTheory(!mode.showsTheory)
    }
    ColumnLayout {
        visible: mode.showsTheory
        spacing: 6
        Layout.fillWidth: true
        Text {
            objectName: "practice.mode.formula"
            text: mode.formula
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: mode.parentText
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: section.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: "Starting a scale on a different note is not enough by itself. Let the drone, repeated notes and phrase endings establish home."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: section.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Text {
        objectName: "practice.mode.message"
        visible: mode.message !== ""
        text: mode.message
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: section.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ConfirmationDialog {
        id: connectAlert
        objectName: "practice.mode.connectAlert"
        title: "Connect this exploration to Drone?"
        message: "Your current setup is saved first. The existing Drone will use your chosen single note or mode chord. Progression, Strum and rhythmic gating are switched off; drums and click settings stay. Start Drone when ready. While connected, mode and home-note changes update this backing without restarting it."
        actionText: "Save current setup & connect Drone"
        actionObjectName: "practice.mode.connect.confirm"
        cancelObjectName: "practice.mode.connect.cancel"
        onConfirmed: mode.confirmConnect()
        onClosed: if (mode.confirming) mode.cancelConnect()
    }
}
