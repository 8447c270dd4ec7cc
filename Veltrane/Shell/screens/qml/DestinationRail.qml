import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens

// The four destinations at the bottom of the shell. Choosing one navigates to it, the one
// shown included; the selection is the session's destination.
Item {
    id: rail
    objectName: "navigation.destinations"
    required property ZaveShellModel shell
    readonly property var destinations: [
        { name: "Practice", symbol: "music.note", glyph: "●" },
        { name: "Rhythm", symbol: "", glyph: "≋" },
        { name: "Harmony", symbol: "list.bullet", glyph: "◎" },
        { name: "My Music", symbol: "folder", glyph: "▤" }
    ]

    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: "Destinations"

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: rail.destinations
            delegate: T.AbstractButton {
                id: button
                ZaveFocusRing { cornerRadius: 6 }
                required property var modelData
                readonly property bool selected: rail.shell.destination === modelData.name
                readonly property color foreground: ZaveStyle.isConsole
                    ? (selected ? ZaveStyle.onDark : ZaveStyle.ink)
                    : (selected ? ZaveStyle.ink : ZaveStyle.mutedText)

                objectName: "destination." + modelData.name
                implicitHeight: Math.max(48, label.implicitHeight + 8)
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.selected: selected
                onClicked: rail.shell.navigate(modelData.name)

                // Each look's parts are made while that look is shown; the console's are named
                // by file, so their types load only when a console theme is first shown.
                background: Item {
                    Loader {
                        anchors.fill: parent
                        active: ZaveStyle.isConsole
                        source: "qrc:/qt/qml/Veltrane/Style/ZaveConsoleNavigationFace.qml"
                        onLoaded: item.selected = Qt.binding(() => button.selected)
                    }
                    Rectangle {
                        objectName: "selectionBar"
                        visible: !ZaveStyle.isConsole && button.selected
                        width: parent.width
                        height: 3
                        color: ZaveStyle.red
                    }
                }
                contentItem: Item {
                    ColumnLayout {
                        id: label
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 3
                        Item {
                            implicitWidth: 25
                            implicitHeight: 25
                            Layout.alignment: Qt.AlignHCenter
                            Loader {
                                anchors.fill: parent
                                active: ZaveStyle.isConsole && button.modelData.symbol === ""
                                source: "internal/ConsoleDrumMark.qml"
                                onLoaded: {
                                    item.objectName = "icon"
                                    item.color = Qt.binding(() => button.foreground)
                                }
                            }
                            Loader {
                                anchors.centerIn: parent
                                active: ZaveStyle.isConsole && button.modelData.symbol !== ""
                                sourceComponent: ZaveSymbol {
                                    objectName: "icon"
                                    name: button.modelData.symbol
                                    size: 23
                                    color: button.foreground
                                }
                            }
                            // The text face has the dot; the other signs come from the kit's sign
                            // face, so no fallback face is searched for them.
                            Text {
                                objectName: "glyph"
                                anchors.centerIn: parent
                                visible: !ZaveStyle.isConsole && button.modelData.glyph === "●"
                                text: button.modelData.glyph === "●" ? button.modelData.glyph : ""
                                textFormat: Text.PlainText
                                font: ZaveStyle.system(17, Font.DemiBold)
                                color: button.foreground
                            }
                            ZaveGlyph {
                                objectName: "glyph"
                                anchors.centerIn: parent
                                visible: !ZaveStyle.isConsole && button.modelData.glyph !== "●"
                                text: button.modelData.glyph !== "●" ? button.modelData.glyph : ""
                                font: ZaveStyle.system(17, Font.DemiBold)
                                color: button.foreground
                            }
                        }
                        Text {
                            objectName: "name"
                            text: button.modelData.name
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                            color: button.foreground
                            horizontalAlignment: Text.AlignHCenter
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.85))
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }

    // The hairline above the rail.
    Rectangle {
        width: parent.width
        height: 1
        color: ZaveStyle.rule
    }
}
