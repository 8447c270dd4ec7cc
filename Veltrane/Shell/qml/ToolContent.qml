import QtQuick
import Veltrane.Style
import Veltrane.Shell
import Veltrane.Transport
import Veltrane.MyMusic
import Veltrane.Drums
import Veltrane.Lenses
import Veltrane.Recording

// The screen of one tool. Tools whose screens come later show the title their bar carries
// and the notice that says so.
Loader {
    id: toolContent
    required property string tool
    // The sheet that shows it: screens open further tools and close through it.
    required property Item sheet
    required property ZaveShellModel shell

    objectName: "toolContent." + tool
    sourceComponent: {
        if (!shell.hasScreen(tool))
            return pending
        switch (tool) {
        case "allTools": return allTools
        case "about": return credits
        case "mixer": return mixer
        case "tempo": return tempo
        case "transport": return transport
        case "handoff": return handoff
        case "recorder": return recorder
        case "keyboard": return keyboard
        case "lenses":
        case "voicings": return chordLens
        default: return pending
        }
    }

    Component {
        id: allTools
        AllToolsView {
            shell: toolContent.shell
            navigateTool: function (toolName) { toolContent.sheet.navigate(toolName) }
            dismiss: function () { toolContent.sheet.dismiss() }
        }
    }
    Component {
        id: credits
        ZaveCreditsView {}
    }
    Component {
        id: mixer
        MixerView {
            session: toolContent.shell.session
            navigateTool: function (toolName) { toolContent.sheet.navigate(toolName) }
        }
    }
    Component {
        id: tempo
        TempoView { session: toolContent.shell.session }
    }
    Component {
        id: transport
        TransportView { session: toolContent.shell.session }
    }
    Component {
        id: handoff
        ZaveBatterloHandoffView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
        }
    }
    Component {
        id: recorder
        ZaveRecorderView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
        }
    }
    Component {
        id: keyboard
        ZaveKeyboardPage { session: toolContent.shell.session }
    }
    Component {
        id: chordLens
        ZaveLensView { session: toolContent.shell.session }
    }
    Component {
        id: pending
        ZavePage {
            objectName: "tool.pending"
            ZaveUnavailableNotice {
                feature: toolContent.shell.toolTitle(toolContent.tool)
            }
        }
    }
}
