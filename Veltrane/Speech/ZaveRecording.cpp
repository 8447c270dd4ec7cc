#include "Veltrane/Speech/ZaveRecording.h"

#include "Common/Json.h"
#include "Common/Text.h"

namespace cj = common::json;

ZaveTranscript ZaveTranscript::fromJson(const cj::Value& v) {
    ZaveTranscript t;
    t.id = cj::required<QUuid>(v, "id");
    t.recordingID = cj::optional<QUuid>(v, "recordingID");
    t.source = cj::required<Source>(v, "source");
    t.text = cj::required<QString>(v, "text");
    t.localeIdentifier = cj::optional<QString>(v, "localeIdentifier");
    t.createdAt = cj::required<QDateTime>(v, "createdAt");
    t.wholeFileProcessed = cj::optional<bool>(v, "wholeFileProcessed");
    t.originalText = cj::optional<QString>(v, "originalText");
    t.recognitionNotes = cj::optional<std::vector<QString>>(v, "recognitionNotes");
    t.speechCoverage = cj::optional<LessonSpeechCoverage>(v, "speechCoverage");
    return t;
}

cj::Value ZaveTranscript::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"source", cj::encode(source)},
                   {"text", cj::encode(text)},
                   {"createdAt", cj::encode(createdAt)}};
    cj::putOptional(v, "recordingID", recordingID);
    cj::putOptional(v, "localeIdentifier", localeIdentifier);
    cj::putOptional(v, "wholeFileProcessed", wholeFileProcessed);
    cj::putOptional(v, "originalText", originalText);
    cj::putOptional(v, "recognitionNotes", recognitionNotes);
    cj::putOptional(v, "speechCoverage", speechCoverage);
    return v;
}

QString ZaveRecording::displayTitle() const {
    const QString trimmed = common::text::trimmed(title);
    if (!trimmed.isEmpty())
        return trimmed;
    return purpose == ZaveRecordingPurpose::lesson ? QStringLiteral("Lesson Wrap-up") : QStringLiteral("Idea");
}

ZaveRecording ZaveRecording::fromJson(const cj::Value& v) {
    ZaveRecording r;
    r.id = cj::required<QUuid>(v, "id");
    r.assetID = cj::required<QUuid>(v, "assetID");
    r.createdAt = cj::required<QDateTime>(v, "createdAt");
    r.duration = cj::required<double>(v, "duration");
    r.purpose = cj::required<ZaveRecordingPurpose>(v, "purpose");
    r.lessonID = cj::optional<QUuid>(v, "lessonID");
    r.title = cj::required<QString>(v, "title");
    r.note = cj::required<QString>(v, "note");
    r.transcripts = cj::required<std::vector<ZaveTranscript>>(v, "transcripts");
    r.removedAt = cj::optional<QDateTime>(v, "removedAt");
    return r;
}

cj::Value ZaveRecording::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},           {"assetID", cj::encode(assetID)},
                   {"createdAt", cj::encode(createdAt)}, {"duration", duration},
                   {"purpose", cj::encode(purpose)}, {"title", cj::encode(title)},
                   {"note", cj::encode(note)},       {"transcripts", cj::encode(transcripts)}};
    cj::putOptional(v, "lessonID", lessonID);
    cj::putOptional(v, "removedAt", removedAt);
    return v;
}

ZaveCaptureManifest ZaveCaptureManifest::fromJson(const cj::Value& v) {
    ZaveCaptureManifest m;
    m.id = cj::required<QUuid>(v, "id");
    m.createdAt = cj::required<QDateTime>(v, "createdAt");
    m.purpose = cj::required<ZaveRecordingPurpose>(v, "purpose");
    m.lessonID = cj::optional<QUuid>(v, "lessonID");
    m.title = cj::required<QString>(v, "title");
    m.note = cj::required<QString>(v, "note");
    return m;
}

cj::Value ZaveCaptureManifest::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},       {"createdAt", cj::encode(createdAt)},
                   {"purpose", cj::encode(purpose)}, {"title", cj::encode(title)},
                   {"note", cj::encode(note)}};
    cj::putOptional(v, "lessonID", lessonID);
    return v;
}
