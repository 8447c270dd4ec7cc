import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens
import Veltrane.LensesScreens

// The Harmony page: the title, the key header, the switch between a held drone and a chord
// progression, the lens drawers, the section of the active mode, the drone sound and, with a
// progression, the circle of fifths. It reads the session and changes it only through its
// operations; which sections are open is its own and never saved.
ColumnLayout {
    id: page
    property QtObject session
    // The teacher's material preview, handed down by the host; "Harmony → lesson" is offered
    // only with it.
    property Component lessonMaterialPreview: null
    // The teacher's lesson bookmark for the lenses and the circle, handed down by the host.
    property Component lessonBookmark: null
    // Hosts that scroll: a lens drawer has opened; an editor asked for is open and shown.
    signal lensOpened()
    signal editorReady(string target)

    // View state.
    property bool progressionExpanded: false
    property bool soundExpanded: false
    property bool circleExpanded: false
    property bool showsChordLayer: false

    readonly property ZaveHarmonyPageModel harmony: pageModel
    readonly property bool isDrone: pageModel.view === "drone"
    // A window as short as a phone held sideways: no title row, and the lesson-materials menu
    // moves into the mode row.
    readonly property bool compactHeight: Window.height > 0 && Window.height < 480
    readonly property color muted: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)
    readonly property color sand: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)
    readonly property color brick: ZaveStyle.palette(Qt.color("#CB5227"), 0xC35D36, 0xB35130)
    // The sections in page order; a host finds one to scroll to by its name.
    readonly property alias lensTop: lensSection
    readonly property Item droneTop: droneRows
    readonly property alias progressionTop: progressionSection

    objectName: "harmony.page"
    spacing: 8
    Layout.fillWidth: true

    ZaveFirstFrameWatch {
        id: firstFrame
        target: page
    }
    ZaveHarmonyPageModel {
        id: pageModel
        session: page.session
        onJumpIDChanged: page.serveJumps()
    }

    // Editor jumps: each is served at most once by this page, and only while it is still the
    // newest, the Harmony page shows and the mode is the jump's.
    property string focusedEditorJumpID: ""
    function serveJumps() {
        if (pageModel.jumpTarget === "progression")
            progressionExpanded = true
        if (isDrone)
            focusEditor("drone")
        else if (progressionExpanded)
            focusEditor("progression")
    }
    function focusEditor(target) {
        const id = pageModel.jumpID
        if (id === "" || pageModel.jumpTarget !== target || id === focusedEditorJumpID)
            return
        Qt.callLater(function () {
            if (pageModel.jumpID !== id || focusedEditorJumpID === id || !pageModel.atHarmony
                    || pageModel.view !== target)
                return
            focusedEditorJumpID = id
            page.editorReady(target)
        })
    }
    Component.onCompleted: {
        showProgression()
        serveJumps()
    }

    // ---- 1. Title ----
    RowLayout {
        objectName: "harmony.titleRow"
        visible: !page.compactHeight
        spacing: 8
        Layout.fillWidth: true
        ZavePageTitle {
            title: "Harmony"
            Layout.fillWidth: true
        }
        Item {
            id: titleLessonSlot
            visible: lessons.teacherMode
            implicitWidth: lessonButton.implicitWidth
            implicitHeight: lessonButton.implicitHeight
        }
        // One menu button, in the title row or, at compact height, in the mode row.
        T.AbstractButton {
            id: lessonButton
            parent: page.compactHeight ? modeLessonSlot : titleLessonSlot
            anchors.fill: parent
            objectName: "harmony.lessonMaterials"
            visible: lessons.teacherMode && page.lessonMaterialPreview !== null
            implicitWidth: lessonText.implicitWidth + 12
            implicitHeight: Math.max(44, lessonText.implicitHeight)
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Add Harmony materials to lesson"
            Accessible.description: "Preview the current progression or chord scale for the lesson"
            onClicked: {
                if (!menu)
                    menu = lessonMenu.createObject(lessonButton)
                menu.popup(lessonButton, 0, height)
            }
            // The menu is made when first opened, and then kept.
            property QtObject menu: null
            background: Item {}
            ZaveFocusRing { cornerRadius: 6 }
            contentItem: Text {
                id: lessonText
                text: "Harmony → lesson"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold, "large")
                color: ZaveStyle.actionTint
                verticalAlignment: Text.AlignVCenter
            }
            Component {
                id: lessonMenu
                ZaveMenu {
                    ZaveMenuItem {
                        objectName: "harmony.lessonMaterials.progression"
                        visible: lessons.offersProgression
                        height: visible ? implicitHeight : 0
                        text: "Add progression diagram to lesson"
                        onTriggered: lessons.previewProgression()
                    }
                    ZaveMenuItem {
                        objectName: "harmony.lessonMaterials.chordScale"
                        text: lessons.chordScaleItem
                        onTriggered: lessons.previewChordScale()
                    }
                }
            }
        }
    }
    ZaveHarmonyLessonModel {
        id: lessons
        session: page.session
        onPreviewChanged: if (previewTitle !== "") page.previewed = true
    }
    // The sheet is made at the first preview, and then kept.
    property bool previewed: false
    // The teacher's preview sheet, made by the host (it knows the teacher screens): it gets the
    // material and `shown`, and says `dismissed` when it closes.
    Loader {
        id: teacherPreview
        active: page.lessonMaterialPreview !== null && page.previewed
        sourceComponent: page.lessonMaterialPreview
        // Holds only the sheet, which shows over the window.
        visible: false
        Binding {
            target: teacherPreview.item
            when: teacherPreview.item !== null
            property: "material"
            value: lessons.previewMaterial
        }
        Binding {
            target: teacherPreview.item
            when: teacherPreview.item !== null
            property: "shown"
            value: lessons.previewTitle !== ""
        }
        Connections {
            target: teacherPreview.item
            ignoreUnknownSignals: true
            function onDismissed() { lessons.closePreview() }
        }
    }

    // ---- 2. Key header ----
    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Text {
                text: "Key"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                color: page.muted
                Accessible.ignored: true
            }
            ZaveStableMenu {
                objectName: "harmony.keyMenu"
                options: pageModel.keyOptions
                signature: ZaveStyle.stableMenuSignature("key:" + pageModel.keyPc)
                accessibilityLabel: "Key, " + pageModel.keyName
                accessibilityValue: pageModel.keyName
                accessibilityIdentifier: "harmony.keyChoice"
                onSelected: id => pageModel.chooseKey(id)
                HarmonyKeyLabel {
                    text: pageModel.keyName
                    preferredWidth: ZaveStyle.isConsole ? 50 : 66
                }
            }
            ZaveStableMenu {
                objectName: "harmony.paletteMenu"
                options: pageModel.paletteOptions
                signature: ZaveStyle.stableMenuSignature("palette:" + pageModel.palette)
                accessibilityLabel: "Palette, " + pageModel.paletteTitle
                accessibilityValue: pageModel.palette
                accessibilityIdentifier: "harmony.paletteChoice"
                onSelected: id => pageModel.choosePalette(id)
                HarmonyKeyLabel {
                    text: pageModel.paletteTitle
                    preferredWidth: 110
                    alignment: Qt.AlignLeft
                }
            }
            Item { Layout.fillWidth: true }
            ZaveStableMenu {
                objectName: "harmony.toolsMenu"
                options: pageModel.toolOptions
                signature: ZaveStyle.stableMenuSignature(pageModel.showsTheory ? "true" : "false")
                accessibilityLabel: "More harmony tools"
                accessibilityIdentifier: "harmony.moreTools"
                onSelected: id => pageModel.chooseTool(id)
                Item {
                    implicitWidth: 44
                    implicitHeight: 44
                    ZaveConsoleKeyFace {
                        anchors.fill: parent
                        visible: ZaveStyle.isConsole
                        accent: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
                    }
                    ZaveSymbol {
                        anchors.centerIn: parent
                        name: "ellipsis"
                        size: 17
                        color: ZaveStyle.isConsole && !ZaveStyle.darkKeys
                               ? ZaveStyle.palette(Qt.color("#131917"), 0x25251F, 0x25251F) : page.sand
                    }
                }
            }
        }
        // The drone's choices: a note or a chord, and the chord layer.
        RowLayout {
            visible: page.isDrone
            spacing: 8
            Layout.fillWidth: true
            ZaveStableMenu {
                objectName: "harmony.noteChordMenu"
                options: [{ id: "notes", title: "Notes", isSelected: false, accessibilityIdentifier: "harmony.noteChordChoice.notes" },
                          { id: "chords", title: "Chords", isSelected: false, accessibilityIdentifier: "harmony.noteChordChoice.chords" }]
                signature: ZaveStyle.stableMenuSignature("noteChord")
                accessibilityLabel: "Harmony view, " + (pageModel.singleNote ? "Notes" : "Chords")
                accessibilityIdentifier: "harmony.noteChordChoice"
                onSelected: id => pageModel.chooseSingleNote(id === "notes")
                Layout.fillWidth: true
                implicitWidth: noteChordLabel.implicitWidth
                implicitHeight: noteChordLabel.implicitHeight
                HarmonyKeyLabel {
                    id: noteChordLabel
                    width: parent.width
                    height: parent.height
                    text: pageModel.singleNote ? "Notes" : "Chords"
                }
            }
            T.AbstractButton {
                objectName: "harmony.layer"
                Layout.fillWidth: true
                implicitHeight: layerLabel.implicitHeight
                implicitWidth: layerLabel.implicitWidth
                Accessible.role: Accessible.Button
                Accessible.name: "Chord layer"
                Accessible.description: pageModel.chordLayerValue
                onClicked: page.showsChordLayer = true
                background: Item {}
                ZaveFocusRing { cornerRadius: 6 }
                contentItem: HarmonyKeyLabel {
                    id: layerLabel
                    text: pageModel.chordLayerText
                }
            }
        }
    }

    // ---- 3. Mode row ----
    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        Repeater {
            model: ["drone", "progression"]
            delegate: ZaveModeButtonStyle {
                required property string modelData
                objectName: "harmony.mode." + modelData
                text: modelData === "drone" ? "Drone" : "Progression"
                active: pageModel.view === modelData
                Accessible.checkable: true
                Accessible.checked: active
                Layout.fillWidth: true
                onClicked: pageModel.chooseMode(modelData)
            }
        }
        ZaveHarmonySoloButton {
            session: page.session
            keys: !page.isDrone
        }
        Item {
            id: modeLessonSlot
            visible: page.compactHeight && lessons.teacherMode
            implicitWidth: lessonButton.implicitWidth
            implicitHeight: lessonButton.implicitHeight
        }
        ZaveHelpButton {
            objectName: "harmony.help"
            title: "Harmony"
            detail: "Choose a key and explore notes or chords. Drone holds one sound; Progression moves between chords. Click Edit progression to change individual chords. The Chord Lens shows and plays a selected voicing. Start drone plays only the drone; Start keys plays only the chord progression. The top Play button starts the full mix after stopping. Other layers retain their settings."
        }
    }

    // ---- 4. Lens drawers: the chord lens or the scale lens, opened in place ----
    HarmonyLensDrawers {
        id: lensSection
        session: page.session
        lessonBookmark: page.lessonBookmark
        onOpened: page.lensOpened()
    }

    // ---- 5. Drone section ----
    ColumnLayout {
        objectName: "harmony.droneSection"
        visible: page.isDrone
        spacing: 8
        Layout.fillWidth: true

        GridLayout {
            objectName: "harmony.pads"
            columns: 4
            rowSpacing: 7
            columnSpacing: 7
            Layout.fillWidth: true
            Repeater {
                model: 8
                delegate: ZaveChordButtonStyle {
                    id: pad
                    required property int index
                    readonly property var info: pageModel.pads.length === 8 ? pageModel.pads[index] : ({})
                    objectName: "harmony.degree." + index
                    active: info.selected === true
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Accessible.name: info.accessibleName || ""
                    Accessible.checkable: true
                    Accessible.checked: active
                    onClicked: pageModel.tapPad(index)
                    contentItem: ColumnLayout {
                        spacing: 3
                        Text {
                            objectName: "top"
                            text: pad.info.top || ""
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                            color: pad.foreground
                            horizontalAlignment: Text.AlignHCenter
                            Layout.fillWidth: true
                        }
                        Text {
                            objectName: "main"
                            // A long name may break before its added tones: "Bm7♭5" over "(add11)".
                            text: (pad.info.main || "").replace("(", "\u200B(")
                            textFormat: Text.PlainText
                            font: ZaveStyle.compact(22, "title3", Font.Bold)
                            color: pad.foreground
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize / 2))
                            Layout.fillWidth: true
                        }
                        Text {
                            objectName: "harmony.modeLabel." + pad.index
                            visible: pageModel.showsTheory
                            text: pad.info.mode || ""
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("caption2", -1, true)
                            color: pad.foreground
                            horizontalAlignment: Text.AlignHCenter
                            maximumLineCount: 1
                            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.7))
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        // Below the first screen of the usual window: made in the turn after the page's
        // first frame.
        Loader {
            objectName: "harmony.drone.circle"
            active: page.isDrone && page.circleComponent !== null && firstFrame.passed
            visible: active
            sourceComponent: page.circleComponent
            Layout.fillWidth: true
        }

        // The rows under the circle, made with it. Until they are, a jump to the drone editor
        // scrolls to where they will stand, and keeps the page there as they come.
        Loader {
            id: droneRows
            active: firstFrame.passed
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: 8
                RowLayout {
                    objectName: "harmony.drone.row"
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        objectName: "harmony.drone.name"
                        text: pageModel.droneName
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                        color: ZaveStyle.goldText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    MechanicalButtonStyle {
                        objectName: "harmony.drone.preview"
                        text: pageModel.singleNote ? "Hear note" : "Hear chord"
                        compact: true
                        onClicked: pageModel.hearDrone()
                    }
                }

                RowLayout {
                    visible: !pageModel.singleNote
                    spacing: 8
                    Layout.fillWidth: true
                    Text {
                        text: "Inversion " + (pageModel.inversion + 1)
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption", -1, true)
                        color: ZaveStyle.ink
                        Accessible.ignored: true
                    }
                    ZaveStepper {
                        objectName: "harmony.inversion"
                        from: 0
                        to: pageModel.inversionMax
                        value: pageModel.inversion
                        textFromValue: function (value) { return String(value + 1) }
                        valueFromText: function (text) {
                            const n = Number(String(text).trim())
                            return isFinite(n) && String(text).trim() !== "" ? Math.round(n) - 1 : value
                        }
                        Accessible.name: "Inversion " + (pageModel.inversion + 1)
                        onValueModified: pageModel.chooseInversion(value)
                    }
                    Item { Layout.fillWidth: true }
                }
                ZaveBassPicker {
                    visible: !pageModel.singleNote
                    value: pageModel.droneBass
                    onChosen: value => pageModel.chooseDroneBass(value)
                }
            }
        }
    }

    // ---- 6. Progression section, made when first shown and then kept ----
    // It loads from its file only then: a drone start loads none of the progression editor's types.
    property bool progressionShown: !isDrone
    onIsDroneChanged: if (!isDrone) progressionShown = true
    onProgressionShownChanged: showProgression()
    function showProgression() {
        if (progressionShown && !progressionSection.item)
            progressionSection.setSource(Qt.resolvedUrl("internal/HarmonyProgressionSection.qml"), { page: page })
    }
    Loader {
        id: progressionSection
        objectName: "harmony.progressionSection"
        visible: !page.isDrone
        Layout.fillWidth: true
    }

    // ---- 7. Drone sound ----
    // Sections 7 and 8 are below the first screen of the usual window: made in the turn after
    // the page's first frame.
    Loader {
        active: firstFrame.passed
        visible: active
        Layout.fillWidth: true
        sourceComponent: HarmonyFoldout {
            title: "Drone sound"
            icon: "slider.horizontal.3"
            identifier: "harmony.sound.expand"
            expanded: page.soundExpanded
            onToggled: page.soundExpanded = !page.soundExpanded
            // Its types load from their file only when it opens.
            content: Component {
                Loader {
                    Component.onCompleted: setSource(Qt.resolvedUrl("internal/HarmonyDroneSound.qml"),
                                                     { session: page.session })
                    onLoaded: item.session = Qt.binding(() => page.session)
                }
            }
        }
    }

    // ---- 8. Circle of fifths (progression) ----
    Loader {
        active: firstFrame.passed
        visible: active && !page.isDrone
        Layout.fillWidth: true
        sourceComponent: HarmonyFoldout {
            title: "Circle of fifths"
            icon: "circle"
            accent: page.brick
            identifier: "harmony.circle.expand"
            expanded: page.circleExpanded
            onToggled: page.circleExpanded = !page.circleExpanded
            content: page.circleComponent
        }
    }

    // The inline circle, under the drone pads and in the progression's circle fold.
    property Component circleComponent: Component {
        ZaveCircleView {
            session: page.session
            inline: true
            lessonBookmark: page.lessonBookmark
        }
    }

    // One of this module's files, made on the page: the sheets load their types only when
    // first opened.
    function make(file, properties) {
        const component = Qt.createComponent(Qt.resolvedUrl(file))
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        return component.createObject(page, properties)
    }

    // ---- Chord layer sheet, made when first shown and then kept ----
    property QtObject layerSheet: null
    onShowsChordLayerChanged: {
        if (!showsChordLayer)
            return
        if (!layerSheet)
            layerSheet = make("internal/HarmonyLayerSheet.qml", { page: page })
        if (layerSheet)
            layerSheet.open()
    }
}
