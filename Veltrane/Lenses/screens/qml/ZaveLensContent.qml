import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.GuitarScreens
import Veltrane.LensesScreens

// The chord lens: the harmony's lens chord on a keyboard or on a guitar, ukulele or bass
// fretboard, its chord and instrument choices, the grip and voicing steppers, Hear, the
// playable keyboard in keyboard mode and the chord tones. Placed straight into another page
// when `embedded`; the page that holds it scrolls through `scrollTo`.
ColumnLayout {
    id: lens
    property QtObject session
    property bool embedded: false
    property bool initialKeyboard: false
    // Scrolls the page that holds the lens so the item is at its top (none when embedded).
    property var scrollTo: function (item) {}
    // The teacher's lesson bookmark, made by the host (it knows the teacher screens); it gets
    // `title`, `target` and `buttonTitle`.
    property Component lessonBookmark: null
    readonly property alias model: lensModel

    readonly property color gold: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property color muted: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property color textColour: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)
    readonly property color surfaceColour: ZaveStyle.palette("#262927", 0x42433B, 0xC6B99C)
    readonly property color tileColour: ZaveStyle.palette("#131917", 0x25251F, 0x25251F)

    spacing: 12
    Layout.fillWidth: true

    ZaveLensModel {
        id: lensModel
        session: lens.session
        initialKeyboard: lens.initialKeyboard
        onSessionChanged: if (session) appear()
    }
    Component.onCompleted: lensModel.appear()
    Component.onDestruction: lensModel.disappear()

    function scrollToDiagram() {
        if (!lens.embedded)
            lens.scrollTo(card)
    }

    // ---- The lens card ----
    Item {
        id: card
        objectName: "lens.diagram"
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 24

        ZaveEquipmentSurface {
            anchors.fill: parent
            base: ZaveStyle.panelFace
            cornerRadius: 8
        }
        ColumnLayout {
            id: cardColumn
            x: 12
            y: 12
            width: card.width - 24
            spacing: 6

            // Header: root and quality.
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Repeater {
                    model: [
                        { key: "root", title: lensModel.rootTitle, options: lensModel.rootOptions, label: "Chord root",
                          id: "lens.root", signature: "lens-root:" + lensModel.lensRoot },
                        { key: "quality", title: lensModel.qualityTitle, options: lensModel.qualityOptions,
                          label: "Chord quality", id: "lens.quality", signature: "lens-quality:" + lensModel.qualityTitle }
                    ]
                    delegate: ZaveStableMenu {
                        required property var modelData
                        options: modelData.options
                        signature: ZaveStyle.stableMenuSignature(modelData.signature)
                        accessibilityLabel: modelData.label
                        accessibilityValue: modelData.title
                        accessibilityIdentifier: modelData.id
                        implicitHeight: Math.max(44, titleText.implicitHeight)
                        implicitWidth: titleText.implicitWidth + 17
                        onSelected: id => modelData.key === "root" ? lensModel.chooseRoot(id) : lensModel.chooseQuality(id)
                        Text {
                            id: titleText
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.title
                            font: ZaveStyle.heading(22, "title2")
                            color: lens.textColour
                        }
                        ZaveSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            x: titleText.implicitWidth + 3
                            name: "chevron.down"
                            size: 10
                            color: lens.textColour
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                ZaveLessonBookmarkSlot {
                    objectName: "lens.lessonBookmark"
                    bookmark: lens.lessonBookmark
                    title: lensModel.displayedLabel
                    target: lensModel.teacherTargetValue
                    buttonTitle: "Lesson"
                }
            }

            // Instrument row; its stepper wraps under the menu when the text is large.
            Flow {
                spacing: 6
                Layout.fillWidth: true

                T.Button {
                    id: instrumentButton
                    objectName: "lens.instrument"
                    implicitHeight: Math.max(44, instrumentLabel.implicitHeight + 8)
                    implicitWidth: instrumentLabel.implicitWidth + 16
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: "Instrument"
                    Accessible.description: lensModel.instrumentLabel
                    background: Item { ZaveFocusRing { target: instrumentButton } }
                    contentItem: Item {}
                    onClicked: instrumentMenu.open()
                    RowLayout {
                        id: instrumentLabel
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            text: lensModel.instrumentLabel
                            font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                            color: lens.textColour
                        }
                        ZaveSymbol { name: "chevron.down"; size: 10; color: lens.textColour }
                    }
                    ZaveMenu {
                        id: instrumentMenu
                        objectName: "lens.instrument.menu"
                        y: instrumentButton.height
                        ZaveMenuItem { text: "Instrument"; enabled: false }
                        ZaveMenuItem {
                            objectName: "lens.instrument.keyboard"
                            text: "Keyboard"
                            onTriggered: {
                                lensModel.selectKeyboard()
                                lens.scrollToDiagram()
                            }
                        }
                        ZaveMenuItem {
                            objectName: "lens.instrument.guitar"
                            text: "Guitar"
                            onTriggered: {
                                lensModel.chooseInstrument("guitar")
                                lens.scrollToDiagram()
                            }
                        }
                        ZaveMenuItem {
                            objectName: "lens.instrument.ukulele"
                            text: "Ukulele"
                            onTriggered: {
                                lensModel.chooseInstrument("ukulele")
                                lens.scrollToDiagram()
                            }
                        }
                        ZaveMenuItem {
                            objectName: "lens.instrument.bass"
                            text: "Bass"
                            onTriggered: {
                                lensModel.chooseInstrument("bass")
                                lens.scrollToDiagram()
                            }
                        }
                        ZaveMenuItem { text: "Diagram"; enabled: false; visible: !lensModel.showsKeyboard; height: visible ? implicitHeight : 0 }
                        ZaveMenuItem {
                            objectName: "lens.fingeringMode"
                            text: "Playable shape"
                            visible: !lensModel.showsKeyboard
                            height: visible ? implicitHeight : 0
                            onTriggered: lensModel.setShowsAllLocations(false)
                        }
                        ZaveMenuItem {
                            objectName: "lens.allLocationsMode"
                            text: "All chord-tone locations"
                            visible: !lensModel.showsKeyboard
                            height: visible ? implicitHeight : 0
                            onTriggered: lensModel.setShowsAllLocations(true)
                        }
                    }
                }

                // Guitar grips.
                Text {
                    visible: lensModel.isGuitar && lensModel.gripCount === 0
                    text: "No saved shape"
                    font: ZaveStyle.control
                    color: lens.textColour
                }
                RowLayout {
                    visible: lensModel.isGuitar && lensModel.gripCount > 0
                    spacing: 0
                    width: Math.min(implicitWidth, cardColumn.width)
                    ZaveStableMenu {
                        Layout.fillWidth: true
                        implicitHeight: Math.max(44, gripColumn.implicitHeight)
                        options: lensModel.gripOptions
                        signature: ZaveStyle.stableMenuSignature("lens-grip:" + lensModel.gripOptions.length + ":" + lensModel.lensRoot + lensModel.qualityTitle)
                        accessibilityIdentifier: "lens.shape.choice"
                        accessibilityLabel: "Guitar shape"
                        accessibilityValue: lensModel.gripName
                        onSelected: id => lensModel.chooseShape(parseInt(id))
                        ColumnLayout {
                            id: gripColumn
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                text: lensModel.gripName
                                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                                color: lens.textColour
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "lens.shape.position"
                                text: lensModel.gripPosition
                                font: ZaveStyle.textStyleFont("caption")
                                color: lens.textColour
                            }
                        }
                    }
                    LensArrow {
                        objectName: "lens.shape.previous"
                        symbol: "chevron.left"
                        Accessible.name: "Previous guitar shape"
                        enabled: lensModel.selectedShapeIndex > 0
                        onClicked: lensModel.previousShape()
                    }
                    LensArrow {
                        objectName: "lens.shape.next"
                        symbol: "chevron.right"
                        Accessible.name: "Next guitar shape"
                        enabled: lensModel.selectedShapeIndex < lensModel.gripCount - 1
                        onClicked: lensModel.nextShape()
                    }
                }

                // Keyboard voicings and four-string fingerings.
                RowLayout {
                    visible: !lensModel.isGuitar
                    spacing: 0
                    ZaveEquipmentSurface {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        base: lens.surfaceColour
                        cornerRadius: 8
                        visible: false
                    }
                    LensArrow {
                        objectName: "lens.voicing.previous"
                        symbol: "chevron.left"
                        Accessible.name: "Previous voicing"
                        enabled: lensModel.navigationIndex > 0
                        opacity: enabled ? 1 : 0.35
                        onClicked: lensModel.previousVoicing()
                    }
                    Text {
                        objectName: "lens.voicing"
                        text: lensModel.navigationText
                        font: ZaveStyle.control
                        color: lens.textColour
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                    }
                    LensArrow {
                        objectName: "lens.voicing.next"
                        symbol: "chevron.right"
                        Accessible.name: "Next voicing"
                        enabled: lensModel.navigationIndex < lensModel.navigationCount - 1
                        opacity: enabled ? 1 : 0.35
                        onClicked: lensModel.nextVoicing()
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZaveStyle.rule }

            // The diagram.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                // Keyboard mode.
                ZaveLensKeyboardDiagram {
                    objectName: "lens.selectedKeyboard"
                    visible: lensModel.showsKeyboard
                    Layout.fillWidth: true
                    Layout.preferredHeight: 145
                    notes: lensModel.displayedNotes
                    root: lensModel.lensRoot
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Selected chord voicing on keyboard"
                    Accessible.description: lensModel.notesLine
                }
                LensBassPicker {
                    Layout.fillWidth: true
                    visible: lensModel.showsKeyboard || (lensModel.isFourString && !lensModel.showsAllLocations && lensModel.hasFingering)
                    value: lensModel.bassValue
                    onChosen: value => lensModel.setBass(value)
                }

                // All chord-tone locations, any instrument.
                Flow {
                    visible: !lensModel.showsKeyboard && lensModel.showsAllLocations
                    Layout.fillWidth: true
                    spacing: 16
                    LensLegendKey { objectName: "lens.legend.root"; title: "Root"; colour: lens.gold; hint: "Every chord root, in every octave." }
                    LensLegendKey { objectName: "lens.legend.voicing"; title: "Chord tone"; colour: lens.teal; hint: "Other chord tones, in every octave." }
                }
                ZaveFretboard {
                    objectName: "lens.allLocations"
                    visible: !lensModel.showsKeyboard && lensModel.showsAllLocations
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    session: lens.session
                    tuning: lensModel.tuning
                    chordTones: lensModel.lensTones
                    root: lensModel.lensRoot
                    showsAllLocations: true
                }

                // Guitar grip.
                ColumnLayout {
                    visible: lensModel.isGuitar && !lensModel.showsAllLocations
                    Layout.fillWidth: true
                    spacing: 4
                    ZaveGuitarDiagram {
                        objectName: "lens.guitarShape"
                        visible: lensModel.gripCount > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 194
                        shape: ({ name: lensModel.gripName, frets: lensModel.gripFrets })
                    }
                    Text {
                        objectName: "lens.shape.frets"
                        visible: lensModel.gripCount > 0
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: lensModel.gripFretLabel
                        font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("subheadline"), { family: ZaveStyle.monoFamily })
                        color: lens.textColour
                        // At the largest sizes the six strings take two lines, broken between frets.
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "lens.shape.omissions"
                        visible: lensModel.gripCount > 0 && lensModel.gripOmissions !== ""
                        text: lensModel.gripOmissions
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "lens.noFingering"
                        visible: lensModel.gripCount === 0
                        text: "No saved guitar grip for this chord yet. Explore its chord tones in All locations, or hear the complete voicing on Keyboard."
                        font: ZaveStyle.textStyleFont("subheadline")
                        color: lens.textColour
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                }

                // Ukulele and bass fingering.
                ColumnLayout {
                    visible: lensModel.isFourString && !lensModel.showsAllLocations
                    Layout.fillWidth: true
                    spacing: 4
                    Flow {
                        spacing: 12
                        Layout.fillWidth: true
                        LensLegendKey { objectName: "lens.legend.root"; title: "Root"; colour: lens.gold; hint: "Root in this voicing." }
                        LensLegendKey { objectName: "lens.legend.voicing"; title: "Voicing"; colour: lens.teal; hint: "Other notes in this voicing." }
                        LensLegendKey { objectName: "lens.legend.bass"; title: "Bass"; colour: ZaveStyle.palette("#CB5227", 0xC35D36, 0xB35130); bass: true; hint: "Lowest note of this fingering." }
                    }
                    ZaveFretboard {
                        objectName: "lens.fingering"
                        visible: lensModel.hasFingering
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        session: lens.session
                        tuning: lensModel.tuning
                        chordTones: lensModel.lensTones
                        root: lensModel.lensRoot
                        // A muted string is a string not played.
                        fingering: lensModel.fingeringFrets.map(f => f < 0 ? null : f)
                        showsAllLocations: false
                    }
                    Text {
                        objectName: "lens.fingering.omitted"
                        visible: lensModel.hasFingering && lensModel.fingeringOmissions !== ""
                        text: lensModel.fingeringOmissions
                        font: ZaveStyle.textStyleFont("caption")
                        color: lens.muted
                    }
                    Text {
                        objectName: "lens.noFingering"
                        visible: !lensModel.hasFingering
                        text: "No compact fingering with this bass note. Choose Voicing bass or explore All locations."
                        font: ZaveStyle.textStyleFont("subheadline")
                        color: lens.textColour
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Chord name and Hear; Hear goes below the name when both do not fit.
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    id: chordNameText
                    objectName: "lens.chordName"
                    text: lensModel.displayedLabel
                    font: ZaveStyle.textStyleFont("subheadline")
                    color: lens.muted
                    height: 44
                    width: Math.min(implicitWidth, cardColumn.width)
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                Item {
                    // Pushes Hear to the right edge while the row fits.
                    width: Math.max(0, cardColumn.width - 8 * 2 - chordNameText.width - hearButton.implicitWidth)
                    height: 1
                }
                ZavePowerButtonStyle {
                    id: hearButton
                    objectName: "lens.hearVoicing"
                    prominent: true
                    active: false
                    text: lensModel.hearTitle
                    symbol: "play.fill"
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    leftPadding: 12
                    rightPadding: 12
                    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                    enabled: lensModel.displayedNotes.length > 0
                    onClicked: lensModel.hear()
                }
            }
            Text {
                objectName: "lens.selectedNotes"
                text: lensModel.notesLine
                font: ZaveStyle.textStyleFont("caption")
                color: lens.muted
                Layout.fillWidth: true
                Layout.maximumWidth: cardColumn.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ZaveHelpButton {
                objectName: "lens.help"
                title: "Chord Lens"
                detail: "Click the chord root or quality to change it. Choose an instrument and shape, then Hear plays that voicing. Guitar strings read from low E at left to high E at right: × means skip, ○ means open. All locations shows chord tones across the neck rather than one playable shape. Keyboard voicings and bass choices are available in keyboard mode."
            }
            RowLayout {
                visible: lensModel.isAuditioning
                Layout.fillWidth: true
                Text {
                    objectName: "lens.previewStatus"
                    text: "Playing " + lensModel.previewSource
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.tealText
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "lens.stopPreview"
                    text: "Stop"
                    compact: true
                    onClicked: lensModel.stopPreview()
                }
            }
        }
    }

    // ---- Play the keys (keyboard mode) ----
    T.Button {
        id: playKeys
        objectName: "lens.playKeys"
        visible: lensModel.showsKeyboard
        Layout.fillWidth: true
        implicitHeight: 44
        Accessible.name: "Play the keys"
        Accessible.description: lensModel.showsPerformanceKeyboard ? "Expanded" : "Collapsed"
        background: Item { ZaveFocusRing { target: playKeys } }
        contentItem: RowLayout {
            spacing: 8
            ZaveSymbol { name: "pianokeys"; color: ZaveStyle.ink }
            Text {
                text: "Play the keys"
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                color: ZaveStyle.ink
                Layout.fillWidth: true
            }
            ZaveSymbol { name: lensModel.showsPerformanceKeyboard ? "chevron.down" : "chevron.right"; color: ZaveStyle.ink }
        }
        onClicked: lensModel.togglePerformanceKeyboard()
    }
    Loader {
        id: keyboardLoader
        objectName: "lens.keyboard"
        active: lensModel.showsKeyboard && lensModel.showsPerformanceKeyboard
        visible: active
        Layout.fillWidth: true
        sourceComponent: KeyboardSurface {
            session: lens.session
            placement: "toolDock"
        }
        onLoaded: if (!lens.embedded) Qt.callLater(function () { lens.scrollTo(keyboardLoader) })
    }

    // ---- Chord tones ----
    ZaveDisclosurePanel {
        objectName: "lens.tones"
        title: "Chord tones"
        icon: "music.note.list"
        accent: lens.gold
        Layout.fillWidth: true
        GridLayout {
            Layout.fillWidth: true
            columns: ZaveStyle.largeText ? 2 : Math.max(1, Math.min(4, lensModel.toneTiles.length))
            columnSpacing: 6
            rowSpacing: 6
            Repeater {
                model: lensModel.toneTiles
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "lens.tone." + index
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    implicitHeight: Math.max(44, toneColumn.implicitHeight + 8)
                    radius: 6
                    color: lens.tileColour
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.name + ", " + modelData.degree
                    ColumnLayout {
                        id: toneColumn
                        anchors.centerIn: parent
                        spacing: 0
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.name
                            font: ZaveStyle.textStyleFont("headline")
                            color: index === 0 ? lens.gold : lens.teal
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.degree
                            font: ZaveStyle.textStyleFont("caption")
                            color: index === 0 ? lens.gold : lens.teal
                        }
                    }
                }
            }
        }
    }
}
