import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.MyMusicScreens

// A collapsible section of My Music: a header row (round icon, title, optional count,
// chevron) that opens and closes the content. The content is built only while the section
// is open, and every section starts closed whenever it is made.
Item {
    id: section
    property string title
    property string icon
    // The number in the header; below 0 shows none.
    property int count: -1
    // The accessibility id; empty means "library.section." followed by the title.
    property string identifier
    property Component content
    property bool expanded: false

    readonly property bool isNotebook: title === "Lesson Notebook"
    readonly property color accent: title === "Lesson Notebook" || title === "Recordings" ? LibraryPalette.brick
        : title === "Charts / PDFs" || title === "Saved music" ? LibraryPalette.amber
        : LibraryPalette.sage
    // What a screen reader says after the title: "3 items, Collapsed".
    readonly property string accessibilityValue: (count >= 0 ? count + " items, " : "") + (expanded ? "Expanded" : "Collapsed")
    readonly property Item contentItem: loader.item

    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    Rectangle {
        objectName: "sectionFace"
        anchors.fill: parent
        radius: 10
        color: section.isNotebook || section.expanded ? LibraryPalette.filledSection : "transparent"
    }

    ColumnLayout {
        id: column
        x: 12
        width: section.width - 24
        spacing: 0

        T.AbstractButton {
            id: header
            ZaveFocusRing { cornerRadius: 6 }
            objectName: section.identifier !== "" ? section.identifier : "library.section." + section.title
            Layout.fillWidth: true
            implicitHeight: Math.max(60, headerRow.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: section.title
            Accessible.description: section.accessibilityValue
            onClicked: section.expanded = !section.expanded
            background: Item {}

            contentItem: RowLayout {
                id: headerRow
                spacing: 12
                Rectangle {
                    objectName: "disc"
                    implicitWidth: 42
                    implicitHeight: 42
                    radius: 21
                    color: section.isNotebook ? LibraryPalette.darkDisc : section.accent
                    Accessible.ignored: true
                    ZaveSymbol {
                        objectName: "icon"
                        anchors.centerIn: parent
                        name: section.icon
                        size: 21
                        color: section.isNotebook ? ZaveStyle.onDark : LibraryPalette.darkDisc
                    }
                }
                Text {
                    objectName: "title"
                    text: section.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: LibraryPalette.titleText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    // Two lines first, then smaller, down to 0.55 of the size, before truncating.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.max(1, Math.round(font.pixelSize * 0.55))
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
                Text {
                    objectName: "count"
                    visible: section.count >= 0
                    text: String(section.count)
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: LibraryPalette.muted
                    Accessible.ignored: true
                }
                ZaveSymbol {
                    objectName: "chevron"
                    name: section.expanded ? "chevron.down" : "chevron.right"
                    size: 11
                    font.weight: Font.DemiBold
                    color: LibraryPalette.muted
                }
            }
        }

        Loader {
            id: loader
            objectName: "sectionContent"
            active: section.expanded
            visible: active
            sourceComponent: section.content
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 12
        }
    }

    Rectangle {
        objectName: "bottomRule"
        width: section.width
        height: 1
        anchors.bottom: parent.bottom
        color: ZaveStyle.rule
    }
}
