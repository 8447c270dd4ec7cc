// Studio membership: the signed-in account's role, the owner's studio and its invitations,
// joining, removing and leaving.

#include "Veltrane/Cloud/TeacherCloud.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherError.h"

namespace cj = common::json;

namespace {
// The method names are shared by the requests below.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kDelete = QStringLiteral("DELETE");

// Any well-formed reply counts; its content is not read.
void acknowledged(const cj::Value&) {}
} // namespace

// The role is set only once a reply has been read, so a failed request leaves the earlier role in
// place.
QCoro::Task<> TeacherCloud::refreshStudioRole() {
    const cj::Value reply = co_await request(QStringLiteral("/studio/role"), kGet, std::nullopt, true, {});
    const QString role = cj::required<QString>(reply, "role");
    // Any other text, including a role this client does not know, becomes none.
    if (role == QLatin1String("owner"))
        setStudioRole(TeacherStudioRole::owner);
    else if (role == QLatin1String("member"))
        setStudioRole(TeacherStudioRole::member);
    else
        setStudioRole(TeacherStudioRole::none);
}

QCoro::Task<std::optional<TeacherStudioSummary>> TeacherCloud::loadStudio() {
    const cj::Value reply = co_await request(QStringLiteral("/studio"), kGet, std::nullopt, true, {});
    // A null reply is an ordinary answer, not an error: there is no studio to show. It has to be
    // caught before decoding, which expects the summary's fields.
    if (reply.is_null())
        co_return std::nullopt;
    co_return TeacherStudioSummary::fromJson(reply);
}

// The label is taken by value, as the coroutine may outlive the caller's string.
QCoro::Task<std::optional<TeacherStudioInvite>> TeacherCloud::createInvitation(QString label) {
    const QByteArray body = cj::writeBytes(cj::Value{{"label", label.toStdString()}});
    const cj::Value reply = co_await request(QStringLiteral("/studio/invitations"), kPost, body, true, {});
    if (reply.is_null())
        co_return std::nullopt;
    co_return TeacherStudioInvite::fromJson(reply);
}

QCoro::Task<> TeacherCloud::cancelInvitation(QString invitationID) {
    // The id becomes one part of the path, hence pathSegment.
    acknowledged(co_await request(QStringLiteral("/studio/invitations/") + pathSegment(invitationID), kDelete,
                                  std::nullopt, true, {}));
}

QCoro::Task<> TeacherCloud::joinStudio(QString code) {
    // Blank space picked up when pasting is cut off: " AB12 " is sent as "AB12".
    const QByteArray body = cj::writeBytes(cj::Value{{"code", code.trimmed().toStdString()}});
    acknowledged(co_await request(QStringLiteral("/studio/join"), kPost, body, true, {}));
}

QCoro::Task<> TeacherCloud::removeTeacher(QString memberID) {
    acknowledged(co_await request(QStringLiteral("/studio/teachers/") + pathSegment(memberID), kDelete, std::nullopt,
                                  true, {}));
}

QCoro::Task<> TeacherCloud::leaveStudio() {
    // The body is an empty JSON object and names nobody, unlike removeTeacher, which puts the
    // member's id in the path.
    acknowledged(co_await request(QStringLiteral("/studio/leave"), kPost, QByteArrayLiteral("{}"), true, {}));
}
