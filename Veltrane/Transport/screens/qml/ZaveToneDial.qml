import QtQuick
import Veltrane.Style
import Veltrane.TransportScreens

// A rotary knob for a channel's tone: low-pass below the middle, open in the middle, high-pass
// above. It draws `value` and reports every change through `edited`.
Item {
    id: dial
    property real value: 0.5
    property string label: ""
    signal edited(real value)

    // The value the current drag started from; undefined between drags.
    property var start: undefined
    readonly property string accessibleValue: ZaveControlMath.spokenValue(value)

    function step(up) { dial.edited(ZaveControlMath.stepped(dial.value, up)) }

    implicitWidth: 44
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.Dial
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

    Column {
        id: column
        width: parent.width
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TONE"
            font: ZaveStyle.compact(8, "caption2", Font.Bold)
            color: ConsoleColours.mutedText
            Accessible.ignored: true
        }
        Item {
            objectName: "dialFace"
            width: parent.width
            height: 44
            Rectangle {
                id: disc
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 15
                color: ConsoleColours.dialBody
            }
            Rectangle {
                objectName: "pointer"
                width: 2
                height: 10
                x: disc.x + disc.width / 2 - width / 2
                y: disc.y + disc.height / 2 - 7 - height / 2
                color: ConsoleColours.amberAccent
                transform: Rotation {
                    origin.x: 1
                    origin.y: 7 + 5
                    angle: ZaveControlMath.dialAngle(dial.value)
                }
            }
            MouseArea {
                objectName: "dialArea"
                anchors.fill: parent
                preventStealing: true
                property real pressY: 0
                onPressed: (mouse) => {
                    dial.forceActiveFocus()
                    pressY = mouse.y
                    dial.start = dial.value
                }
                onPositionChanged: (mouse) => {
                    if (dial.start === undefined)
                        dial.start = dial.value
                    dial.edited(ZaveControlMath.dialValue(dial.start, mouse.y - pressY))
                }
                onReleased: dial.start = undefined
                onCanceled: dial.start = undefined
                onWheel: (wheel) => {
                    const steps = ZaveStyle.wheelStep(dial, wheel)
                    if (steps !== 0)
                        dial.step(steps > 0)
                }
            }
        }
        Text {
            objectName: "toneState"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ZaveControlMath.toneState(dial.value)
            font: ZaveStyle.compact(8, "caption2")
            color: ConsoleColours.mutedText
            Accessible.ignored: true
        }
    }
}
