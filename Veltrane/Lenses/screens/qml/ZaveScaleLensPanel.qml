import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.LensesScreens

// The scale lens: a tonic and a scale, mode or arpeggio, on a piano keyboard or on guitar
// positions, heard at the global tempo. Every choice is the panel's own; exploring never
// changes the session's harmony or backing.
ColumnLayout {
    id: panel
    property QtObject session
    // "Major", "Melodic minor" or "Harmonic minor".
    property string initialCollection: "Major"
    // A lesson material the panel starts on instead (its root, scale, instrument, position…).
    property var initialTarget
    // The teacher's lesson bookmark, made by the host (it knows the teacher screens); it gets
    // `title`, `target` and `buttonTitle`.
    property Component lessonBookmark: null
    readonly property alias model: lensModel
    readonly property bool accessibilitySize: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")
    readonly property color legendColour: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)

    objectName: "scaleLens.panel"
    spacing: 8
    Layout.fillWidth: true

    ZaveScaleLensPanelModel {
        id: lensModel
        initialCollection: panel.initialCollection
        initialTarget: panel.initialTarget
        session: panel.session
        // The starting collection applies once every input is set.
        onSessionChanged: if (panel.completed && session) appear()
    }
    property bool completed: false
    Component.onCompleted: {
        completed = true
        if (lensModel.session)
            lensModel.appear()
    }
    Component.onDestruction: lensModel.disappear()

    function scaleMenuOptions() {
        const out = [{ id: "useHarmony", title: "Use Harmony’s key & scale", accessibilityIdentifier: "scaleLens.useHarmony" }]
        const major = lensModel.collection === "Major" && lensModel.arpeggio === ""
        for (const o of lensModel.modeOptions)
            out.push({ id: "mode." + o.id, title: o.title, accessibilityIdentifier: "scaleLens.mode." + o.id,
                       isSelected: major && Number(o.id) === lensModel.modeIndex })
        // Each minor collection opens a menu of its own modes.
        out.push({ id: "submenu.melodicMinor", title: "Melodic minor  ›", accessibilityIdentifier: "scaleLens.melodicMinor",
                   isSelected: lensModel.arpeggio === "" && lensModel.collection === "Melodic minor" })
        out.push({ id: "submenu.harmonicMinor", title: "Harmonic minor  ›", accessibilityIdentifier: "scaleLens.harmonicMinor",
                   isSelected: lensModel.arpeggio === "" && lensModel.collection === "Harmonic minor" })
        out.push({ id: "header.arpeggios", title: "Arpeggios", header: true })
        for (const o of lensModel.arpeggioOptions)
            out.push({ id: "arpeggio." + o.id, title: o.title, accessibilityIdentifier: "scaleLens.arpeggio." + o.id,
                       isSelected: lensModel.arpeggio === o.id })
        return out
    }
    function collectionOptions(key, collection, options) {
        return options.map(o => ({ id: key + "." + o.id, title: o.title, accessibilityIdentifier: "scaleLens." + key + "." + o.id,
                                   isSelected: lensModel.arpeggio === "" && lensModel.collection === collection
                                               && Number(o.id) === lensModel.modeIndex }))
    }
    function chooseScale(id) {
        const dot = id.indexOf(".")
        const kind = dot < 0 ? id : id.slice(0, dot)
        const rest = id.slice(dot + 1)
        if (kind === "useHarmony")
            lensModel.useHarmony()
        else if (kind === "mode")
            lensModel.chooseMode(Number(rest))
        else if (kind === "submenu")
            (rest === "melodicMinor" ? melodicMenu : harmonicMenu).open()
        else if (kind === "melodicMinor")
            lensModel.chooseCollectionMode("Melodic minor", Number(rest))
        else if (kind === "harmonicMinor")
            lensModel.chooseCollectionMode("Harmonic minor", Number(rest))
        else if (kind === "arpeggio")
            lensModel.chooseArpeggio(rest)
    }

    // The family and instrument menus.
    Component {
        id: lensSelectors
        // Side by side; at the largest text sizes, each on its own row when the two would run
        // past the panel's edge ("Pentatonic" beside "Guitar").
        GridLayout {
            columns: ZaveStyle.largeText && family.visible
                     && family.implicitWidth + columnSpacing + instrument.implicitWidth > panel.width ? 1 : 2
            columnSpacing: 6
            rowSpacing: 4
            ScaleCompactMenu {
                id: family
                objectName: "scaleLens.family"
                visible: lensModel.arpeggio === ""
                // Fixed while the row fits; at the largest sizes, as wide as the value.
                Layout.preferredWidth: ZaveStyle.largeText ? implicitWidth : 76
                Accessible.name: "Position family"
                value: lensModel.familyLabel
                options: () => lensModel.familyOptions.map(o => ({ id: o.id, title: o.title, isSelected: o.isSelected,
                                                                    accessibilityIdentifier: "scaleLens.family." + o.id }))
                onChosen: id => lensModel.chooseFamily(id)
            }
            ScaleCompactMenu {
                id: instrument
                objectName: "scaleLens.instrument"
                Layout.preferredWidth: ZaveStyle.largeText ? implicitWidth : 66
                Accessible.name: "Instrument"
                value: lensModel.instrumentLabel
                options: () => [
                    { id: "guitar", title: "Guitar", isSelected: !lensModel.showsKeyboard, accessibilityIdentifier: "scaleLens.instrument.guitar" },
                    { id: "keyboard", title: "Keyboard", isSelected: lensModel.showsKeyboard, accessibilityIdentifier: "scaleLens.instrument.keyboard" }
                ]
                onChosen: id => lensModel.chooseInstrument(id === "keyboard")
            }
        }
    }

    // Header: tonic and scale.
    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        ScaleTitleMenu {
            objectName: "scaleLens.root"
            Accessible.name: "Tonic"
            title: lensModel.tonicTitle
            options: () => lensModel.tonicOptions
            onChosen: id => lensModel.chooseRoot(Number(id))
        }
        ScaleTitleMenu {
            id: scaleButton
            objectName: "scaleLens.scale"
            Accessible.name: "Scale"
            title: lensModel.scaleTitle
            options: panel.scaleMenuOptions
            onChosen: id => panel.chooseScale(id)
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth

            ScaleMenu {
                id: melodicMenu
                objectName: "scaleLens.melodicMinor.menu"
                y: scaleButton.height
                options: () => panel.collectionOptions("melodicMinor", "Melodic minor", lensModel.melodicMinorOptions)
                onChosen: id => panel.chooseScale(id)
            }
            ScaleMenu {
                id: harmonicMenu
                objectName: "scaleLens.harmonicMinor.menu"
                y: scaleButton.height
                options: () => panel.collectionOptions("harmonicMinor", "Harmonic minor", lensModel.harmonicMinorOptions)
                onChosen: id => panel.chooseScale(id)
            }
        }
        Item { Layout.fillWidth: true }
        // Outside teacher mode the header ends with the flexible space.
        ZaveLessonBookmarkSlot {
            objectName: "scaleLens.lessonBookmark"
            bookmark: panel.lessonBookmark
            title: lensModel.bookmarkTitle
            target: lensModel.teacherTargetValue
            buttonTitle: "Lesson"
        }
    }

    Loader {
        active: lensModel.showsKeyboard
        visible: active
        sourceComponent: lensSelectors
    }

    // Keyboard.
    ColumnLayout {
        objectName: "scaleLens.keyboardSection"
        visible: lensModel.showsKeyboard
        spacing: 8
        Layout.fillWidth: true

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            ZavePowerButtonStyle {
                objectName: "scaleLens.octave.lower"
                prominent: false
                active: false
                symbol: "minus"
                implicitWidth: 44
                implicitHeight: 44
                enabled: lensModel.canLowerOctave
                Accessible.name: "Lower scale octave"
                onClicked: lensModel.lowerOctave()
            }
            Text {
                objectName: "scaleLens.octave"
                text: lensModel.octaveText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
                Layout.minimumHeight: 44
            }
            ZavePowerButtonStyle {
                objectName: "scaleLens.octave.higher"
                prominent: false
                active: false
                symbol: "plus"
                implicitWidth: 44
                implicitHeight: 44
                enabled: lensModel.canRaiseOctave
                Accessible.name: "Raise scale octave"
                onClicked: lensModel.raiseOctave()
            }
        }
        ZaveScalePlaybackKeyboard {
            notes: lensModel.keyboardNotes
            root: lensModel.root
            showsDegrees: lensModel.showsDegrees
            highlightedNote: lensModel.previewNote
            Layout.fillWidth: true
            Layout.preferredHeight: panel.accessibilitySize ? 208 : 176
        }
        // Hear beside the choices; at the largest text sizes below them, as under the fretboard.
        GridLayout {
            columns: ZaveStyle.largeText ? 2 : 3
            columnSpacing: 6
            rowSpacing: 6
            Layout.fillWidth: true
            ZaveScaleLabelChoice {
                identifier: "scaleLens.keyboard.labels"
                label: "Keyboard labels"
                showsDegrees: lensModel.showsDegrees
                onChose: degrees => lensModel.showsDegrees = degrees
            }
            ZaveScaleRateChoice {
                identifier: "scaleLens.keyboard.rate"
                beatsPerNote: lensModel.beatsPerNote
                onChose: beats => lensModel.beatsPerNote = beats
            }
            ZaveScaleHearButton {
                identifier: "scaleLens.hear"
                previewing: lensModel.isScalePreview
                canHear: lensModel.canHear
                onHearRequested: lensModel.hearKeyboard()
                Layout.columnSpan: ZaveStyle.largeText ? 2 : 1
            }
        }
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Text {
                text: "Gold: root · Teal: scale tone · Outline: playing"
                font: ZaveStyle.textStyleFont("caption2")
                color: panel.legendColour
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveHelpButton {
                objectName: "scaleLens.shapesHelp"
                title: "Scale shapes"
                detail: "Standard tuning: E A D G B E. Positions starts with compact E- and A-form root patterns. Altered scales say derived because their notes change the original major/minor shape. Three-notes-per-string patterns are numbered here by their starting scale degree: Pattern 1 begins on the selected tonic, Pattern 2 on its second degree, through Pattern 7. Other teaching systems may number these differently. Octave repeats keep the same pattern name. Some harmonic minor positions need a five-fret stretch; choose another position if uncomfortable. CAGED names five guitar shape families: C, A, G, E and D. Those forms repeat along the neck, so more than five playable fretboard positions may appear. The number beside the arrows counts the available neck positions, not the five CAGED families. Choose a position, then click colored notes to hear them. Gold marks the root and teal marks scale tones. Hear follows the global tempo: root to the top, down to the bottom, then back to the starting root. A cream outline follows the sounding note."
            }
        }
    }

    // Guitar positions.
    Loader {
        objectName: "scaleLens.guitar"
        active: !lensModel.showsKeyboard
        visible: active
        Layout.fillWidth: true
        sourceComponent: ZaveScaleGuitarLens {
            model: lensModel
            compactSelectors: lensSelectors
            lessonBookmark: panel.lessonBookmark
            compact: panel.Window.window ? panel.Window.window.height < 480 : false
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        ZaveHelpButton {
            objectName: "scaleLens.help"
            title: "Scale Lens"
            detail: "Choose the tonic and mode explicitly. Hear follows the global tempo and returns to the tonic after covering the displayed range. CAGED names the parent major-scale shapes; root dots and degrees follow your chosen mode. Pentatonic offers major and minor five-note boxes. Notes / Degrees and the note rate carry between Guitar and Keyboard. Degrees are relative to the selected tonic, including altered tones such as ♭2 and ♭3. Exploring never changes your backing or saved progression."
        }
    }
}
