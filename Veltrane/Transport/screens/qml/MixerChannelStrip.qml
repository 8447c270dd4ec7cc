import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens

// One practice channel of the console mixer as a vertical strip: the editor key, ON/OFF, the
// tone dial, the level fader, the level readout and the mute and solo keys. It keeps no state:
// it draws the layer as the session last published it and writes through the mixer model.
Item {
    id: strip
    required property ZaveMixerModel mixer
    // The id of the layer the strip shows.
    required property string layerId
    // The layer as the session last published it.
    readonly property var channel: mixer.revision >= 0 ? mixer.layer(layerId) : ({})
    property bool wideConsole: false
    property real faderHeight: 132

    readonly property string kindKey: channel.kind ?? ""
    readonly property string displayName: channel.name ?? ""
    readonly property bool sounding: channel.enabled === true && channel.muted !== true

    implicitWidth: 72
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        objectName: "stripRule"
        width: 1
        height: parent.height
        color: ZaveStyle.rule
    }
    Rectangle {
        objectName: "stripTopBar"
        width: parent.width
        height: 3
        color: strip.sounding ? ConsoleColours.activeGreen : ZaveStyle.rule
    }

    ColumnLayout {
        id: column
        x: 4
        y: 12
        width: parent.width - 8
        spacing: 7

        T.AbstractButton {
            objectName: "mixer.edit." + strip.kindKey
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     implicitContentHeight + topPadding + bottomPadding)
            Layout.fillWidth: true
            Layout.minimumHeight: 44
            Accessible.name: "Edit " + strip.displayName.toLowerCase()
            Accessible.description: "Opens this channel's editor without stopping playback."
            onClicked: strip.mixer.openEditor(strip.kindKey)
            ZaveFocusRing { cornerRadius: 4 }
            contentItem: Column {
                spacing: 2
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    objectName: "name"
                    text: strip.displayName
                    font: ZaveStyle.compact(11, "caption2", Font.Bold)
                    color: ZaveStyle.ink
                    elide: Text.ElideRight
                }
                ZaveSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow.up.right"
                    size: 8
                    color: ConsoleColours.mutedText
                }
            }
            background: Item {}
        }

        T.AbstractButton {
            id: enabledKey
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     implicitContentHeight + topPadding + bottomPadding)
            objectName: "mixer.enabledKey." + strip.kindKey
            Layout.fillWidth: true
            Layout.minimumHeight: 44
            text: strip.channel.enabled === true ? "ON" : "OFF"
            Accessible.role: Accessible.Button
            Accessible.name: strip.displayName + ", " + (strip.channel.enabled === true ? "enabled" : "off")
            onClicked: strip.mixer.toggle(strip.layerId, "enabled")
            Accessible.checkable: true
            Accessible.checked: strip.channel.enabled === true
            ZaveFocusRing { cornerRadius: 4 }
            contentItem: Text {
                text: enabledKey.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: ZaveStyle.compact(10, "caption2", Font.Bold)
                color: strip.channel.enabled === true ? ConsoleColours.amberAccent : ConsoleColours.mutedText
            }
            background: Item {}
        }

        ZaveToneDial {
            objectName: "mixer.tone." + strip.kindKey
            Layout.fillWidth: true
            value: strip.channel.tone ?? 0.5
            label: strip.displayName + " tone, low-pass to high-pass"
            onEdited: (v) => strip.mixer.setTone(strip.layerId, v)
        }

        ZaveLevelFader {
            objectName: "mixer.level." + strip.kindKey
            Layout.fillWidth: true
            Layout.preferredHeight: strip.faderHeight
            value: strip.channel.level ?? 0
            label: strip.displayName + " level"
            onEdited: (v) => strip.mixer.setLevel(strip.layerId, v)
        }

        Text {
            objectName: "mixer.levelReadout." + strip.kindKey
            Layout.alignment: Qt.AlignHCenter
            text: Math.trunc((strip.channel.level ?? 0) * 100).toString()
            font: ZaveStyle.adjusted(ZaveStyle.compact(10, "caption2", Font.Medium), {family: ZaveStyle.monoFamily})
            color: ZaveStyle.ink
            Accessible.name: text
        }

        GridLayout {
            Layout.fillWidth: true
            columns: strip.wideConsole ? 2 : 1
            columnSpacing: 4
            rowSpacing: 7
            MixerSwitchKey {
                title: "M"; name: "mute"; field: "muted"
                objectName: "mixer.mute." + strip.kindKey
                active: strip.channel.muted === true
                displayName: strip.displayName
                onClicked: strip.mixer.toggle(strip.layerId, field)
            }
            MixerSwitchKey {
                title: "S"; name: "solo"; field: "soloed"
                objectName: "mixer.solo." + strip.kindKey
                active: strip.channel.soloed === true
                displayName: strip.displayName
                onClicked: strip.mixer.toggle(strip.layerId, field)
            }
        }
    }
}
