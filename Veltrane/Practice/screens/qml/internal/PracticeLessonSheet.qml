import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The practice home page's lesson sheet, loaded by the page when first asked for: the
// student's lesson form, or the notice that it is unavailable.
PracticeSheet {
    id: lessonSheet
    // The home page, and its model for teacher mode and the settings read again on closing.
    property Item host
    property QtObject home

    objectName: "practice.lessonSheet"
    sheetName: "practice.lesson"
    session: host.session
    shown: host.teacherVisible && !home.teacherMode
    firstPage: host.myLesson ? host.myLesson : lessonUnavailable
    onDone: host.teacherVisible = false
    onDismissed: home.reloadSettings()

    Component {
        id: lessonUnavailable
        ZavePage {
            property string pageTitle: "My Lesson"
            ZaveUnavailableNotice {
                feature: "My lesson"
                Layout.fillWidth: true
            }
        }
    }
}
