import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Harmony

// The Harmony destination: the Harmony page in a scrolling page, which it scrolls to the lens
// entries when one opens and to an editor another screen asked for.
Item {
    id: view
    property QtObject session
    property bool reflectionExpanded: false
    // "From your teacher", made by the host (it knows the lesson screens).
    property Component teacherAssignments: null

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
        }
    }
    NumberAnimation {
        id: scrollAnimation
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
            onLensOpened: view.scrollTo(editor.lensTop, true)
            onEditorReady: target => view.scrollTo(target === "drone" ? editor.droneTop : editor.progressionTop, false)
        }
        HarmonyFoldout {
            title: "Listening & reflection"
            icon: "ear"
            identifier: "harmony.reflection.expand"
            expanded: view.reflectionExpanded
            onToggled: view.reflectionExpanded = !view.reflectionExpanded
            content: Component {
                ZaveHarmonyReflection { session: view.session }
            }
        }
    }
}
