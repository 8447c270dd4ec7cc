import QtQuick

// The teacher's material preview for a screen that offers materials of its own (the Harmony
// page's "Harmony → lesson"): made at the first preview, when the sheet loads from its file.
// Each preview works on the lesson being recorded at that moment, or the next lesson.
Item {
    id: previewHost
    property var material
    property bool shown: false
    signal dismissed()
    property QtObject sheet: null

    function show() {
        if (!sheet)
            return
        if (shown)
            sheet.lessonID = sheet.model.recordingLessonID
        sheet.shown = shown
    }
    onShownChanged: show()
    Component.onCompleted: {
        const component = Qt.createComponent("qrc:/qt/qml/Veltrane/TeacherScreens/TeacherMaterialPreview.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        const made = component.createObject(previewHost, { material: previewHost.material })
        if (!made)
            return
        made.material = Qt.binding(() => previewHost.material)
        made.dismissed.connect(previewHost.dismissed)
        sheet = made
        show()
    }
}
