import QtQuick

// The teacher's material preview for a screen that offers materials of its own (the Harmony
// page's "Harmony → lesson"): made at the first preview, when the sheet loads from its file.
Item {
    id: previewHost
    property var material
    property bool shown: false
    signal dismissed()
    Component.onCompleted: {
        const component = Qt.createComponent("qrc:/qt/qml/Veltrane/Teacher/TeacherMaterialPreview.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        const sheet = component.createObject(previewHost, {
            material: previewHost.material,
            shown: previewHost.shown
        })
        if (!sheet)
            return
        sheet.material = Qt.binding(() => previewHost.material)
        sheet.shown = Qt.binding(() => previewHost.shown)
        sheet.dismissed.connect(previewHost.dismissed)
    }
}
