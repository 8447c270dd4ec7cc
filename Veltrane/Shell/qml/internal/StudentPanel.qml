import QtQuick
import Veltrane.Teacher
import Veltrane.Shell

// The students panel under the shell's page, made when it is first shown.
TeacherWorkspace {
    id: host
    required property ZaveShellModel shell
    session: host.shell.session
    onDone: host.shell.showsStudentPanel = false
}
