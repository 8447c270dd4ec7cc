#pragma once

// The studio membership screen's state: the signed-in account's role (kept by the client), the
// owner's studio, the last invitation made here, the two text fields, the one running operation
// with its status line, and the removal that the confirmation asks about.

#include "Veltrane/Cloud/TeacherCloud.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class TeacherStudioModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TeacherCloud* cloud READ cloud WRITE setCloud NOTIFY cloudChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY cloudStateChanged)
    // "owner", "member" or "none".
    Q_PROPERTY(QString role READ role NOTIFY cloudStateChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY summaryChanged)
    // Each {id, label, removable}.
    Q_PROPERTY(QVariantList members READ members NOTIFY summaryChanged)
    // Each {id, label}.
    Q_PROPERTY(QVariantList invitations READ invitations NOTIFY summaryChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY nameChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY codeChanged)
    Q_PROPERTY(bool hasInvitation READ hasInvitation NOTIFY invitationChanged)
    Q_PROPERTY(QString invitationCode READ invitationCode NOTIFY invitationChanged)
    Q_PROPERTY(QString invitationFootnote READ invitationFootnote NOTIFY invitationChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool confirmingRemoval READ confirmingRemoval NOTIFY pendingRemovalChanged)

public:
    explicit TeacherStudioModel(QObject* parent = nullptr);

    TeacherCloud* cloud() const;
    void setCloud(TeacherCloud* cloud);
    bool signedIn() const { return cloud()->signedIn(); }
    QString role() const;
    bool hasSummary() const { return m_summary.has_value(); }
    QVariantList members() const;
    QVariantList invitations() const;
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool canCreate() const { return !m_name.trimmed().isEmpty(); }
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    bool canJoin() const { return !m_code.trimmed().isEmpty(); }
    bool hasInvitation() const { return m_invitation.has_value(); }
    QString invitationCode() const { return m_invitation ? m_invitation->code : QString(); }
    QString invitationFootnote() const;
    bool working() const { return m_working; }
    bool hasStatus() const { return m_status.has_value(); }
    QString status() const { return m_status.value_or(QString()); }
    bool confirmingRemoval() const { return m_pendingRemoval.has_value(); }

    // Every time the screen appears: the role afresh, then an owner's studio.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void createInvitation();
    Q_INVOKABLE void cancelInvitation(const QString& invitationID);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void join();
    // "Remove" and "Leave studio" only ask.
    Q_INVOKABLE void askToRemove(const QString& memberID);
    Q_INVOKABLE void askToLeave();
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void dismissRemoval();
    // The invitation code on the clipboard, for sharing.
    Q_INVOKABLE void copyInvitationCode();

signals:
    void cloudChanged();
    void cloudStateChanged();
    void summaryChanged();
    void nameChanged();
    void codeChanged();
    void invitationChanged();
    void workingChanged();
    void statusChanged();
    void pendingRemovalChanged();

private:
    using Operation = std::function<QCoro::Task<>(TeacherStudioModel&, TeacherCloud&)>;
    void run(Operation operation);
    QCoro::Task<> reload(TeacherCloud& cloud);
    QCoro::Task<> refreshRoleAndLoad(TeacherCloud& cloud);
    void setWorking(bool working);
    void setStatus(std::optional<QString> status);

    QPointer<TeacherCloud> m_cloud;
    std::optional<TeacherStudioSummary> m_summary;
    QString m_name;
    QString m_code;
    std::optional<TeacherStudioInvite> m_invitation;
    bool m_working = false;
    std::optional<QString> m_status;
    // Leaving is the empty id; a member's id removes that teacher.
    std::optional<QString> m_pendingRemoval;
};
