import QtQuick
import Veltrane.Style

// The pop-up list of one scale-lens menu. `options`: [{id, title, isSelected?,
// accessibilityIdentifier?, header?}]; a header row names the section under it and takes no
// choice. Choosing a row emits `chosen(id)` and closes the menu.
ZaveMenu {
    id: menu
    property var options: []
    signal chosen(string id)

    Instantiator {
        model: menu.options
        delegate: ZaveMenuItem {
            required property var modelData
            objectName: modelData.accessibilityIdentifier ? modelData.accessibilityIdentifier : "option." + modelData.id
            text: modelData.title
            enabled: !modelData.header
            checkable: !modelData.header
            checked: !!modelData.isSelected
            // Closed before the choice lands: the choice rebuilds these rows.
            onTriggered: {
                const id = modelData.id
                menu.close()
                menu.chosen(id)
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
