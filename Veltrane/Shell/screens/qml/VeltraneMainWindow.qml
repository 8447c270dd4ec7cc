import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ShellScreens

// The main window: the storage page until the saved music is loaded, and while it needs
// recovery; the shell afterwards. A load that ends quickly goes straight to the shell: the app
// shows the window once one of the two is chosen. The theme, font and tint every screen
// inherits are set here, so a change of theme re-dresses the whole window at once.
T.ApplicationWindow {
    id: window
    required property ZaveShellModel shell
    property ZaveIncomingLinks incoming: null
    property ZaveMenuCommands menu: null

    title: "Veltrane"
    width: 1024
    height: 768
    minimumWidth: 820
    minimumHeight: 640
    color: ZaveStyle.pageFace
    font: ZaveStyle.body
    palette.highlight: ZaveStyle.actionTint

    // The shell's types, and those of the page it opens on, load in the background while the
    // window is made and the saved music loads: the window names them, and the storage page, by
    // file only, so nothing of them is compiled before the window is made. The shell waits for
    // the music and the types.
    readonly property url shellFile: Qt.resolvedUrl("ZaveShell.qml")
    // The page the music opens on: a new user's until the saved music says otherwise.
    readonly property url pageFile: Qt.resolvedUrl(shell.destinationPage)
    // Held so that the loaded types stay in the engine until the shell is made.
    property Component shellTypes: null
    property Component pageTypes: null
    property bool shellTypesReady: false
    property bool pageTypesReady: false
    property bool shellMade: false
    readonly property bool showsShell: !shell.showsStoragePage && shellTypesReady && pageTypesReady
    // Set by the app when the load needs recovery or is taking long: the storage page instead of
    // waiting for the shell. Once the shell has been shown, anything but the shell is the page.
    property bool storagePageDue: false
    readonly property bool showsStoragePage: !showsShell && (storagePageDue || shellMade)
    // What the window shows: "shell", "storage", or "" while neither is due (the app keeps the
    // window hidden until then).
    readonly property string shows: showsShell ? "shell" : showsStoragePage ? "storage" : ""
    // Calls `ready` once the file's types are loaded, unless the window has gone by then.
    function loadTypes(file, ready) {
        const types = Qt.createComponent(file, Component.Asynchronous)
        const settle = () => {
            if (!window)
                return
            if (types.status === Component.Ready)
                ready()
            else if (types.status === Component.Error)
                console.error("the shell could not be made:", types.errorString())
        }
        if (types.status === Component.Loading)
            types.statusChanged.connect(settle)
        else
            settle()
        return types
    }
    function loadPageTypes() {
        const file = String(pageFile)
        pageTypesReady = false
        pageTypes = loadTypes(pageFile, () => {
            if (file === String(window.pageFile))
                window.pageTypesReady = true
        })
    }
    // Once the shell is made it makes its pages itself.
    onPageFileChanged: if (!shellMade) loadPageTypes()
    Component.onCompleted: {
        shellTypes = loadTypes(shellFile, () => window.shellTypesReady = true)
        loadPageTypes()
        placeContent()
    }
    onShowsChanged: placeContent()
    function placeContent() {
        if (shows === "shell") {
            content.setSource(shellFile, {shell: window.shell})
            shellMade = true
        } else if (shows === "storage") {
            content.setSource(Qt.resolvedUrl("StoragePage.qml"), {shell: window.shell})
        }
    }

    Loader {
        id: content
        objectName: "zaveContent"
        anchors.fill: parent
    }

    // A command with its shortcut at the trailing end, as desktop menus show it.
    component CommandItem: ZaveMenuItem {
        id: commandItem
        readonly property string hint: action && action.shortcut ? String(action.shortcut) : ""
        leftPadding: 12
        contentItem: RowLayout {
            spacing: 24
            Text {
                // "&&" in a command's text is one "&".
                text: commandItem.text.replace(/&&/g, "&")
                textFormat: Text.PlainText
                font: commandItem.font
                color: commandItem.enabled ? ZaveStyle.ink : ZaveStyle.mutedText
                Layout.fillWidth: true
            }
            Text {
                objectName: commandItem.action ? commandItem.action.objectName + ".shortcut" : ""
                visible: commandItem.hint !== ""
                text: commandItem.hint
                textFormat: Text.PlainText
                font: commandItem.font
                color: ZaveStyle.mutedText
            }
        }
    }

    // A line between groups of commands. The line is named by file: its type loads when a
    // menu first opens.
    component CommandGap: QtObject {
        readonly property bool gap: true
    }
    property Component commandGap: null

    // A menu as wide as its widest command, within the window: the style's fixed width would
    // cut the commands short at large text sizes. Its items are made when it first opens; the
    // commands' shortcuts work from the start, as they belong to the actions.
    component CommandMenu: ZaveMenu {
        id: commandMenu
        default property list<QtObject> commands
        delegate: Component { CommandItem {} }
        onAboutToShow: {
            if (count > 0)
                return
            if (!window.commandGap)
                window.commandGap = Qt.createComponent("qrc:/qt/qml/Veltrane/Style/ZaveMenuSeparator.qml", Component.PreferSynchronous, window)
            for (let i = 0; i < commands.length; ++i) {
                const command = commands[i]
                if (command.gap === true)
                    addItem(window.commandGap.createObject(commandMenu.contentItem))
                else
                    addAction(command)
            }
        }
        width: {
            let widest = 0
            for (let i = 0; i < commandMenu.count; ++i) {
                const item = commandMenu.itemAt(i)
                if (item)
                    widest = Math.max(widest, item.implicitWidth)
            }
            return Math.min(Math.max(implicitWidth, widest + leftPadding + rightPadding), window.width - 16)
        }
    }

    // The window's own menu bar (no native one here). Save and stop are never disabled.
    menuBar: ZaveMenuBar {
        objectName: "menuBar"
        visible: window.menu !== null
        CommandMenu {
            title: "File"
            T.Action {
                objectName: "menu.save"
                text: "Save My Music"
                shortcut: "Ctrl+S"
                onTriggered: window.menu.saveMyMusic()
            }
            CommandGap {}
            T.Action {
                objectName: "menu.quit"
                text: "Quit Veltrane"
                shortcut: "Ctrl+Q"
                onTriggered: window.menu.quit()
            }
        }
        CommandMenu {
            title: "View"
            // Every window redraws at the new size at once; the choice is kept.
            T.Action {
                objectName: "menu.largerText"
                text: "Larger Text"
                shortcut: "Ctrl++"
                enabled: ZaveAppearance.canEnlargeText
                onTriggered: ZaveAppearance.stepTextSize(1)
            }
            T.Action {
                objectName: "menu.smallerText"
                text: "Smaller Text"
                shortcut: "Ctrl+-"
                enabled: ZaveAppearance.canReduceText
                onTriggered: ZaveAppearance.stepTextSize(-1)
            }
        }
        CommandMenu {
            title: "Veltrane"
            T.Action {
                objectName: "menu.play"
                text: "Play musical layers"
                shortcut: "Ctrl+Return"
                enabled: window.menu !== null && window.menu.playEnabled
                onTriggered: window.menu.play()
            }
            T.Action {
                objectName: "menu.stop"
                text: "Stop / release all"
                shortcut: "Ctrl+."
                onTriggered: window.menu.stopAll()
            }
            CommandGap {}
            T.Action {
                objectName: "menu.practice"
                text: "Practice"
                shortcut: "Ctrl+1"
                enabled: window.navigationEnabled
                onTriggered: window.menu.navigate("practice")
            }
            T.Action {
                objectName: "menu.rhythm"
                text: "Rhythm"
                shortcut: "Ctrl+2"
                enabled: window.navigationEnabled
                onTriggered: window.menu.navigate("rhythm")
            }
            T.Action {
                objectName: "menu.harmony"
                text: "Harmony"
                shortcut: "Ctrl+3"
                enabled: window.navigationEnabled
                onTriggered: window.menu.navigate("harmony")
            }
            T.Action {
                objectName: "menu.myMusic"
                text: "My Music"
                shortcut: "Ctrl+4"
                enabled: window.navigationEnabled
                onTriggered: window.menu.navigate("myMusic")
            }
            CommandGap {}
            T.Action {
                objectName: "menu.audioWorkspace"
                // "&&" shows one "&": a single one marks the next letter as the mnemonic.
                text: "Audio && stems…"
                shortcut: "Ctrl+Shift+O"
                enabled: window.navigationEnabled
                onTriggered: window.menu.openTool("audioWorkspace")
            }
            T.Action {
                objectName: "menu.reader"
                text: "Charts / PDFs…"
                enabled: window.navigationEnabled
                onTriggered: window.menu.openTool("reader")
            }
            T.Action {
                objectName: "menu.tune"
                text: "Tuner…"
                enabled: window.navigationEnabled
                onTriggered: window.menu.openTool("tune")
            }
            T.Action {
                objectName: "menu.mixer"
                text: "Mixer…"
                enabled: window.navigationEnabled
                onTriggered: window.menu.openTool("mixer")
            }
        }
        CommandMenu {
            title: "Help"
            T.Action {
                objectName: "menu.about"
                text: "About Veltrane"
                enabled: window.navigationEnabled
                onTriggered: window.menu.openTool("about")
            }
        }
    }
    readonly property bool navigationEnabled: menu !== null && menu.navigationEnabled
    // "+" shares its key with "=": Ctrl and that key enlarge the text too, without Shift.
    Shortcut {
        sequence: "Ctrl+="
        enabled: window.menu !== null && ZaveAppearance.canEnlargeText
        onActivated: ZaveAppearance.stepTextSize(1)
    }
    // A strum code pasted where no text field takes it; a focused field pastes as usual.
    Shortcut {
        objectName: "pasteStrum"
        sequences: [StandardKey.Paste]
        enabled: window.incoming !== null
        onActivated: window.incoming.pasteText("")
    }

    // Links and files from outside: the received lesson, the pairing question and the alert
    // for anything unreadable, above everything else in the window. Made the first time one of
    // them is due, so their screens are not loaded before the window first shows.
    Loader {
        id: incomingOverlays
        objectName: "incomingOverlays"
        anchors.fill: parent
        z: 100
        readonly property bool due: window.incoming !== null
                                    && (window.incoming.hasIncomingLesson || window.incoming.confirmsTeacherPairing
                                        || window.incoming.hasLessonImportError
                                        || window.incoming.strumImportError !== "")
        onDueChanged: make()
        Component.onCompleted: make()
        function make() {
            if (due && !item)
                setSource(Qt.resolvedUrl("internal/IncomingOverlays.qml"),
                          {shell: window.shell, incoming: window.incoming})
        }
    }

    // Quitting found the latest changes unsaved: nothing is lost without the user's word. Made
    // the first time it asks, from its file.
    Loader {
        anchors.fill: parent
        z: 101
        readonly property bool due: window.menu !== null && window.menu.asksBeforeQuit
        onDueChanged: if (due && status === Loader.Null) setSource(Qt.resolvedUrl("internal/QuitQuestion.qml"), {menu: window.menu})
    }

    ZaveNativeAppearanceBinder {
        theme: ZaveAppearance.selectedTheme
    }
}
