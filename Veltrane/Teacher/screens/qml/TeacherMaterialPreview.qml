import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// The material preview sheet: the title, the drawn diagram, whether the material is in the
// lesson (or the next lesson without one), and the button that adds or removes it; for a
// chord-scale progression, a guitar shape family per chord.
TeacherSheet {
    id: sheet
    property var material
    property string lessonID
    property QtObject store
    readonly property alias model: preview

    sheetName: "teacher.material.preview"
    title: "Lesson material"
    trailingText: "Done"
    trailingName: "teacher.material.done"
    onTrailing: dismiss()

    TeacherMaterialPreviewModel {
        id: preview
        store: sheet.store
        lessonID: sheet.lessonID
        material: sheet.opened ? sheet.material : undefined
    }

    Text {
        objectName: "teacher.material.title"
        text: preview.title
        textFormat: Text.PlainText
        font: ZaveStyle.heading(22, "title2")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZaveDisclosurePanel {
        objectName: "teacher.chordScale.shapes"
        visible: preview.chordScale
        title: "Guitar shapes"
        icon: "guitars"
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            ZaveSecondaryButton {
                limitsText: false
                id: allButton
                objectName: "teacher.chordScale.all"
                text: "Use one shape family for all chords"
                Layout.minimumHeight: 44
                onClicked: allMenu.popup(allButton, 0, allButton.height)
                ZavePickerMenu {
                    id: allMenu
                    objectName: "teacher.chordScale.allMenu"
                    model: preview.shapeOptions
                    onChosen: index => preview.chooseAll(preview.shapeOptions[index])
                }
            }
            Repeater {
                model: preview.chords
                delegate: RowLayout {
                    id: shapeRow
                    required property int index
                    required property string modelData
                    spacing: 6
                    Layout.minimumHeight: 44
                    Layout.fillWidth: true
                    Text {
                        text: shapeRow.modelData
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                        color: ZaveStyle.ink
                        Layout.minimumWidth: 42
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        id: shapeButton
                        objectName: "teacher.chordScale.shape." + shapeRow.index
                        text: preview.shapeChoices[shapeRow.index] + "  ▾"
                        Accessible.name: "Shape for " + shapeRow.modelData
                        Accessible.description: preview.shapeChoices[shapeRow.index]
                        onClicked: shapeMenu.popup(shapeButton, 0, shapeButton.height)
                        ZavePickerMenu {
                            id: shapeMenu
                            objectName: "teacher.chordScale.shapeMenu." + shapeRow.index
                            model: preview.shapeOptions
                            checkedIndex: preview.shapeOptions.indexOf(preview.shapeChoices[shapeRow.index])
                            onChosen: choice => preview.chooseShape(shapeRow.index, preview.shapeOptions[choice])
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            TeacherNote {
                text: "An unavailable shape uses a clearly labeled alternative. Each version is added separately, so earlier lesson materials stay intact."
                style: "caption"
            }
        }
    }
    TeacherDiagramImage {
        objectName: "teacher.material.diagram"
        visible: preview.hasImage
        image: preview.image
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        Accessible.role: Accessible.Graphic
        Accessible.name: preview.imageLabel
    }
    TeacherNote {
        objectName: "teacher.material.linkOnly"
        visible: !preview.hasImage
        text: "A link to this practice material will be included."
    }
    TeacherNote {
        objectName: "teacher.material.diagramNote"
        visible: preview.hasImage
        text: "The lesson includes this diagram and a link to open the material in Veltrane."
        style: "subheadline"
    }
    RowLayout {
        objectName: "teacher.material.status"
        readonly property string text: preview.included ? "Included in lesson" : "Not included"
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        ZaveSymbol {
            name: preview.included ? "checkmark.circle.fill" : "circle"
            size: 17
            color: ZaveStyle.actionTint
        }
        TeacherNote { text: parent.text }
    }
    ZaveAdaptiveButton {
        limitsText: false
        objectName: "teacher.material.toggle"
        prominent: true
        text: preview.included ? "Remove from lesson" : "Add to lesson"
        symbol: preview.included ? "minus.circle" : "plus.circle"
        onClicked: preview.toggle()
    }
    TeacherNote {
        objectName: "teacher.material.emailNote"
        visible: preview.showsEmailNote
        text: "Material choices for this email draft are saved on this device. Your original lesson notes are retained."
        style: "caption"
    }
    TeacherNote {
        objectName: "teacher.material.error"
        visible: preview.error !== ""
        text: preview.error
        warning: true
    }
}
