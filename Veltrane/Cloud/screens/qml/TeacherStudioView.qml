import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.CloudScreens

// "Studio membership": the owner's teachers, invitations and pending invitations; a member's
// way out; everyone else's way in with a code. One operation at a time; while it runs the
// page is disabled and says so.
Item {
    id: view
    objectName: "studio.view"
    property var cloud: null
    signal back()

    TeacherStudioModel {
        id: studio
        cloud: view.cloud
    }
    Component.onCompleted: studio.appear()

    component Row: RowLayout {
        spacing: 8
        Layout.fillWidth: true
    }
    component Label: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.control
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CloudSheetBar {
            title: "Studio membership"
            leadingText: "Back"
            leadingObjectName: "studio.back"
            onLeading: view.back()
        }
        ZavePage {
            objectName: "studio.page"
            enabled: !studio.working
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            Label {
                objectName: "studio.signInFirst"
                visible: !studio.signedIn
                text: "Sign in to your Veltrane account first."
            }

            // The owner's studio.
            ZaveSection {
                title: "Teachers"
                objectName: "studio.teachers"
                visible: studio.signedIn && studio.role === "owner" && studio.hasSummary
                Repeater {
                    model: studio.members
                    delegate: Row {
                        required property var modelData
                        Label { text: modelData.label }
                        MechanicalButtonStyle {
                            objectName: "studio.remove." + modelData.id
                            visible: modelData.removable
                            destructive: true
                            text: "Remove"
                            Accessible.name: "Remove " + modelData.label
                            onClicked: studio.askToRemove(modelData.id)
                        }
                    }
                }
            }
            ZaveSection {
                title: "Invite a teacher"
                objectName: "studio.invite"
                visible: studio.signedIn && studio.role === "owner" && studio.hasSummary
                ZaveInputField {
                    objectName: "studio.teacherName"
                    placeholderText: "Teacher name"
                    text: studio.name
                    onTextEdited: studio.name = text
                    Accessible.name: "Teacher name"
                    Layout.fillWidth: true
                }
                ZaveSecondaryButton {
                    objectName: "studio.createInvitation"
                    text: "Create invitation"
                    enabled: studio.canCreate
                    onClicked: studio.createInvitation()
                }
                TextEdit {
                    objectName: "studio.invitationCode"
                    visible: studio.hasInvitation
                    text: studio.invitationCode
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    font: ZaveStyle.textStyleFont("title2", Font.DemiBold)
                    color: ZaveStyle.ink
                    selectionColor: ZaveStyle.actionTint
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Invitation code " + text
                }
                ZaveSecondaryButton {
                    objectName: "studio.shareCode"
                    visible: studio.hasInvitation
                    text: "Share invitation code"
                    symbol: "square.and.arrow.up"
                    onClicked: studio.copyInvitationCode()
                }
                CloudCaption {
                    objectName: "studio.invitationFootnote"
                    visible: studio.hasInvitation
                    text: studio.invitationFootnote
                }
            }
            ZaveSection {
                title: "Pending invitations"
                objectName: "studio.pending"
                visible: studio.signedIn && studio.role === "owner" && studio.hasSummary
                Repeater {
                    model: studio.invitations
                    delegate: Row {
                        required property var modelData
                        Label { text: modelData.label }
                        ZaveSecondaryButton {
                            objectName: "studio.cancel." + modelData.id
                            text: "Cancel"
                            Accessible.name: "Cancel invitation " + modelData.label
                            onClicked: studio.cancelInvitation(modelData.id)
                        }
                    }
                }
            }
            ZaveSecondaryButton {
                objectName: "studio.refresh"
                visible: studio.signedIn && studio.role === "owner"
                text: "Refresh studio"
                onClicked: studio.refresh()
            }

            // A member's way out.
            MechanicalButtonStyle {
                objectName: "studio.leave"
                visible: studio.signedIn && studio.role === "member"
                destructive: true
                text: "Leave studio"
                onClicked: studio.askToLeave()
            }

            // Everyone else's way in.
            ZaveSection {
                title: "Join your studio"
                objectName: "studio.join"
                visible: studio.signedIn && studio.role === "none"
                ZaveInputField {
                    objectName: "studio.inviteCode"
                    placeholderText: "Invitation code"
                    text: studio.code
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onTextEdited: studio.code = text
                    Accessible.name: "Invitation code"
                    Layout.fillWidth: true
                }
                ZaveSecondaryButton {
                    objectName: "studio.joinButton"
                    text: "Join studio"
                    enabled: studio.canJoin
                    onClicked: studio.join()
                }
            }

            Label {
                objectName: "studio.working"
                visible: studio.working
                text: "Updating studio…"
                color: ZaveStyle.mutedText
            }
            Label {
                objectName: "studio.status"
                visible: studio.hasStatus
                text: studio.status
            }
        }
    }

    ConfirmationDialog {
        objectName: "studio.removeDialog"
        title: "Remove studio access?"
        actionText: "Remove access"
        destructive: true
        actionObjectName: "studio.removeConfirm"
        cancelObjectName: "studio.removeCancel"
        visible: studio.confirmingRemoval
        onConfirmed: studio.confirmRemoval()
        onClosed: studio.dismissRemoval()
    }
}
