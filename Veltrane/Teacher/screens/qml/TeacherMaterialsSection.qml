import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// The materials of one lesson, or of the next lesson without one: each row opens the
// material's preview (`selected`) and its circle includes or removes it with one click.
ZaveSection {
    id: section
    property var materials: []
    property string lessonID
    property QtObject store
    signal selected(var material)

    objectName: "teacher.materialsSection"
    title: sectionModel.header

    TeacherMaterialsSectionModel {
        id: sectionModel
        materials: section.materials
        lessonID: section.lessonID
        store: section.store
    }

    Repeater {
        model: sectionModel.rows
        delegate: RowLayout {
            required property int index
            required property var modelData
            spacing: 8
            Layout.fillWidth: true
            TeacherRowButton {
                objectName: "teacher.material." + modelData.id
                text: modelData.title
                chevron: true
                hint: "Preview lesson material"
                onClicked: section.selected(sectionModel.material(index))
            }
            TeacherIconButton {
                objectName: "teacher.material.quickToggle." + modelData.id
                symbol: modelData.included ? "checkmark.circle.fill" : "circle"
                Accessible.name: (modelData.included ? "Remove from lesson: " : "Include in lesson: ") + modelData.title
                Accessible.description: modelData.included ? "Included" : "Not included"
                onClicked: sectionModel.toggle(index)
            }
        }
    }
    TeacherNote {
        objectName: "teacher.materialsSection.error"
        visible: sectionModel.error !== ""
        text: sectionModel.error
        warning: true
    }
}
