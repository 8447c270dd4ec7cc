import QtQuick

// Keeps the keyboard's control in view: when focus moves (other than by a click) to an item
// inside `flickable`'s content that lies wholly or partly outside the visible part, the
// flickable scrolls just far enough to show it (its top first when it is taller than the view
// and out of sight).
Item {
    id: reveal
    property Flickable flickable
    // Room left between the control and the view's edge.
    property real margin: 12
    readonly property Item focused: Window.activeFocusItem

    width: 0
    height: 0
    onFocusedChanged: show(focused)

    function show(item) {
        const view = reveal.flickable
        if (!item || !view || !item.visible || view.contentHeight <= view.height)
            return
        // A control the pointer pressed stays put: moving the page then moves it from under
        // the pointer before the release, and the click lands beside it or not at all.
        if (item.focusReason === Qt.MouseFocusReason)
            return
        let inside = false
        for (let up = item.parent; up; up = up.parent) {
            if (up === view.contentItem) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const at = item.mapToItem(view.contentItem, 0, 0)
        // A control taller than the view that already shows in part (a long text being
        // clicked into) stays where it is.
        if (item.height + 2 * reveal.margin > view.height && at.y < view.contentY + view.height
                && at.y + item.height > view.contentY)
            return
        const top = at.y - reveal.margin
        const bottom = at.y + item.height + reveal.margin
        let y = view.contentY
        if (bottom > y + view.height)
            y = bottom - view.height
        if (top < y)
            y = top
        const lowest = view.originY
        const highest = view.originY + view.contentHeight - view.height
        y = Math.max(lowest, Math.min(highest, y))
        if (y !== view.contentY) {
            view.cancelFlick()
            view.contentY = y
        }
    }
}
