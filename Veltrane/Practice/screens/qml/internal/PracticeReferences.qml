import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The chart and the saved setup a practice session is linked to, and keeping the current
// setup with it.
ZaveDisclosurePanel {
    id: panel
    property var model
    property color muted

    objectName: "practice.references"
    title: "Chart & setup"
    icon: "doc.richtext"

    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        EquipmentLabel { text: "Chart"; Layout.fillWidth: true }
        ZaveMenuStyle {
            objectName: "practice.chart"
            model: panel.model.chartChoices
            currentIndex: panel.model.chartIndex
            Accessible.name: "Chart"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => panel.model.chooseChart(index)
        }
        MechanicalButtonStyle {
            objectName: "practice.chart.resume"
            visible: panel.model.chartLinked
            text: "Resume chart"
            compact: true
            enabled: panel.model.canResumeChart
            onClicked: panel.model.resumeChart()
        }
        EquipmentLabel { text: "Musical setup"; Layout.fillWidth: true }
        ZaveMenuStyle {
            objectName: "practice.setup"
            model: panel.model.setupChoices
            currentIndex: panel.model.setupIndex
            Accessible.name: "Musical setup"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => panel.model.chooseSetup(index)
        }
        MechanicalButtonStyle {
            objectName: "practice.setup.restore"
            visible: panel.model.setupLinked
            text: "Restore setup"
            compact: true
            enabled: panel.model.canRestoreSetup
            onClicked: panel.model.restoreSetup()
        }
        MechanicalButtonStyle {
            objectName: "practice.setup.keep"
            text: "Keep current setup"
            compact: true
            onClicked: panel.model.keepSetup()
        }
    }
}
