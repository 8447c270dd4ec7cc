// The session's lesson transcription: a wrap-up's recording becomes a pending transcript kept
// with the recording, and its words replace the recap only on confirmation, while the recap
// still reads as the student saw it. The transcriber is scripted; the engines have tests of
// their own.

#include "SessionFixture.h"

#include "Common/UuidText.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <deque>

using namespace sessiontest;

namespace {

// Answers each transcription with the next scripted outcome, running `during` first.
class ScriptedTranscriber final : public SessionTranscriber {
public:
    bool isBusy() const override { return busy; }
    std::optional<QUuid> recordingID() const override { return recording; }
    // There is no co_await in here, so the call runs to its end at once, and busy and
    // recordingID() are set only while `during` runs. Both are cleared before the outcome is used,
    // so a scripted failure leaves the transcriber idle as well.
    QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QStringList hints) override {
        urls.push_back(url);
        busy = true;
        recording = recordingID;
        if (during)
            during();
        busy = false;
        recording.reset();
        // Each call uses up one outcome and front() needs one to be there, so a test must queue as
        // many outcomes as the transcriptions it lets through.
        auto outcome = std::move(outcomes.front());
        outcomes.pop_front();
        if (std::holds_alternative<LessonTranscriptionError>(outcome))
            throw std::get<LessonTranscriptionError>(outcome);
        ZaveTranscript t = std::get<ZaveTranscript>(outcome);
        // words() leaves the recording id alone, so it is filled in here from the call.
        t.recordingID = recordingID;
        co_return t;
    }

    bool busy = false;
    std::optional<QUuid> recording;
    std::deque<std::variant<ZaveTranscript, LessonTranscriptionError>> outcomes;
    std::function<void()> during;
    std::vector<QString> urls;
};

ZaveTranscript words(const char* text) {
    ZaveTranscript t;
    t.text = QString::fromUtf8(text);
    t.localeIdentifier = QStringLiteral("en-US");
    return t;
}

class TranscriptionOperations : public SessionTest {
protected:
    void SetUp() override {
        SessionEngines engines;
        auto t = std::make_unique<ScriptedTranscriber>();
        // The raw pointer is taken before ownership moves to the session, and lets a test script
        // the transcriber afterwards. It is valid only while the session keeps its engines.
        transcriber = t.get();
        engines.transcriber = std::move(t);
        start(std::move(engines));
        // Loading comes first because the code below takes the front of the lesson drafts.
        testsupport::await(session->loadSavedMusic());
        settle();

        // A lesson recording whose audio is in the store, attached to the first wrap-up.
        draftID = session->lessonDrafts().front().id;
        // One UUID serves the asset and the recording, and the file name below is built from it.
        // The 4 matches the four bytes of "caff" written there.
        ZaveAsset asset{recordingID, ZaveAssetKind::recording, QStringLiteral("Lesson"), QStringLiteral("caf"), 4,
                        testsupport::at("2026-01-01T00:00:00Z")};
        common::files::ensurePrivateDirectory(path(QStringLiteral("Assets")));
        common::files::writeAtomically(path(QStringLiteral("Assets/") + common::uuids::lower(recordingID) +
                                            QStringLiteral(".caf")),
                                       QByteArray("caff"));
        session->setAssets({asset});
        ZaveRecording r{recordingID, recordingID, testsupport::at("2026-01-01T00:00:00Z"), 60,
                        ZaveRecordingPurpose::lesson, draftID, QStringLiteral("Lesson"), QString(), {}, std::nullopt};
        session->setRecordings({r});
        editDraft([&](LessonWrapUpDraft& d) {
            d.recordingID = recordingID;
            d.recap = QStringLiteral("My own recap");
        });
        // Saves the prepared state now, so a later save failure comes from what the test itself
        // changed.
        testsupport::await(session->saveNow());
    }

    // Drafts are changed by copying the list, editing its first entry and setting the whole list
    // again.
    void editDraft(const std::function<void(LessonWrapUpDraft&)>& edit) {
        std::vector<LessonWrapUpDraft> drafts = session->lessonDrafts();
        edit(drafts.front());
        session->setLessonDrafts(drafts);
    }
    const LessonWrapUpDraft& draft() const { return session->lessonDrafts().front(); }
    const ZaveRecording& recording() const { return session->recordings().front(); }
    void transcribe() { testsupport::await(session->transcribeLesson(draftID)); }

    ScriptedTranscriber* transcriber = nullptr;
    QUuid draftID;
    QUuid recordingID = testsupport::uuid(41);
};

} // namespace

TEST_F(TranscriptionOperations, theSessionTranscribesWithTheLessonTranscriberByDefault) {
    // A store in a folder of its own, so this second session does not share files with the
    // fixture's. It gets the silent engines without a scripted transcriber, which leaves the
    // session's default in place.
    ZaveStore other(tmp.path() + QStringLiteral("/Other"));
    ZaveSession plain(other, silentEngines(), clock);
    ASSERT_NE(plain.transcriber()->lessonTranscriber(), nullptr);
    EXPECT_FALSE(plain.transcriber()->isBusy());
}

TEST_F(TranscriptionOperations, aTranscriptIsKeptWithItsRecordingAndPendingOnTheDraft) {
    // Two outcomes for the two transcriptions below, used in this order.
    transcriber->outcomes = {words("Play the A minor scale"), words("Now the E shape")};
    transcribe();
    ASSERT_EQ(transcriber->urls.size(), 1u);
    EXPECT_TRUE(transcriber->urls[0].endsWith(common::uuids::lower(recordingID) + QStringLiteral(".caf")));
    ASSERT_EQ(recording().transcripts.size(), 1u);
    EXPECT_EQ(recording().transcripts[0].recordingID, recordingID);
    // The draft holds only the id of the pending transcript. The words themselves live with the
    // recording, and the recap stays as it was.
    EXPECT_EQ(draft().pendingTranscriptID, recording().transcripts[0].id);
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap"));
    EXPECT_EQ(session->transcriptionMessage(), QStringLiteral("Words are ready to review. Your recap is unchanged."));
    // Saved once with both edits.
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.recordings->front().transcripts.size(), 1u);
    EXPECT_EQ(saved.lessonDrafts.front().pendingTranscriptID, draft().pendingTranscriptID);

    // A second transcription appends and becomes the pending one.
    transcribe();
    ASSERT_EQ(recording().transcripts.size(), 2u);
    EXPECT_EQ(draft().pendingTranscriptID, recording().transcripts[1].id);
}

TEST_F(TranscriptionOperations, failuresAndEmptyWordsAreReported) {
    // The two outcomes take different paths. The cancellation is thrown and leaves nothing behind;
    // the empty transcript is returned normally, so it is kept and marked pending although the
    // message reports that it is empty.
    transcriber->outcomes = {LessonTranscriptionError::cancelled(), words("")};
    transcribe();
    EXPECT_EQ(session->transcriptionMessage(), QStringLiteral("Transcription stopped. Your audio and recap are unchanged."));
    EXPECT_TRUE(recording().transcripts.empty());
    EXPECT_FALSE(draft().pendingTranscriptID);

    transcribe();
    EXPECT_EQ(session->transcriptionMessage(), LessonTranscriptionError::empty().description());
    ASSERT_EQ(recording().transcripts.size(), 1u);
    EXPECT_EQ(draft().pendingTranscriptID, recording().transcripts[0].id);
    // Words that are not there cannot replace the recap.
    session->useLessonTranscript(recording().transcripts[0].id, draftID, draft().recap);
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap"));
    EXPECT_EQ(draft().pendingTranscriptID, recording().transcripts[0].id);
}

// Blanks are words as stored: they are offered for review, but they can replace nothing and
// the refusal says nothing of its own.
TEST_F(TranscriptionOperations, blankWordsAreOfferedButReplaceNothingAndSayNothing) {
    // Spaces and a newline are not an empty text, so the message is the usual "ready" one and not
    // the one for empty words.
    transcriber->outcomes = {words(" \n ")};
    transcribe();
    const QString ready = QStringLiteral("Words are ready to review. Your recap is unchanged.");
    EXPECT_EQ(session->transcriptionMessage(), ready);
    ASSERT_TRUE(draft().pendingTranscriptID);
    const QUuid pending = *draft().pendingTranscriptID;
    session->useLessonTranscript(pending, draftID, draft().recap);
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap"));
    EXPECT_EQ(draft().pendingTranscriptID, pending);
    EXPECT_FALSE(draft().transcript);
    EXPECT_EQ(session->transcriptionMessage(), ready) << "no message of its own";
}

// The recording is saved before it is read: a document that cannot be saved stops it first.
TEST_F(TranscriptionOperations, aDocumentThatCannotBeSavedIsNotTranscribed) {
    transcriber->outcomes = {words("Play it again")};
    // core() is copied, changed and set back whole. The change is what makes the save before
    // transcription fail.
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document refuses
    session->setCore(core);
    transcribe();
    EXPECT_EQ(session->storageState(), StorageState::failed);
    EXPECT_EQ(session->transcriptionMessage(), QStringLiteral("Save the recording before transcribing it."));
    // The scripted outcome is still queued and no path was recorded, so the session stopped before
    // it reached the transcriber.
    EXPECT_TRUE(transcriber->urls.empty()) << "nothing was transcribed";
    EXPECT_TRUE(recording().transcripts.empty());
    EXPECT_FALSE(draft().pendingTranscriptID);
}

TEST_F(TranscriptionOperations, nothingStartsWhileBusyOrWithoutARecording) {
    // Three obstacles in turn: a busy transcriber, a running recorder and a removed recording. The
    // first two are lifted before the next is set, so each is tested alone. No outcome is queued,
    // as the transcriber must not be reached.
    transcriber->busy = true;
    transcribe();
    EXPECT_TRUE(transcriber->urls.empty());
    transcriber->busy = false;
    recorder->current = SessionRecorder::State::recording;
    transcribe();
    EXPECT_TRUE(transcriber->urls.empty());
    recorder->current = SessionRecorder::State::idle;
    session->removeRecording(recordingID);
    transcribe();
    EXPECT_TRUE(transcriber->urls.empty());
    // None of the three refusals leaves a message, unlike a failed save or a failed transcription.
    EXPECT_FALSE(session->transcriptionMessage());
}

TEST_F(TranscriptionOperations, wordsForARecordingRemovedMeanwhileStayWithIt) {
    transcriber->outcomes = {words("Play it again")};
    // Removes the recording while its transcription is under way, after the session has passed its
    // starting checks.
    transcriber->during = [&] { session->removeRecording(recordingID); };
    transcribe();
    EXPECT_EQ(session->transcriptionMessage(),
              QStringLiteral("Words were saved with the original recording. Your current recap is unchanged."));
    // The removed recording is still the front of recordings() and receives the words, but the
    // draft gets no pending mark.
    EXPECT_EQ(recording().transcripts.size(), 1u);
    EXPECT_FALSE(draft().pendingTranscriptID);
}

TEST_F(TranscriptionOperations, theRecapIsReplacedOnlyAsTheStudentSawIt) {
    // The blanks at both ends show further down that the words enter the recap exactly as stored,
    // without trimming.
    transcriber->outcomes = {words(" Play the A minor scale ")};
    transcribe();
    const QUuid pending = *draft().pendingTranscriptID;
    // A recap that changed by one trailing space is not replaced.
    session->useLessonTranscript(pending, draftID, QStringLiteral("My own recap "));
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap"));
    EXPECT_EQ(session->transcriptionMessage(),
              QStringLiteral("Your recap changed during review. Review the words again before replacing it."));
    // Another id than the pending one: nothing, not even the message.
    session->useLessonTranscript(testsupport::uuid(99), draftID, QStringLiteral("My own recap"));
    EXPECT_EQ(session->transcriptionMessage(),
              QStringLiteral("Your recap changed during review. Review the words again before replacing it."));

    // With the pending id and the matching recap, the words replace the recap, the transcript is
    // attached to the draft, and both the pending mark and the earlier message are cleared.
    session->useLessonTranscript(pending, draftID, QStringLiteral("My own recap"));
    EXPECT_EQ(draft().recap, QStringLiteral(" Play the A minor scale "));
    EXPECT_EQ(draft().transcript->id, pending);
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_FALSE(session->transcriptionMessage());
}

TEST_F(TranscriptionOperations, keepingTheRecapDropsOnlyThePendingMark) {
    transcriber->outcomes = {words("Play it again")};
    transcribe();
    // The argument is a draft's id, not a transcript's. This one belongs to no draft, so the
    // pending mark stays.
    session->dismissLessonTranscript(testsupport::uuid(98));
    EXPECT_TRUE(draft().pendingTranscriptID);
    session->dismissLessonTranscript(draftID);
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_FALSE(session->transcriptionMessage());
    // The transcript stays with its recording after the mark is gone.
    EXPECT_EQ(recording().transcripts.size(), 1u);
}
