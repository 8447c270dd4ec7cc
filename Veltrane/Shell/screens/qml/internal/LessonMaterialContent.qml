import QtQuick
import Veltrane.Style
import Veltrane.GuitarScreens
import Veltrane.LensesScreens
import Veltrane.TeacherScreens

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

    // The Harmony tools load from their files when a material of theirs is opened.
    component ByFile: Loader {
        id: byFile
        property QtObject session
        property string file
        property var initial: ({})
        Component.onCompleted: setSource(Qt.resolvedUrl(file), initial)
        onLoaded: item.session = Qt.binding(() => byFile.session)
    }
    Component {
        id: scaleLens
        ByFile {
            session: lessonContent.session ?? null
            file: "LessonScaleMaterial.qml"
            initial: ({ session: lessonContent.session ?? null, material: lessonContent.material })
        }
    }
    Component {
        id: circle
        ByFile {
            session: lessonContent.session ?? null
            file: "LessonCircleMaterial.qml"
            initial: ({ session: lessonContent.session ?? null })
        }
    }
    Component {
        id: progression
        ByFile {
            session: lessonContent.session ?? null
            file: "LessonProgressionMaterial.qml"
            initial: ({ session: lessonContent.session ?? null })
        }
    }
}
