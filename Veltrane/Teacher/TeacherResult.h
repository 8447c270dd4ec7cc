#pragma once

// What a recorded lesson turns into: the wrap-up result, the transcript made on the device,
// the files attached to the lesson and the interruptions of its recording.

#include "Veltrane/Teacher/TeacherMaterial.h"
#include "Veltrane/Teacher/TeacherTranscriptSection.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

struct TeacherResult {
    QString id; // the lesson's id as UUID text
    QString transcript;
    QString privateNotes;
    QString wrapUp;
    QStringList practiceSteps;
    std::vector<TeacherMaterial> materials;
    QString emailTo;
    QString emailSubject;
    QString emailBody;
    QString digest;
    std::optional<std::vector<TeacherDiagramAttachment>> diagrams;
    std::optional<QStringList> materialWarnings;

    auto tied() const {
        return std::tie(id, transcript, privateNotes, wrapUp, practiceSteps, materials, emailTo, emailSubject,
                        emailBody, digest, diagrams, materialWarnings);
    }
    bool operator==(const TeacherResult& o) const { return teacherequal::same(tied(), o.tied()); }

    // A material warning that is not blank keeps the recording for the teacher to listen to.
    bool requiresAudioReview() const;

    static TeacherResult fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    void writeJson(common::json::TextWriter& w) const;
    static TeacherResult readJson(common::json::TextReader& r);
};

struct TeacherDeviceTranscript {
    QString text;
    QString localeIdentifier;
    double duration = 0; // seconds of recording covered
    bool complete = false;
    TeacherDate createdAt;
    std::optional<std::vector<TeacherTranscriptSection>> sections;
    std::optional<bool> wholeFileProcessed;
    std::optional<QString> originalText;
    std::optional<QStringList> recognitionNotes;

    auto tied() const {
        return std::tie(text, localeIdentifier, duration, complete, createdAt, sections, wholeFileProcessed,
                        originalText, recognitionNotes);
    }
    bool operator==(const TeacherDeviceTranscript& o) const { return teacherequal::same(tied(), o.tied()); }

    // Any recognition note, or a section without words, keeps the recording for review.
    bool requiresAudioReview() const;
    // Whether the transcript may be sent for a wrap-up: its coverage of the recording, then its
    // content. Throws TeacherError with one of three sentences.
    void validateForProcessing() const;

    static TeacherDeviceTranscript fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct TeacherFileAttachment {
    QUuid id; // names the stored file
    QString filename; // as the teacher picked it; never used in a path
    QString mimeType; // "application/pdf", "image/png" or "image/jpeg"
    qint64 byteCount = 0;

    auto tied() const { return std::tie(id, filename, mimeType, byteCount); }
    bool operator==(const TeacherFileAttachment& o) const { return teacherequal::same(tied(), o.tied()); }

    static TeacherFileAttachment fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct TeacherRecordingGap {
    QUuid id;
    double audioOffset = 0; // seconds of audio in the file when the gap began
    TeacherDate began;
    std::optional<TeacherDate> ended; // absent while the gap is open

    auto tied() const { return std::tie(id, audioOffset, began, ended); }
    bool operator==(const TeacherRecordingGap& o) const { return teacherequal::same(tied(), o.tied()); }

    static TeacherRecordingGap fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
