#include "Veltrane/Cloud/TeacherCloudRecords.h"

#include "Common/Json.h"

namespace cj = common::json;

bool TeacherCloudSession::valid(const QDateTime& now) const {
    return expiresAt > double(now.toMSecsSinceEpoch()) / 1000.0;
}

TeacherCloudSession TeacherCloudSession::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "accountID"), cj::required<QString>(v, "sessionToken"),
            cj::required<double>(v, "expiresAt")};
}

cj::Value TeacherCloudSession::toJson() const {
    return {{"accountID", cj::encode(accountID)}, {"sessionToken", cj::encode(sessionToken)}, {"expiresAt", expiresAt}};
}

TeacherWebChallenge TeacherWebChallenge::fromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "challengeID"), cj::required<QString>(v, "pollToken"),
            cj::required<QString>(v, "authorizationURL")};
}

TeacherWebResult TeacherWebResult::fromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "state"), cj::optional<TeacherCloudSession>(v, "session")};
}

TeacherCloudPacket TeacherCloudPacket::fromJson(const cj::Value& v) {
    TeacherCloudPacket p;
    p.version = cj::required<qint64>(v, "version");
    p.lessonID = cj::required<QUuid>(v, "lessonID");
    p.transcriptSHA256 = cj::required<QString>(v, "transcriptSHA256");
    p.privateNotes = cj::required<QString>(v, "privateNotes");
    p.wrapUp = cj::required<QString>(v, "wrapUp");
    p.practiceSteps = cj::required<QStringList>(v, "practiceSteps");
    p.materials = cj::required<std::vector<TeacherMaterial>>(v, "materials");
    p.materialWarnings = cj::required<QStringList>(v, "materialWarnings");
    p.digest = cj::required<QString>(v, "digest");
    return p;
}

TeacherCloudJob TeacherCloudJob::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "lessonID"), cj::required<QString>(v, "state"),
            cj::optional<TeacherCloudPacket>(v, "packet")};
}

namespace {
TeacherStudioSummary::Member memberFromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "id"), cj::required<QString>(v, "label")};
}
TeacherStudioSummary::Invitation invitationFromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "id"), cj::required<QString>(v, "label"), cj::required<double>(v, "expiresAt")};
}
} // namespace

TeacherStudioSummary TeacherStudioSummary::fromJson(const cj::Value& v) {
    TeacherStudioSummary s;
    s.ownerID = cj::required<QString>(v, "ownerID");
    for (const char* key : {"members", "invitations"}) {
        const cj::Value& list = cj::requireKey(v, key);
        if (!list.is_array())
            cj::fail(std::string(key) + ": expected an array");
        for (const cj::Value& e : list) {
            if (std::string_view(key) == "members")
                s.members.push_back(memberFromJson(e));
            else
                s.invitations.push_back(invitationFromJson(e));
        }
    }
    return s;
}

TeacherStudioInvite TeacherStudioInvite::fromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "id"), cj::required<QString>(v, "code"), cj::required<qint64>(v, "expiresInDays")};
}
