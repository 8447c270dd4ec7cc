/*
 * Runs the studio screen's operations one at a time and keeps what they bring back: the summary,
 * the latest invitation, the working flag and the status line. Each action passes a coroutine to
 * run, which clears the old status, awaits the operation and turns an exception into the new
 * status. The role itself stays with the cloud client, whose signals are passed on as
 * cloudStateChanged. Actions that change the studio load it again afterwards, so the lists come
 * from the service and are not edited here.
 */
#include "Veltrane/Cloud/screens/TeacherStudioModel.h"

#include "Common/Error.h"

#include "Veltrane/Platform/ShareSheet.h"

#include <QVariantMap>

namespace {
QString describeFailure(const std::exception& e) {
    if (const auto* user = dynamic_cast<const common::UserFacingError*>(&e))
        return user->message();
    return QString::fromUtf8(e.what());
}
} // namespace

TeacherStudioModel::TeacherStudioModel(QObject* parent) : QObject(parent) { setCloud(nullptr); }

TeacherCloud* TeacherStudioModel::cloud() const { return m_cloud ? m_cloud.data() : &TeacherCloud::shared(); }

void TeacherStudioModel::setCloud(TeacherCloud* cloud) {
    // Tests m_cloud first so that the constructor's null argument does not pass for an unchanged
    // client and skip the connections.
    if (m_cloud && cloud == m_cloud)
        return;
    if (m_cloud)
        disconnect(m_cloud, nullptr, this, nullptr);
    m_cloud = cloud ? cloud : &TeacherCloud::shared();
    connect(m_cloud, &TeacherCloud::sessionChanged, this, &TeacherStudioModel::cloudStateChanged);
    connect(m_cloud, &TeacherCloud::studioRoleChanged, this, &TeacherStudioModel::cloudStateChanged);
    emit cloudChanged();
    emit cloudStateChanged();
}

QString TeacherStudioModel::role() const {
    switch (cloud()->studioRole()) {
    case TeacherStudioRole::owner: return QStringLiteral("owner");
    case TeacherStudioRole::member: return QStringLiteral("member");
    case TeacherStudioRole::none: break;
    }
    return QStringLiteral("none");
}

QVariantList TeacherStudioModel::members() const {
    QVariantList out;
    // The owner is marked as not removable: with ownerID "a" and members "a" and "b", only "b" can
    // be removed. Without a summary the list is empty.
    if (m_summary)
        for (const auto& m : m_summary->members)
            out.append(QVariantMap{{"id", m.id}, {"label", m.label}, {"removable", m.id != m_summary->ownerID}});
    return out;
}

QVariantList TeacherStudioModel::invitations() const {
    QVariantList out;
    if (m_summary)
        for (const auto& i : m_summary->invitations)
            out.append(QVariantMap{{"id", i.id}, {"label", i.label}});
    return out;
}

void TeacherStudioModel::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void TeacherStudioModel::setCode(const QString& code) {
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
}

QString TeacherStudioModel::invitationFootnote() const {
    if (!m_invitation)
        return {};
    return QStringLiteral("One teacher can use this code within %1 days. They enter it in Studio membership.")
        .arg(m_invitation->expiresInDays);
}

void TeacherStudioModel::setWorking(bool working) {
    if (working == m_working)
        return;
    m_working = working;
    emit workingChanged();
}

void TeacherStudioModel::setStatus(std::optional<QString> status) {
    // An absent status and an empty text are different values here, so going from one to the other
    // is announced.
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit statusChanged();
}

void TeacherStudioModel::run(Operation operation) {
    // One operation at a time; another that arrives meanwhile is dropped.
    if (m_working)
        return;
    // Has to be set before the coroutine starts, as that runs at once up to its first suspension
    // and may even finish and clear the flag within this call.
    setWorking(true);
    setStatus(std::nullopt);
    // All state comes in as parameters, which live in the coroutine's frame; captures would be
    // gone once run returns.
    auto body = [](QPointer<TeacherStudioModel> self, QPointer<TeacherCloud> cloud, Operation operation) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            co_await operation(*self, *cloud);
        } catch (const std::exception& e) {
            failure = describeFailure(e);
        }
        // The screen may have closed during the wait, and then there is no status or flag left to
        // set.
        if (!self)
            co_return;
        if (failure)
            self->setStatus(failure);
        // Cleared last, so the final status is already in place when the next operation becomes
        // possible.
        self->setWorking(false);
    };
    body(this, cloud(), std::move(operation));
}

QCoro::Task<> TeacherStudioModel::reload(TeacherCloud& cloud) {
    std::optional<TeacherStudioSummary> summary = co_await cloud.loadStudio();
    // Reached only when loading succeeded: an exception leaves the earlier summary in place. A
    // reply without a studio empties both lists.
    m_summary = std::move(summary);
    emit summaryChanged();
}

QCoro::Task<> TeacherStudioModel::refreshRoleAndLoad(TeacherCloud& cloud) {
    co_await cloud.refreshStudioRole();
    // The role has to be refreshed first, since this test reads what that request has just stored.
    // Only the owner's studio is loaded.
    if (cloud.studioRole() == TeacherStudioRole::owner)
        co_await reload(cloud);
}

void TeacherStudioModel::appear() {
    run([](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> { co_await self.refreshRoleAndLoad(cloud); });
}

void TeacherStudioModel::createInvitation() {
    run([](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> {
        std::optional<TeacherStudioInvite> invite = co_await cloud.createInvitation(self.m_name);
        // The code is kept and announced before the reload, so it stays available even if the
        // reload fails. The typed name is cleared only after the service has answered without an
        // error.
        self.m_invitation = std::move(invite);
        emit self.invitationChanged();
        self.setName(QString());
        co_await self.reload(cloud);
    });
}

void TeacherStudioModel::cancelInvitation(const QString& invitationID) {
    run([invitationID](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> {
        // Copied into the coroutine's own frame before the first wait, so the id no longer depends
        // on the closure.
        const QString id = invitationID;
        co_await cloud.cancelInvitation(id);
        co_await self.reload(cloud);
    });
}

void TeacherStudioModel::refresh() {
    // Unlike appear, this loads the studio without asking for the role again.
    run([](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> { co_await self.reload(cloud); });
}

void TeacherStudioModel::join() {
    run([](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> {
        co_await cloud.joinStudio(self.m_code);
        // Reached only when joining succeeded; a refused code stays in the field to be corrected.
        self.setCode(QString());
        co_await cloud.refreshStudioRole();
    });
}

void TeacherStudioModel::askToRemove(const QString& memberID) {
    // m_pendingRemoval has three meanings: no value is no open question, an empty string is
    // leaving the studio, and other text is the id of the member to remove.
    m_pendingRemoval = memberID;
    emit pendingRemovalChanged();
}

void TeacherStudioModel::askToLeave() {
    m_pendingRemoval = QString();
    emit pendingRemovalChanged();
}

void TeacherStudioModel::dismissRemoval() {
    if (!m_pendingRemoval)
        return;
    m_pendingRemoval.reset();
    emit pendingRemovalChanged();
}

void TeacherStudioModel::confirmRemoval() {
    // Taking the value out also closes the question, and a second confirmation then finds nothing
    // to remove.
    const std::optional<QString> taken = std::exchange(m_pendingRemoval, std::nullopt);
    emit pendingRemovalChanged();
    run([taken](TeacherStudioModel& self, TeacherCloud& cloud) -> QCoro::Task<> {
        const std::optional<QString> removal = taken;
        if (!removal)
            co_return;
        // The empty string set by askToLeave stands for the signed-in account itself.
        if (removal->isEmpty())
            co_await cloud.leaveStudio();
        else
            co_await cloud.removeTeacher(*removal);
        // Leaving can change the account's own role, so the role is fetched again before deciding
        // whether there is a studio to load.
        co_await self.refreshRoleAndLoad(cloud);
    });
}

void TeacherStudioModel::copyInvitationCode() {
    if (m_invitation)
        platform::share::copyText(m_invitation->code);
}
