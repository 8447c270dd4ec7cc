import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Guitar
import Veltrane.Harmony
import Veltrane.Lenses
import Veltrane.Teacher

// The tool that plays a shared lesson's practice material, on the session the material was
// just applied to.
Loader {
    id: lessonContent
    required property QtObject session
    // "scaleLens", "lenses", "circle", "progression", "strum" or "rhythm".
    required property string tool
    required property bool keyboardFirst
    // The material itself: the scale lens starts on it.
    property var material

    objectName: "lesson.material." + tool
    // While the sheet closes the host's values go before the tool does: the tools keep
    // what they had rather than read them as undefined.
    sourceComponent: {
        switch (tool) {
        case "strum": return strum
        case "rhythm": return rhythm
        case "scaleLens": return scaleLens
        case "circle": return circle
        case "progression": return progression
        default: return chordLens
        }
    }

    Component {
        id: strum
        ZaveStrumView {
            session: lessonContent.session ?? null
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: chordLens
        ZaveLensView {
            session: lessonContent.session ?? null
            initialKeyboard: lessonContent.keyboardFirst === true
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: rhythm
        RhythmPage { session: lessonContent.session ?? null }
    }
    Component {
        id: scaleLens
        ZavePage {
            ZaveScaleLensPanel {
                session: lessonContent.session ?? null
                initialCollection: "Major"
                // Read once: the panel keeps the lesson's view from then on.
                initialTarget: lessonContent.material
                lessonBookmark: Component { TeacherBookmarkButton {} }
            }
        }
    }
    Component {
        id: circle
        ZavePage {
            ZaveCircleView {
                session: lessonContent.session ?? null
                lessonBookmark: Component { TeacherBookmarkButton {} }
            }
        }
    }
    Component {
        id: progression
        ZavePage {
            ZaveHarmonyEditor {
                session: lessonContent.session ?? null
                lessonBookmark: Component { TeacherBookmarkButton {} }
                lessonMaterialPreview: Component { TeacherPreviewHost {} }
                Layout.fillWidth: true
            }
        }
    }
}
