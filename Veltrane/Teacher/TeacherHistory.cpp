/*
 * Turns what the paired Mac sends about past lessons into values and folds one entry into a lesson
 * on this device. The fromJson readers build a page and its entries; mergeHistory then works on a
 * lesson that already holds its committed result, drawing on the entry and on the device's
 * previous copy. Nothing is saved here.
 */
#include "Veltrane/Teacher/TeacherHistory.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherLesson.h"

namespace cj = common::json;

TeacherHistoryEntry TeacherHistoryEntry::fromJson(const cj::Value& v) {
    TeacherHistoryEntry e;
    e.id = cj::required<QUuid>(v, "id");
    e.student = cj::required<TeacherStudent>(v, "student");
    e.createdAt = cj::required<TeacherDate>(v, "createdAt");
    e.revision = cj::required<QString>(v, "revision");
    e.resultDigest = cj::required<QString>(v, "resultDigest");
    e.archivedAt = cj::optional<TeacherDate>(v, "archivedAt");
    e.audioDeleted = cj::required<bool>(v, "audioDeleted");
    // May be absent; mergeHistory goes by resultDigest and does not look at this field.
    e.result = cj::optional<TeacherResult>(v, "result");
    e.priorResults = cj::optional<std::vector<TeacherResult>>(v, "priorResults");
    return e;
}

TeacherHistoryPage TeacherHistoryPage::fromJson(const cj::Value& v) {
    TeacherHistoryPage p;
    p.items = cj::required<std::vector<TeacherHistoryEntry>>(v, "items");
    p.nextCursor = cj::optional<qint64>(v, "nextCursor");
    p.snapshotAt = cj::required<double>(v, "snapshotAt");
    return p;
}

void TeacherLesson::mergeHistory(const TeacherHistoryEntry& entry, const std::optional<TeacherLesson>& previous,
                                 bool localAudioExists) {
    // Assigned even without a previous copy, so a lesson new to this device starts with these
    // fields empty.
    recordingGaps = previous ? previous->recordingGaps : std::nullopt;
    recordingNeedsReview = previous ? previous->recordingNeedsReview : std::nullopt;
    files = previous ? previous->files : std::nullopt;
    deviceTranscript = previous ? previous->deviceTranscript : std::nullopt;
    omittedMaterialIDs = previous ? previous->omittedMaterialIDs : std::nullopt;
    cleanupPending = previous ? previous->cleanupPending : false;
    // With no local file the lesson counts as deleted even when entry.audioDeleted is false.
    audioDeleted = !localAudioExists;
    historyRevision = entry.revision;
    priorResults = entry.priorResults;
    // While a device-side archive or restore waits for the Mac, the lesson keeps its own mark.
    if (!previous || !previous->pendingArchiveOperation)
        archivedAt = entry.archivedAt;

    // The commit has replaced the result, so the drafted subject and body are put back from the
    // previous copy. This case comes before the digest test: a draft is kept whether or not the
    // result changed.
    if (previous && previous->hasLocalDraft.value_or(false) && previous->result) {
        if (result) {
            result->emailSubject = previous->result->emailSubject;
            result->emailBody = previous->result->emailBody;
        }
        message = QStringLiteral("Notes synced. Your local email-draft edits are retained on this device.");
    } else if (previous && previous->result && previous->result->digest == entry.resultDigest) {
        // An equal digest means the same result as before, so the earlier message still applies.
        message = previous->message;
    } else {
        message = QStringLiteral("Saved lesson synced from your teacher computer.");
    }
}
