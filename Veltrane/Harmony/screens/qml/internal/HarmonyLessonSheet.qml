import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Harmony

// Without the teacher's preview, the Harmony page's lesson sheet names the material and says it
// is not here yet; loaded at the first preview.
ZaveSheet {
    // The page's lesson materials.
    required property ZaveHarmonyLessonModel lessons

    objectName: "harmony.lessonPreview"
    title: lessons.previewTitle
    doneText: "Done"
    doneName: "harmony.lessonPreview.done"
    onClosed: lessons.closePreview()
    ZaveUnavailableNotice {
        feature: "Adding Harmony materials to lesson"
        Layout.fillWidth: true
        Layout.margins: 16
    }
}
