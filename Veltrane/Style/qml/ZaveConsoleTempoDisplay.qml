import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The console tempo readout: orange seven-segment digits and "BPM" on a dark brown window.
// Decorative: the control that shows it carries the tempo for accessibility.
Item {
    id: display
    property int bpm: 0
    // The platform's standard orange.
    readonly property color orange: ZaveStyle.colorScheme === "light" ? "#FF9500" : "#FF9F0A"

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 44

    Rectangle {
        objectName: "window"
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(0.10, 0.06, 0.015, 1)
        border.width: 1
        border.color: Qt.rgba(0.70, 0.65, 0.53, 0.6)
    }
    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, display.width - 8)
        spacing: 3
        ZaveTempoDigits {
            objectName: "digits"
            bpm: display.bpm
            color: display.orange
            Layout.minimumWidth: 24
            Layout.preferredWidth: display.bpm >= 100 ? 43 : 32
            Layout.maximumWidth: 48
            Layout.fillWidth: true
            Layout.preferredHeight: 29
        }
        Text {
            objectName: "unit"
            text: "BPM"
            textFormat: Text.PlainText
            font: ZaveStyle.system(8, Font.Medium)
            color: display.orange
        }
    }
}
