/*
 * Checks lesson questions and carries a wrap-up draft through its review. useReviewedTranscript()
 * replaces the recap and then calls invalidateChangedProposals(), which withdraws what was
 * proposed from the old one; canKeep() tells whether anything selected is worth keeping. The JSON
 * functions all delegate to the shared field helpers.
 */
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
    // For example, 4001 units that include one emoji stored as a surrogate pair make at most 4000
    // characters, and pass a limit of 4000.
    return text.size() <= limit || ct::characterCount(text) <= limit;
}

} // namespace

void ZaveLessonQuestion::validate() const {
    // Only the question text must be non-blank. The answer may be empty, and the optional fields
    // are checked for length alone.
    const bool valid = !ct::trimmed(text).isEmpty() && withinCharacters(text, maximumTextCharacters)
                       && withinCharacters(answer, maximumAnswerCharacters)
                       && (!sourceTitle || withinCharacters(*sourceTitle, maximumSourceTitleCharacters))
                       && (!ideaID || withinCharacters(*ideaID, maximumIdeaIDCharacters));
    if (!valid)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid lesson question"));
}

ZaveLessonQuestion ZaveLessonQuestion::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveLessonQuestion>(v); }

cj::Value ZaveLessonQuestion::toJson() const { return common::json::encodeFields(*this); }

LessonTaskDraft LessonTaskDraft::fromJson(const cj::Value& v) { return common::json::decodeFields<LessonTaskDraft>(v); }

cj::Value LessonTaskDraft::toJson() const { return common::json::encodeFields(*this); }

LessonProposal LessonProposal::fromJson(const cj::Value& v) { return common::json::decodeFields<LessonProposal>(v); }

cj::Value LessonProposal::toJson() const { return common::json::encodeFields(*this); }

bool LessonWrapUpDraft::canKeep() const {
    if (keepNotes && !ct::trimmed(notes).isEmpty())
        return true;
    return std::any_of(tasks.begin(), tasks.end(),
                       [](const LessonTaskDraft& t) { return t.keep && !ct::trimmed(t.text).isEmpty(); });
}

bool LessonWrapUpDraft::useReviewedTranscript(const ZaveTranscript& reviewed, const QString& expectedRecap) {
    // All conditions are tested before the first write, so a refusal leaves the draft untouched.
    // Comparing the recap protects words typed since the caller read it.
    if (!recordingID || reviewed.source != ZaveTranscript::Source::onDeviceSpeech || reviewed.recordingID != recordingID ||
        pendingTranscriptID != reviewed.id || recap != expectedRecap || ct::trimmed(reviewed.text).isEmpty())
        return false;
    recap = reviewed.text;
    transcript = reviewed;
    // With the pending id cleared, a second call with the same transcript is refused. The recap is
    // already replaced here, as the next call compares it with the proposal's source.
    pendingTranscriptID.reset();
    invalidateChangedProposals();
    return true;
}

void LessonWrapUpDraft::invalidateChangedProposals() {
    // Does nothing while the recap still matches, so it can be called after any recap edit.
    if (!proposal || proposal->sourceText == recap)
        return;
    if (notes == proposal->notes)
        notes.clear();
    const auto& proposed = proposal->tasks;
    // Both id and text must match, so a proposed task that was reworded stays, as do tasks added
    // by hand.
    std::erase_if(tasks, [&](const LessonTaskDraft& t) {
        return std::any_of(proposed.begin(), proposed.end(),
                           [&](const LessonTaskDraft& p) { return p.id == t.id && p.text == t.text; });
    });
    // Whatever survives must be selected again; canKeep() is false from here until then.
    keepNotes = false;
    for (LessonTaskDraft& t : tasks)
        t.keep = false;
    // Comes last because proposed refers into the proposal.
    proposal.reset();
}

LessonWrapUpDraft LessonWrapUpDraft::fromJson(const cj::Value& v) { return common::json::decodeFields<LessonWrapUpDraft>(v); }

cj::Value LessonWrapUpDraft::toJson() const { return common::json::encodeFields(*this); }

KeptLessonWrapUp KeptLessonWrapUp::fromJson(const cj::Value& v) { return common::json::decodeFields<KeptLessonWrapUp>(v); }

cj::Value KeptLessonWrapUp::toJson() const { return common::json::encodeFields(*this); }
