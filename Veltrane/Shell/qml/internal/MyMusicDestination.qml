import QtQuick
import Veltrane.MyMusic
import Veltrane.Shell

// The MyMusic destination's page, made when the destination is first shown.
MyMusicPage {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
}
