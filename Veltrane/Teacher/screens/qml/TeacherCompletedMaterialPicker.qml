import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Add lesson materials": one more material for a finished lesson, from what the practice
// tools hold now or found in the catalogue. A choice is handed out by `selected`; the host
// closes the sheet.
TeacherSheet {
    id: sheet
    property string lessonID
    property QtObject session
    signal selected(var material)

    sheetName: "teacher.add"
    title: "Add lesson materials"
    trailingText: "Done"
    trailingName: "teacher.add.done"
    onTrailing: dismiss()
    onAboutToShow: picker.prepare()

    TeacherMaterialPickerModel {
        id: picker
        session: sheet.session
        onSelected: material => sheet.selected(material)
    }

    ZaveInputField {
        objectName: "teacher.add.search"
        placeholderText: "For example: F minor blues"
        text: picker.search
        Layout.fillWidth: true
        Accessible.name: "Search lesson materials"
        onTextEdited: picker.search = text
        ZaveFocusRing { cornerRadius: 5 }
    }
    TeacherGroup {
        visible: picker.showsFixed
        TeacherRowButton {
            objectName: "teacher.add.currentProgression"
            text: "Current Harmony progression"
            onClicked: picker.chooseCurrentProgression()
        }
        TeacherNote {
            text: "Set up a custom progression in Harmony first, then return here to add its chart."
            style: "caption"
            muted: true
        }
    }
    ZaveSection {
        visible: picker.showsFixed
        title: "Drum grooves and strum patterns"
        TeacherRowButton {
            objectName: "teacher.add.currentGroove"
            text: "Current drum groove"
            onClicked: picker.chooseCurrentGroove()
        }
        TeacherRowButton {
            objectName: "teacher.add.currentStrum"
            text: "Current strum pattern"
            onClicked: picker.chooseCurrentStrum()
        }
        Repeater {
            model: picker.savedGrooves
            delegate: TeacherRowButton {
                required property int index
                required property string modelData
                objectName: "teacher.add.groove." + index
                text: modelData
                onClicked: picker.chooseSavedGroove(index)
            }
        }
        Repeater {
            model: picker.savedStrums
            delegate: TeacherRowButton {
                required property int index
                required property string modelData
                objectName: "teacher.add.strum." + index
                text: modelData
                onClicked: picker.chooseSavedStrum(index)
            }
        }
        TeacherNote {
            text: "Set up your groove or strum in Rhythm first, or choose a saved pattern here."
            style: "caption"
            muted: true
        }
    }
    TeacherGroup {
        visible: picker.materialError !== ""
        TeacherNote {
            objectName: "teacher.add.error"
            text: picker.materialError
        }
    }
    ZaveSection {
        objectName: "teacher.add.results"
        title: "Search lesson materials"
        Repeater {
            model: picker.matches
            delegate: TeacherRowButton {
                required property int index
                required property var modelData
                objectName: "teacher.add.choice." + modelData.id
                text: modelData.title
                onClicked: picker.chooseMatch(index)
            }
        }
        RowLayout {
            objectName: "teacher.add.preparing"
            visible: !picker.catalogueReady
            spacing: 8
            // Turns while the catalogue is prepared.
            ZaveSymbol {
                name: "clock.arrow.circlepath"
                size: 18
                color: ZaveStyle.actionTint
                Accessible.ignored: true
                RotationAnimator on rotation {
                    running: !picker.catalogueReady
                    from: 0
                    to: 360
                    duration: 1200
                    loops: Animation.Infinite
                }
            }
            TeacherNote { text: "Preparing material catalogue…" }
        }
        TeacherNote {
            objectName: "teacher.add.none"
            visible: picker.catalogueReady && picker.matches.length === 0
            text: "No matching materials. Try a key or exercise name."
            muted: true
        }
    }
}
