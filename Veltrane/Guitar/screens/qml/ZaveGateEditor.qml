import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens
import Veltrane.SessionControlsScreens
import "internal"

// The rhythmic gate editor: what the gate chops, its power, patterns A and B with their
// chain, how long and how soft each opening is, a random pattern, and the drone's power.
// Every change is one composition edit through the session; while following playback the
// playing pattern is the one shown and edited.
Item {
    id: editor
    objectName: "gateEditor"
    property QtObject session
    readonly property ZaveGateEditorModel model: gateModel

    // The editor's own view state, lost with it.
    property bool notation: false
    property bool showsCounts: true

    readonly property color gateTeal: ZaveStyle.palette(Qt.color("#638F82"), 0x789585, 0x64887C)
    readonly property color muted: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)
    readonly property color amber: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    readonly property var chainChoices: ["AB", "AA", "BA", "BB"]
    readonly property bool stackedSliders: ZaveStyle.largeText

    // The width its host gives; rows that do not fit it stack.
    implicitWidth: 320
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveGateEditorModel {
        id: gateModel
        objectName: "gateModel"
        session: editor.session
    }

    component GateSlider: ColumnLayout {
        id: sliderRow
        property string title
        property real value
        signal moved(real value)
        Layout.fillWidth: true
        Layout.minimumHeight: 44
        spacing: 0
        GridLayout {
            Layout.fillWidth: true
            columns: editor.stackedSliders ? 2 : 3
            columnSpacing: 8
            rowSpacing: 0
            Text {
                Layout.preferredWidth: editor.stackedSliders ? -1 : 64
                Layout.fillWidth: editor.stackedSliders
                text: sliderRow.title
                font: ZaveStyle.control
                color: ZaveStyle.ink
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: font.pixelSize * 0.75
                elide: Text.ElideRight
            }
            GuitarSlider {
                objectName: "gate." + sliderRow.title.toLowerCase()
                visible: !editor.stackedSliders
                Layout.fillWidth: true
                from: 0
                to: 100
                value: sliderRow.value
                onMoved: sliderRow.moved(value)
                Accessible.name: "Gate " + sliderRow.title.toLowerCase()
            }
            Text {
                objectName: "gate." + sliderRow.title.toLowerCase() + ".value"
                Layout.preferredWidth: Math.max(38, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: gateModel.percent(sliderRow.value)
                font: ZaveStyle.textStyleFont("caption")
                color: ZaveStyle.ink
            }
        }
        GuitarSlider {
            objectName: "gate." + sliderRow.title.toLowerCase()
            visible: editor.stackedSliders
            Layout.fillWidth: true
            from: 0
            to: 100
            value: sliderRow.value
            onMoved: sliderRow.moved(value)
            Accessible.name: "Gate " + sliderRow.title.toLowerCase()
        }
    }

    ColumnLayout {
        id: column
        objectName: "gate.workspace"
        width: editor.width
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: "Rhythmic gate"

        // 1. Source, shuffle, power, help.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            ProgressionMenuField {
                title: "Gate source"
                identifier: "gate.route"
                selectedTitle: gateModel.targetTitle
                model: ["Drone", "Keys", "Both"]
                currentIndex: gateModel.targetIndex
                Layout.fillWidth: true
                onActivated: index => gateModel.chooseTarget(index)
            }
            ZavePowerButtonStyle {
                objectName: "gate.shuffle"
                symbol: "shuffle"
                implicitWidth: 44
                implicitHeight: 44
                Accessible.name: "New random gate pattern"
                onClicked: gateModel.generateGatePattern()
            }
            ZavePowerButtonStyle {
                objectName: "gate.enabled"
                symbol: gateModel.enabled ? "power.circle.fill" : "power.circle"
                implicitWidth: 44
                implicitHeight: 44
                active: gateModel.enabled
                Accessible.name: "Use gate"
                readonly property string accessibleValue: gateModel.enabled ? "On" : "Off"
                onClicked: gateModel.toggleEnabled()
            }
            ZaveHelpButton {
                title: "Rhythmic gate"
                detail: "The gate makes a held sound pulse by opening and closing it. Choose Drone, Keys or Both. Drone includes Static and Follow progression; Keys includes the progression and playable keyboard. The gate follows the running transport. Turn the desired channels on in Mixer. Edit A and B separately, then choose the two-bar chain (A · B, A · A, B · A or B · B). Following switches the displayed pattern with playback in Grid and Notation. Choose A or B manually to stop following and edit that pattern. Click the gate cells you want to hear and press Play.\n\nLength changes how long each opening lasts. Attack makes the opening sharper or softer. Try leaving some space between openings and listen to how the groove changes."
            }
        }

        // 2. Pattern and chain: a column when they do not fit.
        ZaveControlGroup {
            Layout.fillWidth: true
            ZaveChoiceStyle {
                objectName: "gate.pattern"
                Layout.preferredHeight: Math.max(44, implicitHeight)
                model: ["A", "B"]
                currentIndex: gateModel.shown === "B" ? 1 : 0
                Accessible.name: "Edit gate pattern"
                onActivated: index => gateModel.choosePattern(index === 1 ? "B" : "A")
            }
            ZaveMenuStyle {
                objectName: "gate.chain"
                model: editor.chainChoices.map(c => c.split("").join(" \u00B7 "))
                currentIndex: editor.chainChoices.indexOf(gateModel.chainChoice)
                Accessible.name: "Chain, " + currentText
                onActivated: index => gateModel.chooseChain(editor.chainChoices[index])
            }
        }

        // 3. Display, counts, follow; one under another at the largest text sizes.
        GridLayout {
            Layout.fillWidth: true
            columns: ZaveStyle.largeText ? 1 : 3
            columnSpacing: 4
            rowSpacing: 4
            ZaveChoiceStyle {
                objectName: "gate.display"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(44, implicitHeight)
                model: ["Grid", "Notation"]
                currentIndex: editor.notation ? 1 : 0
                Accessible.name: "Gate display"
                onActivated: index => editor.notation = index === 1
            }
            ZaveNotationCountButton {
                objectName: "gate.counts"
                visible: editor.notation
                showsCounts: editor.showsCounts
                onToggled: shows => editor.showsCounts = shows
            }
            ZavePowerButtonStyle {
                objectName: "gate.follow"
                symbol: "arrow.right.to.line"
                text: gateModel.followsPlayback ? "Following" : "Follow"
                font: ZaveStyle.textStyleFont("caption")
                implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                leftPadding: 6
                rightPadding: 6
                active: gateModel.followsPlayback
                Accessible.selected: gateModel.followsPlayback
                onClicked: gateModel.toggleFollow()
            }
        }

        // 4. The patterns.
        ZavePatternPairGrid {
            objectName: "gate.grid"
            visible: !editor.notation
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            slots: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]
            a: gateModel.patternA
            b: gateModel.patternB
            chain: gateModel.chain
            selected: gateModel.shown
            color: editor.gateTeal
            title: "Gate"
            playhead: gateModel.playhead
            onToggled: (bar, slot) => gateModel.toggle(bar, slot)
        }
        ColumnLayout {
            objectName: "gate.notationPair"
            visible: editor.notation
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
                        color: gateModel.shown === modelData ? editor.gateTeal : editor.muted
                    }
                    ZaveStrumVisual {
                        id: gateDrawing
                        objectName: "gate.notation." + modelData
                        Layout.fillWidth: true
                        Layout.preferredHeight: proposedHeight > 0 ? proposedHeight : 1
                        pattern: gateModel.strumPattern
                        playhead: gateModel.playhead
                        display: "notation"
                        showsCounts: editor.showsCounts
                        gatePattern: modelData === "A" ? gateModel.patternA : gateModel.patternB
                        notationPattern: modelData
                        ink: ZaveStyle.ink
                        muted: editor.muted
                        accent: editor.gateTeal
                        playing: editor.amber
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "Gate notation, pattern " + modelData
                    }
                }
            }
        }

        // 5, 6. Attack and length.
        GateSlider {
            title: "Attack"
            value: gateModel.attack
            onMoved: value => gateModel.setAttack(value)
        }
        GateSlider {
            title: "Length"
            value: gateModel.length
            onMoved: value => gateModel.setLength(value)
        }

        // 7. The drone's power.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: "Drone"
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
            }
            ZaveLayerPowerButton {
                session: editor.session
                name: "Drone"
            }
            Item { Layout.fillWidth: true }
        }
    }
}
