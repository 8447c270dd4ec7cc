import QtQuick
import Veltrane.Style
import Veltrane.Drums
import Veltrane.Guitar
import Veltrane.Lenses
import Veltrane.Teacher

// The tool that plays a shared lesson's practice material, on the session the material was
// just applied to. Tools whose screens come later say so.
Loader {
    id: content
    required property QtObject session
    // "scaleLens", "lenses", "circle", "progression", "strum" or "rhythm".
    required property string tool
    required property bool keyboardFirst
    // The title a tool still to come is shown under.
    required property string pendingTitle

    objectName: "lesson.material." + tool
    // While the sheet closes the host's values go before the tool does: the tools keep
    // what they had rather than read them as undefined.
    sourceComponent: tool === "strum" ? strum : tool === "lenses" ? chordLens : tool === "rhythm" ? rhythm : pending

    Component {
        id: strum
        ZaveStrumView {
            session: content.session ?? null
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: chordLens
        ZaveLensView {
            // Inside a page `content` names the page's own children (its default property),
            // so the host is reached as the parent the loader gives the page.
            session: parent ? parent.session ?? null : null
            initialKeyboard: parent ? parent.keyboardFirst === true : false
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: rhythm
        RhythmView { session: content.session ?? null }
    }
    Component {
        id: pending
        ZavePage {
            objectName: "tool.pending"
            ZaveUnavailableNotice { feature: content.pendingTitle ?? "" }
        }
    }
}
