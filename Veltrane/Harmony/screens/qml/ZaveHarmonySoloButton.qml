import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SessionControlsScreens

// Plays the drone or the keys alone, as the session's standalone sound; the mixer and its
// saved settings stay as they are. Disabled while the session cannot play.
ZavePowerButtonStyle {
    id: button
    property QtObject session
    property bool keys: false
    readonly property string word: keys ? "keys" : "drone"

    objectName: "layer.power." + (keys ? "Progression" : "Drone")
    prominent: true
    active: layer.soloOn
    enabled: layer.canSolo
    leftPadding: 8
    rightPadding: 8
    implicitWidth: Math.max(70, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(44, implicitContentHeight + 6)
    Accessible.name: (layer.soloOn ? "Stop " : "Start ") + word
    readonly property string accessibleValue: layer.soloOn ? "On" : "Off"
    Accessible.description: "Plays only " + word + " without changing your saved mixer settings."
    onClicked: layer.toggleSolo()

    ZaveLayerControlModel {
        id: layer
        session: button.session
        keys: button.keys
    }

    contentItem: ColumnLayout {
        spacing: 1
        RowLayout {
            spacing: 4
            Layout.alignment: Qt.AlignHCenter
            ZaveSymbol {
                name: layer.soloOn ? "stop.fill" : "play.fill"
                size: 11
                color: button.foreground
            }
            Text {
                text: layer.soloOn ? "Stop" : "Start"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
                color: button.foreground
            }
        }
        Text {
            text: button.word
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
            color: button.foreground
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
