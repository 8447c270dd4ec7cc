import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens
import Veltrane.LessonsScreens
import Veltrane.TeacherScreens

// Every tool in three coloured groups, the shortcuts to the main pages and to a free
// practice session, the guide, the theme picker, the lesson or teacher entry and About.
// Inside a tool sheet a tool opens through the sheet; elsewhere through the session.
ZavePage {
    id: page
    objectName: "allTools"
    required property ZaveShellModel shell
    // The sheet's navigation (absent outside a sheet) and its dismiss action.
    property var navigateTool: null
    property var dismiss: null
    property bool showingGuide: false
    property bool showingTeacher: false
    readonly property int columns: ZaveStyle.largeText ? 1 : 2

    readonly property var groups: [
        { title: "Sound & rhythm", color: ZaveStyle.gold,
          tools: ["mixer", "tempo", "transport", "strum", "gate", "handoff"] },
        { title: "Harmony & listening", color: ZaveStyle.teal,
          tools: ["lenses", "scaleLens", "voicings", "circle", "ear", "keyboard"] },
        { title: "Record & practice", color: ZaveStyle.red,
          tools: ["tune", "recorder", "wrapUp", "reader", "audioWorkspace", "practiceIdea"] }
    ]

    // A tile's own title where it differs from the tool's.
    function tileTitle(tool) {
        switch (tool) {
        case "handoff": return "Drum kits & handoff"
        case "tune": return "Tuner"
        case "recorder": return "Record an Idea"
        default: return shell.toolTitle(tool)
        }
    }
    function icon(tool) {
        switch (tool) {
        case "mixer": return "slider.vertical.3"
        case "tempo": return "metronome"
        case "transport": return "play.circle"
        case "strum": return "music.note"
        case "gate": return "waveform.path"
        case "handoff": return "square.grid.3x3"
        case "lenses": return "viewfinder"
        case "scaleLens": return "viewfinder"
        case "voicings": return "pianokeys"
        case "circle": return "circle"
        case "ear": return "ear"
        case "keyboard": return "pianokeys"
        case "tune": return "tuningfork"
        case "recorder": return "mic"
        case "wrapUp": return "text.bubble"
        case "reader": return "doc.text"
        case "audioWorkspace": return "waveform"
        case "practiceIdea": return "sparkle"
        }
        return ""
    }
    function openTool(tool) {
        if (navigateTool)
            navigateTool(tool)
        else
            shell.presentTool(tool)
    }
    function close() {
        if (dismiss)
            dismiss()
    }
    // The main-page shortcuts close the tool first, then switch the page.
    function goTo(destination) {
        shell.dismissAllTools()
        close()
        shell.navigate(destination)
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        ZaveHeading {
            eyebrow: "Veltrane"
            title: "All Tools"
            Layout.fillWidth: true
        }
        ZaveHelpButton {
            objectName: "allTools.help"
            title: "All Tools"
            detail: "Choose a tool for what you want to do: tune an instrument, shape your sound, record an idea, read a chart, explore chords, or work with audio. Each tool has its own help button."
            Layout.alignment: Qt.AlignTop
        }
    }

    ZaveShortcutButton {
        objectName: "guide.open"
        title: "Veltrane guide"
        icon: "book"
        color: ZaveStyle.teal
        onClicked: page.showingGuide = true
    }

    ZaveAppearancePicker {}

    ZaveTextSizePicker {}

    ZaveSection {
        objectName: "section.Your zave"
        title: "Your zave"
        GridLayout {
            columns: page.columns
            columnSpacing: 8
            rowSpacing: 8
            Layout.fillWidth: true
            ZaveShortcutButton {
                objectName: "yourZave.free"
                title: "Free Exploration"
                icon: "waveform"
                color: ZaveStyle.gold
                Layout.preferredWidth: 1
                onClicked: {
                    page.close()
                    page.shell.beginPracticeIdea("free", "")
                }
            }
            ZaveShortcutButton {
                objectName: "yourZave.rhythm"
                title: "Drums & groove"
                icon: "square.grid.3x3"
                color: ZaveStyle.teal
                Layout.preferredWidth: 1
                onClicked: page.goTo("Rhythm")
            }
            ZaveShortcutButton {
                objectName: "yourZave.harmony"
                title: "Harmony"
                icon: "music.note.list"
                color: ZaveStyle.red
                Layout.preferredWidth: 1
                onClicked: page.goTo("Harmony")
            }
            ZaveShortcutButton {
                objectName: "yourZave.myMusic"
                title: "My Music"
                icon: "square.stack"
                color: ZaveStyle.ink
                Layout.preferredWidth: 1
                onClicked: page.goTo("My Music")
            }
        }
    }

    Repeater {
        model: page.groups
        delegate: ZaveSection {
            id: group
            required property var modelData
            objectName: "section." + modelData.title
            title: modelData.title
            GridLayout {
                columns: page.columns
                columnSpacing: 8
                rowSpacing: 8
                Layout.fillWidth: true
                Repeater {
                    model: group.modelData.tools
                    delegate: ZaveShortcutButton {
                        required property string modelData
                        objectName: "tools.entry." + modelData
                        title: page.tileTitle(modelData)
                        icon: page.icon(modelData)
                        color: group.modelData.color
                        Layout.preferredWidth: 1
                        onClicked: page.openTool(modelData)
                    }
                }
            }
        }
    }

    T.AbstractButton {
        id: lessonEntry
        ZaveFocusRing { cornerRadius: 6 }
        objectName: "teacher.open"
        readonly property string entryTitle: page.shell.teacherMode ? "Students & Lessons" : "My Lesson"
        padding: 14
        implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: entryTitle
        onClicked: page.showingTeacher = true

        background: Item {
            ZaveEquipmentSurface {
                anchors.fill: parent
                base: ZaveStyle.controlFace
                cornerRadius: 10
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(ZaveStyle.teal.r, ZaveStyle.teal.g, ZaveStyle.teal.b, 0.7)
            }
        }
        contentItem: RowLayout {
            spacing: 12
            ZaveSymbol {
                name: "person.2.fill"
                size: 22
                color: ZaveStyle.tealText
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "teacher.title"
                    text: lessonEntry.entryTitle
                    textFormat: Text.PlainText
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "teacher.subtitle"
                    text: page.shell.teacherMode ? "Teaching schedule, students and lesson recordings"
                                                 : "Your lesson time, notebook and practice assignments"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.mutedText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            ZaveSymbol {
                name: "chevron.right"
                color: ZaveStyle.tealText
                Layout.leftMargin: 4
            }
        }
    }

    T.AbstractButton {
        ZaveFocusRing { cornerRadius: 6 }
        objectName: "tools.entry.about"
        implicitHeight: Math.max(44, implicitContentHeight)
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: "About & privacy"
        onClicked: page.openTool("about")
        contentItem: ZaveLibraryLabel {
            title: "About & privacy"
            icon: "info.circle"
            accent: ZaveStyle.teal
        }
        background: Item {}
    }

    ShellSheet {
        objectName: "guideSheet"
        shown: page.showingGuide
        onDismissed: page.showingGuide = false
        sourceComponent: VeltraneGuide {
            onDone: page.showingGuide = false
        }
    }

    ShellSheet {
        objectName: "teacherSheet"
        shown: page.showingTeacher
        onDismissed: page.showingTeacher = false
        // The student's "My Lesson", or the teacher workspace in teacher mode.
        sourceComponent: page.shell.teacherMode ? teacherWorkspace : studentLesson
    }
    Component {
        id: studentLesson
        StudentLessonView {
            id: myLesson
            session: page.shell.session
            materialContent: Component {
                LessonMaterialSlot {
                    session: page.shell.session
                    tool: myLesson.materialTool
                    keyboardFirst: myLesson.keyboardFirst
                    material: myLesson.material
                }
            }
            onDone: page.showingTeacher = false
        }
    }
    Component {
        id: teacherWorkspace
        TeacherWorkspace {
            session: page.shell.session
            onDone: page.showingTeacher = false
        }
    }
}
