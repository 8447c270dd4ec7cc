import QtQuick

// A shared lesson's practice material, named by file: the tool screens LessonMaterialContent
// names load when a material is first opened, not with the screen that offers it.
Loader {
    id: slot
    property QtObject session
    property string tool
    property bool keyboardFirst
    property var material

    Component.onCompleted: setSource(Qt.resolvedUrl("LessonMaterialContent.qml"), {
        session: slot.session,
        tool: slot.tool,
        keyboardFirst: slot.keyboardFirst,
        material: slot.material
    })
    // Handed over as they are at creation, then kept in step.
    onLoaded: {
        item.session = Qt.binding(() => slot.session)
        item.tool = Qt.binding(() => slot.tool)
        item.keyboardFirst = Qt.binding(() => slot.keyboardFirst)
        item.material = Qt.binding(() => slot.material)
    }
}
