import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens
import Veltrane.TeacherScreens
import Veltrane.ShellScreens

// A lesson's progression: the harmony editor on the harmony the material brought.
ZavePage {
    id: lessonPage
    property QtObject session

    ZaveHarmonyEditor {
        session: lessonPage.session
        lessonBookmark: Component { TeacherBookmarkButton {} }
        lessonMaterialPreview: Component { TeacherPreviewHost {} }
        Layout.fillWidth: true
    }
}
