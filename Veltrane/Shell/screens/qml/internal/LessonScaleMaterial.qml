import QtQuick
import Veltrane.Style
import Veltrane.LensesScreens
import Veltrane.TeacherScreens

// A lesson's scale: the scale lens, started on the material's view.
ZavePage {
    id: lessonPage
    property QtObject session
    property var material

    ZaveScaleLensPanel {
        session: lessonPage.session
        initialCollection: "Major"
        // Read once: the panel keeps the lesson's view from then on.
        initialTarget: lessonPage.material
        lessonBookmark: Component { TeacherBookmarkButton {} }
    }
}
