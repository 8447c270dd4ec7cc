import QtQuick
import QtQuick.Controls.Basic

// Scrolls its content only when it is taller than the room given, and then shows the bar
// for good, so a clipped text is plain to see. Set contentHeight from the content.
Flickable {
    id: scroller
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    clip: true
    ScrollBar.vertical: ScrollBar {
        policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
