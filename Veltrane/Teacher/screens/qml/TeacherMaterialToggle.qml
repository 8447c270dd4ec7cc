import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// A tool's current content as a lesson material: whether it is included in the lesson being
// recorded (or the next lesson), and the button that adds or removes it.
ColumnLayout {
    id: toggle
    property string title
    property var target
    property QtObject store

    spacing: 10

    TeacherMaterialToggleModel {
        id: model
        title: toggle.title
        target: toggle.target
        store: toggle.store
    }

    RowLayout {
        objectName: "teacher.material.inclusion"
        readonly property string text: model.included ? "Included in lesson" : "Not included"
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        ZaveSymbol {
            name: model.included ? "checkmark.circle.fill" : "circle"
            size: 17
            color: ZaveStyle.actionTint
        }
        TeacherNote {
            text: parent.text
        }
    }
    ZaveAdaptiveButton {
        limitsText: false
        objectName: "teacher.material.toggle"
        prominent: true
        enabled: model.ready
        text: model.included ? "Remove from lesson" : "Add to lesson"
        symbol: model.included ? "minus.circle" : "plus.circle"
        Accessible.description: model.included ? "Included" : "Not included"
        onClicked: model.toggle()
    }
    TeacherNote {
        objectName: "teacher.material.error"
        visible: model.error !== ""
        text: model.error
        style: "caption"
        muted: true
    }
}
