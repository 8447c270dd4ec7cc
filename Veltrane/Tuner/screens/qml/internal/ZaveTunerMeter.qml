import QtQuick
import Veltrane.Style

// The ±50-cent scale: a baseline, five ticks and the needle, which slides (85 ms, linear) to
// the cents it is given and shows only while a reading is shown.
Item {
    id: meter
    property real cents: 0
    property bool showsNeedle: false
    property bool inTune: false
    property color tickColour
    readonly property real span: Math.max(width - 8, 0)
    function xFor(c) { return 4 + span * (Math.max(-50, Math.min(50, c)) / 100 + 0.5) }

    implicitHeight: 72

    Rectangle {
        objectName: "baseline"
        width: meter.width
        height: 2
        y: 36 - height / 2
        color: ZaveStyle.rule
    }
    Repeater {
        model: 5
        Rectangle {
            required property int index
            objectName: "tick." + index
            width: index === 2 ? 2 : 1
            height: index === 2 ? 48 : 20
            x: 4 + meter.span * index / 4 - width / 2
            y: 36 - height / 2
            color: meter.tickColour
        }
    }
    Rectangle {
        id: needle
        objectName: "needle"
        readonly property real centre: meter.showsNeedle ? meter.xFor(meter.cents) : meter.xFor(0)
        width: 4
        height: 60
        radius: 2
        x: centre - width / 2
        y: 36 - height / 2
        opacity: meter.showsNeedle ? 1 : 0
        color: meter.inTune ? ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
                            : ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
        Behavior on x { NumberAnimation { duration: 85; easing.type: Easing.Linear } }
    }
}
