import QtQuick
import Veltrane.MyMusicScreens
import Veltrane.ShellScreens

// The MyMusic destination's page, made when the destination is first shown.
MyMusicPage {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
}
