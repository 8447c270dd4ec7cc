import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens
import Veltrane.LensesScreens

// The playable keyboard section: keys sound, chord-tone guide, octave buttons, the keyboard
// itself, the held notes with Release all, and the engine's message. While it is shown the
// session keyboard is open at its placement under this section's own owner id.
ZaveSection {
    id: surface
    property QtObject session
    property string placement: "toolDock"
    readonly property alias model: model
    readonly property color muted: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)

    objectName: "keyboard.surface"
    title: "Keyboard"

    ZaveKeyboardSurfaceModel {
        id: model
        session: surface.session
        placement: surface.placement
        onSessionChanged: if (session && surface.visible) appear()
    }
    Component.onCompleted: if (surface.visible) model.appear()
    Component.onDestruction: model.disappear()
    onVisibleChanged: visible ? model.appear() : model.disappear()

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ZaveKeysSoundPicker {
            identifier: "keyboard.sound"
            session: surface.session
            Layout.fillWidth: true
        }
        ZaveHelpButton {
            objectName: "keyboard.help"
            title: "Keyboard"
            detail: "Click several keys to play a chord. Drag to change its note and let go to release. The keyboard works with the backing playing or stopped, including during an Idea recording. Choose App audio in Record to save its sound directly. Use − and + to change octave.\n\nThe guide fills chord tones in teal and roots in gold; held notes turn rust. The Keys mixer strip controls both this keyboard and progression keys. Warm piano or Electric piano applies to both. Gate can affect Drone, Keys, or both, according to its target setting. Stop releases all held notes. With VoiceOver, activate a key to hold or release it."
        }
    }

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            EquipmentLabel { text: "Chord-tone guide" }
            Text {
                objectName: "keyboard.guide"
                text: model.chordToneGuide
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
        }
        MechanicalButtonStyle {
            objectName: "keyboard.octaveDown"
            compact: true
            symbol: "minus"
            implicitWidth: 24 + leftPadding + rightPadding
            enabled: model.canLower
            Accessible.name: "Lower keyboard octave"
            onClicked: model.lowerOctave()
        }
        Text {
            objectName: "keyboard.octave"
            text: model.octaveLabel
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MechanicalButtonStyle {
            objectName: "keyboard.octaveUp"
            compact: true
            symbol: "plus"
            implicitWidth: 24 + leftPadding + rightPadding
            enabled: model.canRaise
            Accessible.name: "Raise keyboard octave"
            onClicked: model.raiseOctave()
        }
    }

    ZaveKeyboardView {
        id: keys
        objectName: "keyboard.keys"
        Layout.fillWidth: true
        Layout.preferredHeight: 168
        octave: model.octave
        heldNotes: model.heldNotes
        chordTones: model.chordTones
        root: model.root
        resetToken: model.resetToken
        available: model.available
        onNotesChanged: notes => model.setNotes(notes)
        Accessible.role: Accessible.Grouping
        Accessible.name: "Keyboard"
        // The key the keyboard's focus is on, and whether it is held.
        readonly property string accessibleValue: focusedKeyName + ", " + focusedKeyValue
        Accessible.description: hint
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "keyboard.held"
            text: model.heldNotesLabel
            font: ZaveStyle.textStyleFont("footnote")
            color: surface.muted
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        MechanicalButtonStyle {
            objectName: "keyboard.releaseAll"
            text: "Release all"
            compact: true
            onClicked: model.releaseAll()
        }
    }

    Text {
        objectName: "keyboard.message"
        visible: model.engineMessage !== ""
        text: model.engineMessage
        font: ZaveStyle.textStyleFont("caption")
        color: surface.muted
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
}
