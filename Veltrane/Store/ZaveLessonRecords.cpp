#include "Veltrane/Store/ZaveLessonRecords.h"

#include "Common/Json.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include "Common/Text.h"

#include <algorithm>

namespace cj = common::json;
namespace ct = common::text;

namespace {

// A text never holds more characters than UTF-16 units: only longer ones need counting.
bool withinCharacters(const QString& text, qsizetype limit) {
    return text.size() <= limit || ct::characterCount(text) <= limit;
}

} // namespace

void ZaveLessonQuestion::validate() const {
    const bool valid = !ct::trimmed(text).isEmpty() && withinCharacters(text, maximumTextCharacters)
                       && withinCharacters(answer, maximumAnswerCharacters)
                       && (!sourceTitle || withinCharacters(*sourceTitle, maximumSourceTitleCharacters))
                       && (!ideaID || withinCharacters(*ideaID, maximumIdeaIDCharacters));
    if (!valid)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid lesson question"));
}

ZaveLessonQuestion ZaveLessonQuestion::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"),
            cj::required<QDateTime>(v, "createdAt"),
            cj::required<QString>(v, "text"),
            cj::required<QString>(v, "answer"),
            cj::optional<QUuid>(v, "practiceRunID"),
            cj::optional<QString>(v, "ideaID"),
            cj::optional<QString>(v, "sourceTitle"),
            cj::optional<QDateTime>(v, "discussedAt"),
            cj::optional<QDateTime>(v, "removedAt")};
}

cj::Value ZaveLessonQuestion::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"createdAt", cj::encode(createdAt)},
                   {"text", cj::encode(text)},
                   {"answer", cj::encode(answer)}};
    cj::putOptional(v, "practiceRunID", practiceRunID);
    cj::putOptional(v, "ideaID", ideaID);
    cj::putOptional(v, "sourceTitle", sourceTitle);
    cj::putOptional(v, "discussedAt", discussedAt);
    cj::putOptional(v, "removedAt", removedAt);
    return v;
}

LessonTaskDraft LessonTaskDraft::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "text"), cj::required<bool>(v, "keep"),
            cj::required<bool>(v, "isDone")};
}

cj::Value LessonTaskDraft::toJson() const {
    return {{"id", cj::encode(id)}, {"text", cj::encode(text)}, {"keep", keep}, {"isDone", isDone}};
}

LessonProposal LessonProposal::fromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "sourceText"), cj::required<QString>(v, "notes"),
            cj::required<std::vector<LessonTaskDraft>>(v, "tasks")};
}

cj::Value LessonProposal::toJson() const {
    return {{"sourceText", cj::encode(sourceText)}, {"notes", cj::encode(notes)}, {"tasks", cj::encode(tasks)}};
}

bool LessonWrapUpDraft::canKeep() const {
    if (keepNotes && !ct::trimmed(notes).isEmpty())
        return true;
    return std::any_of(tasks.begin(), tasks.end(),
                       [](const LessonTaskDraft& t) { return t.keep && !ct::trimmed(t.text).isEmpty(); });
}

bool LessonWrapUpDraft::useReviewedTranscript(const ZaveTranscript& reviewed, const QString& expectedRecap) {
    if (!recordingID || reviewed.source != ZaveTranscript::Source::onDeviceSpeech || reviewed.recordingID != recordingID ||
        pendingTranscriptID != reviewed.id || recap != expectedRecap || ct::trimmed(reviewed.text).isEmpty())
        return false;
    recap = reviewed.text;
    transcript = reviewed;
    pendingTranscriptID.reset();
    invalidateChangedProposals();
    return true;
}

void LessonWrapUpDraft::invalidateChangedProposals() {
    if (!proposal || proposal->sourceText == recap)
        return;
    if (notes == proposal->notes)
        notes.clear();
    const auto& proposed = proposal->tasks;
    std::erase_if(tasks, [&](const LessonTaskDraft& t) {
        return std::any_of(proposed.begin(), proposed.end(),
                           [&](const LessonTaskDraft& p) { return p.id == t.id && p.text == t.text; });
    });
    keepNotes = false;
    for (LessonTaskDraft& t : tasks)
        t.keep = false;
    proposal.reset();
}

LessonWrapUpDraft LessonWrapUpDraft::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"),
            cj::required<QString>(v, "title"),
            cj::required<QString>(v, "recap"),
            cj::required<QString>(v, "notes"),
            cj::required<bool>(v, "keepNotes"),
            cj::required<std::vector<LessonTaskDraft>>(v, "tasks"),
            cj::optional<QUuid>(v, "recordingID"),
            cj::optional<ZaveTranscript>(v, "transcript"),
            cj::optional<QUuid>(v, "pendingTranscriptID"),
            cj::optional<LessonProposal>(v, "proposal"),
            cj::optional<bool>(v, "simpleEditorMigrated")};
}

cj::Value LessonWrapUpDraft::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},       {"title", cj::encode(title)},
                   {"recap", cj::encode(recap)}, {"notes", cj::encode(notes)},
                   {"keepNotes", keepNotes},     {"tasks", cj::encode(tasks)}};
    cj::putOptional(v, "recordingID", recordingID);
    cj::putOptional(v, "transcript", transcript);
    cj::putOptional(v, "pendingTranscriptID", pendingTranscriptID);
    cj::putOptional(v, "proposal", proposal);
    cj::putOptional(v, "simpleEditorMigrated", simpleEditorMigrated);
    return v;
}

KeptLessonWrapUp KeptLessonWrapUp::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"),
            cj::required<QString>(v, "title"),
            cj::required<QString>(v, "writtenRecap"),
            cj::optional<QString>(v, "notes"),
            cj::required<std::vector<LessonTaskDraft>>(v, "tasks"),
            cj::required<QDateTime>(v, "keptAt"),
            cj::optional<ZaveLessonMaterial>(v, "assignedMaterial")};
}

cj::Value KeptLessonWrapUp::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"title", cj::encode(title)},
                   {"writtenRecap", cj::encode(writtenRecap)},
                   {"tasks", cj::encode(tasks)},
                   {"keptAt", cj::encode(keptAt)}};
    cj::putOptional(v, "notes", notes);
    cj::putOptional(v, "assignedMaterial", assignedMaterial);
    return v;
}
