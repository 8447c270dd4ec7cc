import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.PracticeScreens

// The practice home page, the page of the Practice destination: a launch pad into the rest
// of the app. The header, three starting points, the lesson button, the quick tools, the
// Explore shortcuts, the selected unfinished session, the chart to resume, the practice list
// and the audio workspace. It keeps nothing of its own; every control calls the session.
// The shell hands it the session, the storage banner and the student's lesson form:
// ZavePracticeHomeView { session: ...; storageStatus: Component {...}; myLesson: Component {...} }.
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    // The lesson sheet's content; without one the sheet says the form is unavailable.
    property Component myLesson
    property bool teacherVisible: false
    // The library section requested ("ideas", "routines", "mine"); empty while it is closed.
    property string practiceLibrary: ""

    readonly property color clay: ZaveStyle.palette(Qt.rgba(203 / 255, 82 / 255, 39 / 255, 1), 0xC35D36, 0xB35130)
    readonly property color amber: ZaveStyle.palette(Qt.rgba(220 / 255, 156 / 255, 47 / 255, 1), 0xDDA94E, 0xBE842B)
    readonly property color teal: ZaveStyle.palette(Qt.rgba(99 / 255, 143 / 255, 130 / 255, 1), 0x789585, 0x64887C)
    readonly property color paperTone: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)
    readonly property color panelTone: ZaveStyle.palette(Qt.rgba(27 / 255, 31 / 255, 29 / 255, 1), 0x30312D, 0xD7CCB4)
    readonly property color wellTone: ZaveStyle.palette(Qt.rgba(38 / 255, 41 / 255, 39 / 255, 1), 0x42433B, 0xC6B99C)
    readonly property color mutedTone: ZaveStyle.palette(Qt.rgba(159 / 255, 169 / 255, 150 / 255, 1), 0xBDB69F, 0x67604F)
    // Regular width shows the larger artwork.
    readonly property bool regularWidth: width >= 700
    readonly property real homeArtworkSide: regularWidth ? 168 : 126
    readonly property bool accessibilityText: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")

    objectName: "practice.home"

    ZavePracticeHomeModel {
        id: home
        session: page.session
    }

    // The library sheet is made at its first request and then kept, so that its launch still
    // runs once it has closed. It and the lesson sheet load from their files only then: a page
    // that never opens them loads none of their types at the start.
    property QtObject libraryPresenter: null
    onPracticeLibraryChanged: {
        if (practiceLibrary === "" || libraryPresenter)
            return
        libraryPresenter = make("ZavePracticeLibraryPresenter.qml", {
            session: page.session,
            storageStatus: page.storageStatus,
            section: Qt.binding(() => page.practiceLibrary)
        })
        if (!libraryPresenter)
            return
        // An object-typed value can't be handed over as a binding at creation: it is handed
        // as it is, then kept in step.
        libraryPresenter.session = Qt.binding(() => page.session)
        libraryPresenter.storageStatus = Qt.binding(() => page.storageStatus)
        libraryPresenter.sectionCleared.connect(() => page.practiceLibrary = "")
    }
    // One of this module's files, made on the page.
    function make(file, properties) {
        const component = Qt.createComponent(Qt.resolvedUrl(file))
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        return component.createObject(page, properties)
    }

    // 1. The header, always at the large text size.
    Item {
        id: header
        objectName: "practice.artworkHeader"
        clip: true
        implicitHeight: headerColumn.implicitHeight + 28
        Layout.fillWidth: true
        Accessible.role: Accessible.Grouping

        Rectangle {
            anchors.fill: parent
            visible: !ZaveStyle.darkKeys
            color: Qt.rgba(page.panelTone.r, page.panelTone.g, page.panelTone.b, 0.45)
        }
        Column {
            id: headerColumn
            x: 14
            y: 12
            width: header.width - 28
            spacing: 6
            // The title at the top left, the artwork at the right.
            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, page.homeArtworkSide)
                Text {
                    id: title
                    objectName: "Practice.title"
                    text: "Veltrane<font color=\"" + page.clay + "\">.</font>"
                    textFormat: Text.StyledText
                    font: ZaveStyle.adjusted(ZaveStyleResolver.font("heading", ZaveStyle.theme, "large", 38, "largeTitle", -1, false),
                                             { letterSpacing: -1 })
                    color: ZaveStyle.ink
                    maximumLineCount: 1
                    fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                    minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.65))
                    elide: Text.ElideRight
                    width: Math.max(0, parent.width - 12 - page.homeArtworkSide)
                    Accessible.role: Accessible.Heading
                    Accessible.name: "Veltrane."
                }
                ZaveHomeSleeveArtwork {
                    objectName: "practice.artwork"
                    x: parent.width - width
                    y: (parent.height - height) / 2
                    width: page.homeArtworkSide
                    height: page.homeArtworkSide
                }
            }
            Text {
                text: "Experiment. Listen. Reflect."
                textFormat: Text.PlainText
                font: ZaveStyle.system(14, Font.Medium)
                color: ZaveStyle.tealText
                wrapMode: Text.Wrap
                width: parent.width
            }
        }
        ZaveHomePrintGrain {
            anchors.fill: parent
            light: Qt.rgba(page.paperTone.r, page.paperTone.g, page.paperTone.b, 0.06)
            readonly property color darkTone: ZaveStyle.palette(Qt.rgba(19 / 255, 25 / 255, 23 / 255, 1), 0x25251F, 0x25251F)
            dark: Qt.rgba(darkTone.r, darkTone.g, darkTone.b, 0.12)
        }
        Row {
            x: 0
            anchors.bottom: parent.bottom
            spacing: 3
            Rectangle { width: 32; height: 1; color: page.clay }
            Rectangle { width: 13; height: 1; color: page.amber }
            Rectangle { width: 7; height: 1; color: page.teal }
        }
    }

    // 2. The starting points.
    ColumnLayout {
        objectName: "practice.primaryActions"
        spacing: 8
        Layout.fillWidth: true
        ZaveSleeveAction {
            number: "01"
            title: "Free Exploration"
            subtitle: "Just play. No rules."
            symbol: "waveform"
            color: page.amber
            onClicked: home.beginFree()
        }
        ZaveSleeveAction {
            number: "02"
            title: "Find the Beat"
            subtitle: "Grooves to move with."
            symbol: "circle"
            color: page.teal
            onClicked: home.findTheBeat()
        }
        ZaveSleeveAction {
            number: "03"
            title: "Record an Idea"
            subtitle: "Capture and build."
            symbol: "mic"
            color: page.clay
            onClicked: home.openTool("recorder")
        }
    }

    // 3. My Lesson, outside teacher mode.
    ZavePrimaryButton {
        id: lessonButton
        objectName: "teacher.home"
        visible: !home.teacherMode
        text: "My Lesson"
        Layout.fillWidth: true
        Accessible.description: home.lessonSummary
        onClicked: {
            home.reloadSettings()
            page.teacherVisible = true
        }
        contentItem: Column {
            spacing: 2
            // The symbol and the label, centred on the line.
            Item {
                x: Math.round((parent.width - width) / 2)
                width: lessonSymbol.width + 6 + lessonLabel.width
                height: Math.max(lessonSymbol.height, lessonLabel.height)
                ZaveSymbol {
                    id: lessonSymbol
                    y: Math.round((parent.height - height) / 2)
                    name: "calendar"
                    size: 16
                    color: lessonButton.foreground
                }
                Text {
                    id: lessonLabel
                    objectName: "teacher.home.label"
                    x: lessonSymbol.width + 6
                    y: Math.round((parent.height - height) / 2)
                    text: "My Lesson"
                    textFormat: Text.PlainText
                    // The button's face, growing on past xxxLarge as the page's other labels do.
                    font: ZaveStyle.isConsole ? ZaveStyle.controlFont(Font.DemiBold) : ZaveStyle.bodyFont(Font.Medium)
                    color: lessonButton.foreground
                }
            }
            Text {
                objectName: "student.home.summary"
                width: parent.width
                text: home.lessonSummary
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: lessonButton.foreground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
    // The lesson sheet, with the transport it carries, is made when first shown and then kept.
    property QtObject lessonSheet: null
    onTeacherVisibleChanged: makeLessonSheet()
    Component.onCompleted: makeLessonSheet()
    function makeLessonSheet() {
        if (!teacherVisible || lessonSheet)
            return
        lessonSheet = make("internal/PracticeLessonSheet.qml", { host: page, home: home })
    }

    // 4–5. Quick tools.
    Item {
        implicitHeight: quickToolsLabel.implicitHeight
        Layout.fillWidth: true
        Layout.topMargin: 6
        EquipmentLabel {
            id: quickToolsLabel
            text: "Quick tools"
        }
        // The rule fills the rest of the line, at its middle.
        Rectangle {
            x: Math.round(quickToolsLabel.width + 8)
            y: Math.round((parent.height - height) / 2)
            width: Math.max(0, parent.width - x)
            height: 1
            color: ZaveStyle.rule
        }
    }
    GridLayout {
        objectName: "practice.quickTools"
        columns: page.accessibilityText ? 2 : 4
        columnSpacing: 6
        rowSpacing: 6
        Layout.fillWidth: true
        Repeater {
            model: [
                { title: "Tuner", symbol: "tuningfork", tool: "tune" },
                { title: "Metronome", symbol: "metronome", tool: "tempo" },
                { title: "Drums", symbol: "square.grid.3x3", tool: "" },
                { title: "Recorder", symbol: "mic", tool: "recorder" }
            ]
            delegate: PracticePlainButton {
                id: tile
                required property var modelData
                objectName: "practice.tool." + (modelData.tool || "drums")
                Accessible.name: modelData.title
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                Layout.preferredWidth: 10
                onClicked: modelData.tool ? home.openTool(modelData.tool) : home.navigate("Rhythm")
                contentItem: Column {
                    spacing: 4
                    Item {
                        width: parent.width
                        height: 46
                        ZaveEquipmentSurface {
                            anchors.fill: parent
                            base: page.wellTone
                            cornerRadius: 6
                        }
                        ZaveSymbol {
                            anchors.centerIn: parent
                            name: tile.modelData.symbol
                            size: 21
                            color: page.paperTone
                        }
                    }
                    Text {
                        text: tile.modelData.title
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption2", Font.DemiBold)
                        color: page.paperTone
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                        minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.75))
                        elide: Text.ElideRight
                        width: parent.width
                    }
                }
            }
        }
    }

    // 6–11. Below the quick tools, below the first screen of the usual window: made and
    // loaded in the turn after the first frame that shows the page, which so makes less.
    ZaveFirstFrameWatch {
        id: firstFrame
        target: page
        onPassedChanged: lowerPart.setSource(Qt.resolvedUrl("internal/PracticeHomeLower.qml"), { host: page, home: home })
    }
    Loader {
        id: lowerPart
        Layout.fillWidth: true
    }
}
