import QtQuick
import Veltrane.Practice
import Veltrane.Shell

// The Practice destination's page, made when the destination is first shown.
ZavePracticeHomeView {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    storageStatus: Component {
        StorageBanner { session: host.shell.session }
    }
}
