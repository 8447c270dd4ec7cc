import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The kit chooser sheet: the built-in kits (a choice closes the sheet), the imported kits that
// are not removed (a choice stays, so the preparation shows), and the kit status line.
RhythmSheet {
    id: chooser
    sheetName: "rhythm.kitSheet"
    title: "Drum kits"

    ZaveDrumKitLibraryModel {
        id: kits
        session: chooser.session
    }
    ZaveRhythmModel {
        id: rhythm
        session: chooser.session
    }

    Text {
        text: "Choose a sound while the groove keeps playing."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ZaveStyle.textStyleFont("caption")
        color: RhythmColours.muted
        Layout.fillWidth: true
    }
    Repeater {
        model: kits.builtInKits
        delegate: KitChoice {
            required property var modelData
            objectName: "rhythm.builtInKit." + modelData.raw
            name: modelData.title
            selected: modelData.active
            // The list is made again once the kit changes: close first, then choose.
            onClicked: {
                const raw = modelData.raw
                chooser.done()
                kits.useBuiltInKit(raw)
            }
        }
    }
    Text {
        objectName: "rhythm.importedHeading"
        visible: kits.presentKits.count > 0
        text: "Imported kits"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
        color: RhythmColours.muted
    }
    Repeater {
        model: kits.presentKits
        delegate: KitChoice {
            required property string kitID
            required property string name
            required property string status
            required property bool hasIssue
            required property bool selected
            objectName: "rhythm.importedKit." + kitID
            detail: hasIssue ? status : ""
            enabled: !hasIssue && kits.canUseSamples
            onClicked: kits.useKit(kitID)
        }
    }
    RowLayout {
        objectName: "rhythm.kitStatus"
        visible: kits.kitMessage !== ""
        spacing: 8
        Layout.fillWidth: true
        ZaveSymbol {
            visible: rhythm.isPreparingKit
            name: "arrow.triangle.2.circlepath"
            size: 14
            color: RhythmColours.muted
            RotationAnimation on rotation { running: rhythm.isPreparingKit; loops: Animation.Infinite; from: 0; to: 360; duration: 1200 }
        }
        Text {
            text: kits.kitMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("caption")
            color: RhythmColours.muted
            Layout.fillWidth: true
        }
    }

    component KitChoice: T.AbstractButton {
        id: choice
        property string name
        property string detail
        property bool selected
        implicitHeight: Math.max(44, face.implicitHeight + 12)
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: name
        Accessible.checkable: true
        Accessible.checked: selected
        opacity: enabled ? 1 : 0.45
        contentItem: RowLayout {
            id: face
            spacing: 10
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    text: choice.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ZaveStyle.controlFont(Font.DemiBold)
                    color: RhythmColours.cream
                    Layout.fillWidth: true
                }
                Text {
                    visible: choice.detail !== ""
                    text: choice.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ZaveStyle.textStyleFont("caption")
                    color: RhythmColours.muted
                    Layout.fillWidth: true
                }
            }
            ZaveSymbol {
                objectName: "mark"
                name: choice.selected ? "checkmark.circle.fill" : "circle"
                size: 18
                color: choice.selected ? RhythmColours.gold : RhythmColours.muted
            }
        }
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        background: Rectangle {
            radius: 7
            color: choice.selected ? RhythmColours.raised : RhythmColours.panel
            border.width: 1
            border.color: choice.selected ? RhythmColours.gold : ZaveStyle.rule
            ZaveFocusRing { target: choice; cornerRadius: 7 }
        }
    }
}
