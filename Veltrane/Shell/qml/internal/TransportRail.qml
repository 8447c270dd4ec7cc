import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.Shell

// The row of large keys above every page and tool: the tool keys (Mixer, Record, the tempo
// readout and, on the shell only, Tune and All Tools). The transport's own keys (play and
// stop) join it with the transport's screens.
Item {
    id: rail
    required property ZaveShellModel shell
    // The tool whose page the rail stands on; "" on the shell.
    property string currentTool: ""
    // When given, the tool keys hand their tool to it instead of opening it themselves.
    property var openTool: null
    property bool showsVerification: false
    property string verificationIdentifier
    property bool showsZaveTools: false

    implicitHeight: row.implicitHeight + 8

    // Opens a tool from the rail.
    function route(toolName) {
        if (currentTool !== "" && currentTool === toolName)
            return
        if (openTool) {
            openTool(toolName)
            return
        }
        shell.presentTool(toolName)
    }

    component RailKey: T.AbstractButton {
        id: key
        property string symbol
        property color ink: ZaveStyle.isConsole ? ZaveStyle.darkInk : ZaveStyle.ink
        implicitWidth: ZaveStyle.isConsole ? 72 : keyRow.implicitWidth + 20
        implicitHeight: 44
        Layout.fillWidth: true
        Layout.maximumWidth: ZaveStyle.isConsole ? 96 : 10000
        Accessible.role: Accessible.Button
        transform: Translate { y: key.pressed && ZaveStyle.isConsole ? 2 : 0 }

        background: Item {
            ZaveConsoleKeyFace {
                anchors.fill: parent
                visible: ZaveStyle.isConsole
                keepsIvory: true
            }
            Rectangle {
                anchors.fill: parent
                visible: !ZaveStyle.isConsole
                radius: 9
                color: ZaveStyle.controlFace
            }
        }
        contentItem: Item {
            RowLayout {
                id: keyRow
                anchors.centerIn: parent
                spacing: 4
                ZaveConsoleSymbol {
                    systemName: key.symbol
                    size: ZaveStyle.isConsole ? 21 : 13
                    color: key.ink
                }
                Text {
                    visible: !ZaveStyle.isConsole
                    text: key.text
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
                    color: key.ink
                }
            }
        }
    }

    component UtilityKey: ZaveConsoleUtilityKeyStyle {
        implicitWidth: 44
        implicitHeight: 44
        keepsIvory: true
        Accessible.role: Accessible.Button
    }

    RowLayout {
        id: row
        x: 8
        y: 4
        width: Math.min(rail.width - 16, ZaveStyle.isConsole ? 560 : 100000)
        spacing: 5

        RailKey {
            objectName: "transport.mixer"
            text: "Mixer"
            symbol: "slider.vertical.3"
            Accessible.name: "Mixer"
            onClicked: rail.route("mixer")
        }
        RailKey {
            objectName: "transport.record"
            text: "Record"
            symbol: ZaveStyle.isConsole ? "circle.fill" : "record.circle"
            ink: ZaveStyle.isConsole ? Qt.rgba(0.76, 0.10, 0.04, 1) : ZaveStyle.ink
            Accessible.name: "Record an Idea or lesson wrap-up"
            onClicked: rail.route("recorder")
        }
        T.AbstractButton {
            id: tempoKey
            readonly property int bpm: Math.trunc(rail.shell.tempo)
            objectName: "transport.tempo"
            implicitWidth: 88
            implicitHeight: 44
            Layout.fillWidth: true
            Accessible.role: Accessible.Button
            Accessible.name: "Tempo, " + bpm + " beats per minute"
            onClicked: rail.route("tempo")
            background: ZaveEquipmentSurface {
                base: ZaveStyle.controlFace
                cornerRadius: 9
                visible: !ZaveStyle.isConsole
            }
            contentItem: Item {
                ZaveConsoleTempoDisplay {
                    anchors.fill: parent
                    visible: ZaveStyle.isConsole
                    bpm: tempoKey.bpm
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !ZaveStyle.isConsole
                    spacing: 1
                    Text {
                        text: tempoKey.bpm
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                        color: ZaveStyle.ink
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        text: "BPM"
                        textFormat: Text.PlainText
                        font: ZaveStyle.system(10, Font.Bold)
                        color: ZaveStyle.ink
                        Layout.alignment: Qt.AlignHCenter
                    }
                }
            }
        }
        UtilityKey {
            objectName: "transport.tune"
            visible: rail.showsZaveTools
            symbol: "tuningfork"
            Accessible.name: "Tune"
            onClicked: rail.route("tune")
        }
        UtilityKey {
            objectName: "transport.allTools"
            visible: rail.showsZaveTools
            symbol: ZaveStyle.isConsole ? "gearshape.fill" : "slider.horizontal.3"
            Accessible.name: "All Tools"
            onClicked: rail.route("allTools")
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: ZaveStyle.rule
    }
}
