import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.CloudScreens
import Veltrane.SpeechScreens

// "Account & wrap-ups": where lesson wrap-ups are made, the consent to text-only cloud
// processing, on-device transcription, the cloud account, studio membership, and the privacy
// and terms pages. Shown as a sheet; "Done" closes it (done()), and studio membership opens
// inside it, with a way back.
Item {
    id: view
    objectName: "teacher.accountView"
    // The cloud client and the speech store; the app's shared ones unless a host sets others.
    property var cloud: null
    property var speechStore: null
    signal done()
    property bool studioShown: false

    TeacherAccountModel {
        id: account
        cloud: view.cloud
        speechStore: view.speechStore
    }

    component SectionLink: ZaveSecondaryButton {
        property string address
        visible: address !== ""
        onClicked: account.openPage(address)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !view.studioShown

        CloudSheetBar {
            title: "Account & wrap-ups"
            trailingText: "Done"
            trailingObjectName: "sheet.done"
            onTrailing: view.done()
        }
        ZavePage {
            objectName: "account.page"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            ZaveSection {
                title: "Lesson wrap-ups"
                objectName: "account.wrapUps"
                Text {
                    text: "Processing"
                    textFormat: Text.PlainText
                    font: ZaveStyle.control
                    color: ZaveStyle.ink
                    Layout.fillWidth: true
                }
                ZaveSegmentedControl {
                    objectName: "teacher.processingMode"
                    model: ["My computer · Local AI", "Cloud AI"]
                    currentIndex: account.processingIndex
                    onActivated: index => account.chooseProcessing(index)
                    Accessible.name: "Processing"
                    Layout.fillWidth: true
                }
                CloudCaption {
                    objectName: "account.processingCaption"
                    text: account.processingCaption
                }
                ZaveSwitch {
                    objectName: "teacher.cloudConsent"
                    visible: account.showsConsent
                    text: "Allow text-only cloud processing"
                    checked: account.consent
                    onToggled: account.consent = checked
                    Layout.fillWidth: true
                }
                CloudCaption {
                    objectName: "account.consentCaption"
                    visible: account.showsConsent
                    text: account.consentCaption
                }
                SectionLink {
                    objectName: "account.cloudPrivacy"
                    visible: account.showsConsent && address !== ""
                    text: "Cloud privacy"
                    address: account.privacyURL
                }
            }

            LessonSpeechSettingsSection {
                store: account.speechStore
            }

            ZaveSection {
                title: "Veltrane account"
                objectName: "account.cloud"
                ZavePrimaryButton {
                    objectName: "cloud.signIn"
                    visible: !account.signedIn
                    // A sign-in left waiting in the browser does not lock this: a new one replaces it.
                    enabled: !account.busy || account.signInWaiting
                    text: "Sign in with Apple"
                    symbol: "apple.logo"
                    onClicked: account.signIn()
                    Layout.fillWidth: true
                }
                ZaveSecondaryButton {
                    objectName: "cloud.cancelSignIn"
                    visible: account.signInWaiting
                    text: "Cancel sign-in"
                    onClicked: account.cancelSignIn()
                }
                CloudCaption {
                    visible: !account.signedIn
                    textStyle: "caption"
                    text: "Opens Apple's secure sign-in page in your browser. Your Apple password stays with Apple."
                }
                CloudCaption {
                    visible: !account.signedIn
                    text: "Use the same Veltrane account on every computer where you use Veltrane."
                }
                ZaveSecondaryButton {
                    objectName: "cloud.signOut"
                    visible: account.signedIn
                    text: "Sign out"
                    onClicked: account.signOut()
                }
            }

            ZaveSection {
                title: "Studios"
                objectName: "account.studios"
                CloudCaption {
                    text: "Each teacher uses a private Veltrane account. Share an invitation code, never an Apple ID. Studio access does not share student records."
                }
                ZaveSecondaryButton {
                    objectName: "studio.open"
                    text: "Studio membership"
                    symbol: "chevron.right"
                    onClicked: view.studioShown = true
                }
            }

            Text {
                objectName: "cloud.status"
                visible: account.hasMessage
                text: account.message
                textFormat: Text.PlainText
                font: ZaveStyle.control
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            ColumnLayout {
                objectName: "account.deletion"
                visible: account.signedIn
                spacing: 6
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    destructive: true
                    objectName: "cloud.deleteAccount"
                    text: "Delete cloud account"
                    onClicked: account.askToDeleteAccount()
                }
                CloudCaption {
                    text: "Deletes cloud sign-in and cloud lesson copies. It keeps saved lessons on this device."
                }
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                SectionLink {
                    objectName: "account.privacy"
                    text: "Privacy"
                    address: account.privacyURL
                }
                SectionLink {
                    objectName: "account.terms"
                    text: "Terms of use"
                    address: account.termsURL
                }
            }
        }
    }

    ConfirmationDialog {
        id: deletion
        objectName: "cloud.deleteDialog"
        title: "Delete your Veltrane cloud account?"
        message: "Cloud access and cloud lesson copies will be removed. Local notes remain."
        actionText: "Delete cloud account"
        destructive: true
        actionObjectName: "cloud.deleteConfirm"
        cancelObjectName: "cloud.deleteCancel"
        visible: account.deleting
        onConfirmed: account.deleteAccount()
        onClosed: account.deleting = false
    }

    Loader {
        anchors.fill: parent
        active: view.studioShown
        sourceComponent: TeacherStudioView {
            cloud: view.cloud
            onBack: view.studioShown = false
        }
    }
}
