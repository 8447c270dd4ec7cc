import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// Shaping the groove by style: the scope (whole groove or the selected measure), the pattern
// style, the groove-detail slider, a generated variation after a confirmation, and the swing.
Item {
    id: panel
    required property ZaveRhythmModel rhythm

    property bool changeWholeGroove: true
    property var detailDragMeasureIDs: null
    property var variationMeasureIDs: []
    property string variationScopeLabel: "the whole groove"
    property bool confirmGrooveGeneration: false

    readonly property var grooveTargetIDs: changeWholeGroove ? rhythm.measureIDs : [rhythm.selectedMeasureID]
    readonly property string grooveScopeLabel: {
        if (changeWholeGroove)
            return "the whole groove"
        const meant = detailDragMeasureIDs && detailDragMeasureIDs.length > 0 ? detailDragMeasureIDs[0] : rhythm.selectedMeasureID
        const at = rhythm.measureIDs.indexOf(meant)
        return "measure " + (at < 0 ? 1 : at + 1)
    }

    objectName: "rhythm.soundAndFeel"
    implicitHeight: column.implicitHeight + 20
    implicitWidth: column.implicitWidth + 20

    function chooseScope(whole) {
        detailDragMeasureIDs = null
        changeWholeGroove = whole
        if (whole)
            rhythm.followPlayback()
        else
            rhythm.selectMeasure(rhythm.selectedMeasureID)
    }
    function afterGeneration() {
        if (changeWholeGroove)
            rhythm.followPlayback()
    }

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
        id: column
        x: 10
        y: 10
        width: panel.width - 20
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            EquipmentLabel { text: "Sound & feel"; Layout.fillWidth: true }
            ZaveHelpButton {
                objectName: "rhythm.patternHelp"
                title: "Drum patterns"
                detail: "Pattern style and Groove detail change the whole groove by default. Whole-groove changes keep following playback. Choose Selected measure to hold and change only the bar you are editing. Groove detail moves from a simple skeleton to a busier pattern. Generate variation uses the same scope and asks before replacing hits. The previous complete setup is kept in Saved music. Each bar keeps its own meter, and playback continues.\n\nUse 8, 3 or 16 above each beat to change its subdivision directly. Changing subdivisions keeps hidden hits so they return when you switch back. Swing adds a lilt; triplets keep their even spacing."
            }
        }

        RowLayout {
            objectName: "rhythm.patternScope"
            spacing: 8
            Layout.fillWidth: true
            Accessible.role: Accessible.Grouping
            Repeater {
                model: [{ name: "whole", title: "Whole groove", value: true },
                        { name: "selected", title: "Selected measure", value: false }]
                delegate: T.AbstractButton {
                    id: scope
                    required property var modelData
                    readonly property bool chosen: panel.changeWholeGroove === modelData.value
                    objectName: "rhythm.patternScope." + modelData.name
                    implicitHeight: Math.max(44, scopeText.implicitHeight + 8)
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    onClicked: panel.chooseScope(modelData.value)
                    contentItem: Text {
                        id: scopeText
                        text: scope.modelData.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.8))
                        elide: Text.ElideRight
                        color: scope.chosen ? RhythmColours.darkInk : RhythmColours.cream
                    }
                    background: Rectangle {
                        radius: 8
                        color: scope.chosen ? RhythmColours.gold : RhythmColours.raised
                        ZaveFocusRing { target: scope; cornerRadius: 8 }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            ZaveStableMenu {
                options: panel.rhythm.styles.map(s => ({ id: s.id, title: s.title, isSelected: false, accessibilityIdentifier: "" }))
                signature: ZaveStyle.stableMenuSignature("pattern:" + panel.rhythm.styleID + ":" + panel.grooveTargetIDs.join(","))
                accessibilityLabel: "Drum pattern"
                accessibilityValue: panel.rhythm.styleName
                accessibilityIdentifier: "rhythm.pattern"
                onSelected: (id) => {
                    panel.rhythm.chooseStyle(id, panel.grooveTargetIDs)
                    panel.afterGeneration()
                }
                RowLayout {
                    spacing: 4
                    height: Math.max(36, implicitHeight)
                    Text {
                        text: panel.rhythm.styleName
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                        color: ZaveStyle.actionTint
                    }
                    ZaveSymbol { name: "chevron.up.chevron.down"; size: 11; color: ZaveStyle.actionTint }
                }
            }
            Item { Layout.fillWidth: true }
            RhythmControlButton {
                objectName: "rhythm.variation"
                text: "Generate variation"
                Accessible.description: "Variation " + panel.rhythm.variation
                onClicked: {
                    panel.variationMeasureIDs = panel.grooveTargetIDs
                    panel.variationScopeLabel = panel.grooveScopeLabel
                    panel.confirmGrooveGeneration = true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Groove detail"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                color: ZaveStyle.ink
                Layout.fillWidth: true
            }
            Text {
                objectName: "rhythm.detailWord"
                text: panel.rhythm.detailWord
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
                color: ZaveStyle.goldText
            }
        }
        TintedSlider {
            id: detailSlider
            objectName: "rhythm.detail"
            from: 0
            to: 100
            stepSize: 1
            value: panel.rhythm.detail
            Layout.fillWidth: true
            Accessible.name: "Groove detail, simple to complex"
            onPressedChanged: {
                if (pressed) {
                    panel.detailDragMeasureIDs = panel.grooveTargetIDs
                    panel.rhythm.saveSetup("Before changing groove detail")
                } else {
                    panel.detailDragMeasureIDs = null
                }
            }
            onMoved: {
                panel.rhythm.setDetail(value, panel.detailDragMeasureIDs !== null ? panel.detailDragMeasureIDs : panel.grooveTargetIDs)
                panel.afterGeneration()
            }
        }
        Text {
            objectName: "rhythm.scopeCaption"
            text: "Style and detail update " + panel.grooveScopeLabel + " immediately. The previous setup is kept in Saved music."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("caption2")
            color: RhythmColours.muted
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Text { text: "Simple"; font: ZaveStyle.textStyleFont("caption2"); color: RhythmColours.muted; Layout.fillWidth: true }
            Text { text: "Complex"; font: ZaveStyle.textStyleFont("caption2"); color: RhythmColours.muted }
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Text {
                objectName: "rhythm.swingLabel"
                text: "Swing " + Math.trunc(panel.rhythm.swing) + "%"
                textFormat: Text.PlainText
                font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("caption"), {})
                color: ZaveStyle.ink
            }
            TintedSlider {
                objectName: "rhythm.swing"
                from: 50
                to: 75
                stepSize: 1
                value: panel.rhythm.swing
                tint: RhythmColours.teal
                Accessible.name: "Swing percent"
                Layout.fillWidth: true
                onMoved: panel.rhythm.setSwing(value)
            }
        }
    }

    Loader {
        active: panel.confirmGrooveGeneration
        sourceComponent: Item { ConfirmationDialog {
            objectName: "rhythm.variationDialog"
            title: "Replace " + panel.variationScopeLabel + " with a generated variation?"
            message: "This replaces drum hits in " + panel.variationScopeLabel + ". A backup of the previous setup is kept in Saved music."
            actionText: "Generate"
            destructive: true
            actionObjectName: "rhythm.variation.confirm"
            cancelObjectName: "rhythm.variation.cancel"
            onConfirmed: {
                panel.rhythm.generateVariation(panel.variationMeasureIDs)
                panel.afterGeneration()
            }
            onClosed: panel.confirmGrooveGeneration = false
            Component.onCompleted: open()
        } }
    }
}
