import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.StemsScreens

// The "Split a recording" panel: whether a verified separation model is installed, the
// recording to split, "Create four stems", and the progress of a running split with its stop.
ColumnLayout {
    id: panel
    property QtObject session
    readonly property ZaveSeparationPanelModel model: panelModel

    spacing: 10
    Layout.fillWidth: true

    ZaveSeparationPanelModel {
        id: panelModel
        session: panel.session
    }

    Text {
        objectName: "separation.status"
        text: panelModel.status
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveControlGroup {
        objectName: "separation.source"
        visible: panelModel.available
        stacksAtLargeText: true
        Layout.fillWidth: true
        ZaveMenuStyle {
            objectName: "separation.audio"
            model: panelModel.choices
            currentIndex: panelModel.choiceIndex
            Accessible.name: "Source audio: " + currentText
            onActivated: index => panelModel.choose(index)
        }
        MechanicalButtonStyle {
            objectName: "separation.make"
            text: "Create four stems"
            enabled: panelModel.canCreate
            onClicked: panelModel.create()
        }
    }
    ColumnLayout {
        objectName: "separation.running"
        visible: panelModel.isSeparating
        spacing: 8
        Layout.fillWidth: true
        T.ProgressBar {
            id: progress
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     implicitContentHeight + topPadding + bottomPadding)
            objectName: "separation.progress"
            from: 0
            to: 1
            value: panelModel.progress
            Layout.fillWidth: true
            Accessible.name: "Separation progress"
            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: ZaveStyle.rule
            }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: progress.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: ZaveStyle.actionTint
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "separation.stop"
            text: "Stop separation"
            compact: true
            onClicked: panelModel.stop()
        }
    }
}
