import QtQuick
import Veltrane.Style

// A row of controls that becomes a column when the row does not fit its width; with
// `stacksAtLargeText` it is always the column from xxxLarge text up.
Item {
    id: group
    property bool stacksAtLargeText: false
    default property alias content: grid.data
    readonly property real rowWidth: {
        let total = 0
        let shown = 0
        for (let i = 0; i < grid.children.length; ++i) {
            const child = grid.children[i]
            if (!child.visible)
                continue
            total += child.implicitWidth
            ++shown
        }
        return total + Math.max(0, shown - 1) * grid.spacing
    }
    readonly property bool stacked: (stacksAtLargeText && ZaveStyle.largeText) || rowWidth > width

    implicitWidth: rowWidth
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        objectName: "controls"
        spacing: 8
        columns: group.stacked ? 1 : Math.max(1, children.length)
        verticalItemAlignment: Grid.AlignVCenter
        horizontalItemAlignment: Grid.AlignLeft
    }
}
