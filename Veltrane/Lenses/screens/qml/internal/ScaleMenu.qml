import QtQuick
import Veltrane.Style

// The pop-up list of one scale-lens menu. `options`: [{id, title, isSelected?,
// accessibilityIdentifier?, header?}], or a function giving them; a header row names the
// section under it and takes no choice. Choosing a row emits `chosen(id)` and closes the menu.
ZaveMenu {
    id: menu
    // A function is only called when the menu opens, so a lens change never works out rows
    // nobody is looking at.
    property var options: []
    signal chosen(string id)

    // The rows are made when the menu opens, not on every change of what they would list.
    property var shownOptions: []
    onAboutToShow: shownOptions = typeof options === "function" ? options() : options
    onClosed: shownOptions = []

    Instantiator {
        model: menu.shownOptions
        delegate: ZaveMenuItem {
            required property var modelData
            objectName: modelData.accessibilityIdentifier ? modelData.accessibilityIdentifier : "option." + modelData.id
            text: modelData.title
            enabled: !modelData.header
            checkable: !modelData.header
            checked: !!modelData.isSelected
            onTriggered: {
                // Closing drops this row; what the handler needs is taken first.
                const id = modelData.id
                const owner = menu
                owner.close()
                owner.chosen(id)
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
