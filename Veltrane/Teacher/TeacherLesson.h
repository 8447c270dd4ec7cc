#pragma once

// One lesson kept on the device: its student, its progress through recording, transcription
// and wrap-up, the saved result, the teacher's later edits and the marks that keep it in step
// with the paired Mac.

#include "Veltrane/Teacher/TeacherResult.h"
#include "Veltrane/Teacher/TeacherStudent.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

struct TeacherHistoryEntry;

// The lesson states, as stored.
namespace teacherstate {
inline const QString recording = QStringLiteral("recording");
inline const QString ready = QStringLiteral("ready");
inline const QString transcribing = QStringLiteral("transcribing");
inline const QString queued = QStringLiteral("queued");
inline const QString processing = QStringLiteral("processing");
inline const QString saved = QStringLiteral("saved");
inline const QString failed = QStringLiteral("failed");
inline const QString transcriptionFailed = QStringLiteral("transcriptionFailed");
} // namespace teacherstate

struct TeacherLesson {
    QUuid id;
    TeacherStudent student;
    TeacherDate createdAt;
    QString state;
    std::optional<QString> message;
    std::vector<TeacherMaterial> materials;
    std::optional<TeacherResult> result;
    bool cleanupPending = false;
    bool audioDeleted = false;
    std::optional<QString> processingMode;
    std::optional<TeacherDeviceTranscript> deviceTranscript;
    std::optional<QUuid> regenerationID;
    std::optional<QUuid> lastRegenerationID;
    std::optional<QString> teacherName;
    std::optional<TeacherDate> archivedAt;
    std::optional<std::vector<TeacherResult>> priorResults;
    std::optional<QString> historyRevision;
    std::optional<QUuid> pendingArchiveOperation;
    std::optional<bool> hasLocalDraft;
    QString previousNotes;
    std::optional<std::vector<QUuid>> omittedMaterialIDs;
    std::optional<QString> editedWrapUp;
    std::optional<QStringList> editedPracticeSteps;
    std::optional<QString> editedPrivateNotes;
    std::optional<std::vector<TeacherMaterial>> addedMaterials;
    std::optional<std::vector<TeacherDiagramAttachment>> addedDiagrams;
    std::optional<std::vector<TeacherFileAttachment>> files;
    std::optional<std::vector<TeacherRecordingGap>> recordingGaps;
    std::optional<bool> recordingNeedsReview;
    std::optional<QString> editedEmailBody;

    auto tied() const {
        return std::tie(id, student, createdAt, state, message, materials, result, cleanupPending, audioDeleted,
                        processingMode, deviceTranscript, regenerationID, lastRegenerationID, teacherName, archivedAt,
                        priorResults, historyRevision, pendingArchiveOperation, hasLocalDraft, previousNotes,
                        omittedMaterialIDs, editedWrapUp, editedPracticeSteps, editedPrivateNotes, addedMaterials,
                        addedDiagrams, files, recordingGaps, recordingNeedsReview, editedEmailBody);
    }
    bool operator==(const TeacherLesson& o) const { return teacherequal::same(tied(), o.tied()); }

    // The result as the teacher sees and sends it: edits applied, added materials and diagrams
    // merged in, omitted ones left out, the e-mail composed. Absent without a result.
    std::optional<TeacherResult> visibleResult() const;
    // "month/day wrap-up" from the lesson's date in the device's zone.
    QString defaultEmailSubject() const;
    // The text without the review sentences and the block of warnings for the teacher.
    static QString studentFacingText(const QString& text, const QStringList& warnings);

    // Takes over a lesson from the paired Mac's history, keeping what only this device has.
    // Called on the lesson right after its result was committed.
    void mergeHistory(const TeacherHistoryEntry& entry, const std::optional<TeacherLesson>& previous,
                      bool localAudioExists);

    static TeacherLesson fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    void writeJson(common::json::TextWriter& w) const;
    static TeacherLesson readJson(common::json::TextReader& r);
};
