import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens
import Veltrane.LessonsScreens
import Veltrane.LensesScreens
import Veltrane.RecordingScreens
import Veltrane.TunerScreens

// The editor of one practice session: name and help, where it came from, the timer, the
// goal, the instructions, the mode study, the minor-scale laboratory or the chord lens its idea
// asks for, the backing, the reflection, the takes, the next practice, the chart and setup
// links and the closing actions. Every change is a session
// operation; what it shows is read from the session at each change.
ColumnLayout {
    id: editor
    property QtObject session
    property string runID
    readonly property color muted: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property bool stackedTimer: ZaveStyle.largeText

    spacing: 10
    Layout.fillWidth: true

    ZavePracticeRunModel {
        id: run
        session: editor.session
        runID: editor.runID
    }
    // After the editor is built: keeping the instructions changes the journal it reads.
    Component.onCompleted: Qt.callLater(run.appeared)

    // ---- name, help and origin ----
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        PracticeField {
            objectName: "practice.title"
            placeholderText: "My session name"
            Accessible.name: "Practice idea title"
            value: run.title
            font: ZaveStyle.heading(23, "title2")
            Layout.fillWidth: true
            onEdited: text => run.setTitle(text)
        }
        ZaveHelpButton {
            objectName: "practice.help"
            title: run.helpTitle
            detail: run.helpDetail
            Layout.alignment: Qt.AlignTop
        }
    }
    RowLayout {
        objectName: "practice.origin"
        visible: run.originText !== ""
        spacing: 4
        ZaveSymbol {
            visible: run.originIsPreset
            name: "lock"
            size: 12
            color: editor.muted
        }
        Text {
            text: run.originText
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: editor.muted
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // ---- timer ----
    Item {
        objectName: "practice.timer"
        implicitHeight: timerGrid.implicitHeight + 20
        Layout.fillWidth: true
        ZaveEquipmentSurface {
            anchors.fill: parent
            base: ZaveStyle.controlFace
            cornerRadius: 10
        }
        Rectangle {
            x: 0
            y: 10
            width: 3
            height: parent.height - 20
            radius: 2
            color: ZaveStyle.gold
            Accessible.ignored: true
        }
        GridLayout {
            id: timerGrid
            x: 10
            y: 10
            width: parent.width - 20
            columns: editor.stackedTimer ? 1 : 3
            columnSpacing: 10
            rowSpacing: 6
            ColumnLayout {
                spacing: 2
                Text {
                    objectName: "practice.timer.readout"
                    text: run.readout
                    textFormat: Text.PlainText
                    font: ZaveStyle.heading(28, "title2")
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(font.pixelSize * 0.65)
                    color: ZaveStyle.ink
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Practice time, " + run.readout
                }
                Text {
                    objectName: "practice.timer.state"
                    text: run.stateText
                    textFormat: Text.PlainText
                    font: ZaveStyle.control
                    color: editor.muted
                }
                Text {
                    objectName: "practice.timer.target"
                    visible: run.targetText !== ""
                    text: run.targetText
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: editor.muted
                }
            }
            Item { visible: !editor.stackedTimer; Layout.fillWidth: true }
            RowLayout {
                visible: !run.finished
                spacing: editor.stackedTimer ? 6 : 10
                Layout.alignment: editor.stackedTimer ? Qt.AlignHCenter : Qt.AlignRight
                MechanicalButtonStyle {
                    objectName: "practice.timer.toggle"
                    text: run.toggleText
                    active: run.running
                    compact: true
                    onClicked: run.toggleTimer()
                }
                ZavePowerButtonStyle {
                    objectName: "practice.timer.withMusic"
                    text: "Start + music"
                    symbol: "play.fill"
                    prominent: true
                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                    leftPadding: 10
                    rightPadding: 10
                    implicitHeight: Math.max(44, implicitContentHeight)
                    opacity: pressed ? 0.7 : (enabled ? 1 : 0.45)
                    enabled: run.soundFree
                    onClicked: run.startWithMusic()
                }
            }
        }
    }

    PracticeField {
        objectName: "practice.goal"
        placeholderText: "Goal · one thing to listen for"
        Accessible.name: "Practice goal"
        value: run.goal
        maximumLines: 3
        Layout.fillWidth: true
        onEdited: text => run.setGoal(text)
    }

    // ---- instructions ----
    ZaveDisclosurePanel {
        objectName: "practice.tryThis"
        visible: run.hasGuide
        title: "Try this"
        icon: "lightbulb"
        ColumnLayout {
            spacing: 9
            Layout.fillWidth: true
            EquipmentLabel { text: run.guideTag; visible: text !== ""; Layout.fillWidth: true }
            Text {
                text: run.guideBody
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: run.guideSteps
                delegate: RowLayout {
                    required property int index
                    required property string modelData
                    spacing: 9
                    Layout.fillWidth: true
                    Text {
                        text: String(index + 1)
                        font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                        color: ZaveStyle.goldText
                        Layout.alignment: Qt.AlignTop
                    }
                    Text {
                        text: modelData
                        textFormat: Text.PlainText
                        font: ZaveStyle.body
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            EquipmentLabel { text: "Reflect"; Layout.fillWidth: true }
            Text {
                text: run.guideQuestion
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: editor.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    // ---- mode study ----
    Loader {
        objectName: "practice.modePanel"
        active: run.isModeStudy
        visible: active
        Layout.fillWidth: true
        sourceComponent: ZavePracticeModeControls {
            session: editor.session
            runID: editor.runID
            ideaID: run.resolvedIdeaID
        }
    }

    // ---- what the idea asks for ----
    Loader {
        active: run.showsMinorScaleLab
        visible: active
        Layout.fillWidth: true
        sourceComponent: ZaveSection {
            objectName: "practice.advancedModes.lens"
            title: "Minor-scale laboratory"
            Text {
                text: "Open Try this above for five listening experiments. Keep the root fixed to compare colors; change the root deliberately when moving the center. Save the choices you want to keep in Your reflection."
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveScaleLensPanel {
                session: editor.session
                initialCollection: "Melodic minor"
            }
        }
    }
    Loader {
        active: run.showsChordLens
        visible: active
        Layout.fillWidth: true
        sourceComponent: ZavePracticeChordLens {
            session: editor.session
            runID: editor.runID
        }
    }

    // ---- backing ----
    ZaveSection {
        objectName: "practice.backing"
        title: "Backing"
        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            Text {
                objectName: "practice.backing.status"
                text: run.audioStatus
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: editor.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "practice.backing.stop"
                text: "Stop music"
                compact: true
                onClicked: run.stopMusic()
            }
        }
        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "practice.backing.rhythm"
                text: "Rhythm"
                compact: true
                onClicked: run.goToRhythm()
            }
            MechanicalButtonStyle {
                objectName: "practice.backing.harmony"
                text: "Harmony"
                compact: true
                onClicked: run.goToHarmony()
            }
            MechanicalButtonStyle {
                objectName: "practice.backing.audio"
                text: "Audio / stems"
                compact: true
                onClicked: run.openAudio()
            }
        }
        Loader {
            active: run.showsDronePads
            visible: active
            Layout.fillWidth: true
            // In a plain item: the pads share out the width they are given, so their own
            // implicit width must not reach the layout.
            sourceComponent: Item {
                implicitHeight: pads.implicitHeight
                ZavePracticeDroneControls {
                    id: pads
                    width: parent.width
                    session: editor.session
                }
            }
        }
        ZaveDisclosurePanel {
            id: keyboardGroup
            objectName: "practice.keyboard"
            visible: run.showsKeyboard
            title: "Keyboard"
            icon: "pianokeys"
            // Made while open: the keyboard holds the session's keyboard under its own owner.
            Loader {
                active: keyboardGroup.expanded && run.showsKeyboard
                visible: active
                Layout.fillWidth: true
                sourceComponent: KeyboardSurface {
                    session: editor.session
                    placement: "toolDock"
                }
            }
        }
    }

    // ---- reflection ----
    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        EquipmentLabel { text: "Your reflection"; Layout.fillWidth: true }
        PracticeField {
            objectName: "practice.notes"
            placeholderText: "What did you notice?"
            Accessible.name: "Practice notes"
            value: run.notes
            minimumLines: 3
            maximumLines: 8
            Layout.fillWidth: true
            onEdited: text => run.setNotes(text)
        }
    }

    ZaveDisclosurePanel {
        objectName: "practice.questions"
        title: "Questions for next lesson"
        icon: "questionmark.bubble"
        ZaveLessonQuestionsView {
            session: editor.session
            practiceRunID: editor.runID
            ideaID: run.resolvedIdeaID
            sourceTitle: run.displayTitle
        }
    }

    ZaveDisclosurePanel {
        objectName: "practice.materials"
        title: "Recordings, next steps & setup"
        icon: "list.bullet"
        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            PracticeTakes {
                model: run
                muted: editor.muted
                captureControls: Component {
                    ZaveCaptureControls {
                        session: editor.session
                        title: run.displayTitle
                        note: run.goal
                    }
                }
            }
            PracticeNextTasks { model: run }
            PracticeReferences { model: run; muted: editor.muted }
        }
    }

    // ---- closing ----
    ColumnLayout {
        objectName: "practice.closing"
        spacing: 9
        Layout.fillWidth: true
        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "practice.save"
                text: "Save"
                onClicked: run.save()
            }
            MechanicalButtonStyle {
                objectName: "practice.finish"
                visible: !run.finished
                text: "Finish"
                enabled: run.canFinish
                onClicked: run.finish()
            }
            MechanicalButtonStyle {
                objectName: "practice.again"
                visible: run.finished
                text: "Practice again"
                onClicked: run.practiceAgain()
            }
            MechanicalButtonStyle {
                id: shareButton
                objectName: "practice.share"
                text: "Share"
                symbol: "square.and.arrow.up"
                compact: true
                enabled: !run.running
                Accessible.name: "Share session text"
                Accessible.description: run.running ? "Pause or finish to share the current practice time" : ""
                onClicked: shareMenu.open()
                ZaveMenu {
                    id: shareMenu
                    objectName: "practice.share.menu"
                    y: shareButton.height
                    ZaveMenuItem {
                        objectName: "practice.share.copy"
                        text: "Copy text"
                        onTriggered: run.copyText()
                    }
                    ZaveMenuItem {
                        objectName: "practice.share.save"
                        text: "Save as file…"
                        onTriggered: sharePicker.open()
                    }
                }
            }
        }
        Text {
            objectName: "practice.message"
            visible: run.message !== ""
            text: run.message
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: editor.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        MechanicalButtonStyle {
            objectName: "practice.nextStep"
            visible: run.nextStepShown
            enabled: run.nextStepEnabled
            text: "Next routine step"
            compact: true
            onClicked: run.nextRoutineStep()
        }
    }

    ZaveFileChooser {
        id: sharePicker
        objectName: "practice.share.picker"
        title: "Share session text"
        saving: true
        nameFilters: ["Text (*.txt)"]
        suggestedName: run.suggestedFileName()
        onPicked: file => run.saveTextTo(file)
    }
}
