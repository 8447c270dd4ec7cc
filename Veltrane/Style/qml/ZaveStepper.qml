import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A whole number with − and + keys around a field that takes typing. Up and Down step; a
// number typed and confirmed with Return, or left with Tab, is set within from…to, and text
// that is no number puts the value back. `valueModified` reports each change the user makes.
T.SpinBox {
    id: control
    editable: true
    // Focused only: over an unfocused stepper the wheel scrolls the page.
    wheelEnabled: activeFocus
    font: ZaveStyle.controlFont(Font.DemiBold, true)
    readonly property real keyWidth: 44
    leftPadding: keyWidth + 4
    rightPadding: keyWidth + 4
    implicitWidth: Math.max(148, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(44, contentItem.implicitHeight + 12)
    opacity: enabled ? 1 : 0.45

    valueFromText: function (text) {
        const typed = String(text).trim()
        const number = Number(typed)
        return typed !== "" && isFinite(number) ? Math.round(number) : control.value
    }
    textFromValue: function (value) {
        return String(value)
    }

    contentItem: TextInput {
        objectName: "field"
        z: 2
        text: control.displayText
        font: control.font
        color: ZaveStyle.ink
        selectionColor: ZaveStyle.gold
        selectedTextColor: ZaveStyle.darkInk
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        clip: true
        Accessible.ignored: true
    }

    component StepKey: Item {
        id: key
        property bool pressed
        property bool lit
        property string symbol
        x: 0
        height: control.height
        implicitWidth: control.keyWidth
        implicitHeight: 44
        ZaveConsoleKeyFace {
            anchors.fill: parent
            anchors.margins: 2
            visible: ZaveStyle.isConsole
            active: key.pressed
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            visible: ZaveStyle.isOriginal
            radius: 6
            color: key.pressed ? ZaveStyle.gold : ZaveStyle.controlFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        ZaveSymbol {
            anchors.centerIn: parent
            name: key.symbol
            size: 16
            color: ZaveStyle.isOriginal ? (key.pressed ? ZaveStyle.darkInk : ZaveStyle.ink)
                   : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk
            opacity: key.lit ? 1 : 0.4
        }
    }

    down.indicator: StepKey {
        objectName: "decrease"
        x: 0
        symbol: "minus"
        pressed: control.down.pressed
        lit: control.value > control.from && control.enabled
    }
    up.indicator: StepKey {
        objectName: "increase"
        x: control.width - width
        symbol: "plus"
        pressed: control.up.pressed
        lit: control.value < control.to && control.enabled
    }

    background: Rectangle {
        objectName: "face"
        implicitWidth: 148
        implicitHeight: 44
        radius: 8
        color: ZaveStyle.inputFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    ZaveFocusRing {}
}
