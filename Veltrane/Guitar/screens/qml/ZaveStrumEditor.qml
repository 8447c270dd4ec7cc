import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens
import Veltrane.SessionControlsScreens
import "internal"

// The strum editor: which of A and B is edited, the subdivision, the chain over two bars,
// where the hand strikes and with which touch, a random pattern, the pattern drawn as motion
// or as notation, and under it the tone, naming and saving, and sharing panels. Every change
// is one composition edit through the session; while following playback the sounding
// pattern is the one shown and edited.
Item {
    id: editor
    objectName: "strumEditor"
    property QtObject session
    // The teacher's lesson bookmark, made by the host (it knows the teacher screens); it gets
    // `title`, `target` and `buttonTitle`.
    property Component lessonBookmark: null
    readonly property ZaveStrumEditorModel model: strumModel

    // The editor's own view state, lost with it.
    property string display: "notation"
    property bool showsCounts: true
    property var notationToShare: null

    readonly property color strumColour: ZaveStyle.palette(Qt.color("#CB5227"), 0xC35D36, 0xB35130)
    readonly property color mutedCaption: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)
    readonly property color highlight: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette(Qt.color("#638F82"), 0x789585, 0x64887C)
    readonly property var chainChoices: ["AB", "AA", "BA", "BB"]

    // The width its host gives; rows that do not fit it stack.
    implicitWidth: 320
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveStrumEditorModel {
        id: strumModel
        objectName: "strumModel"
        session: editor.session
    }

    ColumnLayout {
        id: column
        width: editor.width
        spacing: 10

        ColumnLayout {
            objectName: "strum.workspace"
            Layout.fillWidth: true
            spacing: 2
            Accessible.role: Accessible.Grouping
            Accessible.name: "Strum pattern"

            // 1. Header row.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                ZavePowerButtonStyle {
                    id: starterButton
                    objectName: "strum.starter"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(44, implicitContentHeight)
                    leftPadding: 8
                    rightPadding: 8
                    active: true
                    text: strumModel.title
                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                    Accessible.name: "Strum pattern, " + strumModel.title
                    contentItem: RowLayout {
                        spacing: 4
                        Text {
                            Layout.fillWidth: true
                            text: strumModel.title
                            elide: Text.ElideMiddle
                            font: ZaveStyle.controlFont(Font.DemiBold, true)
                            // The key's own ink for its lit face in each look.
                            color: starterButton.foreground
                        }
                        ZaveSymbol { name: "chevron.down"; size: 11; color: starterButton.foreground }
                    }
                    onClicked: starterSheet.open()
                }
                ZavePowerButtonStyle {
                    objectName: "strum.shuffle"
                    symbol: "shuffle"
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: "New random strum pattern"
                    onClicked: strumModel.generatePattern()
                }
                ZaveLayerPowerButton {
                    session: editor.session
                    name: "Strum"
                }
                ZaveHelpButton {
                    title: "Strum pattern"
                    detail: "Choose A or B to edit a pattern, then click the contacts where the hand should strike the strings. Use 8ths or 16ths to change the motion. Chain chooses which pattern plays in each measure. Notation keeps A and B visible together. Following highlights the current pattern and switches Motion with playback. Choose A or B manually to stop following and edit that pattern.\n\nMotion shows the hand moving; Notation shows the rhythm. Keep the hand moving through the silent strokes. Strum follows the chords in your progression; enable its channel in Mixer and press Play. Save keeps the pattern, and Share lets you use it elsewhere."
                }
            }

            // 2. Control row: a column when it does not fit.
            ZaveControlGroup {
                Layout.fillWidth: true
                ZaveChoiceStyle {
                    objectName: "strum.pattern"
                    Layout.preferredHeight: Math.max(44, implicitHeight)
                    model: ["A", "B"]
                    currentIndex: strumModel.current === "B" ? 1 : 0
                    Accessible.name: "Pattern"
                    onActivated: index => strumModel.choosePattern(index === 1 ? "B" : "A")
                }
                ZaveChoiceStyle {
                    objectName: "strum.subdivision"
                    Layout.preferredHeight: Math.max(44, implicitHeight)
                    model: ["8ths", "16ths"]
                    currentIndex: strumModel.subdivision === "sixteenth" ? 1 : 0
                    Accessible.name: "Subdivision"
                    onActivated: index => strumModel.chooseSubdivision(index === 1 ? "sixteenth" : "eighth")
                }
                // A power key's face with "Chain" over the chain's entries; a click opens the
                // four chains.
                ZaveMenuStyle {
                    id: chainMenu
                    objectName: "strum.chain"
                    readonly property color ink: ZaveStyle.isOriginal || ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk
                    readonly property string accessibleValue: strumModel.chainText
                    Layout.minimumWidth: 76
                    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                    flatBorderWidth: 0
                    model: editor.chainChoices.map(c => c.split("").join(" \u00B7 "))
                    currentIndex: editor.chainChoices.indexOf(strumModel.chainChoice)
                    Accessible.name: "Pattern chain"
                    onActivated: index => strumModel.chooseChain(editor.chainChoices[index])
                    contentItem: RowLayout {
                        spacing: 4
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Text {
                                objectName: "strum.chain.caption"
                                text: "Chain"
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("caption2", -1, true)
                                color: editor.mutedCaption
                                horizontalAlignment: Text.AlignHCenter
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.75))
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Text {
                                objectName: "strum.chain.entries"
                                text: strumModel.chainText
                                textFormat: Text.PlainText
                                font: ZaveStyle.controlFont(Font.DemiBold, true)
                                color: chainMenu.ink
                                horizontalAlignment: Text.AlignHCenter
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.75))
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                        ZaveSymbol { name: "chevron.down"; size: 10; color: chainMenu.ink }
                    }
                }
                ZavePowerButtonStyle {
                    objectName: "strum.follow"
                    symbol: "arrow.right.to.line"
                    text: strumModel.followsPlayback ? "Following" : "Follow"
                    font: ZaveStyle.textStyleFont("caption")
                    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                    leftPadding: 6
                    rightPadding: 6
                    active: strumModel.followsPlayback
                    Accessible.selected: strumModel.followsPlayback
                    onClicked: strumModel.toggleFollow()
                }
            }

            // 3. Pattern grid.
            ZavePatternPairGrid {
                objectName: "strum.grid"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                Layout.topMargin: 6
                slots: strumModel.visibleSlots
                a: strumModel.patternA
                b: strumModel.patternB
                chain: strumModel.chain
                selected: strumModel.current
                color: editor.strumColour
                title: "Strum"
                strokeForBar: (bar, slot) => strumModel.strokeFor(bar, slot)
                playhead: strumModel.playhead
                onToggled: (bar, slot) => strumModel.toggle(bar, slot)
            }

            // 4. Display row; at the accessibility sizes the lesson bookmark takes a line of its own.
            GridLayout {
                id: displayRow
                readonly property bool large: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")
                Layout.fillWidth: true
                Layout.topMargin: 6
                columns: large ? 2 : 3
                columnSpacing: 6
                rowSpacing: 6
                ZaveChoiceStyle {
                    objectName: "strum.display"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(44, implicitHeight)
                    model: ["Motion", "Notation"]
                    currentIndex: editor.display === "notation" ? 1 : 0
                    Accessible.name: "Strum display"
                    onActivated: index => editor.display = index === 1 ? "notation" : "motion"
                }
                ZaveNotationCountButton {
                    objectName: "strum.counts"
                    visible: editor.display === "notation"
                    showsCounts: editor.showsCounts
                    onToggled: shows => editor.showsCounts = shows
                }
                ZaveLessonBookmarkSlot {
                    objectName: "strum.lessonBookmark"
                    bookmark: editor.lessonBookmark
                    title: strumModel.title
                    target: strumModel.teacherTargetValue
                    buttonTitle: "Strum → lesson"
                    Layout.columnSpan: displayRow.large ? 2 : 1
                    Layout.alignment: Qt.AlignRight
                }
            }

            // 5. Touch tools.
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Accessible.role: Accessible.Grouping
                Accessible.name: "Touch"
                Repeater {
                    model: [{touch: "normal", title: "Normal"}, {touch: "muted", title: "Muted"},
                            {touch: "palm", title: "Palm muted"}]
                    delegate: ZavePowerButtonStyle {
                        required property var modelData
                        objectName: "strum.touch." + modelData.touch
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 44
                        text: modelData.title
                        font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
                        active: strumModel.strokeTouch === modelData.touch
                        Accessible.selected: active
                        onClicked: strumModel.strokeTouch = modelData.touch
                    }
                }
            }

            // 6. Drawing.
            ZaveStrumVisual {
                objectName: "strum.motion"
                visible: editor.display === "motion"
                Layout.fillWidth: true
                Layout.preferredHeight: 192
                pattern: strumModel.shownPattern
                playhead: strumModel.playhead
                display: "motion"
                showsCounts: editor.showsCounts
                ink: ZaveStyle.ink
                muted: editor.mutedCaption
                accent: editor.strumColour
                playing: editor.highlight
                Accessible.role: Accessible.Graphic
                Accessible.name: "Strum motion"
            }
            ColumnLayout {
                objectName: "strum.notationPair"
                visible: editor.display === "notation"
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: ["A", "B"]
                    delegate: RowLayout {
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            Layout.preferredWidth: Math.max(16, implicitWidth)
                            text: modelData
                            font: ZaveStyle.textStyleFont("caption", Font.Bold)
                            color: strumModel.current === modelData ? editor.highlight : editor.mutedCaption
                        }
                        ZaveStrumVisual {
                            objectName: "strum.notation." + modelData
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(0, editor.width - 22) * (editor.showsCounts ? 82 : 69) / 340
                            pattern: strumModel.shownPattern
                            playhead: strumModel.playhead
                            display: "notation"
                            showsCounts: editor.showsCounts
                            notationPattern: modelData
                            ink: ZaveStyle.ink
                            muted: editor.mutedCaption
                            accent: editor.strumColour
                            playing: editor.highlight
                            Accessible.role: Accessible.Graphic
                            Accessible.name: "Strum notation, pattern " + modelData
                        }
                    }
                }
            }
        }

        // The three folding panels.
        ZaveDisclosurePanel {
            objectName: "strum.tonePanel"
            title: "Strum tone"
            icon: "slider.horizontal.3"
            accent: editor.teal
            ZaveToneControl {
                session: editor.session
                name: "Strum"
            }
        }
        ZaveDisclosurePanel {
            objectName: "strum.myStrumPanel"
            title: "My strum"
            icon: "music.note.list"
            accent: editor.strumColour
            Text {
                Layout.fillWidth: true
                text: "Edit and name your own copy. Starter presets keep their original names and patterns."
                wrapMode: Text.Wrap
                font: ZaveStyle.textStyleFont("caption")
                color: editor.mutedCaption
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 7
                GuitarTextField {
                    objectName: "strum.name"
                    Layout.fillWidth: true
                    placeholderText: "My strum name"
                    text: strumModel.title
                    onTextEdited: strumModel.setTitle(text)
                }
                MechanicalButtonStyle {
                    objectName: "strum.save"
                    text: "Save"
                    compact: true
                    Accessible.name: "Save strum"
                    onClicked: strumModel.save()
                }
            }
            MechanicalButtonStyle {
                objectName: "strum.loadSaved"
                text: "Load saved"
                symbol: "folder"
                compact: true
                enabled: strumModel.savedStrums.length > 0
                Accessible.name: "Load a saved strum"
                onClicked: savedSheet.open()
            }
        }
        ZaveDisclosurePanel {
            objectName: "strum.sharePanel"
            title: "Share & import strums"
            icon: "square.and.arrow.up"
            accent: editor.teal
            MechanicalButtonStyle {
                objectName: "strum.shareCode"
                text: strumModel.shareCode !== "" ? "Share pattern code" : "Share"
                symbol: strumModel.shareCode !== "" ? "square.and.arrow.up" : ""
                compact: true
                enabled: strumModel.shareCode !== ""
                Accessible.name: strumModel.shareCode !== "" ? "Share strum" : "Strum sharing unavailable"
                onClicked: shareCodeText.visible = true
            }
            GuitarTextArea {
                id: shareCodeText
                objectName: "strum.shareCodeText"
                Layout.fillWidth: true
                visible: false
                readOnly: true
                text: strumModel.shareCode
                Accessible.name: "Strum code"
                onVisibleChanged: if (visible) { selectAll(); copy() }
            }
            MechanicalButtonStyle {
                objectName: "strum.shareNotation"
                text: "Share notation image"
                symbol: "photo"
                compact: true
                Accessible.description: "Share an image of the selected A or B rhythm, using the current count setting."
                onClicked: {
                    editor.notationToShare = strumModel.shownPattern
                    shareSheet.open()
                }
            }
            ZaveDisclosureStyle {
                objectName: "strum.importGroup"
                Layout.fillWidth: true
                accessibleTitle: "Import shared code"
                label: Text {
                    text: "Import shared code"
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    color: ZaveStyle.ink
                }
                GuitarTextArea {
                    id: importField
                    objectName: "strum.importText"
                    Layout.fillWidth: true
                    placeholderText: "Paste a strum link or code"
                }
                MechanicalButtonStyle {
                    objectName: "strum.import"
                    text: "Import strum"
                    compact: true
                    enabled: importField.text.trim() !== ""
                    onClicked: strumModel.importText(importField.text)
                }
            }
        }
    }

    ZaveStrumChoiceSheet {
        id: starterSheet
        anchors.fill: parent
        editor: strumModel
        savedOnly: false
    }
    ZaveStrumChoiceSheet {
        id: savedSheet
        anchors.fill: parent
        editor: strumModel
        savedOnly: true
    }
    ZaveStrumNotationShare {
        id: shareSheet
        anchors.fill: parent
        pattern: editor.notationToShare
        playhead: strumModel.playhead
        showsCounts: editor.showsCounts
        onDismissed: editor.notationToShare = null
    }
}
