import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LensesScreens

// The Harmony page's lens drawers: "Chord Lens" and "Scale Lens", at most one open, its lens
// under the row. `opened` comes one turn after a drawer opened, so the page can scroll to the
// drawers ("harmony.lensTop") with the lens already laid out.
ColumnLayout {
    id: drawers
    property QtObject session
    // The teacher's lesson bookmark for both lenses, handed down by the host.
    property Component lessonBookmark: null
    signal opened()
    readonly property alias model: drawerModel

    objectName: "harmony.lensTop"
    spacing: 8
    Layout.fillWidth: true

    HarmonyLensDrawersModel {
        id: drawerModel
        session: drawers.session
        onOpened: drawers.opened()
    }

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    readonly property color keyForeground: !ZaveStyle.isConsole || ZaveStyle.darkKeys
        ? ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)
        : ZaveStyle.palette(Qt.rgba(19 / 255, 25 / 255, 23 / 255, 1), 0x25251F, 0x25251F)

    component Drawer: T.Button {
        id: drawer
        property string key
        readonly property bool open: drawerModel.openDrawer === key
        Layout.fillWidth: true
        implicitHeight: Math.max(48, row.implicitHeight)
        Accessible.name: text
        Accessible.description: open ? "Expanded" : "Collapsed"
        onClicked: drawerModel.tap(key)
        background: Item {
            ZaveConsoleKeyFace {
                anchors.fill: parent
                visible: ZaveStyle.isConsole
                active: false
                green: false
                keepsIvory: false
                accent: ZaveStyle.palette(Qt.rgba(220 / 255, 156 / 255, 47 / 255, 1), 0xDDA94E, 0xBE842B)
            }
            Rectangle {
                anchors.fill: parent
                visible: !ZaveStyle.isConsole
                radius: 8
                color: ZaveStyle.palette(Qt.rgba(27 / 255, 31 / 255, 29 / 255, 1), 0x30312D, 0xD7CCB4)
                border.width: 1
                border.color: drawers.withAlpha(ZaveStyle.palette(Qt.rgba(99 / 255, 143 / 255, 130 / 255, 1), 0x789585, 0x64887C), 0.7)
            }
            ZaveFocusRing { target: drawer; cornerRadius: 8 }
        }
        contentItem: Item {
            implicitHeight: row.implicitHeight
            RowLayout {
                id: row
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 6
                ZaveSymbol {
                    name: "viewfinder"
                    size: 17
                    color: ZaveStyle.tealText
                    Layout.preferredWidth: 20
                    Accessible.ignored: true
                }
                Text {
                    text: drawer.text
                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                    color: drawers.keyForeground
                    fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                    minimumPixelSize: Math.max(1, font.pixelSize * 0.85)
                    minimumPointSize: Math.max(1, font.pointSize * 0.85)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                }
                Item { Layout.fillWidth: true }
                ZaveSymbol {
                    name: drawer.open ? "chevron.down" : "chevron.right"
                    size: 14
                    color: drawers.keyForeground
                    Layout.preferredWidth: 16
                    Accessible.ignored: true
                }
            }
        }
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Drawer {
            objectName: "harmony.quickLens"
            key: "chord"
            text: "Chord Lens"
        }
        Drawer {
            objectName: "harmony.scaleLens"
            key: "scale"
            text: "Scale Lens"
        }
    }
    // Each lens loads from its file when its drawer first opens: a Harmony page that shows
    // the drawers closed loads none of the lenses' types.
    Loader {
        objectName: "harmony.chordDrawer"
        active: drawerModel.openDrawer === "chord"
        visible: active
        Layout.fillWidth: true
        sourceComponent: Component {
            Loader {
                Component.onCompleted: setSource(Qt.resolvedUrl("ZaveLensContent.qml"), {
                    session: drawers.session,
                    embedded: true,
                    lessonBookmark: drawers.lessonBookmark
                })
                // Object-typed values are handed over as they are at creation, then kept in step.
                onLoaded: {
                    item.session = Qt.binding(() => drawers.session)
                    item.lessonBookmark = Qt.binding(() => drawers.lessonBookmark)
                }
            }
        }
    }
    Loader {
        objectName: "harmony.scaleDrawer"
        active: drawerModel.openDrawer === "scale"
        visible: active
        Layout.fillWidth: true
        sourceComponent: Component {
            Loader {
                Component.onCompleted: setSource(Qt.resolvedUrl("ZaveScaleLensPanel.qml"), {
                    session: drawers.session,
                    initialCollection: "Major",
                    lessonBookmark: drawers.lessonBookmark
                })
                onLoaded: {
                    item.session = Qt.binding(() => drawers.session)
                    item.lessonBookmark = Qt.binding(() => drawers.lessonBookmark)
                }
            }
        }
    }
}
