import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ChartsScreens

// The chart reader tool: the selected chart in the reader surface, or, with no chart
// selected, the chart library under its heading. It owns the tool's one reader, keeps it
// loaded with the selected chart, stops auto-scroll when the app leaves the foreground or the
// page goes, and moves the reader into full screen and back without reopening the PDF.
Item {
    id: readerPage
    property QtObject session
    // The save-state banner, made by the host (it sits above this folder).
    property Component storageStatus: null
    property bool isFullScreen: false
    readonly property ZaveChartReaderModel model: readerModel

    objectName: "chart.readerPage"

    ZaveChartReaderModel {
        id: readerModel
        session: readerPage.session
    }

    function enterFullScreen() {
        readerModel.stopAutoScroll()
        readerPage.isFullScreen = true
    }
    function leaveFullScreen() {
        readerModel.stopAutoScroll()
        readerPage.isFullScreen = false
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                readerModel.stopAutoScroll()
        }
    }
    Component.onDestruction: readerModel.stopAutoScroll()

    ZavePage {
        objectName: "chart.libraryPage"
        anchors.fill: parent
        visible: !readerModel.hasChart && !readerPage.isFullScreen
        ZaveHeading {
            eyebrow: "My Music"
            title: "Charts / PDFs"
            Layout.fillWidth: true
        }
        Loader {
            active: readerPage.storageStatus !== null
            sourceComponent: readerPage.storageStatus
            Layout.fillWidth: true
        }
        ZaveChartLibraryContent {
            session: readerPage.session
            Layout.fillWidth: true
        }
    }

    Rectangle {
        objectName: "chart.fullScreenPlaceholder"
        anchors.fill: parent
        visible: readerPage.isFullScreen
        color: ZaveStyle.palette("#151917", 0x242523, 0xE5DDC9)
    }

    // Made only while shown, so one canvas at a time follows the reader.
    Loader {
        objectName: "chart.inlineHost"
        anchors.fill: parent
        active: readerModel.hasChart && !readerPage.isFullScreen
        sourceComponent: ZaveChartReaderSurface {
            session: readerPage.session
            model: readerModel
            storageStatus: readerPage.storageStatus
            fullScreen: false
            toggleFullScreen: readerPage.enterFullScreen
        }
    }

    // Full screen: the same reader over the whole tool, without its library button; nothing
    // is reopened.
    Loader {
        objectName: "chart.fullScreenHost"
        active: readerPage.isFullScreen && readerModel.hasChart
        anchors.fill: parent
        z: 1000
        sourceComponent: ZaveChartReaderSurface {
            objectName: "chart.fullScreenSurface"
            session: readerPage.session
            model: readerModel
            storageStatus: readerPage.storageStatus
            fullScreen: true
            toggleFullScreen: readerPage.leaveFullScreen
            Keys.onEscapePressed: readerPage.leaveFullScreen()
        }
    }
}
