import QtQuick
import Veltrane.Style
import Veltrane.HarmonyScreens
import Veltrane.TeacherScreens

// A lesson's circle: the circle of fifths on the harmony the material brought.
ZavePage {
    id: lessonPage
    property QtObject session

    ZaveCircleView {
        session: lessonPage.session
        lessonBookmark: Component { TeacherBookmarkButton {} }
    }
}
