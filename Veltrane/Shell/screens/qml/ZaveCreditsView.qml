import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens

// About and privacy: what the app does with the user's data, how to reach support (with the
// app's version), and the fonts and sounds the app ships with their licences.
ZavePage {
    id: page
    objectName: "about"

    ZaveCreditsModel {
        id: credits
    }

    ZaveHeading {
        eyebrow: "Zto Utilities"
        title: "About Veltrane"
        Layout.fillWidth: true
    }

    Text {
        objectName: "about.credit"
        text: "Veltrane · Zto Utilities"
        textFormat: Text.PlainText
        font: ZaveStyle.body
        color: ZaveStyle.ink
        Layout.fillWidth: true
    }

    ZaveSection {
        objectName: "about.privacy"
        title: "Privacy"
        Text {
            text: "Your practice stays with you."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: "Recordings, lesson words, questions, notes and imported music are saved locally. Veltrane has no tracking, account, third-party advertising or app-operated upload service. Microphone access is used only when you choose recording or tuning. Lesson transcription and stem separation run on your device."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: "Sharing sends only the material you choose to the destination you select. Copies may also be included in backups managed by your device. Removing an item keeps a recoverable local copy; it does not erase a copy you have shared elsewhere."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("footnote")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ZaveSection {
        objectName: "about.support"
        title: "Support"
        T.AbstractButton {
            objectName: "about.contact"
            implicitHeight: Math.max(44, implicitContentHeight)
            Layout.fillWidth: true
            Accessible.role: Accessible.Link
            Accessible.name: "Contact support"
            onClicked: Qt.openUrlExternally(credits.supportLink)
            contentItem: Text {
                text: "Contact support"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.actionTint
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
            ZaveFocusRing { cornerRadius: 6 }
        }
        // Without a mail program the link opens nothing: the address can be copied instead.
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            TextEdit {
                objectName: "about.supportAddress"
                text: credits.supportAddress
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font: ZaveStyle.body
                color: ZaveStyle.ink
                selectionColor: ZaveStyle.actionTint
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MechanicalButtonStyle {
                id: copyAddress
                objectName: "about.copyAddress"
                property bool copied: false
                text: copied ? "Copied" : "Copy address"
                compact: true
                Accessible.name: "Copy support address"
                onClicked: {
                    credits.copySupportAddress()
                    copied = true
                }
            }
        }
        Text {
            text: "Include your app version and what happened. Audio, names and student notes are optional—share only what you intend to send."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("footnote")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "about.version"
            text: credits.versionLine
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
    }

    Text {
        objectName: "about.fonts"
        text: credits.fontCredits
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("footnote")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        objectName: "about.assets"
        text: credits.assetCredits
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("footnote")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        text: "Inter, Vollkorn, Noto Serif and Liberation Sans are distributed under the SIL Open Font License 1.1; Material Icons under the Apache License 2.0. The sampled piano, nylon guitar and Wood Kit come from the Fluid (R3) SoundFont under the MIT License; DejaVu under the Bitstream Vera license."
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("footnote")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Repeater {
        model: credits.licences
        delegate: ZaveDisclosurePanel {
            id: licence
            required property var modelData
            objectName: "licence." + modelData.name
            title: modelData.title
            icon: "doc.text"
            accent: ZaveStyle.teal
            // Laid out only when opened: the licences are long, and the page opens with all
            // of them closed.
            Loader {
                active: licence.expanded
                Layout.fillWidth: true
                sourceComponent: TextEdit {
                    objectName: "licence.text"
                    text: licence.modelData.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: ZaveStyle.textStyleFont("footnote")
                    color: ZaveStyle.ink
                    selectionColor: ZaveStyle.actionTint
                }
            }
        }
    }
}
