import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens
import Veltrane.LensesScreens

// The Harmony destination: the harmony editor with its lens drawers, the playable keyboard and
// the listening reflection in one scrolling page, which scrolls to the drawers when one opens
// and to an editor another screen asked for.
Item {
    id: view
    property QtObject session
    property bool reflectionExpanded: false
    // "From your teacher", made by the host (it knows the lesson screens).
    property Component teacherAssignments: null
    // The teacher's material preview sheet, made by the host (it knows the teacher screens).
    property Component lessonMaterialPreview: null
    property Component lessonBookmark: null

    objectName: "harmony.view"
    implicitWidth: 430
    implicitHeight: 900

    function scrollTo(section, animated) {
        const flick = scroller.flickable
        const y = section.mapToItem(flick.contentItem, 0, 0).y
        const target = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        if (animated) {
            scrollAnimation.to = target
            scrollAnimation.restart()
        } else {
            flick.contentY = target
            // An editor that has just opened makes the page taller only once it is laid out;
            // until then the page keeps the section at the top as it grows.
            pinned = section
            unpin.restart()
        }
    }
    property Item pinned: null
    Timer {
        id: unpin
        interval: 250
        onTriggered: view.pinned = null
    }
    Connections {
        target: scroller.flickable
        function onContentHeightChanged() {
            if (view.pinned)
                view.scrollTo(view.pinned, false)
        }
        function onMovementStarted() { view.pinned = null }
    }
    ZaveFirstFrameWatch {
        id: firstFrame
        target: view
    }
    NumberAnimation {
        id: scrollAnimation
        objectName: "harmony.scrollAnimation"
        target: scroller.flickable
        property: "contentY"
        duration: 250
        easing.type: Easing.InOutQuad
    }

    ZavePage {
        id: scroller
        objectName: "harmony.scroll"
        anchors.fill: parent
        Loader {
            active: view.teacherAssignments !== null
            visible: active && item !== null && item.shown === true
            sourceComponent: view.teacherAssignments
            Layout.fillWidth: true
        }
        ZaveHarmonyEditor {
            id: editor
            session: view.session
            lessonMaterialPreview: view.lessonMaterialPreview
            lessonBookmark: view.lessonBookmark
            onLensOpened: view.scrollTo(editor.lensTop, true)
            onEditorReady: target => view.scrollTo(target === "drone" ? editor.droneTop : editor.progressionTop, false)
        }
        // The keyboard is below the first screen of the usual window: it is made in the turn
        // after the page's first frame. Its owner id is made with it, once per page.
        Loader {
            active: firstFrame.passed
            visible: active
            Layout.fillWidth: true
            sourceComponent: KeyboardSurface {
                session: view.session
                placement: "harmony"
            }
        }
        HarmonyFoldout {
            title: "Listening & reflection"
            icon: "ear"
            accent: ZaveStyle.palette(Qt.color("#638F82"), 0x789585, 0x64887C)
            identifier: "harmony.reflection.expand"
            expanded: view.reflectionExpanded
            onToggled: view.reflectionExpanded = !view.reflectionExpanded
            // Its types load only when it opens.
            content: Component {
                Loader {
                    Component.onCompleted: setSource(Qt.resolvedUrl("ZaveHarmonyReflection.qml"),
                                                     { session: view.session })
                    onLoaded: item.session = Qt.binding(() => view.session)
                }
            }
        }
    }
}
