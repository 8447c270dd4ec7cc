import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens
import Veltrane.SessionControlsScreens
import Veltrane.MyMusicScreens
import Veltrane.TransportScreens

// The editor of the chord progression: the chord cells with their edit popover, the chord
// suggestions with a chord tried in the running loop, the voicing and colour-chord panels,
// the progression sound, the whole-progression style with its undo, the feel and saving.
// It reads the session and changes it only through the session's operations.
ColumnLayout {
    id: root
    property QtObject session
    readonly property ZaveProgressionEditorModel editor: editorModel
    // The name offered for saving the setup; it starts again with each editor.
    property string setupName: "Progression"
    readonly property color tealAccent: ZaveStyle.teal
    readonly property color orangeAccent: ZaveStyle.red
    readonly property color muted: ZaveStyle.mutedText
    readonly property bool accessibilitySize: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")

    spacing: 6
    Layout.fillWidth: true

    ZaveProgressionEditorModel {
        id: editorModel
        session: root.session
    }

    // ---- Chord sequence header ----
    RowLayout {
        spacing: 4
        Layout.fillWidth: true
        Text {
            objectName: "progression.sequenceHeading"
            text: "Chord sequence"
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold, true)
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(font.pixelSize * 0.85)
            color: ZaveStyle.ink
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Layout.fillWidth: true
        }
        MechanicalButtonStyle {
            objectName: "progression.addChord"
            text: "Add chord"
            symbol: "plus"
            compact: true
            enabled: editorModel.canAdd
            implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
            onClicked: editorModel.addChord()
        }
        MechanicalButtonStyle {
            id: sequenceMenuButton
            objectName: "progression.sequenceMenu"
            symbol: "ellipsis"
            compact: true
            Accessible.name: "Edit sequence"
            onClicked: sequenceMenu.popup(sequenceMenuButton, 0, height)
            ZaveMenu {
                id: sequenceMenu
                ZaveMenuItem {
                    objectName: "progression.sequenceMenu.add"
                    text: "Add chord"
                    enabled: editorModel.canAdd
                    onTriggered: editorModel.addChord()
                }
                ZaveMenuItem {
                    objectName: "progression.sequenceMenu.rotate"
                    text: "Rotate chord order"
                    onTriggered: editorModel.rotateChords()
                }
                ZaveMenuItem {
                    objectName: "progression.sequenceMenu.remove"
                    text: "Remove selected chord"
                    enabled: editorModel.canRemove
                    onTriggered: editorModel.removeSelectedChord()
                }
            }
        }
    }

    // ---- Chord grid ----
    GridLayout {
        id: grid
        objectName: "progression.grid"
        columns: root.accessibilitySize ? 2 : 4
        columnSpacing: 4
        rowSpacing: 6
        Layout.fillWidth: true
        Repeater {
            id: cellRepeater
            model: editorModel.cells
            ZaveChordButtonStyle {
                id: cell
                required property int index
                required property string label
                required property string barLabel
                required property bool selected
                required property bool playing
                required property string accessibleName
                required property string accessibleValue
                objectName: "harmony.progression.step." + index
                active: selected
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                implicitHeight: Math.max(44, cellColumn.implicitHeight + 12)
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                onClicked: editorModel.tapCell(index)
                contentItem: ColumnLayout {
                    id: cellColumn
                    spacing: 4
                    Text {
                        text: cell.label
                        textFormat: Text.PlainText
                        font: ZaveStyle.heading(20, "title3", true)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.round(font.pixelSize * 0.65)
                        horizontalAlignment: Text.AlignHCenter
                        color: cell.foreground
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 3
                        Layout.alignment: Qt.AlignHCenter
                        Text {
                            text: cell.barLabel
                            textFormat: Text.PlainText
                            font: ZaveStyle.system(11, Font.Medium)
                            color: cell.foreground
                        }
                        ZaveProgressionPlayingMarker { sounding: cell.playing }
                    }
                }
                ZaveProgressionPlayingOutline { sounding: cell.playing }
            }
        }
    }

    // ---- The chord's edit popover ----
    T.Popup {
        id: popover
        readonly property int index: editorModel.editingChordIndex
        readonly property Item cellItem: index >= 0 ? cellRepeater.itemAt(index) : null
        parent: T.Overlay.overlay
        // Opened and closed by the editing index, so a popover closed by Escape opens again.
        onIndexChanged: index >= 0 ? open() : close()
        modal: true
        focus: true
        padding: 16
        width: parent ? Math.min(parent.width, 340) : 340
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        x: {
            if (!cellItem || !parent)
                return 0
            const p = cellItem.mapToItem(parent, 0, 0)
            return Math.max(0, Math.min(parent.width - width, p.x + cellItem.width / 2 - width / 2))
        }
        y: {
            if (!cellItem || !parent)
                return 0
            const p = cellItem.mapToItem(parent, 0, cellItem.height)
            return Math.max(0, Math.min(parent.height - height, p.y + 6))
        }
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onClosed: if (editorModel.editingChordIndex >= 0) editorModel.closePopover()
        T.Overlay.modal: Rectangle { color: "#40000000" }
        background: Rectangle {
            radius: 12
            color: ZaveStyle.panelFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        // Made while it shows only.
        contentItem: Loader {
            active: popover.visible
            sourceComponent: popoverContent
        }
    }
    Component {
        id: popoverContent
        ColumnLayout {
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Edit chord"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                    color: ZaveStyle.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "progression.popover.done." + popover.index
                    text: "Done"
                    compact: true
                    onClicked: editorModel.closePopover()
                }
            }
            Text {
                objectName: "progression.popover.title." + popover.index
                text: editorModel.popoverTitle
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                color: ZaveStyle.ink
                Layout.fillWidth: true
            }
            ProgressionMenuField {
                identifier: "progression.popover.root." + popover.index
                title: "Root"
                model: editorModel.noteNames
                currentIndex: editorModel.rootIndex
                selectedTitle: editorModel.noteNames[editorModel.rootIndex]
                onActivated: index => editorModel.chooseRoot(index)
            }
            ProgressionMenuField {
                identifier: "progression.popover.quality." + popover.index
                title: "Quality"
                model: editorModel.qualityTitles
                currentIndex: editorModel.quality
                selectedTitle: editorModel.qualityTitles[editorModel.quality]
                onActivated: index => editorModel.chooseQuality(index)
            }
            ProgressionMenuField {
                identifier: "progression.popover.length." + popover.index
                title: "Length"
                model: editorModel.lengthTitles
                currentIndex: editorModel.lengthIndex
                selectedTitle: editorModel.lengthIndex >= 0 ? editorModel.lengthTitles[editorModel.lengthIndex] : ""
                onActivated: index => editorModel.chooseLength(index)
            }
            ProgressionMenuField {
                identifier: "progression.popover.bass." + popover.index
                title: "Bass"
                model: editorModel.bassTitles
                currentIndex: editorModel.bassChoice
                selectedTitle: editorModel.bassTitles[editorModel.bassChoice]
                onActivated: index => editorModel.chooseBass(index)
            }
            InversionStepper {
                identifier: "progression.popover.inversion." + popover.index
                editor: editorModel
            }
            ProgressionMenuField {
                identifier: "progression.popover.spacing." + popover.index
                title: "Spacing"
                model: editorModel.spacingTitles
                currentIndex: editorModel.spacingIndex
                selectedTitle: editorModel.spacingTitles[editorModel.spacingIndex]
                onActivated: index => editorModel.chooseSpacing(index)
            }
        }
    }

    // ---- The chord being edited ----
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            objectName: "progression.editing"
            text: editorModel.editingText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
        ZaveHelpButton {
            title: "Chord suggestions"
            detail: "In key and Any chord only change which chords are offered; they do not change the selected chord until you choose Use or click a suggestion. A borrowed chord can remain selected while browsing in-key choices.\n\n"
                    + "Select a chord above; only that slot is edited. In key offers quick choices, while Any chord allows any root and chord quality. Colors add or change notes; Open spacing rearranges the same notes. The playing marker and selected editing chord are separate.\n\n"
                    + "During playback, a change is heard when that chord next starts; drums, click and the transport keep their place. Try in loop is temporary until Keep. Revert, Stop, leaving Harmony or changing the editing target cancels an unkept trial. Existing notes can finish their current chord duration.\n\n"
                    + "Style whole progression is a separate, previewed action for in-key roots, with Undo and a saved backup. Changing the suggestion palette does not recolor existing chords. Changing the key transposes the progression; explicitly chosen bass notes retain their existing absolute-note behavior."
        }
    }

    // ---- Mode row ----
    ZaveControlGroup {
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "progression.inKey"
            text: "In key"
            compact: true
            active: !editorModel.anyChord
            Accessible.selected: active
            onClicked: editorModel.anyChord = false
        }
        MechanicalButtonStyle {
            objectName: "progression.anyChord"
            text: "Any chord"
            compact: true
            active: editorModel.anyChord
            Accessible.selected: active
            onClicked: editorModel.anyChord = true
        }
        MechanicalButtonStyle {
            id: inKeyButton
            objectName: "progression.inKeyPicker"
            visible: !editorModel.anyChord
            text: "Choose"
            symbol: "chevron.down"
            compact: true
            Accessible.name: "Choose in-key chord"
            onClicked: inKeyMenu.popup(inKeyButton, 0, height)
            ZaveMenu {
                id: inKeyMenu
                Repeater {
                    model: editorModel.inKeyLabels
                    ZaveMenuItem {
                        required property int index
                        required property string modelData
                        objectName: "progression.inKey.degree." + index
                        text: modelData
                        onTriggered: editorModel.chooseInKey(index)
                    }
                }
            }
        }
    }

    Text {
        objectName: "progression.borrowedChordNotice"
        visible: text !== ""
        text: editorModel.borrowedNotice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
        color: root.orangeAccent
        Layout.fillWidth: true
    }

    // ---- In-key choices ----
    ColumnLayout {
        visible: !editorModel.anyChord
        spacing: 6
        Layout.fillWidth: true
        ProgressionMenuField {
            identifier: "progression.familyPicker"
            title: "Chord family"
            model: editorModel.levelTitles
            currentIndex: editorModel.browseLevel
            selectedTitle: editorModel.levelTitles[editorModel.browseLevel]
            onActivated: index => editorModel.browseLevel = index
        }
        ProgressionMenuField {
            identifier: "progression.colorPicker"
            visible: editorModel.browseLevel === 2
            title: "Color"
            model: editorModel.familyTitles
            currentIndex: editorModel.browseFamily
            selectedTitle: editorModel.familyTitles[editorModel.browseFamily]
            onActivated: index => editorModel.browseFamily = index
        }
    }

    // ---- Any-chord choices ----
    ColumnLayout {
        visible: editorModel.anyChord
        spacing: 6
        Layout.fillWidth: true
        GridLayout {
            columns: ZaveStyle.largeText ? 1 : 2
            columnSpacing: 6
            rowSpacing: 6
            Layout.fillWidth: true
            ProgressionMenuField {
                identifier: "progression.rootPicker"
                title: "Root"
                model: editorModel.noteNames
                currentIndex: editorModel.anyRoot
                selectedTitle: editorModel.noteNames[((editorModel.anyRoot % 12) + 12) % 12]
                onActivated: index => editorModel.anyRoot = index
            }
            ProgressionQualityChoice {
                quality: editorModel.quality
                titles: editorModel.qualityTitles
                onPicked: index => editorModel.quality = index
            }
        }
        Text {
            objectName: "progression.proposed"
            text: editorModel.proposedLabel
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
            color: ZaveStyle.ink
        }
        RowLayout {
            spacing: 7
            MechanicalButtonStyle {
                objectName: "progression.try"
                text: editorModel.tryTitle
                compact: true
                enabled: editorModel.tryEnabled
                onClicked: editorModel.tryOrHear()
            }
            MechanicalButtonStyle {
                objectName: "progression.use"
                text: "Use chord"
                compact: true
                onClicked: editorModel.useChord()
            }
        }
        Text {
            objectName: "progression.tryHint"
            visible: editorModel.showsTryHint
            text: "Turn on and unmute Progression in Mixer to try this chord in the loop."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("caption", Font.Normal, true)
            color: root.muted
            Layout.fillWidth: true
        }
    }

    // ---- The chord tried in the loop ----
    ZavePanel {
        objectName: "progression.preview"
        visible: editorModel.trialVisible
        showsAccent: true
        Layout.fillWidth: true
        Text {
            objectName: "progression.preview.label"
            text: editorModel.trialText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
        ZaveControlGroup {
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "progression.preview.keep"
                text: "Keep"
                compact: true
                onClicked: editorModel.keepTrial()
            }
            MechanicalButtonStyle {
                objectName: "progression.preview.revert"
                text: "Revert"
                compact: true
                onClicked: editorModel.revertTrial()
            }
        }
    }

    // ---- Editing panels ----
    ProgressionEditingPanel {
        editor: editorModel
        title: "Voicing, bass & length"
        iconName: "pianokeys"
        identifier: "progression.voicing.expand"
        contentComponent: Component {
        ColumnLayout {
        spacing: 10
        ProgressionMenuField {
            identifier: "progression.spacing"
            title: "Spacing"
            model: editorModel.spacingTitles
            currentIndex: editorModel.spacingIndex
            selectedTitle: editorModel.spacingTitles[editorModel.spacingIndex]
            onActivated: index => editorModel.chooseSpacing(index)
        }
        InversionStepper {
            identifier: "progression.inversion"
            editor: editorModel
        }
        ProgressionMenuField {
            identifier: "progression.length"
            title: "Length"
            model: editorModel.lengthTitles
            currentIndex: editorModel.lengthIndex
            selectedTitle: editorModel.lengthIndex >= 0 ? editorModel.lengthTitles[editorModel.lengthIndex] : ""
            onActivated: index => editorModel.chooseLength(index)
        }
        ProgressionMenuField {
            identifier: "progression.bass"
            title: "Bass"
            model: editorModel.bassTitles
            currentIndex: editorModel.bassChoice
            selectedTitle: editorModel.bassTitles[editorModel.bassChoice]
            onActivated: index => editorModel.chooseBass(index)
        }
        }
        }
    }
    ProgressionEditingPanel {
        id: coloursPanel
        editor: editorModel
        title: "More chord colors"
        iconName: "paintpalette"
        identifier: "progression.colors.expand"
        // A new colours view for each opening, so it starts on "Borrow".
        contentComponent: Component { ZaveHarmonyColorsView { editor: editorModel } }
    }

    // ---- Progression sound ----
    ProgressionMenuField {
        identifier: "progression.sound"
        title: "Progression sound"
        model: editorModel.soundTitles
        currentIndex: editorModel.soundIndex
        selectedTitle: editorModel.soundTitles[editorModel.soundIndex]
        onActivated: index => editorModel.chooseSound(index)
    }
    // Sounds in menu order: drone, pluck, both, off.
    ZaveToneControl {
        session: root.session
        name: "Drone"
        visible: editorModel.soundIndex === 0 || editorModel.soundIndex === 2
    }
    ZaveKeysSoundPicker {
        identifier: "progression.keys.sound"
        session: root.session
        visible: editorModel.soundIndex === 1 || editorModel.soundIndex === 2
    }
    ZaveToneControl {
        session: root.session
        name: "Progression"
        title: "Keys"
        visible: editorModel.soundIndex === 1 || editorModel.soundIndex === 2
    }

    // ---- Whole-progression style ----
    ProgressionFoldout {
        id: styleFoldout
        title: "Style whole progression"
        icon: "square.grid.2x2"
        accent: root.tealAccent
        identifier: "progression.style.expand"
        Loader {
            active: styleFoldout.expanded
            Layout.fillWidth: true
            sourceComponent: Component {
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            GridLayout {
                columns: 3
                columnSpacing: 6
                rowSpacing: 6
                Layout.fillWidth: true
                Repeater {
                    model: ["triad", "seventh", "open"]
                    ZaveChoiceTile {
                        required property int index
                        required property string modelData
                        objectName: "progression.whole." + modelData
                        title: editorModel.levelTitles[index]
                        active: editorModel.wholeLevel === index
                        Accessible.selected: active
                        Layout.fillWidth: true
                        Layout.preferredWidth: 10
                        onClicked: editorModel.wholeLevel = index
                    }
                }
            }
            GridLayout {
                visible: editorModel.wholeLevel === 2
                columns: Math.max(1, Math.floor((width + 6) / 118))
                columnSpacing: 6
                rowSpacing: 6
                Layout.fillWidth: true
                Repeater {
                    model: ["spacious", "suspended", "lush"]
                    ZaveChoiceTile {
                        required property int index
                        required property string modelData
                        objectName: "progression.wholeFamily." + modelData
                        title: editorModel.familyTitles[index]
                        active: editorModel.wholeFamily === index
                        Accessible.selected: active
                        Layout.fillWidth: true
                        Layout.minimumWidth: 112
                        onClicked: editorModel.wholeFamily = index
                    }
                }
            }
            GridLayout {
                id: wholePreview
                objectName: "progression.whole.preview"
                columns: editorModel.wholePreview.some(label => label.length > 5) ? 2 : 4
                columnSpacing: 6
                rowSpacing: 6
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: editorModel.wholePreviewText
                Repeater {
                    model: editorModel.wholePreview
                    ColumnLayout {
                        required property int index
                        required property string modelData
                        spacing: 4
                        Layout.fillWidth: true
                        Layout.preferredWidth: 10
                        Layout.minimumHeight: 48
                        Accessible.ignored: true
                        Text {
                            text: index + 1
                            font: ZaveStyle.system(11, Font.Medium)
                            color: root.muted
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Text {
                            text: modelData
                            textFormat: Text.PlainText
                            font: ZaveStyle.controlFont(Font.DemiBold, true)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(font.pixelSize * 0.65)
                            horizontalAlignment: Text.AlignHCenter
                            color: ZaveStyle.ink
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            Text {
                text: "Recolors chords whose roots are in the current scale. Other roots stay unchanged. Length, bass and spacing are retained."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ZaveStyle.textStyleFont("caption", Font.Normal, true)
                color: root.muted
                Layout.fillWidth: true
            }
            ZaveChoiceTile {
                objectName: "progression.whole.apply"
                title: "Apply shown changes"
                active: true
                Layout.fillWidth: true
                onClicked: confirmStyle.open()
            }
        }
            }
        }
    }
    MechanicalButtonStyle {
        objectName: "progression.whole.undo"
        visible: editorModel.undoVisible
        text: "Undo whole-progression style"
        compact: true
        onClicked: editorModel.undoStyle()
    }
    ConfirmationDialog {
        id: confirmStyle
        title: "Apply the shown style to the progression?"
        message: editorModel.wholePreviewText
        actionText: "Apply to in-key chords"
        actionObjectName: "progression.whole.confirm"
        cancelObjectName: "progression.whole.cancel"
        onConfirmed: editorModel.applyStyle()
    }

    // ---- Advanced feel ----
    ProgressionFoldout {
        id: feelFoldout
        title: "Advanced feel"
        icon: "waveform.path"
        accent: root.tealAccent
        identifier: "progression.feel.expand"
        Loader {
            active: feelFoldout.expanded
            Layout.fillWidth: true
            sourceComponent: Component {
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            ProgressionMenuField {
                identifier: "progression.pluckFeel"
                title: "Pluck feel"
                model: editorModel.pluckTitles
                currentIndex: editorModel.pluckIndex
                selectedTitle: editorModel.pluckTitles[editorModel.pluckIndex]
                onActivated: index => editorModel.choosePluck(index)
            }
            Text {
                objectName: "progression.timingFeel.value"
                text: editorModel.timingFeelLabel
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.Normal, true)
                color: root.muted
            }
            TintedSlider {
                objectName: "progression.timingFeel"
                from: -45
                to: 45
                stepSize: 5
                snapMode: T.Slider.SnapAlways
                value: editorModel.feelMilliseconds
                Accessible.name: "Timing feel, ahead to behind"
                Accessible.description: editorModel.timingFeelLabel
                Layout.fillWidth: true
                onMoved: editorModel.setFeel(value)
            }
            RowLayout {
                Layout.fillWidth: true
                Text { text: "Ahead"; font: ZaveStyle.textStyleFont("caption", Font.Normal, true); color: root.muted }
                Item { Layout.fillWidth: true }
                Text { text: "Behind"; font: ZaveStyle.textStyleFont("caption", Font.Normal, true); color: root.muted }
            }
        }
            }
        }
    }

    // ---- Save music ----
    ProgressionFoldout {
        id: saveFoldout
        title: "Save music"
        icon: "square.and.arrow.down"
        accent: root.orangeAccent
        identifier: "progression.save.expand"
        Loader {
            active: saveFoldout.expanded
            Layout.fillWidth: true
            sourceComponent: Component {
        ZaveSaveMusicControls {
            identifier: "progression.save"
            session: root.session
            name: root.setupName
            onNameChanged: root.setupName = name
            Layout.fillWidth: true
        }
            }
        }
    }
}
