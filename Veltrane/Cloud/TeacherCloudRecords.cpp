/*
 * Decodes the service's JSON into records and encodes the session back, in each case by handing
 * the record's jsonFields list to the common JSON helpers. The keys are therefore set in the
 * header, and a new field needs no change here. Only the session has a way back to JSON.
 */
#include "Veltrane/Cloud/TeacherCloudRecords.h"

#include "Common/Json.h"

namespace cj = common::json;

bool TeacherCloudSession::valid(const QDateTime& now) const {
    return expiresAt > double(now.toMSecsSinceEpoch()) / 1000.0;
}

TeacherCloudSession TeacherCloudSession::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherCloudSession>(v); }

cj::Value TeacherCloudSession::toJson() const { return cj::encodeFields(*this); }

TeacherWebChallenge TeacherWebChallenge::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherWebChallenge>(v); }

TeacherWebResult TeacherWebResult::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherWebResult>(v); }

TeacherCloudPacket TeacherCloudPacket::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherCloudPacket>(v); }

TeacherCloudJob TeacherCloudJob::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherCloudJob>(v); }

TeacherStudioSummary::Member TeacherStudioSummary::Member::fromJson(const cj::Value& v) {
    return cj::decodeFields<TeacherStudioSummary::Member>(v);
}

TeacherStudioSummary::Invitation TeacherStudioSummary::Invitation::fromJson(const cj::Value& v) {
    return cj::decodeFields<TeacherStudioSummary::Invitation>(v);
}

TeacherStudioSummary TeacherStudioSummary::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherStudioSummary>(v); }

TeacherStudioInvite TeacherStudioInvite::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherStudioInvite>(v); }
