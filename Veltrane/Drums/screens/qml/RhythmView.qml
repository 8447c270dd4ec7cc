import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The Rhythm destination: the page on which the student edits the session's drum groove. One
// scrolling column: the title, the backing row, the toolbar, the step grid, the articulation
// palette, the kit selector, the patterns-and-swing panel, the strum and gate section, the
// groove-and-meter panel and the save panel; with the two confirmations and the page's sheets.
// Hosts hand it the session and, from folders above this one, the save control and the strum
// and gate editors.
Item {
    id: view
    property QtObject session
    property Component saveMusicControls: null
    property Component strumEditor: null
    property Component gateEditor: null
    // "From your teacher", made by the host (it knows the lesson screens).
    property Component teacherAssignments: null
    // The teacher's switch that adds the groove to the next lesson, made by the host (it knows
    // the teacher screens); it gets `title` and `target`.
    property Component grooveLessonToggle: null

    // View-local state.
    property string musicName: "Rhythm"
    property bool confirmRemove: false
    property bool confirmNewPattern: false
    property bool showsGrooveSettings: false
    property bool showsKitChooser: false
    property bool showsMeasureChooser: false
    property bool showsRhythmHelp: false
    property bool showsGrooveLesson: false
    property url exportURL
    property bool isExporting: false
    property bool showsExtraLanes: false
    property bool showsStrumAndGate: false
    property bool lowerPartWanted: false

    // The view by a name the parts made later can reach past their own `view` properties.
    readonly property Item rhythmView: view
    readonly property ZaveRhythmModel rhythm: rhythmModel
    readonly property ZaveRhythmGridModel grid: gridModel
    readonly property var tools: ["normal", "accent", "ghost", "flam", "cross", "open", "ride", "crash"]
    readonly property string helpText: "Click a step to add or remove a hit. Gold lights the step you hear; a pale green outline marks your selected step. Turn Velocity on to cycle between a quiet ghost note, a hit, an accent and silence. Count shows the syllables. Right-click or hold a step for more ways to play it. Use 8, 3 or 16 above each beat to change its subdivision.\n\nChoose a drum pattern, then move Groove detail toward Simple or Complex. Style and detail update the whole groove by default. Choose Selected measure for a one-bar change. Generate variation uses that same scope and asks first. The previous complete setup is kept in Saved music.\n\nUse + to add a measure. To remove the final bar, choose Remove last measure in Rhythm options or Groove & meter. This removes the last bar, not the selected one, and keeps a complete backup in My Music.\n\nSelect a measure to edit it while the music continues. Follow returns the editor to the measure you hear. Choose a kit to change the sound; Mixer balances the layers."

    objectName: "rhythm.view"
    implicitWidth: 430
    implicitHeight: 900

    ZaveRhythmModel {
        id: rhythmModel
        session: view.session
        onGrooveOrTempoChanged: view.exportURL = ""
        onExported: (file) => {
            view.exportURL = file
            view.isExporting = false
        }
        onJumpChanged: view.followJump()
    }
    ZaveRhythmGridModel {
        id: gridModel
        session: view.session
        showsExtraLanes: view.showsExtraLanes
    }

    // Scrolls to the section another screen asked to open: its top at the top of the page.
    function followJump() {
        const target = rhythmModel.jumpTarget
        if (target === "" || target === "drone" || target === "progression")
            return
        if (target === "strum" || target === "gate") {
            showsStrumAndGate = true
            lowerPartWanted = true
        }
        jumpTarget = target
        Qt.callLater(scrollToJump)
    }
    // The section of the jump being followed, until the page has drawn it in place.
    property string jumpTarget: ""
    function scrollToJump() {
        const section = jumpTarget === "" ? null
                      : jumpTarget === "drums" || jumpTarget === "click" ? toolbarSection
                      : lowerPart.item ? lowerPart.item.strumSection : null
        if (!section)
            return
        const flick = page.flickable
        const y = section.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        if (Window.window)
            Window.window.requestUpdate()
    }
    // A section just made or opened has its place, and the page its full height, only once the
    // next frame has laid the columns out: the scroll is made again then, and left to the student.
    Connections {
        target: view.jumpTarget !== "" ? view.Window.window : null
        function onAfterAnimating() {
            view.scrollToJump()
            view.jumpTarget = ""
        }
    }
    Component.onCompleted: followJump()
    ZaveFirstFrameWatch {
        id: firstFrame
        target: view
    }

    ZavePage {
        id: page
        objectName: "rhythm.scroll"
        anchors.fill: parent
        spacing: 4

        // The header: the page title (and, in teacher mode, the groove lesson bookmark).
        RowLayout {
            spacing: 8
            visible: !(Window.height > 0 && Window.height < 480)
            Layout.fillWidth: true
            ZavePageTitle { title: "Rhythm"; Layout.fillWidth: true }
            // Made in teacher mode only.
            Loader {
                active: rhythmModel.teacherMode
                visible: active
                sourceComponent: RhythmLessonBookmark { onClicked: view.showsGrooveLesson = true }
            }
        }
        Loader {
            active: view.teacherAssignments !== null
            visible: active && item !== null && item.shown === true
            sourceComponent: view.teacherAssignments
            Layout.fillWidth: true
        }

        // The backing row, while a practice backing or standalone sound plays instead of the
        // grid; made while it shows.
        Loader {
            active: rhythmModel.hasBacking
            visible: active
            Layout.fillWidth: true
            sourceComponent: RowLayout {
                objectName: "rhythm.backing"
                spacing: 10
                Text {
                    text: rhythmModel.playbackSourceLabel
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.goldText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "rhythm.useDrumGrid"
                    text: "Use drum grid"
                    compact: true
                    onClicked: rhythmModel.useDrumGrid()
                }
            }
        }

        Item {
            id: toolbarSection
            objectName: "rhythm.section.drums"
            implicitHeight: toolbar.implicitHeight
            Layout.fillWidth: true
            RhythmToolbar {
                id: toolbar
                width: parent.width
                rhythm: rhythmModel
                onChooseMeasure: view.showsMeasureChooser = true
                onNewPattern: view.confirmNewPattern = true
                onGrooveSettings: view.showsGrooveSettings = true
                onRemoveLast: view.confirmRemove = true
                onHelp: view.showsRhythmHelp = true
                onLessonPreview: view.showsGrooveLesson = true
            }
        }

        RhythmStepGrid {
            id: stepGrid
            grid: gridModel
            tools: view.tools
            showsCountGuide: rhythmModel.showsCountGuide
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }

        RhythmPalette {
            grid: gridModel
            tools: view.tools
        }

        RhythmKitRow {
            rhythm: rhythmModel
            showsExtraLanes: view.showsExtraLanes
            onChooseKit: view.showsKitChooser = true
            onToggleLanes: view.showsExtraLanes = !view.showsExtraLanes
        }

        // The panels below the kit row are below the first screen of the usual window: they are
        // made in the turn after the page's first frame, or at once for a jump to the strum
        // and gate section.
        Loader {
            id: lowerPart
            active: firstFrame.passed || view.lowerPartWanted
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                readonly property Item strumSection: strumSection
                spacing: page.spacing
                ZaveDisclosurePanel {
                    id: patternsPanel
                    objectName: "rhythm.patternsPanel"
                    title: "Patterns & swing"
                    icon: "waveform.path"
                    accent: RhythmColours.gold
                    FileOnFirstUse {
                        wanted: patternsPanel.expanded
                        file: "RhythmSoundAndFeel.qml"
                        initial: ({ rhythm: rhythmModel })
                        Layout.fillWidth: true
                    }
                }

                // The strum and gate section.
                Item {
                    id: strumSection
                    objectName: "rhythm.section." + (rhythmModel.rhythmPane === "strum" ? "strum" : "gate")
                    implicitHeight: strumColumn.implicitHeight + 20
                    Layout.fillWidth: true
                    ZaveEquipmentSurface {
                        anchors.fill: parent
                        base: RhythmColours.panel
                        cornerRadius: 8
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: ZaveStyle.rule
                    }
                    ColumnLayout {
                        id: strumColumn
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 6
                        T.AbstractButton {
                            id: strumOpen
                            objectName: "rhythm.strumGateDisclosure"
                            visible: !view.showsStrumAndGate
                            implicitHeight: Math.max(44, strumOpenRow.implicitHeight)
                            Layout.fillWidth: true
                            Accessible.role: Accessible.Button
                            Accessible.name: "Strum & rhythmic gate"
                            readonly property string accessibleValue: "Collapsed"
                            onClicked: view.showsStrumAndGate = true
                            contentItem: RowLayout {
                                id: strumOpenRow
                                spacing: 6
                                ZaveSymbol { name: "music.note.list"; size: 17; color: ZaveStyle.ink }
                                Text {
                                    text: "Strum & rhythmic gate"
                                    textFormat: Text.PlainText
                                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                                    color: ZaveStyle.ink
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                ZaveSymbol { name: "chevron.down"; size: 15; color: ZaveStyle.ink }
                            }
                            background: Item { ZaveFocusRing { target: strumOpen } }
                        }
                        RowLayout {
                            visible: view.showsStrumAndGate
                            spacing: 6
                            Layout.fillWidth: true
                            ZaveSegmentedControl {
                                objectName: "rhythm.workspace"
                                Accessible.name: "Rhythm workspace"
                                model: ["Strum", "Rhythmic Gate"]
                                currentIndex: rhythmModel.rhythmPane === "strum" ? 0 : 1
                                onActivated: (index) => rhythmModel.setRhythmPane(index === 0 ? "strum" : "gate")
                                Layout.fillWidth: true
                            }
                            T.AbstractButton {
                                id: strumClose
                                objectName: "rhythm.strumGateDisclosure"
                                implicitWidth: 44
                                implicitHeight: 44
                                Accessible.role: Accessible.Button
                                Accessible.name: "Close Strum and rhythmic gate"
                                readonly property string accessibleValue: "Expanded"
                                onClicked: view.showsStrumAndGate = false
                                contentItem: ZaveSymbol { name: "chevron.up"; size: 15; color: ZaveStyle.ink }
                                background: Item { ZaveFocusRing { target: strumClose } }
                            }
                        }
                        Loader {
                            objectName: "rhythm.paneEditor"
                            active: view.showsStrumAndGate
                            visible: active
                            Layout.fillWidth: true
                            sourceComponent: rhythmModel.rhythmPane === "strum" ? view.strumEditor : view.gateEditor
                        }
                    }
                }

                ZaveDisclosurePanel {
                    id: meterPanel
                    objectName: "rhythm.meterPanel"
                    title: "Groove & meter"
                    icon: "metronome"
                    accent: RhythmColours.teal
                    FileOnFirstUse {
                        wanted: meterPanel.expanded
                        file: "RhythmGrooveSettings.qml"
                        initial: ({ rhythm: rhythmModel, view: view })
                        Layout.fillWidth: true
                    }
                }

                ZaveDisclosurePanel {
                    id: savePanel
                    objectName: "rhythm.savePanel"
                    title: "Save music"
                    icon: "square.and.arrow.down"
                    accent: RhythmColours.brick
                    OnFirstUse {
                        wanted: savePanel.expanded && view.saveMusicControls !== null
                        sourceComponent: view.saveMusicControls
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    // The questions are made from their files each time they are asked.
    Loader {
        active: view.confirmNewPattern
        source: active ? Qt.resolvedUrl("internal/RhythmNewPatternDialog.qml") : ""
        onLoaded: item.view = view
    }
    Loader {
        active: view.confirmRemove
        source: active ? Qt.resolvedUrl("internal/RhythmRemoveDialog.qml") : ""
        onLoaded: item.view = view
    }

    // The sheets are made from their files the first time they open and kept from then on.
    FileOnFirstUse { wanted: view.showsMeasureChooser; file: "internal/RhythmMeasureSheet.qml"; initial: ({ view: view }) }
    FileOnFirstUse { wanted: view.showsRhythmHelp; file: "internal/RhythmHelpSheet.qml"; initial: ({ view: view }) }
    FileOnFirstUse { wanted: view.showsGrooveSettings; file: "internal/RhythmGrooveSheet.qml"; initial: ({ view: view }) }
    FileOnFirstUse { wanted: view.showsKitChooser; file: "internal/RhythmKitSheet.qml"; initial: ({ view: view }) }
    FileOnFirstUse { wanted: view.showsGrooveLesson; file: "internal/RhythmLessonSheet.qml"; initial: ({ view: view }) }

    // Made the first time it is wanted and kept from then on: a sheet closes itself from its
    // own buttons, so it must outlive the click that closes it.
    component OnFirstUse: Loader {
        property bool wanted: false
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
    }

    // The same, made from one of this module's files with `initial` handed over at creation, so
    // that a page that never opens it loads none of its types.
    component FileOnFirstUse: Loader {
        property bool wanted: false
        property string file
        property var initial: ({})
        active: false
        onWantedChanged: if (wanted) make()
        Component.onCompleted: if (wanted) make()
        function make() {
            if (active)
                return
            setSource(Qt.resolvedUrl(file), initial)
            active = true
        }
    }
}
