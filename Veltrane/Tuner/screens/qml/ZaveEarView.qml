import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TunerScreens

// Interval ear training: hear two notes, name the interval from thirteen tiles, see whether it
// was right, keep a running score and write down what was heard. The exercise lives in the
// harmony, so it is saved with the music.
ZavePage {
    id: page
    property QtObject session
    // Two columns at the accessibility text sizes.
    readonly property int columns: ZaveStyle.textSize.startsWith("accessibility") ? 2 : 4

    objectName: "earView"

    ZaveEarViewModel {
        id: exercise
        session: page.session
    }

    ZaveHeading {
        eyebrow: "Ear first"
        title: "Listen first"
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        EquipmentLabel { text: "Intervals" }
        Item { Layout.fillWidth: true }
        ZaveHelpButton {
            objectName: "ear.help"
            title: "Listen first"
            detail: "Hear the two notes, then choose the interval you think you heard. Listen again as often as you like. Try describing the distance before naming it."
        }
    }

    ZaveSection {
        title: "Hear & choose"

        Text {
            objectName: "ear.instructions"
            Layout.fillWidth: true
            text: exercise.instructions
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.bodyFont(-1)
            color: ZaveStyle.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            ZaveChoiceTile {
                objectName: "ear.hear"
                title: "Hear two notes"
                active: true
                onClicked: exercise.hear()
            }
            ZaveChoiceTile {
                objectName: "ear.next"
                title: "Next pair"
                active: exercise.answered
                onClicked: exercise.next()
            }
        }
        GridLayout {
            id: intervalGrid
            objectName: "ear.grid"
            Layout.fillWidth: true
            columns: page.columns
            columnSpacing: 6
            rowSpacing: 6
            Repeater {
                model: 12
                ZaveChoiceTile {
                    required property int index
                    objectName: "ear.interval." + index
                    title: page.earModel.names[index]
                    active: page.earModel.answer === index
                    enabled: !page.earModel.answered
                    // Equal columns.
                    Layout.fillWidth: false
                    Layout.preferredWidth: (intervalGrid.width - intervalGrid.columnSpacing * (intervalGrid.columns - 1))
                                           / intervalGrid.columns
                    onClicked: page.earModel.choose(index)
                }
            }
        }
        ZaveChoiceTile {
            objectName: "ear.interval.12"
            title: exercise.names[12]
            active: exercise.answer === 12
            enabled: !exercise.answered
            Layout.fillWidth: false
            Layout.preferredWidth: (intervalGrid.width - intervalGrid.columnSpacing * (intervalGrid.columns - 1))
                                   / intervalGrid.columns
            Layout.alignment: Qt.AlignHCenter
            onClicked: exercise.choose(12)
        }
        Text {
            objectName: "ear.feedback"
            visible: exercise.answered
            Layout.fillWidth: true
            text: exercise.feedback
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
            color: ZaveStyle.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignHCenter
            Text {
                objectName: "ear.score"
                text: exercise.score
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", -1, true)
                color: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MechanicalButtonStyle {
                objectName: "ear.reset"
                text: "Reset score"
                compact: true
                active: false
                font: ZaveStyle.controlFont(Font.DemiBold, true)
                onClicked: exercise.reset()
            }
        }
    }

    ZaveSection {
        title: "Reflect"

        ZaveEarReflectionField {
            objectName: "ear.reflection"
            Layout.fillWidth: true
            placeholderText: "What did you hear?"
            text: exercise.reflection
            onTextEdited: exercise.setReflection(text)
        }
    }

    // The repeater's delegates reach the model by this name.
    readonly property alias earModel: exercise
}
