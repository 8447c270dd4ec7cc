import QtQuick
import QtQuick.Window
import Veltrane.TeacherSetup

// The companion's main window: as large as its view asks (640 wide, as tall as the guide needs,
// at the standard text size; larger with larger text, within the screen), not resizable.
Window {
    id: window
    property Companion companion
    readonly property int roomWide: Screen.desktopAvailableWidth > 0 ? Math.floor(Screen.desktopAvailableWidth * 0.95) : 100000
    readonly property int roomHigh: Screen.desktopAvailableHeight > 0 ? Math.floor(Screen.desktopAvailableHeight * 0.95) : 100000

    title: "Veltrane · Local AI"
    width: Math.max(640, Math.min(roomWide, setupView.implicitWidth))
    height: 350
    minimumWidth: width
    maximumWidth: width
    minimumHeight: 350
    maximumHeight: 350
    visible: true

    // The one height, its limits moved in the order that lets the window manager follow: a
    // lower floor before shrinking, a higher ceiling before growing.
    function fitGuide() {
        const wanted = Math.max(companion ? companion.windowHeight : 350, Math.min(roomHigh, setupView.implicitHeight))
        if (wanted < height) {
            minimumHeight = wanted
            height = wanted
            maximumHeight = wanted
        } else {
            maximumHeight = wanted
            height = wanted
            minimumHeight = wanted
        }
    }
    Connections {
        target: setupView
        function onImplicitHeightChanged() { window.fitGuide() }
    }
    onCompanionChanged: fitGuide()
    // Centred once on the screen it opens on; the guide then changes only its height.
    Component.onCompleted: {
        fitGuide()
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }

    TeacherSetupView {
        id: setupView
        objectName: "teacherSetup"
        anchors.fill: parent
        companion: window.companion
    }
}
