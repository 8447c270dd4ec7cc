import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens

// The power key of one mixer layer, lit while the layer is on and the transport runs. Lit, it
// switches only this layer off; unlit, it switches the layer on and starts the transport when
// nothing plays ("Progression" switches the keys sound). Three looks: a full-width Start/Stop
// row (`prominent`), a tile with the layer's name (`showsName`), or the bare key.
ZavePowerButtonStyle {
    id: button
    property QtObject session
    // The mixer layer's id; "Progression" is shown as "Keys".
    property string name
    property bool showsName: false
    readonly property bool on: layer.powerOn

    objectName: "layer.power." + name
    active: on
    leftPadding: prominent ? 14 : showsName ? 6 : 0
    rightPadding: leftPadding
    topPadding: showsName ? 6 : 0
    bottomPadding: topPadding
    implicitWidth: prominent || showsName ? Math.max(44, implicitContentWidth + leftPadding + rightPadding) : 44
    implicitHeight: prominent ? Math.max(48, implicitContentHeight) : showsName ? Math.max(58, implicitContentHeight + topPadding + bottomPadding) : 44
    Layout.fillWidth: prominent || showsName
    Accessible.name: layer.displayName + " power"
    readonly property string accessibleValue: on ? "On" : "Off"
    Accessible.description: on ? "Switches off this layer while other layers continue."
                               : "Starts this layer with the current transport."
    Accessible.checkable: true
    Accessible.checked: on
    onClicked: layer.togglePower()

    ZaveLayerControlModel {
        id: layer
        session: button.session
        name: button.name
    }

    contentItem: Item {
        readonly property Item shown: button.prominent ? prominentRow : button.showsName ? tile : bare
        implicitWidth: shown.implicitWidth
        implicitHeight: shown.implicitHeight

        ZaveSymbol {
            id: bare
            anchors.centerIn: parent
            visible: !button.prominent && !button.showsName
            name: button.on ? "power.circle.fill" : "power.circle"
            size: 20
            color: button.foreground
        }
        RowLayout {
            id: prominentRow
            anchors.fill: parent
            visible: button.prominent
            spacing: 10
            ZaveSymbol { name: "waveform"; size: 20; color: button.foreground }
            Text {
                objectName: "layer.power." + button.name + ".title"
                text: (button.on ? "Stop " : "Start ") + layer.displayName.toLowerCase()
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold, true)
                color: button.foreground
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.85))
                Layout.fillWidth: true
            }
            ZaveSymbol { name: button.on ? "stop.fill" : "play.fill"; size: 15; color: button.foreground }
        }
        ColumnLayout {
            id: tile
            anchors.centerIn: parent
            visible: button.showsName && !button.prominent
            spacing: 3
            Text {
                text: layer.displayName
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold, true)
                color: button.foreground
                Layout.alignment: Qt.AlignHCenter
            }
            RowLayout {
                spacing: 4
                Layout.alignment: Qt.AlignHCenter
                ZaveSymbol { name: button.on ? "power.circle.fill" : "power.circle"; size: 14; color: button.foreground }
                Text {
                    text: button.on ? "On" : "Off"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption2", Font.Normal, true)
                    color: button.foreground
                }
            }
        }
    }
}
