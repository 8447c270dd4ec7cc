import QtQuick
import Veltrane.Style
import Veltrane.Drums

// One step of a lane: its fill by articulation, the gold wash while it sounds, the
// articulation's mark, the off-grid bar, the beat divider and its outline. The grid's pointer
// area paints it; this item only draws and reads out.
Item {
    id: step
    required property int stepIndex
    required property string laneID
    required property int pulse
    required property int subdivision
    required property bool beginsBeat
    required property bool beginsGroup
    required property string articulation
    required property string symbol
    required property int offGrid
    required property bool selected
    required property string label
    required property string value
    property real stepWidth: 10
    property bool sounding: false
    // The keyboard's place in the grid, shown by the focus ring.
    property bool cursor: false

    objectName: "grid." + laneID + "." + pulse + "." + subdivision
    width: stepWidth
    Accessible.role: Accessible.Button
    Accessible.name: label + (sounding ? ", playing" : "")
    Accessible.description: "Tap to apply the selected articulation. Tap a matching hit to remove it. Hold for additional sounds."
    Accessible.selected: selected
    // What a screen reader reads as the step's value.
    readonly property string accessibleValue: value

    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: 3
        color: step.articulation === "" ? RhythmColours.faded(RhythmColours.raised, 0.55)
             : step.articulation === "ghost" ? RhythmColours.faded(RhythmColours.teal, 0.38)
             : step.articulation === "accent" ? RhythmColours.brick
             : RhythmColours.teal
    }
    Rectangle {
        objectName: "wash"
        visible: step.sounding
        anchors.fill: parent
        radius: 3
        color: RhythmColours.faded(RhythmColours.gold, step.articulation === "" ? 0.3 : 0.2)
    }
    Text {
        objectName: "mark"
        visible: step.symbol !== ""
        anchors.centerIn: parent
        width: Math.max(step.width - 2, 1)
        horizontalAlignment: Text.AlignHCenter
        text: step.symbol
        textFormat: Text.PlainText
        font.pixelSize: Math.min(Math.max(step.width - 3, 8), 14)
        font.bold: true
        fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: 3
        color: RhythmColours.cream
    }
    Rectangle {
        objectName: "offGrid"
        visible: step.offGrid >= 1
        x: 2
        width: Math.max(step.width - 4, 0)
        height: 3
        y: step.height - 3 - height
        color: RhythmColours.gold
    }
    Rectangle {
        objectName: "divider"
        visible: step.beginsBeat
        width: 1
        height: step.height
        color: RhythmColours.faded(RhythmColours.muted, step.beginsGroup ? 0.8 : 0.4)
    }
    Rectangle {
        objectName: "outline"
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.width: step.sounding || step.selected ? 2 : 1
        border.color: step.sounding ? RhythmColours.gold : step.selected ? RhythmColours.sage : ZaveStyle.rule
    }
    Rectangle {
        objectName: "focusRing"
        visible: step.cursor
        anchors.fill: parent
        anchors.margins: -3
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: ZaveStyle.focusRing
        z: 10
    }
}
