import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherSetup

// The companion's main window: what it is for, the status line, the connect and check rows,
// and the three setup steps that Setup & repair shows or hides. It also owns the connection-code
// window, the install question and the chooser of where the connection file goes.
Item {
    id: view
    property Companion companion

    // 640 wide and as tall as the guide needs at the standard text size; larger text takes a
    // window as much larger as its text.
    readonly property real textScale: Math.max(1, ZaveStyle.body.pixelSize
        / ZaveStyleResolver.font("text", ZaveStyle.theme, "large", 16, "body", -1, false).pixelSize)
    implicitWidth: Math.round(640 * textScale)
    implicitHeight: Math.round((companion ? companion.windowHeight : 350) * textScale)

    ZaveConsolePanelFace {
        objectName: "panelFace"
        anchors.fill: parent
    }

    ZaveOverflowScroller {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 24
        anchors.bottomMargin: 24
        contentHeight: column.implicitHeight

        ColumnLayout {
            id: column
            // Clear of the scroll bar when there is one.
            width: scroller.width - (scroller.interactive ? 16 : 0)
            spacing: 14

            Text {
                objectName: "heading"
                text: "Local lesson AI"
                textFormat: Text.PlainText
                font: ZaveStyle.heading(24, "title2")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "summary"
                text: "English lesson wrap-ups on your computer. Your recordings and student notes stay on your devices."
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.name: text
            }
            CompanionSpinner {
                objectName: "activity"
                running: view.companion ? view.companion.busy : false
                visible: running
            }
            Text {
                id: statusLine
                objectName: "status"
                text: view.companion ? view.companion.status : ""
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                // Four lines, as many as the largest text sizes need.
                maximumLineCount: ZaveStyle.largeText ? 12 : 4
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flow {
                spacing: 10
                Layout.fillWidth: true
                ZavePrimaryButton {
                    limitsText: false
                    objectName: "connectComputer"
                    text: "Connect this computer"
                    enabled: view.companion ? view.companion.canConnect : false
                    onClicked: view.companion.connectThisComputer()
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "connectDevice"
                    text: "Connect another computer"
                    enabled: view.companion ? view.companion.canConnect : false
                    onClicked: view.companion.pair()
                }
            }
            Flow {
                spacing: 10
                Layout.fillWidth: true
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "checkConnection"
                    text: "Check connection"
                    onClicked: view.companion.check()
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "guideToggle"
                    text: view.companion && view.companion.guideShown ? "Hide setup & repair" : "Setup & repair"
                    onClicked: view.companion.toggleGuide()
                }
            }
            ColumnLayout {
                objectName: "guide"
                visible: view.companion ? view.companion.guideShown : false
                spacing: 10
                Layout.fillWidth: true
                Layout.maximumWidth: Math.round(584 * view.textScale)

                SetupStep {
                    objectName: "step1"
                    text: "1 · Prepare your computer\nInstall LM Studio and Tailscale. In LM Studio, load an instruction model, set a 32K context and start the local server on port 1234. In Tailscale, sign in and enable HTTPS."
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "getModel"
                        text: "Get LM Studio"
                        onClicked: view.companion.modelHelp()
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "getNetwork"
                        text: "Get Tailscale"
                        onClicked: view.companion.networkHelp()
                    }
                }
                SetupStep {
                    objectName: "step2"
                    text: "2 · Install and check\nPython is included. Install the local speech engine, then run the synthetic test. Your existing students, notes and pairing are preserved."
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "installEngine"
                        text: "Install local engine…"
                        onClicked: view.companion.install()
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "testWrapUp"
                        text: "Test synthetic wrap-up"
                        onClicked: view.companion.test()
                    }
                }
                SetupStep {
                    objectName: "step3"
                    text: "3 · Connect\nChoose Connect this computer, then confirm in Veltrane. Connect each other computer separately, with Tailscale signed in on that computer. Keep the computer awake while processing a lesson."
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "restartService"
                        text: "Restart local service"
                        onClicked: view.companion.start()
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        id: installQuestion
        objectName: "installConfirm"
        title: "Install the private local engine?"
        message: "First complete step 1: a loaded instruction model in LM Studio on port 1234, and Tailscale HTTPS. Downloads about 700 MB of speech software and a pinned model; needs 4 GB free. Installs only in your user account and starts the service at sign-in. An existing teacher setup is preserved. No student recordings leave your devices."
        actionText: "Install"
        actionObjectName: "installConfirmAction"
        cancelObjectName: "installConfirmCancel"
        onConfirmed: view.companion.installConfirmed()
    }

    ConnectionWindow {
        id: connectionWindow
        objectName: "connectionWindow"
        companion: view.companion
    }

    // Where the connection file goes, above the connection-code window while that shows: the
    // dated name, in the folder the companion offers (the one last saved to, across runs).
    ZaveFileChooser {
        id: sharePicker
        objectName: "sharePicker"
        property url offeredFolder
        title: "Save connection file"
        saving: true
        nameFilters: ["JSON files (*.json)"]
        defaultSuffix: "json"
        folder: offeredFolder
        host: connectionWindow.visible ? connectionWindow.contentItem : null
        onPicked: file => view.companion.saveShare(file)
    }

    Connections {
        target: view.companion
        function onInstallConfirmationWanted() { installQuestion.open() }
        function onShareTargetWanted(folder, suggestedName) {
            sharePicker.offeredFolder = folder
            sharePicker.suggestedName = suggestedName
            sharePicker.open()
        }
    }
}
