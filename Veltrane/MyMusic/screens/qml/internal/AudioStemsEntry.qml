import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.MyMusicScreens

// The row that opens the audio and stems workspace: drawn like a closed section header, but
// it never expands and shows no count.
T.AbstractButton {
    id: entry
    ZaveFocusRing { cornerRadius: 6 }
    objectName: "library.section.Audio & stems"
    implicitHeight: Math.max(60, row.implicitHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.Button
    Accessible.name: "Audio & stems"
    background: Item {
        Rectangle {
            width: parent.width
            height: 1
            anchors.bottom: parent.bottom
            color: ZaveStyle.rule
        }
    }
    leftPadding: 12
    rightPadding: 12

    contentItem: RowLayout {
        id: row
        spacing: 12
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: LibraryPalette.sage
            Accessible.ignored: true
            ZaveSymbol {
                anchors.centerIn: parent
                name: "waveform"
                size: 21
                color: LibraryPalette.darkDisc
            }
        }
        Text {
            text: "Audio & stems"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
            color: LibraryPalette.titleText
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        ZaveSymbol {
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: LibraryPalette.muted
        }
    }
}
