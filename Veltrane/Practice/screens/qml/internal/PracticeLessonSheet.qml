import QtQuick
import Veltrane.Style

// The practice home page's lesson sheet, loaded by the page when first asked for: the
// student's lesson screen its host hands over.
PracticeSheet {
    id: lessonSheet
    // The home page, and its model for teacher mode and the settings read again on closing.
    property Item host
    property QtObject home

    objectName: "practice.lessonSheet"
    sheetName: "practice.lesson"
    session: host.session
    shown: host.teacherVisible && !home.teacherMode
    firstPage: host.myLesson
    onDone: host.teacherVisible = false
    // After the current change: a sheet closed by a change of teacher mode is still working out
    // `shown` when it has gone, and reading the settings then would change it again.
    onDismissed: Qt.callLater(home.reloadSettings)
}
