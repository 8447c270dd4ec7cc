import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// "25 min" with a minus and a plus key, one minute a press, from `from` to `to`.
RowLayout {
    id: stepper
    property int value: 5
    property int from: 1
    property int to: 720
    signal modified(int value)

    spacing: 8
    Text {
        objectName: "minutes"
        text: stepper.value + " min"
        textFormat: Text.PlainText
        font: ZaveStyle.control
        color: ZaveStyle.ink
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "minus"
        symbol: "minus"
        compact: true
        enabled: stepper.enabled && stepper.value > stepper.from
        Accessible.name: "Fewer minutes"
        onClicked: stepper.modified(stepper.value - 1)
    }
    MechanicalButtonStyle {
        objectName: "plus"
        symbol: "plus"
        compact: true
        enabled: stepper.enabled && stepper.value < stepper.to
        Accessible.name: "More minutes"
        onClicked: stepper.modified(stepper.value + 1)
    }
}
