import QtQuick
import Veltrane.Style

// The menu of a picker: one checkable row per choice, the current one checked. A choice is a
// title or an object with a `title` and, optionally, the `name` its row goes by.
ZaveMenu {
    id: menu
    property var model: []
    property int checkedIndex: -1
    signal chosen(int index)

    function titleAt(i) {
        const m = model[i]
        return typeof m === "string" ? m : (m && m.title !== undefined ? m.title : String(m))
    }

    Instantiator {
        model: menu.model ? menu.model.length : 0
        delegate: ZaveMenuItem {
            required property int index
            objectName: menu && menu.model[index] && menu.model[index].name ? menu.model[index].name : "choice." + index
            // A choice dropped when the list shrinks is re-read once more on its way out,
            // after its menu is gone.
            text: menu ? menu.titleAt(index) : ""
            checkable: true
            checked: menu ? index === menu.checkedIndex : false
            onTriggered: menu.chosen(index)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
