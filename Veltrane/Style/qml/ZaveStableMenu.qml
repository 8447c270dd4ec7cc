import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A chooser whose face is drawn by the app and whose menu is rebuilt only when its
// `signature` or its `options` change, so it never flickers while the screen re-renders.
// `options`: [{id, title, isSelected, accessibilityIdentifier?}]; a choice emits
// `selected(id)`. Make the signature with ZaveStyle.stableMenuSignature(key). The
// drawn label is hidden from accessibility: the button over it carries the texts.
Item {
    id: chooser
    property var options: []
    property string signature
    property string accessibilityLabel
    property string accessibilityValue
    property string accessibilityIdentifier
    default property alias label: labelHolder.data
    readonly property alias coordinator: coordinator
    // The popup, made on the first open; null until then.
    property ZaveMenu menu: null
    signal selected(string id)

    implicitWidth: labelHolder.childrenRect.width
    implicitHeight: labelHolder.childrenRect.height

    ZaveStableMenuCoordinator {
        id: coordinator
    }
    // The first menu is built once every field is set, not field by field.
    property bool complete: false
    function refresh() {
        if (complete)
            coordinator.update(signature, options)
    }
    onOptionsChanged: refresh()
    onSignatureChanged: refresh()
    Component.onCompleted: {
        complete = true
        refresh()
    }

    Item {
        id: labelHolder
        anchors.fill: parent
        enabled: false
        Accessible.ignored: true
    }

    T.AbstractButton {
        id: button
        objectName: chooser.accessibilityIdentifier
        anchors.fill: parent
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: chooser.accessibilityLabel
        readonly property string accessibleValue: chooser.accessibilityValue
        background: Item {}
        contentItem: Item {}
        // The popup and its items are made on the first open: a page holds many choosers
        // and most are never opened.
        onClicked: {
            if (!chooser.menu)
                chooser.menu = menuComponent.createObject(button)
            chooser.menu.open()
        }
        ZaveFocusRing { cornerRadius: 6 }

        Component {
            id: menuComponent
            ZaveMenu {
                id: menu
                objectName: "menu"
                y: button.height
                Instantiator {
                    model: coordinator.builtOptions
                    delegate: ZaveMenuItem {
                        required property var modelData
                        objectName: modelData.accessibilityIdentifier !== "" ? modelData.accessibilityIdentifier
                                                                              : "option." + modelData.id
                        text: modelData.title
                        checkable: true
                        checked: modelData.isSelected
                        // The handler is the chooser's at the moment of choosing. The menu closes
                        // first: a choice that changes the options rebuilds these rows, and a row
                        // removed while it is triggered never tells the menu to close.
                        onTriggered: {
                            const id = modelData.id
                            menu.dismiss()
                            chooser.selected(id)
                        }
                    }
                    onObjectAdded: (index, object) => menu.insertItem(index, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
            }
        }
    }
}
