import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ChartsScreens

// One open chart: the top bar (back to the library, title, in full screen play and stop, the
// reading-controls and full-screen switches), the reading controls, the save-state banner,
// the pages as the reader's state allows, and the page bar. It changes reading settings only
// through the session's chart edit and moves pages only through the reader.
Rectangle {
    id: surface
    property QtObject session
    property ZaveChartReaderModel model
    property bool fullScreen: false
    property var toggleFullScreen: function () {}
    // The save-state banner, made by the host (it sits above this folder).
    property Component storageStatus: null

    // View state, fresh whenever the surface is made.
    property string password
    property bool isShowingControls: false
    property bool isShowingMapping: false

    readonly property ZavePDFReaderModel reader: model ? model.reader : null
    readonly property string readerState: reader ? reader.stateName : "idle"
    readonly property color barInk: ZaveStyle.palette("#1B1F1D", 0x30312D, 0xD7CCB4)
    readonly property color panelColour: ZaveStyle.palette("#1B1F1D", 0x30312D, 0xD7CCB4)
    readonly property color panelInk: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)

    objectName: "chart.surface"
    color: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)

    function unlock() {
        const typed = surface.password
        surface.password = ""
        surface.model.unlock(typed)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "chart.topBar"
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            Layout.bottomMargin: 6

            MechanicalButtonStyle {
                objectName: "chart.library"
                visible: !surface.fullScreen
                symbol: "books.vertical"
                compact: true
                Accessible.name: "Chart library"
                // Later: the surface goes with the selection.
                onClicked: Qt.callLater(() => surface.model.showLibrary())
            }
            Text {
                objectName: "chart.title"
                text: surface.model ? surface.model.title : ""
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                color: surface.barInk
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "transport.primary"
                visible: surface.fullScreen
                symbol: surface.model && surface.model.isTransportRunning ? "pause.fill" : "play.fill"
                compact: true
                implicitWidth: Math.max(44, implicitContentWidth + leftPadding + rightPadding)
                Accessible.name: surface.model && surface.model.isTransportRunning ? "Pause music" : "Play music"
                onClicked: surface.model.isTransportRunning ? surface.model.stop() : surface.model.play()
            }
            MechanicalButtonStyle {
                objectName: "chart.stop"
                visible: surface.fullScreen
                symbol: "stop.fill"
                compact: true
                Accessible.name: "Stop music and release keys"
                onClicked: surface.model.stop()
            }
            MechanicalButtonStyle {
                objectName: "chart.controls"
                symbol: surface.isShowingControls ? "slider.horizontal.3" : "slider.horizontal.below.rectangle"
                compact: true
                Accessible.name: surface.isShowingControls ? "Hide reading controls" : "Show reading controls"
                onClicked: surface.isShowingControls = !surface.isShowingControls
            }
            MechanicalButtonStyle {
                objectName: "chart.fullScreen"
                symbol: surface.fullScreen ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right"
                compact: true
                Accessible.name: surface.fullScreen ? "Exit full screen" : "Full screen"
                // Later: this surface goes when the presentation changes.
                onClicked: Qt.callLater(() => surface.toggleFullScreen())
            }
        }

        Rectangle {
            objectName: "chart.controlsPanel"
            visible: surface.isShowingControls
            color: surface.panelColour
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(160, controlsColumn.implicitHeight + 24)

            ZaveOverflowScroller {
                id: controlsScroller
                objectName: "scroller"
                anchors.fill: parent
                contentHeight: controlsColumn.implicitHeight + 24

                ColumnLayout {
                    id: controlsColumn
                    x: 12
                    y: 12
                    width: controlsScroller.width - 24
                    spacing: 6

                    ZaveControlGroup {
                        stacksAtLargeText: true
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                        ZaveMenuStyle {
                            objectName: "chart.readingMode"
                            model: ["Scroll", "Swipe"]
                            currentIndex: surface.model && surface.model.mode === "Swipe" ? 1 : 0
                            Accessible.name: "Reading mode: " + (surface.model ? surface.model.mode : "")
                            onPressed: surface.model.stopAutoScroll()
                            onActivated: index => surface.model.chooseMode(index === 1 ? "Swipe" : "Scroll")
                        }
                        ZaveMenuStyle {
                            objectName: "chart.appearance"
                            model: ["Paper", "Dim", "Dark"]
                            currentIndex: surface.model ? ["Paper", "Dim", "Dark"].indexOf(surface.model.appearance) : 0
                            Accessible.name: "Appearance: " + (surface.model ? surface.model.appearance : "")
                            onActivated: index => surface.model.chooseAppearance(["Paper", "Dim", "Dark"][index])
                        }
                        ZaveHelpButton {
                            objectName: "chart.readerHelp"
                            title: "Chart reader"
                            detail: "Zoom with Ctrl and the wheel, or + and −. Scroll reads continuously; Swipe turns pages: drag sideways or press the arrow keys. Paper, Dim and Dark change how the chart looks. Auto-scroll moves the page at your chosen speed; hold it with the mouse to pause.\n\nFull screen gives the chart more zave. Page / bar links lets you connect pages to measures yourself, then follow those links during playback. It does not read notes or find bars automatically."
                            onPressed: surface.model.stopAutoScroll()
                        }
                    }

                    ColumnLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        MechanicalButtonStyle {
                            objectName: "chart.autoScroll"
                            text: "Auto-scroll"
                            symbol: surface.reader && surface.reader.isAutoScrolling ? "pause.fill" : "play.fill"
                            active: surface.reader ? surface.reader.isAutoScrolling : false
                            compact: true
                            enabled: surface.readerState === "ready"
                            Accessible.name: surface.reader && surface.reader.isAutoScrolling ? "Pause auto-scroll" : "Start auto-scroll"
                            onClicked: surface.model.toggleAutoScroll()
                        }
                        RowLayout {
                            spacing: 8
                            Layout.fillWidth: true
                            TintedSlider {
                                objectName: "chart.speed"
                                from: 4
                                to: 80
                                stepSize: 1
                                snapMode: TintedSlider.SnapAlways
                                value: surface.model ? surface.model.pointsPerSecond : 18
                                Layout.fillWidth: true
                                Accessible.name: "Auto-scroll speed"
                                Accessible.description: Math.round(value) + " points per second"
                                onMoved: surface.model.setSpeed(value)
                            }
                            Text {
                                objectName: "chart.speedValue"
                                text: surface.model ? Math.round(surface.model.pointsPerSecond) : ""
                                font: ZaveStyle.textStyleFont("caption", -1, true)
                                color: surface.panelInk
                            }
                        }
                    }

                    ZaveControlGroup {
                        stacksAtLargeText: true
                        Layout.fillWidth: true
                        MechanicalButtonStyle {
                            objectName: "chart.links"
                            text: "Link page / bar"
                            compact: true
                            enabled: surface.readerState === "ready"
                            onClicked: {
                                surface.model.stopAutoScroll()
                                surface.isShowingMapping = true
                            }
                        }
                        MechanicalButtonStyle {
                            objectName: "chart.follow"
                            text: surface.model && surface.model.followsMappedPages ? "Following pages" : "Follow mapped pages"
                            active: surface.model ? surface.model.followsMappedPages : false
                            compact: true
                            enabled: surface.model ? surface.model.hasUsableLink : false
                            onClicked: surface.model.toggleFollow()
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "chart.storageStatus"
            active: surface.storageStatus !== null && surface.model !== null && surface.model.showsStorageStatus
            visible: active
            sourceComponent: surface.storageStatus
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
        }

        Item {
            objectName: "chart.content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ColumnLayout {
                objectName: "chart.opening"
                visible: surface.readerState === "idle" || surface.readerState === "loading"
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 120
                    implicitHeight: 4
                    radius: 2
                    color: ZaveStyle.rule
                    Rectangle {
                        width: 36
                        height: parent.height
                        radius: 2
                        color: ZaveStyle.actionTint
                        SequentialAnimation on x {
                            running: parent.visible && surface.visible
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: 84; duration: 700 }
                            NumberAnimation { from: 84; to: 0; duration: 700 }
                        }
                    }
                }
                Text {
                    text: "Opening PDF\u2026"
                    textFormat: Text.PlainText
                    font: ZaveStyle.bodyFont(-1)
                    color: surface.barInk
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            ColumnLayout {
                visible: surface.readerState === "failed"
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12
                Text {
                    objectName: "chart.failure"
                    text: surface.reader ? surface.reader.failureText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ZaveStyle.bodyFont(-1)
                    color: surface.barInk
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "chart.retry"
                    text: "Retry"
                    onClicked: surface.model.retry()
                }
            }

            ColumnLayout {
                visible: surface.readerState === "locked"
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12
                Text {
                    text: "Password-protected PDF"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: surface.barInk
                    Accessible.role: Accessible.Heading
                }
                ChartTextField {
                    objectName: "chart.password"
                    placeholderText: "PDF password"
                    echoMode: TextInput.Password
                    text: surface.password
                    onTextEdited: surface.password = text
                    onAccepted: surface.unlock()
                    Layout.fillWidth: true
                    Layout.maximumWidth: 360
                }
                MechanicalButtonStyle {
                    objectName: "chart.openPDF"
                    text: "Open PDF"
                    enabled: surface.password !== ""
                    onClicked: surface.unlock()
                }
                Text {
                    objectName: "chart.passwordError"
                    visible: surface.reader !== null && surface.reader.passwordError !== null
                             && surface.reader.passwordError !== undefined
                    text: visible ? surface.reader.passwordError : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ZaveStyle.textStyleFont("subheadline", -1)
                    color: surface.barInk
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                anchors.fill: parent
                visible: surface.readerState === "ready"
                color: "white"

                ZavePDFCanvas {
                    id: canvas
                    objectName: "chart.canvas"
                    anchors.fill: parent
                    reader: surface.reader
                    mode: surface.model ? surface.model.mode : "Scroll"
                    appearance: surface.model ? surface.model.appearance : "Paper"
                    pointsPerSecond: surface.model ? surface.model.pointsPerSecond : 18
                    Accessible.role: Accessible.Graphic
                    Accessible.name: surface.model ? surface.model.title : "PDF"
                    onPageShown: page => surface.model.canvasShowsPage(surface.model.chartID, page)
                    onAutoScrollFinished: surface.model.stopAutoScroll()
                    ZaveFocusRing { target: canvas }
                }
                Rectangle {
                    objectName: "chart.dimVeil"
                    anchors.fill: parent
                    visible: surface.model !== null && surface.model.appearance === "Dim"
                    color: "black"
                    opacity: 0.3
                    Accessible.ignored: true
                }
            }
        }

        RowLayout {
            objectName: "chart.pageBar"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            MechanicalButtonStyle {
                objectName: "chart.previous"
                symbol: "chevron.left"
                compact: true
                enabled: surface.model ? surface.model.canGoPrevious : false
                Accessible.name: "Previous page"
                onClicked: surface.model.previousPage()
            }
            Item { Layout.fillWidth: true }
            MechanicalButtonStyle {
                objectName: "chart.page"
                hasFlatFace: false
                text: surface.model ? surface.model.pageLabel : ""
                // On the consoles the number sits on a keycap, in the key's own ink.
                foreground: ZaveStyle.isOriginal ? surface.barInk : ZaveStyle.ink
                font: ZaveStyle.textStyleFont("subheadline", -1, true)
                enabled: surface.model ? surface.model.isReady : false
                implicitWidth: Math.max(72, implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: 44
                Accessible.name: surface.model ? surface.model.pageAccessibleName : "No page"
                Accessible.description: surface.model ? surface.model.pageAccessibleValue : ""
                onClicked: {
                    jumpField.text = surface.reader ? String(surface.reader.pageIndex + 1) : ""
                    surface.model.stopAutoScroll()
                    pageJump.open()
                }
            }
            Item { Layout.fillWidth: true }
            MechanicalButtonStyle {
                objectName: "chart.next"
                symbol: "chevron.right"
                compact: true
                enabled: surface.model ? surface.model.canGoNext : false
                Accessible.name: "Next page"
                onClicked: surface.model.nextPage()
            }
        }
    }

    ChartDialog {
        id: pageJump
        objectName: "chart.jump"
        title: "Go to page"
        message: surface.model ? surface.model.pageRangeText : ""
        onOpened: jumpField.forceActiveFocus()
        ChartTextField {
            id: jumpField
            objectName: "chart.jump.field"
            placeholderText: "Page"
            inputMethodHints: Qt.ImhDigitsOnly
            Layout.fillWidth: true
            onAccepted: goButton.clicked()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            MechanicalButtonStyle {
                objectName: "chart.jump.cancel"
                text: "Cancel"
                onClicked: pageJump.close()
            }
            MechanicalButtonStyle {
                id: goButton
                objectName: "chart.jump.go"
                text: "Go"
                onClicked: {
                    surface.model.jumpTo(jumpField.text)
                    pageJump.close()
                }
            }
        }
    }

    Loader {
        id: mapping
        objectName: "chart.mappingHost"
        active: surface.isShowingMapping
        anchors.fill: parent
        z: 10
        sourceComponent: ZaveChartMappingView {
            session: surface.session
            chartID: surface.model ? surface.model.chartID : ""
            reader: surface.reader
            storageStatus: surface.storageStatus
            dismiss: function () { surface.isShowingMapping = false }
        }
    }
}
