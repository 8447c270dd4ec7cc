import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ChartsScreens

// The student's PDF charts: import from a picked file, resume the chart read last, open or
// remove (after confirming) each visible chart, and restore removed ones from "Recently
// removed". Hosts hand it the one session; every action goes through the session.
Item {
    id: chartsPage
    property QtObject session
    readonly property ZaveChartLibraryModel library: chartLibrary
    readonly property color chartAccent: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property color emptyColor: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property color errorColor: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)
    // The chart whose removal awaits confirmation.
    property string removal

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveChartLibraryModel {
        id: chartLibrary
        session: chartsPage.session
    }

    ColumnLayout {
        id: column
        width: chartsPage.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "chart.import"
                text: chartLibrary.isImporting ? "Importing\u2026" : "Import PDF"
                enabled: chartLibrary.canImport
                onClicked: picker.open()
            }
            Item { Layout.fillWidth: true }
            ZaveHelpButton {
                objectName: "chart.help"
                title: "Charts / PDFs"
                detail: "Import a PDF chart from your computer, then open it to read. Veltrane remembers your page and reading settings. Your original stays where it was.\n\nRemove hides a chart; Recently removed lets you restore it. Hidden copies still use device space. Charts are for reading; they do not play the printed notes."
            }
        }

        Text {
            objectName: "chart.empty"
            visible: chartLibrary.charts.length === 0
            text: "No charts yet"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline", -1)
            color: chartsPage.emptyColor
        }

        MechanicalButtonStyle {
            objectName: "chart.resume"
            visible: chartLibrary.resumeText !== ""
            text: chartLibrary.resumeText
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            onClicked: chartLibrary.openChart(chartLibrary.resumeChartID)
        }

        Repeater {
            model: chartLibrary.charts
            delegate: ZaveLibraryCard {
                id: card
                required property var modelData
                objectName: "chart.row." + modelData.chartID
                accent: chartsPage.chartAccent
                Layout.fillWidth: true

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    MechanicalButtonStyle {
                        id: openButton
                        objectName: "chart.open." + card.modelData.chartID
                        hasFlatFace: false
                        Accessible.name: card.modelData.title + ", " + card.modelData.detail
                        Layout.fillWidth: true
                        contentItem: ZaveLibraryLabel {
                            title: card.modelData.title
                            icon: "doc.richtext"
                            detail: card.modelData.detail
                            accent: chartsPage.chartAccent
                        }
                        onClicked: chartLibrary.openChart(card.modelData.chartID)
                    }
                    MechanicalButtonStyle {
                        objectName: "chart.remove." + card.modelData.chartID
                        symbol: "trash"
                        compact: true
                        implicitWidth: Math.max(44, implicitContentWidth + leftPadding + rightPadding)
                        Accessible.name: card.modelData.removeName
                        onClicked: {
                            chartsPage.removal = card.modelData.chartID
                            confirmRemoval.open()
                        }
                    }
                }
            }
        }

        ZaveDisclosureStyle {
            objectName: "chart.removed"
            visible: chartLibrary.removedCharts.length > 0
            accessibleTitle: "Recently removed"
            Layout.fillWidth: true
            label: Text {
                text: "Recently removed"
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
            }
            Repeater {
                model: chartLibrary.removedCharts
                delegate: ZaveControlGroup {
                    id: removedRow
                    required property var modelData
                    objectName: "chart.removedRow." + modelData.chartID
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    Text {
                        text: removedRow.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: ZaveStyle.bodyFont(-1)
                        color: ZaveStyle.ink
                        width: Math.min(implicitWidth, removedRow.width - 110)
                    }
                    MechanicalButtonStyle {
                        objectName: "chart.restore." + removedRow.modelData.chartID
                        text: "Restore"
                        compact: true
                        Accessible.description: removedRow.modelData.title
                        onClicked: chartLibrary.restoreChart(removedRow.modelData.chartID)
                    }
                }
            }
        }

        Text {
            objectName: "chart.importError"
            visible: chartLibrary.importError !== ""
            text: chartLibrary.importError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("subheadline", -1)
            color: chartsPage.errorColor
            Layout.fillWidth: true
        }
    }

    ConfirmationDialog {
        id: confirmRemoval
        objectName: "chart.removal"
        title: chartsPage.removal !== "" ? chartLibrary.removalTitle(chartsPage.removal) : ""
        message: "Your original PDF is unchanged. This app copy can be restored in Recently removed."
        actionText: "Remove from Charts"
        destructive: true
        actionObjectName: "chart.removal.confirm"
        cancelObjectName: "chart.removal.cancel"
        onConfirmed: chartLibrary.removeChart(chartsPage.removal)
        onClosed: chartsPage.removal = ""
    }

    ZaveFileChooser {
        id: picker
        objectName: "chart.picker"
        title: "Import PDF"
        nameFilters: ["PDF charts (*.pdf *.PDF)"]
        onPicked: (file) => chartLibrary.importFile(file)
    }
}
