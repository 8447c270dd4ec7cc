import QtQuick
import Veltrane.ShellScreens

// The Rhythm destination's page, made when the destination is first shown.
RhythmPage {
    required property ZaveShellModel shell
    session: shell.session
}
