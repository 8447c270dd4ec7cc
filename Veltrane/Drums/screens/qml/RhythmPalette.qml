import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The articulation palette: the tools a tap on a step paints with (the session's current
// tool), and the hint for the hat's cymbal sounds.
ColumnLayout {
    id: toolPalette
    required property ZaveRhythmGridModel grid
    // The tools offered, in order (raw values).
    property var tools: ["normal", "accent", "ghost", "flam", "cross", "open", "ride", "crash"]
    readonly property bool accessibilitySize: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")

    objectName: "rhythm.stepEditor"
    spacing: 6
    Layout.fillWidth: true
    Accessible.role: Accessible.Grouping
    Accessible.name: "Choose an articulation, then click notes in the grid"

    function title(tool) {
        if (tool === "cross") return "Cross"
        if (tool === "open") return "Open hat"
        return tool.charAt(0).toUpperCase() + tool.slice(1).toLowerCase()
    }
    function spoken(tool) {
        if (tool === "cross") return "Cross-stick"
        if (tool === "open") return "Open hi-hat"
        return title(tool)
    }

    GridLayout {
        columns: toolPalette.accessibilitySize ? 2 : 5
        columnSpacing: 4
        rowSpacing: 4
        Layout.fillWidth: true
        Repeater {
            model: toolPalette.tools
            delegate: ZavePowerButtonStyle {
                id: toolButton
                required property string modelData
                objectName: "rhythm.paint." + modelData
                prominent: false
                active: toolPalette.grid.tool === modelData
                text: toolPalette.title(modelData)
                Accessible.name: toolPalette.spoken(modelData)
                Accessible.checkable: true
                Accessible.checked: active
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                Layout.preferredWidth: 10
                implicitHeight: Math.max(44, toolLabel.implicitHeight + 8)
                onClicked: toolPalette.grid.chooseTool(modelData)
                contentItem: Text {
                    id: toolLabel
                    text: toolButton.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                    minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.7))
                    elide: Text.ElideRight
                    color: toolButton.foreground
                }
            }
        }
    }
    Text {
        objectName: "rhythm.cymbalHint"
        text: "Open hat, Ride and Crash: choose a sound, then click the Hat lane."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ZaveStyle.textStyleFont("caption")
        color: RhythmColours.muted
        Layout.fillWidth: true
    }
}
