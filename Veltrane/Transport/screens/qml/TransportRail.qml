import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.TransportScreens

// The row of large keys above every page and tool: Play/Stop, Mixer, Record, the tempo and,
// on the shell, Tune and All Tools; below it the engine's warning and, in teacher mode, the
// way to the students and lessons.
Item {
    id: rail
    property QtObject session
    // The tool whose page the rail stands on; "" on the shell.
    property string currentTool: ""
    // When given, the tool keys hand their tool to it instead of opening it themselves.
    property var openTool: null
    // The shell's rail: Tune and All Tools, and the Students & Lessons entry toggles the
    // shell's student panel instead of opening a sheet of its own.
    property bool showsZaveTools: false
    // The Students & Lessons entry toggles the shell's student panel (the shell's rail with no
    // tool over the page); otherwise it opens the rail's own sheet.
    property bool togglesStudentPanel: showsZaveTools
    // The rail's own Students & Lessons sheet is up.
    property bool showsStudents: false

    readonly property bool playing: railModel.playing

    implicitHeight: column.implicitHeight

    ZaveTransportRailModel {
        id: railModel
        objectName: "railModel"
        session: rail.session
        currentTool: rail.currentTool
    }

    function route(toolName) {
        if (currentTool !== "" && currentTool === toolName)
            return
        if (openTool) {
            openTool(toolName)
            return
        }
        railModel.route(toolName)
    }
    // The session's own routing, for a host that hands tools over after its own step.
    function routeThroughSession(toolName) { railModel.route(toolName) }

    component RailKey: T.AbstractButton {
        id: key
        property string symbol
        readonly property bool transportKey: text === "Play" || text === "Stop"
        // Each at 4.5:1 or more on its key: ivory on the Cream console's green cap read at 3.9:1.
        readonly property color ink: !ZaveStyle.isConsole ? ConsoleColours.ivory
            : text === "Record" ? Qt.rgba(0.76, 0.10, 0.04, 1)
            : transportKey && ZaveStyle.isCream ? "#131917"
            : ConsoleColours.consoleInk
        implicitWidth: ZaveStyle.isConsole ? 72 : (ZaveStyle.largeText ? keyStack.implicitWidth : keyRow.implicitWidth) + 20
        implicitHeight: Math.max(44, contentItem.implicitHeight + 8)
        Layout.fillWidth: true
        Layout.maximumWidth: ZaveStyle.isConsole ? 96 : 10000
        Accessible.role: Accessible.Button
        transform: Translate { y: key.pressed && ZaveStyle.isConsole ? 2 : 0 }
        ZaveFocusRing { cornerRadius: 9 }

        // Each look's parts are made while that look is shown.
        background: Item {
            Loader {
                anchors.fill: parent
                active: ZaveStyle.isConsole
                sourceComponent: ZaveConsoleKeyFace {
                    keepsIvory: true
                    green: key.transportKey && ZaveStyle.isCream
                    accent: ConsoleColours.amberAccent
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: !ZaveStyle.isConsole
                radius: 9
                // The signal red deepened for the ivory title on it (3.2:1 on the red itself).
                color: key.transportKey ? Qt.darker(ConsoleColours.signalRed, 1.3) : ConsoleColours.surface
            }
        }
        // The console's artwork alone, below the largest text sizes; else the symbol beside
        // its title where that fits the key, or stacked over it. A key not laid out yet (no
        // width) is not stacked: the stack would be made for nothing at every start.
        readonly property bool artworkOnly: ZaveStyle.isConsole && !ZaveStyle.largeText
        readonly property bool stacked: !artworkOnly
                                        && (ZaveStyle.largeText || (key.width > 0 && keyRow.implicitWidth > key.width - 8))
        contentItem: Item {
            implicitHeight: key.stacked ? keyStack.implicitHeight : keyRow.implicitHeight
            RowLayout {
                id: keyRow
                anchors.centerIn: parent
                visible: !key.stacked
                spacing: 4
                ZaveConsoleSymbol {
                    systemName: key.symbol
                    size: ZaveStyle.isConsole ? 21 : 13
                    color: key.ink
                }
                Text {
                    objectName: "railKeyTitle"
                    visible: !key.artworkOnly
                    text: key.text
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
                    color: key.ink
                }
            }
            // Made while stacked: the row alone tells whether the title fits beside the symbol.
            Loader {
                id: keyStack
                anchors.centerIn: parent
                width: Math.min(implicitWidth, key.width - 4)
                active: key.stacked
                sourceComponent: ColumnLayout {
                    spacing: 2
                    ZaveConsoleSymbol {
                        systemName: key.symbol
                        size: 15
                        color: key.ink
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        objectName: "railKeyStackedTitle"
                        text: key.text
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                        color: key.ink
                        maximumLineCount: 1
                        // One line, shrinking to 0.85 of its size before it is cut short.
                        fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                        minimumPixelSize: Math.floor(0.85 * font.pixelSize)
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                    }
                }
            }
        }
    }

    // Tune and All Tools: the console's artwork on a keycap, the plain symbol on the original look.
    component UtilityKey: ZaveConsoleUtilityKeyStyle {
        id: utility
        // The tuning fork leans on the console.
        property bool tilted: false
        implicitWidth: 44
        implicitHeight: 44
        keepsIvory: true
        Accessible.role: Accessible.Button
        contentItem: Item {
            Loader {
                anchors.centerIn: parent
                active: ZaveStyle.isConsole
                sourceComponent: ZaveConsoleSymbol {
                    objectName: "utilityArtwork"
                    systemName: utility.symbol
                    size: 23
                    color: utility.foreground
                    rotation: utility.tilted ? -45 : 0
                }
            }
            ZaveSymbol {
                anchors.centerIn: parent
                visible: !ZaveStyle.isConsole
                name: utility.symbol
                size: 17
                color: ConsoleColours.ivory
            }
        }
    }

    ColumnLayout {
        id: column
        // Sheets find the window's rail by it: they show no rail of their own under it and
        // leave it uncovered.
        objectName: "transport.railColumn"
        width: parent.width
        spacing: 0

        RowLayout {
            id: row
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            Layout.maximumWidth: ZaveStyle.isConsole ? 560 : 100000
            Layout.fillWidth: true
            spacing: 5

            RailKey {
                id: primaryKey
                objectName: "transport.primary"
                text: rail.playing ? "Stop" : "Play"
                symbol: rail.playing ? "stop.fill" : "play.fill"
                Accessible.name: rail.playing ? "Stop music and release all keys" : "Play musical layers"
                onClicked: railModel.primary()
                onPressAndHold: showMenu()
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: primaryKey.showMenu()
                }
                // From the keyboard the menu opens under the key, where the focus is.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                        event.accepted = true
                        showMenu(true)
                    }
                }
                // The menu is made when first opened, and then kept.
                property QtObject menu: null
                function showMenu(underKey) {
                    if (!menu)
                        menu = primaryMenu.createObject(primaryKey)
                    if (underKey)
                        menu.popup(primaryKey, 0, primaryKey.height)
                    else
                        menu.popup()
                }
                Component {
                    id: primaryMenu
                    ZaveMenu {
                        objectName: "transport.primaryMenu"
                        ZaveMenuItem {
                            objectName: "transport.transportAndLoop"
                            text: "Transport & loop"
                            onTriggered: rail.route("transport")
                        }
                        ZaveMenuItem {
                            objectName: "transport.stopReleaseAll"
                            text: "Stop / release all"
                            onTriggered: railModel.stop()
                        }
                    }
                }
            }
            RailKey {
                objectName: "transport.mixer"
                text: "Mixer"
                symbol: "slider.vertical.3"
                Accessible.name: railModel.mixerLabel
                onClicked: rail.route("mixer")
            }
            RailKey {
                objectName: "transport.record"
                text: "Record"
                symbol: ZaveStyle.isConsole ? "circle.fill" : "record.circle"
                Accessible.name: "Record an Idea or lesson wrap-up"
                onClicked: rail.route("recorder")
            }
            T.AbstractButton {
                id: tempoKey
                readonly property int bpm: railModel.tempo
                objectName: "transport.tempo"
                // The console's tempo display below the largest text sizes; else the number over "BPM".
                readonly property bool showsDisplay: ZaveStyle.isConsole && !ZaveStyle.largeText
                implicitWidth: 88
                implicitHeight: Math.max(44, tempoStack.implicitHeight + 8)
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: "Tempo, " + bpm + " beats per minute"
                onClicked: rail.route("tempo")
                ZaveFocusRing { cornerRadius: 9 }
                background: ZaveEquipmentSurface {
                    base: ConsoleColours.surface
                    cornerRadius: 9
                    visible: !tempoKey.showsDisplay
                }
                contentItem: Item {
                    Loader {
                        anchors.fill: parent
                        active: tempoKey.showsDisplay
                        // Named by file: its type loads only when a console theme first shows it.
                        source: "qrc:/qt/qml/Veltrane/Style/ZaveConsoleTempoDisplay.qml"
                        onLoaded: {
                            item.objectName = "transport.tempoDisplay"
                            item.bpm = Qt.binding(() => tempoKey.bpm)
                        }
                    }
                    ColumnLayout {
                        id: tempoStack
                        anchors.centerIn: parent
                        visible: !tempoKey.showsDisplay
                        spacing: 1
                        Text {
                            objectName: "transport.tempoNumber"
                            text: tempoKey.bpm
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                            color: ConsoleColours.ivory
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Text {
                            text: "BPM"
                            textFormat: Text.PlainText
                            font: ZaveStyle.system(10, Font.Bold)
                            color: ConsoleColours.ivory
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                }
            }
            UtilityKey {
                objectName: "transport.tune"
                visible: rail.showsZaveTools
                symbol: "tuningfork"
                tilted: true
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

        // Changes that did not reach the disk show on every screen, not only on My Music. This
        // row, the engine's warning and the teacher's entry are made while they show. The two
        // warnings come and go, so their band keeps its height while empty: nothing below moves
        // under the pointer when one appears.
        Item {
            id: statusBand
            objectName: "transport.statusBand"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: Math.max(44, statusMetrics.height + 16, statusRow.implicitHeight)
            FontMetrics {
                id: statusMetrics
                font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
            }
            RowLayout {
                id: statusRow
                anchors.fill: parent
                spacing: 12
                Loader {
                    objectName: "transport.saveAttention"
                    readonly property bool due: railModel.saveFailed
                    visible: due
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    onDueChanged: show()
                    Component.onCompleted: show()
                    // Named by file: its buttons' types load only when a save first fails.
                    function show() {
                        if (due)
                            setSource(Qt.resolvedUrl("internal/SaveAttention.qml"), {railModel: railModel})
                        else
                            source = ""
                    }
                }

                Loader {
                    objectName: "transport.attention"
                    active: railModel.engineMessage !== ""
                    visible: active
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    sourceComponent: RowLayout {
                        Text {
                            text: "Playback needs attention"
                            font: ZaveStyle.textStyleFont("caption")
                            color: ZaveStyle.goldText
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                            Layout.minimumWidth: 40
                        }
                        ZaveHelpButton {
                            objectName: "transport.attentionHelp"
                            title: "Playback"
                            detail: railModel.engineMessage + "\n\nPress Stop, then Play to try again. Check that a channel is enabled and its level is up in Mixer. If you use headphones, check the connection. If playback keeps stopping, close and reopen Veltrane; your saved music remains available."
                        }
                    }
                }
            }
        }

        Loader {
            active: railModel.teacherMode
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            sourceComponent: T.AbstractButton {
                ZaveFocusRing { cornerRadius: 6 }
                objectName: "teacher.shortcut"
                // At least a finger's height, and taller when the text needs it.
                implicitHeight: Math.max(44, implicitContentHeight + 8)
                Accessible.role: Accessible.Button
                Accessible.name: "Students & Lessons"
                onClicked: {
                    if (rail.togglesStudentPanel)
                        railModel.toggleStudentPanel()
                    else
                        rail.showsStudents = true
                }
                background: Rectangle { radius: 8; color: ConsoleColours.surface }
                contentItem: RowLayout {
                    spacing: 8
                    ZaveConsoleSymbol { Layout.leftMargin: 14; systemName: "person.2.fill"; size: 15; color: ConsoleColours.ivory }
                    Text {
                        objectName: "teacher.shortcutTitle"
                        Layout.fillWidth: true
                        text: "Students & Lessons"
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                        color: ConsoleColours.ivory
                        wrapMode: Text.Wrap
                    }
                    ZaveConsoleSymbol { Layout.rightMargin: 14; systemName: "chevron.right"; size: 11; color: ConsoleColours.ivory }
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: ZaveStyle.rule
    }

    // The sheet, and the teacher screens it holds, is made when it is first shown: the rail
    // names it by file only.
    Loader {
        id: studentsSheet
        objectName: "teacher.studentsSheetHost"
        // The sheet follows the rail's session and its showing; nothing of that is made
        // before the sheet.
        function make() {
            if (status !== Loader.Null)
                return
            setSource(Qt.resolvedUrl("internal/StudentsSheet.qml"), {session: rail.session, shown: true})
            if (!item)
                return
            item.session = Qt.binding(() => rail.session)
            item.shown = Qt.binding(() => rail.showsStudents)
            item.dismissed.connect(() => rail.showsStudents = false)
        }
    }
    onShowsStudentsChanged: if (showsStudents) studentsSheet.make()
    Component.onCompleted: if (showsStudents) studentsSheet.make()
}
