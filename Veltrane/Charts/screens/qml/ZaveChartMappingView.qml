import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens
import Veltrane.ChartsScreens

// The page-to-bar links editor over the reader: link the page shown to a measure, look over
// and remove links, and turn a stretch of linked measures into the transport's loop. It stores
// nothing itself: links change through the session's chart operations.
Rectangle {
    id: mappingPage
    property QtObject session
    property string chartID
    property ZavePDFReaderModel reader
    property Component storageStatus: null
    property var dismiss: function () {}
    property string removal
    readonly property color linkAccent: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)

    objectName: "chart.mapping"
    color: ZaveStyle.panelFace
    Component.onCompleted: mapping.start()

    ZaveChartMappingModel {
        id: mapping
        session: mappingPage.session
        chartID: mappingPage.chartID
        reader: mappingPage.reader
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ZaveModalTransport {
            objectName: "audio.output"
            session: mappingPage.session
            close: mappingPage.dismiss
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            Text {
                text: "Page / bar links"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                color: ZaveStyle.ink
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "chart.mapping.done"
                text: "Done"
                compact: true
                onClicked: mappingPage.dismiss()
            }
        }

        ZavePage {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ZaveHeading {
                eyebrow: "Charts / PDFs"
                title: "Page / bar links"
                Layout.fillWidth: true
            }
            Loader {
                active: mappingPage.storageStatus !== null
                sourceComponent: mappingPage.storageStatus
                Layout.fillWidth: true
            }
            Text {
                objectName: "chart.mapping.page"
                text: mapping.pageText
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
            }
            ZaveMenuStyle {
                objectName: "chart.mapping.measure"
                model: mapping.measures
                currentIndex: mapping.measureIndex
                Accessible.name: "Measure: " + currentText
                Layout.fillWidth: true
                Layout.maximumWidth: 320
                onActivated: index => mapping.measureID = mapping.measures[index].measureID
            }
            MechanicalButtonStyle {
                objectName: "chart.mapping.link"
                text: "Link this page to measure"
                enabled: mapping.canLink
                onClicked: mapping.linkPage()
            }

            Repeater {
                model: mapping.links
                delegate: ZaveLibraryCard {
                    id: linkCard
                    required property var modelData
                    objectName: "chart.link." + modelData.linkID
                    accent: mappingPage.linkAccent
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        Text {
                            objectName: "chart.link.title"
                            text: linkCard.modelData.title
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("subheadline", -1)
                            color: ZaveStyle.ink
                        }
                        Text {
                            objectName: "chart.link.otherSetup"
                            visible: !linkCard.modelData.inSetup
                            text: "Different setup / page"
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("caption", -1)
                            color: ZaveStyle.goldText
                        }
                        ZaveControlGroup {
                            stacksAtLargeText: true
                            Layout.fillWidth: true
                            MechanicalButtonStyle {
                                objectName: "chart.link.page." + linkCard.modelData.linkID
                                text: "Page"
                                compact: true
                                enabled: linkCard.modelData.canShowPage
                                Accessible.description: linkCard.modelData.title
                                onClicked: mapping.showPage(linkCard.modelData.linkID)
                            }
                            MechanicalButtonStyle {
                                objectName: "chart.link.remove." + linkCard.modelData.linkID
                                text: "Remove"
                                compact: true
                                Accessible.description: linkCard.modelData.title
                                onClicked: {
                                    mappingPage.removal = linkCard.modelData.linkID
                                    confirmRemoval.open()
                                }
                            }
                        }
                    }
                }
            }

            ZaveSection {
                title: "Mapped loop"
                Layout.fillWidth: true
                ZaveMenuStyle {
                    objectName: "chart.mapping.loopEnd"
                    model: mapping.measures.map(m => m.shortTitle)
                    currentIndex: mapping.loopEndIndex
                    Accessible.name: "Last measure: " + currentText
                    Layout.fillWidth: true
                    Layout.maximumWidth: 320
                    onActivated: index => mapping.loopEnd = mapping.measures[index].measureID
                }
                MechanicalButtonStyle {
                    objectName: "chart.mapping.useLoop"
                    text: "Use mapped loop"
                    enabled: mapping.canUseLoop
                    onClicked: mapping.useLoop()
                }
                ZaveControlGroup {
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    MechanicalButtonStyle {
                        objectName: "chart.mapping.play"
                        text: "Play music"
                        compact: true
                        onClicked: mapping.play()
                    }
                    MechanicalButtonStyle {
                        objectName: "chart.mapping.stop"
                        text: "Stop"
                        compact: true
                        onClicked: mapping.stop()
                    }
                }
            }

            ZaveHelpButton {
                objectName: "chart.mapping.help"
                title: "Manual page / bar links"
                detail: "Choose a measure and the chart page where it begins, then add a link. Follow mapped pages turns to the pages you linked during playback. You decide the mapping; check it against your chart before practicing."
            }
        }
    }

    ConfirmationDialog {
        id: confirmRemoval
        objectName: "chart.link.removal"
        title: "Remove this page / bar link?"
        actionText: "Remove link"
        destructive: true
        actionObjectName: "chart.link.removal.confirm"
        cancelObjectName: "chart.link.removal.cancel"
        onConfirmed: mapping.removeLink(mappingPage.removal)
        onClosed: mappingPage.removal = ""
    }
}
