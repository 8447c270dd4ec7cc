import QtQuick
import Veltrane.Style
import Veltrane.DrumsScreens

// One step of a lane, as the keyboard, a screen reader and the grid's pointer area know it: the
// grid's steps drawing shows it (its fill by articulation, the gold wash while it sounds, the
// articulation's mark, the off-grid bar, the beat divider, its outline and the keyboard's ring).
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
    Accessible.description: "Click to apply the selected articulation. Click a matching hit to remove it. Right-click or hold for additional sounds."
    Accessible.selected: selected
    // What a screen reader reads as the step's value.
    readonly property string accessibleValue: value
}
