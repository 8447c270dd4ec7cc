import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens

// The main window once the saved music is loaded: the title band, the transport rail, the
// listening prompt and the page of the current destination, with the students panel and the
// destination rail pinned to the bottom; over it all the tool sheet, the help panel and the
// "Change unavailable" alert. Everything it shows follows the session.
Item {
    id: shellView
    objectName: "shell"
    required property ZaveShellModel shell
    // The height of the main column (the area above the bottom inset).
    property real viewportHeight: 760
    // The students panel is 0.55 of the main column's height, growing with the window (a
    // fixed cap left a tall window's panel, and large text in it, cramped). Showing it
    // shortens the column, so the height is taken where the two agree, in one step: p equals
    // 0.55 × (window − rail − p).
    readonly property real studentPanelHeight: 0.55 * (height - destinationRail.implicitHeight) / 1.55

    // A part made the first time it is due, and kept from then on.
    component MadeWhenDue: Loader {
        property bool due: false
        active: false
        onDueChanged: makeIfDue()
        Component.onCompleted: makeIfDue()
        function makeIfDue() {
            if (due)
                active = true
        }
    }

    ZaveConsolePanelFace {
        anchors.fill: parent
    }

    Item {
        id: main
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomInset.top
        onHeightChanged: shellView.viewportHeight = height
        Component.onCompleted: shellView.viewportHeight = height

        ColumnLayout {
            id: mainColumn
            anchors.fill: parent
            spacing: 0

            // Parts shown only in some themes or at some moments are made when shown.
            Loader {
                active: ZaveStyle.isConsole && !ZaveStyle.largeText
                visible: active
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                sourceComponent: RowLayout {
                    objectName: "titleBand"
                    spacing: 12
                    Rectangle {
                        implicitHeight: 1
                        Layout.fillWidth: true
                        color: ZaveStyle.rule
                    }
                    Text {
                        text: "Veltrane"
                        textFormat: Text.PlainText
                        font: ZaveStyle.adjusted(ZaveStyle.heading(17, "caption"), { italic: true })
                        color: ZaveStyle.ink
                    }
                    Rectangle {
                        implicitHeight: 1
                        Layout.fillWidth: true
                        color: ZaveStyle.rule
                    }
                }
            }

            // The window's one rail: a tool sheet opens below it and hands it its tool, so its
            // keys act as the sheet's own rail would.
            TransportRail {
                id: mainRail
                objectName: "transportRail"
                shell: shellView.shell
                currentTool: shellView.toolSheet ? shellView.toolSheet.currentTool : ""
                openTool: shellView.toolSheet ? function (toolName) { shellView.toolSheet.navigate(toolName) } : null
                // Over a tool, Students & Lessons opens its sheet over the tool, as on the sheet's own rail.
                togglesStudentPanel: !shellView.toolSheet
                showsVerification: true
                verificationIdentifier: "audio.output"
                showsZaveTools: true
                Layout.fillWidth: true
            }

            MadeWhenDue {
                due: shellView.shell.hasListeningCue
                visible: shellView.shell.hasListeningCue
                Layout.fillWidth: true
                sourceComponent: Rectangle {
                    objectName: "listening.prompt"
                    color: ZaveStyle.panelFace
                    implicitHeight: promptRow.implicitHeight
                    RowLayout {
                        id: promptRow
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 8
                        Text {
                            text: "LISTEN FOR…"
                            textFormat: Text.PlainText
                            font: ZaveStyle.adjusted(ZaveStyle.system(11, Font.DemiBold), { letterSpacing: 1 })
                            color: ZaveStyle.ink
                        }
                        // The cue itself is read in the help panel.
                        ZaveHelpButton {
                            objectName: "listening.help"
                            title: "Listening prompt"
                            detail: shellView.shell.listeningCue
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        T.AbstractButton {
                            ZaveFocusRing { cornerRadius: 6 }
                            objectName: "listening.dismiss"
                            implicitWidth: 44
                            implicitHeight: 44
                            Accessible.role: Accessible.Button
                            Accessible.name: "Dismiss listening prompt"
                            onClicked: shellView.shell.clearListeningCue()
                            contentItem: ZaveSymbol {
                                name: "xmark"
                                size: 18
                                color: ZaveStyle.ink
                            }
                            background: Item {}
                        }
                    }
                }
            }

            // Each destination's page, and every screen it names, is made when it is first
            // shown: the shell names them by file only.
            Loader {
                id: page
                objectName: "destinationPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property url file: Qt.resolvedUrl(shellView.shell.destinationPage)
                // Pages made so far (a page costs a good part of a start: the tests watch it).
                property int pagesMade: 0
                onLoaded: ++pagesMade
                onFileChanged: setSource(file, {shell: shellView.shell})
                // The file's first value already set the source while the shell was made; a
                // second call would make the first page again.
                Component.onCompleted: if (!item) setSource(file, {shell: shellView.shell})
                Connections {
                    target: page.item
                    ignoreUnknownSignals: true
                    function onOpenTeacherLesson(lessonID) {
                        shellView.teacherLessonID = lessonID
                    }
                }
            }
        }

        // Named by file, as every part below that only some themes or moments show: what
        // the first frame never shows stays out of the types the start waits for.
        Loader {
            anchors.fill: parent
            active: ZaveStyle.isConsole
            source: "qrc:/qt/qml/Veltrane/Style/ZaveConsoleCabinet.qml"
        }
    }


    Rectangle {
        id: bottomInset
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: insetColumn.implicitHeight
        height: implicitHeight
        color: ZaveStyle.pageFace

        ColumnLayout {
            id: insetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Loader {
                objectName: "studentPanel"
                active: shellView.shell.showsStudentPanel
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: shellView.studentPanelHeight
                onActiveChanged: if (active) setSource(Qt.resolvedUrl("internal/StudentPanel.qml"), {shell: shellView.shell})
                Component.onCompleted: if (active && !item) setSource(Qt.resolvedUrl("internal/StudentPanel.qml"), {shell: shellView.shell})
                // Opened, the panel takes the keyboard: Tab goes on inside it.
                onLoaded: Qt.callLater(focusInside)
                function focusInside() {
                    if (!item)
                        return
                    const first = item.nextItemInFocusChain(true)
                    for (let at = first; at; at = at.parent) {
                        if (at === item) {
                            first.forceActiveFocus(Qt.TabFocusReason)
                            return
                        }
                    }
                }
            }
            DestinationRail {
                id: destinationRail
                shell: shellView.shell
                Layout.fillWidth: true
            }
        }
    }

    // The tool the sheet shows. It follows the session after the current event, so a screen
    // that closes its own sheet finishes its handler before the sheet goes.
    property string sheetTool
    onSheetToolChanged: {
        if (sheetTool !== "")
            sheetLayer.active = true
        if (sheetLayer.item)
            sheetLayer.item.showTool(sheetTool)
    }
    Component.onCompleted: followPresentedTool()
    function followPresentedTool() {
        sheetTool = shell.presentedTool
    }
    Connections {
        target: shellView.shell
        function onPresentedToolChanged() {
            Qt.callLater(shellView.followPresentedTool)
        }
    }

    // The tool sheet on screen, if any.
    readonly property Item toolSheet: sheetLayer.item && sheetLayer.item.visible ? sheetLayer.item.toolSheet : null
    // The tool sheet: over the window below its rail while a tool is presented (the tuner, which
    // has no rail, over it too). Another tool replaces it with a fresh sheet. The layer is made
    // when a tool is first presented.
    Loader {
        id: sheetLayer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: parent.top
        anchors.topMargin: shellView.toolSheet && shellView.toolSheet.currentTool === "tune" ? 0
                           : main.y + mainRail.y + mainRail.height
        active: false
        sourceComponent: Item {
            id: layer
            objectName: "sheetLayer"
            visible: shellView.sheetTool !== ""
            readonly property Item toolSheet: sheet.item
            function showTool(tool) {
                sheet.source = ""
                if (tool !== "")
                    sheet.setSource(Qt.resolvedUrl("ToolSheet.qml"),
                                    {shell: shellView.shell, tool: tool, presented: true, showsRail: false})
            }

            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: 0.4
            }
            // The page behind takes no input while the sheet is up.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
            // The tool's sheet, with the screens it names.
            Loader {
                id: sheet
                width: Math.min(layer.width, 900)
                height: layer.height - y
                x: (layer.width - width) / 2
                y: 12
            }
            // Help over the sheet takes Escape first.
            Shortcut {
                sequence: "Escape"
                enabled: layer.visible && !shellView.shell.hasErrorMessage
                         && !(ZaveHelpState.hasTopic && (ZaveHelpState.window === null || ZaveHelpState.window === shellView.Window.window))
                onActivated: shellView.shell.dismissTool()
            }
        }
    }

    Loader {
        anchors.fill: parent
        readonly property bool due: ZaveHelpState.hasTopic
        onDueChanged: make()
        Component.onCompleted: make()
        function make() {
            if (due && status === Loader.Null)
                source = "qrc:/qt/qml/Veltrane/Style/ZaveHelpOverlay.qml"
        }
    }

    Loader {
        anchors.fill: parent
        readonly property bool due: shellView.shell.hasErrorMessage
        onDueChanged: make()
        Component.onCompleted: make()
        function make() {
            if (due && status === Loader.Null)
                setSource(Qt.resolvedUrl("internal/ChangeUnavailableAlert.qml"), {shell: shellView.shell})
        }
    }

    // A teacher's saved lesson chosen in My Music's notebook: its wrap-up over the window,
    // made when first shown.
    property string teacherLessonID: ""
    onTeacherLessonIDChanged: if (teacherLessonID !== "") lessonSheet.make()
    Loader {
        id: lessonSheet
        // The sheet follows the chosen lesson and clears it when dismissed; nothing of that
        // is made before the sheet.
        function make() {
            if (status !== Loader.Null)
                return
            setSource(Qt.resolvedUrl("internal/TeacherLessonSheet.qml"),
                      {shell: shellView.shell, lessonID: shellView.teacherLessonID})
            if (!item)
                return
            item.lessonID = Qt.binding(() => shellView.teacherLessonID)
            item.dismissed.connect(() => shellView.teacherLessonID = "")
        }
    }
}
