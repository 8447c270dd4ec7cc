import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The practice home page below the quick tools: the Explore shortcuts, the selected unfinished
// session, the chart to resume, the practice list and the audio workspace. The page loads it
// once it is in view, else just after its first frame.
ColumnLayout {
    id: lower
    // The home page, for its colours, session and library request, and its model.
    property Item host
    property QtObject home

    spacing: 10

    // 6–7. Explore.
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 6
        EquipmentLabel { text: "Explore" }
        Item { Layout.fillWidth: true }
        ZaveHelpButton {
            objectName: "practice.help"
            title: "Veltrane"
            detail: "The three large actions are your immediate starting points. Ideas & routines opens your library, Harmony opens drones and progressions, and Charts opens your saved music. Tuner, metronome, drums and recorder remain in Quick Tools."
        }
    }
    ColumnLayout {
        objectName: "practice.startingPoints"
        spacing: 0
        Layout.fillWidth: true
        ZaveShortcutButton {
            objectName: "practice.shortcut.library"
            title: "Ideas & routines"
            icon: "sparkle"
            color: host.amber
            onClicked: host.practiceLibrary = "ideas"
        }
        ZaveShortcutButton {
            objectName: "practice.shortcut.harmony"
            title: "Explore harmony"
            icon: "waveform.path"
            color: host.teal
            onClicked: home.navigate("Harmony")
        }
        ZaveShortcutButton {
            objectName: "practice.shortcut.charts"
            title: "Charts / PDFs"
            icon: "doc.text"
            color: host.clay
            onClicked: home.openTool("reader")
        }
    }

    // 8. The selected unfinished session. This row and the chart to resume are made while
    // they show.
    Loader {
        active: home.hasSessionRow
        visible: active
        Layout.fillWidth: true
        sourceComponent: GridLayout {
            objectName: "practice.sessionRow"
            columns: ZaveStyle.largeText ? 1 : 2
            columnSpacing: 8
            rowSpacing: 6
            Text {
                objectName: "practice.sessionRow.title"
                text: home.sessionTitle
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "practice.sessionRow.open"
                text: home.sessionRunning ? "Session running" : "Open session"
                compact: true
                onClicked: home.openSession()
            }
        }
    }

    // 9. The chart to resume.
    Loader {
        active: home.hasResumeChart
        visible: active
        Layout.fillWidth: true
        sourceComponent: PracticePlainButton {
            id: resume
            objectName: "practice.resumeChart"
            Accessible.name: "Resume chart, " + home.chartName + ", page " + home.chartPage
            onClicked: home.resumeChart()
            background: Item {
                ZaveEquipmentSurface {
                    anchors.fill: parent
                    base: host.panelTone
                    cornerRadius: 6
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: ZaveStyle.rule
                }
                ZaveFocusRing { target: resume; cornerRadius: 6 }
            }
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            contentItem: RowLayout {
                spacing: 8
                ZaveSymbol {
                    name: "doc.text"
                    size: 17
                    color: ZaveStyle.tealText
                    Layout.preferredWidth: 23
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Text {
                        text: "Resume chart"
                        textFormat: Text.PlainText
                        font: ZaveStyle.adjusted(ZaveStyle.control, { weight: Font.DemiBold })
                        color: host.paperTone
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "practice.resumeChart.name"
                        text: home.chartName
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption")
                        color: host.mutedTone
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                }
                Text {
                    objectName: "practice.resumeChart.page"
                    text: "p. " + home.chartPage
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: host.paperTone
                    Layout.minimumWidth: implicitWidth
                }
                ZaveSymbol {
                    name: "chevron.right"
                    size: 11
                    color: host.paperTone
                }
            }
        }
    }

    // 10. The practice list.
    ZaveDisclosurePanel {
        id: listPanel
        objectName: "practice.listPanel"
        title: "My practice list"
        icon: "checklist"
        accent: host.teal
        // Made when first unfolded: a long list costs the page nothing while it is folded.
        property bool opened: false
        onExpandedChanged: if (expanded) opened = true
        Loader {
            id: listLoader
            Layout.fillWidth: true
            onLoaded: item.session = Qt.binding(() => host.session)
        }
        onOpenedChanged: listLoader.setSource(Qt.resolvedUrl("../ZavePracticeListContent.qml"), { session: host.session })
    }

    // 11. The audio workspace.
    ZaveShortcutButton {
        objectName: "practice.audio"
        title: "Audio & stems"
        icon: "waveform"
        color: host.teal
        onClicked: home.openTool("audioWorkspace")
    }
}
