import QtQuick
import Veltrane.TeacherScreens
import Veltrane.ShellScreens

// The students panel under the shell's page, made when it is first shown.
TeacherWorkspace {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    onDone: host.shell.showsStudentPanel = false
}
