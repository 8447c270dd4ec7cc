import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.TransportScreens

// A sheet with its own page stack: the transport on top, a bar with "Back" (on a pushed
// page), the current page's title and "Done" (on the first page), and the pages below.
// `shown` presents it; every way of closing it emits `done`, and `dismissed` follows once it
// has gone. Pages set `pageTitle` and push further pages with push().
T.Popup {
    id: sheet
    property QtObject session
    property bool shown: false
    property string sheetName
    property Component firstPage
    signal done()
    signal dismissed()

    function push(component, properties) {
        stack.push(component, properties || {})
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, 760) : 0
    height: parent ? parent.height - 24 : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    T.Overlay.modal: Rectangle { color: "#80000000" }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onAboutToShow: {
        stack.clear()
        if (sheet.firstPage)
            stack.push(sheet.firstPage)
    }
    onClosed: {
        if (shown)
            done()
        stack.clear()
        dismissed()
    }

    background: Rectangle {
        color: ZaveStyle.pageFace
        radius: 10
        // The drag indicator.
        Rectangle {
            width: 36
            height: 5
            radius: 2.5
            y: -9
            anchors.horizontalCenter: parent.horizontalCenter
            color: ZaveStyle.mutedText
            Accessible.ignored: true
        }
    }

    contentItem: ColumnLayout {
        objectName: sheet.sheetName
        spacing: 0
        ZaveModalTransport {
            session: sheet.session
            close: function () { sheet.done() }
            Layout.fillWidth: true
        }
        // A page with a bar of its own (`ownBar`) takes the sheet's place for it.
        RowLayout {
            visible: !(stack.currentItem && stack.currentItem.ownBar === true)
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            PracticeBarButton {
                objectName: sheet.sheetName + ".back"
                visible: stack.depth > 1
                text: "Back"
                symbol: "chevron.left"
                onClicked: stack.pop()
            }
            Text {
                objectName: "sheetTitle"
                text: stack.currentItem ? stack.currentItem.pageTitle || "" : ""
                textFormat: Text.PlainText
                // Grows no further than the largest standard size, so the title stays whole
                // beside "Back" and "Done" at the accessibility sizes.
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                color: ZaveStyle.ink
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Layout.leftMargin: stack.depth > 1 ? 0 : 8
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PracticeBarButton {
                objectName: sheet.sheetName + ".done"
                visible: stack.depth <= 1
                text: "Done"
                onClicked: sheet.done()
            }
        }
        Item {
            id: stack
            objectName: sheet.sheetName + ".stack"
            // The pages, first to top; only the top one is shown.
            property var pages: []
            readonly property int depth: pages.length
            readonly property Item currentItem: pages.length > 0 ? pages[pages.length - 1] : null
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true

            function push(component, properties) {
                const page = component.createObject(stack, properties)
                if (!page)
                    return
                page.anchors.fill = stack
                if (currentItem)
                    currentItem.visible = false
                pages = pages.concat([page])
            }
            function pop() {
                if (pages.length < 2)
                    return
                const top = pages[pages.length - 1]
                pages = pages.slice(0, pages.length - 1)
                currentItem.visible = true
                top.destroy()
            }
            function clear() {
                const old = pages
                pages = []
                for (let i = 0; i < old.length; ++i)
                    old[i].destroy()
            }
        }
    }
}
