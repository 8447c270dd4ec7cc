import QtQuick
import Veltrane.Style
import Veltrane.TransportScreens

// A vertical fader for a channel's level. It keeps no copy of the value: it draws `value` and
// reports every change through `edited`, which the owner writes back.
Item {
    id: fader
    property real value: 0
    property string label: ""
    signal edited(real value)

    readonly property real travel: height - 20
    readonly property string accessibleValue: ZaveControlMath.spokenValue(value)
    readonly property real knobCentre: ZaveControlMath.faderKnobCentre(value, height)

    function step(up) { fader.edited(ZaveControlMath.stepped(fader.value, up)) }

    implicitWidth: 44
    implicitHeight: 132
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: label
    Accessible.description: accessibleValue
    Accessible.focusable: true
    ZaveFocusRing { cornerRadius: 4 }
    Accessible.onIncreaseAction: step(true)
    Accessible.onDecreaseAction: step(false)

    Keys.onUpPressed: step(true)
    Keys.onRightPressed: step(true)
    Keys.onDownPressed: step(false)
    Keys.onLeftPressed: step(false)

    Rectangle {
        objectName: "track"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 4
        height: parent.height
        color: ConsoleColours.consoleInk
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        height: fader.travel
        readonly property real gap: Math.max(0, (height - 7) / 6)
        spacing: gap
        Repeater {
            model: 7
            Rectangle { width: 24; height: 1; color: ZaveStyle.rule }
        }
    }
    Rectangle {
        objectName: "knob"
        width: 29
        height: 16
        radius: 3
        x: (fader.width - width) / 2
        y: fader.knobCentre - height / 2
        color: ConsoleColours.ivory
        Rectangle {
            anchors.centerIn: parent
            width: 24
            height: 2
            color: ConsoleColours.consoleInk
        }
    }
    MouseArea {
        objectName: "faderArea"
        anchors.fill: parent
        preventStealing: true
        function follow(y) {
            const v = ZaveControlMath.faderValue(y, fader.height)
            if (v !== undefined)
                fader.edited(v)
        }
        onPressed: (mouse) => { fader.forceActiveFocus(); follow(mouse.y) }
        onPositionChanged: (mouse) => follow(mouse.y)
        onWheel: (wheel) => {
            const steps = ZaveStyle.wheelStep(fader, wheel)
            if (steps !== 0)
                fader.step(steps > 0)
        }
    }
}
