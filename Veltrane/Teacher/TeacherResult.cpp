/*
 * Converts lesson results, transcripts, attachments and recording gaps to and from JSON, and
 * judges whether a transcript can be used. Reading does not judge: fromJson accepts an incomplete
 * transcript, and validateForProcessing is the separate step that refuses it. requiresAudioReview
 * is independent of that step, so a transcript can pass validation and still ask for its recording
 * to be heard, for example when it has recognition notes.
 */
#include "Veltrane/Teacher/TeacherResult.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <cmath>

namespace cj = common::json;

// Blank entries do not count: a list holding just " " gives false, and one holding "" and "x"
// gives true.
bool TeacherResult::requiresAudioReview() const {
    if (!materialWarnings)
        return false;
    for (const QString& warning : *materialWarnings)
        if (!teachertext::trimmed(warning).isEmpty())
            return true;
    return false;
}

TeacherResult TeacherResult::fromJson(const cj::Value& v) {
    TeacherResult r;
    // The key names here and in toJson must stay the same, or a stored result no longer reads
    // back.
    r.id = cj::required<QString>(v, "id");
    r.transcript = cj::required<QString>(v, "transcript");
    r.privateNotes = cj::required<QString>(v, "privateNotes");
    r.wrapUp = cj::required<QString>(v, "wrapUp");
    r.practiceSteps = cj::required<QStringList>(v, "practiceSteps");
    r.materials = cj::required<std::vector<TeacherMaterial>>(v, "materials");
    r.emailTo = cj::required<QString>(v, "emailTo");
    r.emailSubject = cj::required<QString>(v, "emailSubject");
    r.emailBody = cj::required<QString>(v, "emailBody");
    r.digest = cj::required<QString>(v, "digest");
    // These two are optionals in the struct, which keeps an absent list distinct from an empty
    // one; operator== compares them as well.
    r.diagrams = cj::optional<std::vector<TeacherDiagramAttachment>>(v, "diagrams");
    r.materialWarnings = cj::optional<QStringList>(v, "materialWarnings");
    return r;
}

cj::Value TeacherResult::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"transcript", cj::encode(transcript)},
                   {"privateNotes", cj::encode(privateNotes)},
                   {"wrapUp", cj::encode(wrapUp)},
                   {"practiceSteps", cj::encode(practiceSteps)},
                   {"materials", cj::encode(materials)},
                   {"emailTo", cj::encode(emailTo)},
                   {"emailSubject", cj::encode(emailSubject)},
                   {"emailBody", cj::encode(emailBody)},
                   {"digest", cj::encode(digest)}};
    cj::putOptional(v, "diagrams", diagrams);
    cj::putOptional(v, "materialWarnings", materialWarnings);
    return v;
}

bool TeacherDeviceTranscript::requiresAudioReview() const {
    // Unlike a material warning, a note is not trimmed: a list with one blank note already asks
    // for review.
    if (recognitionNotes && !recognitionNotes->isEmpty())
        return true;
    if (sections)
        for (const auto& section : *sections)
            if (section.state == QLatin1String("noWords"))
                return true;
    return false;
}

void TeacherDeviceTranscript::validateForProcessing() const {
    // Without a section list the coverage checks are skipped, and the transcript rests on the
    // content checks at the end.
    if (sections) {
        const auto incomplete = [] {
            return TeacherError::invalid(QStringLiteral("Transcription coverage is incomplete. Recording retained."));
        };
        // A list that is present must cover the recording, and an empty one covers nothing.
        if (sections->empty())
            throw incomplete();
        double previousEnd = 0;
        for (const auto& s : *sections) {
            // A section without words passes only when wholeFileProcessed is true; an absent flag
            // counts as false.
            const bool stateOK = s.state == QLatin1String("recognized")
                || (s.state == QLatin1String("noWords") && wholeFileProcessed.value_or(false));
            // Sections must follow one another from 0 with no gap or overlap of 0.01 s or more.
            // For a 60 s recording, 0–20 and 20.005–60 pass; 0–20 and 21–60 fail at the second
            // section. The order of the list matters, as it is not sorted here.
            const bool ok = stateOK && std::isfinite(s.start) && std::isfinite(s.end)
                && std::abs(s.start - previousEnd) < 0.01 && s.end > s.start && s.end <= duration + 0.01;
            if (!ok)
                throw TeacherError::invalid(QStringLiteral(
                    "Some audio sections have no verified words. Recording retained; review or retry transcription."));
            previousEnd = s.end;
        }
        // The last section must reach the end: sections that stop at 55 s of a 60 s recording pass
        // the loop and are refused here.
        if (!(std::abs(previousEnd - duration) < 0.01))
            throw incomplete();
    }
    // The lower limit counts characters after trimming, the upper one the UTF-8 bytes of the whole
    // text: 600,000 letters "é" take 1,200,000 bytes and are refused. A duration of exactly 7200 s
    // is accepted.
    const bool ok = complete && std::isfinite(duration) && duration > 0 && duration <= 7200
        && !localeIdentifier.isEmpty() && teachertext::count(localeIdentifier) <= 100
        && teachertext::count(teachertext::trimmed(text)) >= 20 && text.toUtf8().size() <= 1'000'000;
    if (!ok)
        throw TeacherError::invalid(QStringLiteral(
            "Transcription is incomplete or contains too little speech. Recording retained; retry transcription."));
}

// Takes the values as they stand, so a transcript that fails validateForProcessing can still be
// loaded and stored.
TeacherDeviceTranscript TeacherDeviceTranscript::fromJson(const cj::Value& v) {
    TeacherDeviceTranscript t;
    t.text = cj::required<QString>(v, "text");
    t.localeIdentifier = cj::required<QString>(v, "localeIdentifier");
    t.duration = cj::required<double>(v, "duration");
    t.complete = cj::required<bool>(v, "complete");
    t.createdAt = cj::required<TeacherDate>(v, "createdAt");
    t.sections = cj::optional<std::vector<TeacherTranscriptSection>>(v, "sections");
    t.wholeFileProcessed = cj::optional<bool>(v, "wholeFileProcessed");
    t.originalText = cj::optional<QString>(v, "originalText");
    t.recognitionNotes = cj::optional<QStringList>(v, "recognitionNotes");
    return t;
}

cj::Value TeacherDeviceTranscript::toJson() const {
    cj::Value v = {{"text", cj::encode(text)},
                   {"localeIdentifier", cj::encode(localeIdentifier)},
                   {"duration", duration},
                   {"complete", complete},
                   {"createdAt", cj::encode(createdAt)}};
    cj::putOptional(v, "sections", sections);
    cj::putOptional(v, "wholeFileProcessed", wholeFileProcessed);
    cj::putOptional(v, "originalText", originalText);
    cj::putOptional(v, "recognitionNotes", recognitionNotes);
    return v;
}

TeacherFileAttachment TeacherFileAttachment::fromJson(const cj::Value& v) {
    // Filled by position, so the order must follow the struct's declaration. filename and mimeType
    // are both QString, and swapping them would still compile.
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "filename"), cj::required<QString>(v, "mimeType"),
            cj::required<qint64>(v, "byteCount")};
}

cj::Value TeacherFileAttachment::toJson() const {
    return {{"id", cj::encode(id)},
            {"filename", cj::encode(filename)},
            {"mimeType", cj::encode(mimeType)},
            {"byteCount", byteCount}};
}

TeacherRecordingGap TeacherRecordingGap::fromJson(const cj::Value& v) {
    // Also filled by position. A gap still open has no "ended", so that key must not become
    // required.
    return {cj::required<QUuid>(v, "id"), cj::required<double>(v, "audioOffset"), cj::required<TeacherDate>(v, "began"),
            cj::optional<TeacherDate>(v, "ended")};
}

cj::Value TeacherRecordingGap::toJson() const {
    cj::Value v = {{"id", cj::encode(id)}, {"audioOffset", audioOffset}, {"began", cj::encode(began)}};
    cj::putOptional(v, "ended", ended);
    return v;
}
