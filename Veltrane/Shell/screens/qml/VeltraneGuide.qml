import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// The app's short guide: where things are, in seven sections, with links to the two teacher
// guides, which open inside the guide, over its list. "Done" closes the whole guide.
Item {
    id: guide
    objectName: "guide"
    // The teacher guide shown on top of the list, by its title; "" for the list.
    property string teacherGuide
    signal done()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SheetBar {
            objectName: "guide.bar"
            title: guide.teacherGuide !== "" ? guide.teacherGuide : "Veltrane guide"
            backTitle: guide.teacherGuide !== "" ? "Veltrane guide" : ""
            onDone: guide.done()
            onBack: guide.teacherGuide = ""
            Layout.fillWidth: true
        }

        Item {
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                anchors.fill: parent
                visible: guide.teacherGuide === ""
                sourceComponent: guideList
            }
            // The teacher's own guides, from their files when first followed.
            Loader {
                anchors.fill: parent
                active: guide.teacherGuide !== ""
                source: guide.teacherGuide === "Add lesson materials"
                        ? "qrc:/qt/qml/Veltrane/TeacherScreens/TeacherMaterialsGuide.qml"
                        : guide.teacherGuide !== "" ? "qrc:/qt/qml/Veltrane/TeacherScreens/TeacherQuickStartGuide.qml" : ""
            }
        }
    }

    component GuideSection: ColumnLayout {
        id: section
        property string heading
        property string body
        default property alias rows: extra.data
        spacing: 6
        Layout.fillWidth: true
        Text {
            objectName: "guide.heading"
            text: section.heading
            textFormat: Text.PlainText
            font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("footnote", Font.DemiBold),
                                     { capitalization: Font.AllUppercase })
            color: ZaveStyle.mutedText
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            visible: section.body !== ""
            text: section.body
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ColumnLayout {
            id: extra
            spacing: 0
            Layout.fillWidth: true
        }
    }

    component GuideLink: T.AbstractButton {
        id: link
        ZaveFocusRing { cornerRadius: 6 }
        implicitHeight: 44
        Layout.fillWidth: true
        Accessible.role: Accessible.Link
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 8
            Text {
                text: link.text
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveSymbol {
                name: "chevron.right"
                size: 13
                color: ZaveStyle.mutedText
            }
        }
        background: Item {}
    }

    Component {
        id: guideList
        ZaveConsoleForm {
            objectName: "guide.list"
            Flickable {
                id: guideScroller
                anchors.fill: parent
                contentWidth: width
                contentHeight: sections.implicitHeight + 32
                ZaveFocusReveal { flickable: guideScroller }
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }

                ColumnLayout {
                    id: sections
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 22

                    GuideSection {
                        heading: "Start here"
                        body: "Practice is your starting point. Rhythm builds time and grooves; Harmony explores notes and chords; My Music keeps your work. Play and tempo at the top control your musical backing. Use the mixer to balance layers and the tuner to tune up."
                    }
                    GuideSection {
                        heading: "Everyday tools"
                        body: "Use the tuner, metronome or Steady Beat, record an idea, read PDF charts, and keep notes in My Lesson. Open teacher links and save them to your notebook."
                    }
                    GuideSection {
                        heading: "Rhythm"
                        body: "Edit the drum grid, choose kits and styles, adjust groove detail, and make variations. Choose Whole groove or Selected measure before changing a pattern. Step tools apply articulations. Strum patterns support normal, muted and palm-muted strokes; the rhythmic gate shapes the drone."
                    }
                    GuideSection {
                        heading: "Harmony"
                        body: "Choose a key and collection, explore chord scales, or build a progression from presets. Chord Lens shows instrument shapes and voicings; Scale Lens includes scales and arpeggios in different positions. Use Hear shape/voicing, the keyboard, drone and circle of fifths to listen and explore."
                    }
                    GuideSection {
                        heading: "Record and keep your music"
                        body: "Record an idea with the microphone or in-app audio. My Music holds recordings, charts, lesson notes, saved music, routines, grooves and strums. Audio & stems provides the audio workspace. Use each tool’s help for its controls."
                    }
                    GuideSection {
                        heading: "Teaching"
                        GuideLink {
                            objectName: "guide.materials"
                            text: "How to add lesson materials"
                            onClicked: guide.teacherGuide = "Add lesson materials"
                        }
                        GuideLink {
                            objectName: "guide.teacher"
                            text: "Teacher guide: setup to wrap-up"
                            onClicked: guide.teacherGuide = "Teacher guide"
                        }
                        Text {
                            text: "Local AI uses a configured computer; cloud wrap-ups need internet. Always review notes and diagrams before sending."
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("footnote")
                            color: ZaveStyle.mutedText
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                        }
                    }
                    GuideSection {
                        heading: "Appearance and help"
                        body: "All Tools contains appearance choices. Question-mark buttons explain the current tool."
                    }
                }
            }
        }
    }
}
