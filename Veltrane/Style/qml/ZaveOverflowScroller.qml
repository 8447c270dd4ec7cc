import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// Scrolls its content only when it is taller than the room given, and then shows the bar
// for good, so a clipped text is plain to see. Set contentHeight from the content.
Flickable {
    id: scroller
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    clip: true
    T.ScrollBar.vertical: ZaveScrollBar {
        policy: scroller.interactive ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
    }
    // Tab never leaves the keyboard on a control out of view.
    ZaveFocusReveal { flickable: scroller }
}
