import QtQuick
import QtQuick.Window
import Veltrane.TeacherSetup

// The companion's main window: 640 wide, as tall as the guide needs, not resizable.
Window {
    id: window
    property Companion companion

    title: "Veltrane · Local AI"
    width: 640
    height: 350
    minimumWidth: width
    maximumWidth: width
    minimumHeight: 350
    maximumHeight: 350
    visible: true

    // The one height, its limits moved in the order that lets the window manager follow: a
    // lower floor before shrinking, a higher ceiling before growing.
    function fitGuide() {
        const wanted = companion ? companion.windowHeight : 350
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
        target: window.companion
        function onGuideShownChanged() { window.fitGuide() }
    }
    onCompanionChanged: fitGuide()
    // Centred once on the screen it opens on; the guide then changes only its height.
    Component.onCompleted: {
        fitGuide()
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }

    TeacherSetupView {
        objectName: "teacherSetup"
        anchors.fill: parent
        companion: window.companion
    }
}
