import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// The "Audio & stems" tool: import, the status of imports and inspections, the split section
// and the audio library, or the selected stem project.
ZavePage {
    id: page
    property QtObject session
    // The storage banner and the original share control, handed in by the shell.
    property Component storageStatus
    property Component originalShare
    // The separation panel and the stem project editor, handed in by the shell; each is given
    // the session, and the editor the selected project's id.
    property Component separationPanel
    property Component projectEditor
    property bool browsing: false
    // The project the editor shows; a new one makes a fresh editor.
    property string editorProjectID: workspaceModel.selectedProjectID
    readonly property ZaveAudioWorkspaceModel workspace: workspaceModel

    objectName: "audio.workspace"

    ZaveAudioWorkspaceModel {
        id: workspaceModel
        session: page.session
        onSelectedProjectChanged: {
            page.browsing = false
            page.editorProjectID = workspaceModel.selectedProjectID
        }
    }

    RowLayout {
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "audio.workspace.browse"
            visible: workspaceModel.hasSelectedProject
            text: page.browsing ? "Return to project" : "Recordings & projects"
            compact: true
            onClicked: page.browsing = !page.browsing
        }
        Item { Layout.fillWidth: true }
        ZaveHelpButton {
            objectName: "audio.workspace.help"
            title: "Audio & stems"
            detail: "Import a recording to play along or split it into vocals, drums, bass and other. Splitting happens on this device and opens a practice project. Keep the app open until it finishes. Recordings up to 30 minutes can be split.\n\nIn a project, mute the part you want to play or solo one to study it. Set a loop under Practice range. To use stem files you already have, import them, choose New stems project and add the tracks."
        }
    }
    Loader {
        active: workspaceModel.hasStorageMessage && page.storageStatus !== null
        visible: active
        sourceComponent: page.storageStatus
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: workspaceModel.isImporting
        spacing: 8
        Layout.fillWidth: true
        T.ProgressBar {
            id: progress
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     implicitContentHeight + topPadding + bottomPadding)
            objectName: "audio.workspace.progress"
            from: 0
            to: 1
            value: workspaceModel.progress
            Layout.fillWidth: true
            Accessible.name: "Import progress"
            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: ZaveStyle.rule
            }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: progress.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: ZaveStyle.actionTint
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "audio.workspace.cancel"
            text: "Cancel inspection / remaining imports"
            compact: true
            onClicked: workspaceModel.cancelImport()
        }
    }
    Text {
        objectName: "audio.status"
        visible: workspaceModel.hasStatus
        text: workspaceModel.status
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Repeater {
        model: page.editorProjectID !== "" && page.projectEditor !== null ? [page.editorProjectID] : []
        delegate: Loader {
            required property string modelData
            visible: workspaceModel.hasSelectedProject && !page.browsing
            sourceComponent: page.projectEditor
            Layout.fillWidth: true
            onLoaded: {
                item.session = page.session
                item.projectID = modelData
            }
        }
    }
    ColumnLayout {
        visible: !workspaceModel.hasSelectedProject || page.browsing
        spacing: 12
        Layout.fillWidth: true

        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "audio.workspace.import"
                text: "Import audio"
                enabled: !workspaceModel.busy
                onClicked: chooser.open()
            }
            MechanicalButtonStyle {
                objectName: "audio.workspace.new"
                text: "New stems project"
                compact: true
                enabled: !workspaceModel.busy
                onClicked: {
                    workspaceModel.newProject()
                    page.browsing = false
                }
            }
        }
        ZaveSection {
            objectName: "audio.workspace.split"
            visible: workspaceModel.showsSplit
            title: "Split a recording"
            Layout.fillWidth: true
            Loader {
                active: page.separationPanel !== null
                sourceComponent: page.separationPanel
                Layout.fillWidth: true
                onLoaded: item.session = Qt.binding(function () { return page.session })
            }
        }
        Text {
            objectName: "audio.workspace.empty"
            visible: !workspaceModel.showsSplit
            text: "Import a song to play along or separate it into four stems."
            textFormat: Text.PlainText
            font: ZaveStyle.bodyFont(Font.Normal)
            color: LibraryPalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ZaveAudioLibraryContent {
            session: page.session
            originalShare: page.originalShare
            storageStatus: page.storageStatus
            openProject: function (id) {
                workspaceModel.openProject(id)
                page.browsing = false
            }
            Layout.fillWidth: true
        }
    }

    ZaveFileChooser {
        id: chooser
        objectName: "audio.workspace.chooser"
        title: "Import audio"
        multiple: true
        nameFilters: ["Audio files (*.wav *.wave *.aif *.aiff *.aifc *.flac *.mp3 *.m4a *.aac *.mp4 *.ogg *.oga *.caf)", "All files (*)"]
        onPickedFiles: files => workspaceModel.importFiles(files)
    }
}
