// The session's lesson transcription: the wrap-up's recording becomes a transcript kept with
// the recording and pending on the draft; its words replace the recap only when the student
// confirms, and only while the recap still reads as the student saw it.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/Text.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QPointer>

namespace sessiontranscription {

// Gives an index rather than a pointer, so the same position also works on a copy of the list,
// which is how the methods below make their edits.
std::optional<std::size_t> recordingAt(const std::vector<ZaveRecording>& recordings, const QUuid& id) {
    for (std::size_t i = 0; i < recordings.size(); ++i)
        if (recordings[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> draftAt(const std::vector<LessonWrapUpDraft>& drafts, const QUuid& id) {
    for (std::size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].id == id)
            return i;
    return std::nullopt;
}

// False both for a removed recording and for an id that isn't in the list.
bool inUse(const std::vector<ZaveRecording>& recordings, const QUuid& id) {
    const auto at = recordingAt(recordings, id);
    return at && !recordings[*at].removedAt;
}

} // namespace sessiontranscription

// Saves first, transcribes, then looks up the recording and the draft again, since either may have
// changed during the waits. It returns without a message when a recorder or transcriber is busy or
// the draft has no usable recording.
QCoro::Task<> ZaveSession::transcribeLesson(QUuid lessonID) {
    using namespace sessiontranscription;
    const QUuid draftID = lessonID;
    if (m_recorder->isBusy() || m_transcriber->isBusy())
        co_return;
    const auto draft = draftAt(m_lessonDrafts, draftID);
    if (!draft || !m_lessonDrafts[*draft].recordingID)
        co_return;
    // Kept by value: after the transcription it is compared with the draft's recording to see
    // whether the draft has moved on to another one.
    const QUuid recordingID = *m_lessonDrafts[*draft].recordingID;
    if (!inUse(m_recordings, recordingID))
        co_return;

    const QPointer<ZaveSession> self(this);
    setTranscriptionMessage(std::nullopt);
    co_await saveNow();
    if (!self)
        co_return;
    // Transcription goes ahead only once the save has succeeded, so a transcript is never made for
    // a recording that isn't stored yet.
    if (m_storageState != StorageState::saved) {
        setTranscriptionMessage(QStringLiteral("Save the recording before transcribing it."));
        co_return;
    }

    std::optional<ZaveTranscript> transcript;
    std::exception_ptr failure;
    try {
        const QString url = co_await recordingURL(recordingID);
        if (!self)
            co_return;
        const QStringList noHints;
        transcript = co_await m_transcriber->transcribe(url, recordingID, noHints);
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed for the path through the catch block as well, where the session may have been
    // destroyed before the exception arrived.
    if (!self)
        co_return;
    if (failure) {
        setTranscriptionMessage(common::errorSentence(failure));
        co_return;
    }

    // No co_await lies between raising and lowering this flag, so it can't stay up across a
    // suspension.
    m_isRestoring = true;
    // recordingAt ignores removedAt, so a recording removed during the transcription still
    // receives its transcript. An id no longer in the list receives nothing.
    if (const auto at = recordingAt(m_recordings, recordingID)) {
        std::vector<ZaveRecording> recordings = m_recordings;
        recordings[*at].transcripts.push_back(*transcript);
        setRecordings(std::move(recordings));
        schedulePersistence();
    }
    const auto now = draftAt(m_lessonDrafts, draftID);
    // The transcript is offered for review only if the draft still exists, still names the same
    // recording and that recording is in use.
    if (now && m_lessonDrafts[*now].recordingID == recordingID && inUse(m_recordings, recordingID)) {
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        // Replaces any earlier pending id. Earlier transcripts stay with the recording.
        drafts[*now].pendingTranscriptID = transcript->id;
        setLessonDrafts(std::move(drafts));
        schedulePersistence();
        // An empty transcript is attached and marked pending like any other; only the message
        // differs. useLessonTranscript later refuses to use it.
        setTranscriptionMessage(transcript->text.isEmpty()
                                    ? LessonTranscriptionError::empty().description()
                                    : QStringLiteral("Words are ready to review. Your recap is unchanged."));
    } else {
        setTranscriptionMessage(
            QStringLiteral("Words were saved with the original recording. Your current recap is unchanged."));
    }
    m_isRestoring = false;
    co_await saveNow();
}

// expectedRecap is the recap text the student had in view when confirming. Anything but the
// draft's current pending transcript on a recording in use is ignored.
void ZaveSession::useLessonTranscript(const QUuid& transcriptID, const QUuid& lessonID, const QString& expectedRecap) {
    using namespace sessiontranscription;
    const auto at = draftAt(m_lessonDrafts, lessonID);
    if (!at)
        return;
    const LessonWrapUpDraft& draft = m_lessonDrafts[*at];
    if (draft.pendingTranscriptID != transcriptID || !draft.recordingID || !inUse(m_recordings, *draft.recordingID))
        return;
    // Dereferencing the result is sound because inUse has just found this id in the same list.
    const ZaveRecording& recording = m_recordings[*recordingAt(m_recordings, *draft.recordingID)];
    const auto transcript = std::find_if(recording.transcripts.begin(), recording.transcripts.end(),
                                         [&](const ZaveTranscript& t) { return t.id == transcriptID; });
    // Words made up only of white space would wipe the recap, so they are turned away here.
    if (transcript == recording.transcripts.end() || common::text::trimmed(transcript->text).isEmpty())
        return;
    const ZaveTranscript reviewed = *transcript;
    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    // The draft itself compares expectedRecap and reports whether it replaced the recap. The
    // drafts are stored either way, and a refusal asks the student to review again.
    const bool replaced = drafts[*at].useReviewedTranscript(reviewed, expectedRecap);
    setLessonDrafts(std::move(drafts));
    schedulePersistence();
    if (replaced)
        setTranscriptionMessage(std::nullopt);
    else
        setTranscriptionMessage(
            QStringLiteral("Your recap changed during review. Review the words again before replacing it."));
}

void ZaveSession::dismissLessonTranscript(const QUuid& lessonID) {
    const auto at = sessiontranscription::draftAt(m_lessonDrafts, lessonID);
    if (!at)
        return;
    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    // Clears only the draft's link. The transcript stays with its recording, and the recap isn't
    // touched.
    drafts[*at].pendingTranscriptID.reset();
    setLessonDrafts(std::move(drafts));
    schedulePersistence();
    setTranscriptionMessage(std::nullopt);
}
