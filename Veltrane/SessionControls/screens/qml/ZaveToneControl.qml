import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens

// One mixer layer's tone, from low-pass through open to high-pass.
ColumnLayout {
    id: control
    property QtObject session
    // The mixer layer's id; `title` is shown in its place when given.
    property string name
    property string title
    readonly property string shownName: title !== "" ? title : name
    readonly property color muted: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)

    spacing: 2
    Layout.fillWidth: true

    ZaveLayerControlModel {
        id: layer
        session: control.session
        name: control.name
    }

    RowLayout {
        Layout.fillWidth: true
        EquipmentLabel {
            text: control.shownName + " tone"
            Layout.fillWidth: true
        }
        Text {
            objectName: "tone." + control.name + ".value"
            text: layer.toneLabel
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption", Font.Medium, true)
            color: ZaveStyle.goldText
        }
    }
    TintedSlider {
        objectName: "tone." + control.name
        from: 0
        to: 1
        value: layer.tone
        Accessible.name: control.shownName + " filter, low-pass through open to high-pass"
        Accessible.description: layer.toneLabel
        Layout.fillWidth: true
        onMoved: layer.setTone(value)
    }
    RowLayout {
        Layout.fillWidth: true
        Text { text: "Low-pass"; font: ZaveStyle.textStyleFont("caption2", -1, true); color: control.muted }
        Item { Layout.fillWidth: true }
        Text { text: "Open"; font: ZaveStyle.textStyleFont("caption2", -1, true); color: control.muted }
        Item { Layout.fillWidth: true }
        Text { text: "High-pass"; font: ZaveStyle.textStyleFont("caption2", -1, true); color: control.muted }
    }
}
