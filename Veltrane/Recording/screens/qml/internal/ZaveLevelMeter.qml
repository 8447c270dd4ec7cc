import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// Sixteen segments; segment i is lit while the level is above i × 0.0625. Read as one element.
RowLayout {
    id: meter
    property real level
    property string label
    property string value
    readonly property color lit: LibraryPalette.sage

    spacing: 3
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label
    // Read as text ("37 percent"), not as a number.
    readonly property string accessibleValue: value

    Repeater {
        model: 16
        delegate: Rectangle {
            required property int index
            objectName: "capture.meter.segment." + index
            readonly property bool isLit: meter.level > index * 0.0625
            implicitHeight: 8
            radius: 1
            color: isLit ? meter.lit : ZaveStyle.rule
            Accessible.ignored: true
            Layout.fillWidth: true
        }
    }
}
