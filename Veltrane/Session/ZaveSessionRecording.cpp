// The session's recording operations: starting a take, keeping a finished capture as a
// recording, recovering interrupted captures, playing, renaming, removing and restoring
// recordings, opening one in the audio workspace and finding its file. File work runs on the
// store's thread and is awaited.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QFileInfo>

namespace sessionrecording {

// The first recording with the id, or none.
const ZaveRecording* find(const std::vector<ZaveRecording>& recordings, const QUuid& id) {
    for (const ZaveRecording& recording : recordings)
        if (recording.id == id)
            return &recording;
    return nullptr;
}

// An index rather than a pointer: callers copy the list, edit the copy at the same position and
// publish it.
std::optional<size_t> indexOf(const std::vector<ZaveRecording>& recordings, const QUuid& id) {
    for (size_t i = 0; i < recordings.size(); ++i)
        if (recordings[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<size_t> draftIndex(const std::vector<LessonWrapUpDraft>& drafts, const QUuid& id) {
    for (size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].id == id)
            return i;
    return std::nullopt;
}

// The pointer holds only until the asset list is replaced; callers copy the asset before they
// await or publish anything.
const ZaveAsset* findAsset(const std::vector<ZaveAsset>& assets, const QUuid& id) {
    for (const ZaveAsset& asset : assets)
        if (asset.id == id)
            return &asset;
    return nullptr;
}

// False for an unknown id as well as for a removed recording, so a true answer also means that
// find will succeed.
bool isActive(const std::vector<ZaveRecording>& recordings, const QUuid& id) {
    const ZaveRecording* recording = find(recordings, id);
    return recording && !recording->removedAt;
}

ZaveRecording recordingOf(const ZaveCaptureManifest& manifest, const ZaveAsset& asset, double duration) {
    ZaveRecording recording;
    // The recording takes the capture's id. That is how preserveRecording sees that a capture kept
    // again is already in the list.
    recording.id = manifest.id;
    recording.assetID = asset.id;
    recording.createdAt = manifest.createdAt;
    recording.duration = duration;
    recording.purpose = manifest.purpose;
    recording.lessonID = manifest.lessonID;
    recording.title = manifest.title;
    recording.note = manifest.note;
    return recording;
}

// The wrap-up a lesson take belongs to, when it was deleted meanwhile.
LessonWrapUpDraft draftFor(const ZaveCaptureManifest& manifest) {
    LessonWrapUpDraft draft;
    // Needs a manifest with a lesson id; the caller checks for one first. The draft takes that id,
    // so the lookup by lesson finds it afterwards.
    draft.id = *manifest.lessonID;
    draft.title = manifest.title;
    return draft;
}

// For steps whose failure must not change the outcome. The exception ends here and the caller
// carries on as after a success.
QCoro::Task<> ignoreFailure(QCoro::Task<> operation) {
    try {
        co_await std::move(operation);
    } catch (...) {
    }
}

} // namespace sessionrecording

QCoro::Task<> ZaveSession::beginRecording(std::optional<QUuid> lessonID, QString title, QString note,
                                          ZaveRecordingSource source) {
    if (!documentEditable() || m_transcriber->isBusy())
        co_return;
    setRecordingMessage(std::nullopt);
    const ZaveRecordingPurpose purpose = lessonID ? ZaveRecordingPurpose::lesson : ZaveRecordingPurpose::idea;
    // A lesson's wrap-up is the teacher's voice: it always records the microphone.
    const ZaveRecordingSource takeSource = lessonID ? ZaveRecordingSource::microphone : source;
    const QPointer<ZaveSession> self(this);
    // The take's outcome is not returned here: a finished capture comes back through the
    // recorder's preserveTake hook, which calls preserveRecording.
    co_await m_recorder->start(m_store, purpose, lessonID, title, note, takeSource);
    if (!self)
        co_return;
    co_await refreshRecoverableCaptures();
}

// Turns a capture into a library recording in three steps: the store finalizes the audio, the
// lists take the new entries, and one save writes them. True means the entry was saved. False
// leaves the capture unacknowledged, and the steps may be repeated for the same manifest.
QCoro::Task<bool> ZaveSession::preserveRecording(ZaveCaptureManifest manifest, double duration) {
    using namespace sessionrecording;
    const ZaveCaptureManifest take = manifest;
    const QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;

    std::optional<ZaveAsset> asset;
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and the failure path has to await the refresh.
    std::exception_ptr failure;
    try {
        asset = co_await store->finalizeCapture(take);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        m_isRestoring = false;
        setRecordingMessage(common::errorSentence(failure));
        co_await refreshRecoverableCaptures();
        co_return false; // the capture stays in Captures, unacknowledged
    }

    // Every list changes before the one save below, which holds them all; nothing waits in
    // between, and nothing is added twice when the same capture is kept again.
    m_isRestoring = true;
    appendAssetOnce(*asset);
    if (take.lessonID && !draftIndex(m_lessonDrafts, *take.lessonID)) {
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        drafts.push_back(draftFor(take));
        setLessonDrafts(std::move(drafts));
    }
    // A removed recording is found here too, so keeping its capture again neither adds a second
    // entry nor brings it back.
    if (!find(m_recordings, take.id)) {
        std::vector<ZaveRecording> recordings = m_recordings;
        recordings.insert(recordings.begin(), recordingOf(take, *asset, duration));
        setRecordings(std::move(recordings));
    }
    if (take.lessonID) {
        if (const auto at = draftIndex(m_lessonDrafts, *take.lessonID)) {
            // A pending transcript belongs to the recording the draft had before, so it is dropped
            // when another take replaces that one. Keeping the same take again leaves it in place.
            if (m_lessonDrafts[*at].recordingID != take.id) {
                std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
                drafts[*at].pendingTranscriptID.reset();
                setLessonDrafts(std::move(drafts));
            }
            // Copied anew, since the step above may just have published a list without the pending
            // transcript.
            std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
            drafts[*at].recordingID = take.id;
            setLessonDrafts(std::move(drafts));
        }
    }
    m_isRestoring = false;

    co_await saveNow();
    if (!self)
        co_return false;
    // The capture is acknowledged only once the library entry is saved. Acknowledging sooner could
    // leave audio that neither the library nor the recovery list knows about.
    if (m_storageState == StorageState::saved) {
        co_await ignoreFailure(store->acknowledgeCapture(take.id));
        // Still true without the session: the entry was saved before it went away, and a failed
        // acknowledgement does not change that.
        if (!self)
            co_return true;
        co_await refreshRecoverableCaptures();
        if (self)
            setRecordingMessage(std::nullopt);
        co_return true;
    }
    setRecordingMessage(QStringLiteral("Audio is preserved, but its library entry has not saved. Retry recovery."));
    co_await refreshRecoverableCaptures();
    co_return false;
}

// Used for a capture found again later. A live take hands its length over with the manifest; here
// it is read from the audio file, and a file that cannot be read ends the recovery before any list
// changes.
QCoro::Task<> ZaveSession::recoverRecording(ZaveCaptureManifest manifest) {
    if (!documentEditable() || m_recorder->isBusy())
        co_return;
    const ZaveCaptureManifest take = manifest;
    const QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    double duration = 0;
    std::exception_ptr failure;
    try {
        const QString url = co_await store->captureAudioURL(take.id);
        duration = co_await ZaveRecorder::readDuration(url);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setRecordingMessage(QStringLiteral("This take could not be opened. Its bytes are retained; Share / Save audio "
                                           "can preserve them elsewhere. ")
                            + common::errorSentence(failure));
        co_return;
    }
    const bool kept = co_await preserveRecording(take, duration);
    // The recorder is told only after the take was kept, so a failed attempt is not reported to it
    // as recovered.
    if (self && kept)
        m_recorder->didRecover(take.id);
}

QCoro::Task<> ZaveSession::playRecording(QUuid id) {
    using namespace sessionrecording;
    const QUuid recordingID = id;
    if (!documentEditable() || m_recorder->isBusy() || m_core.microphoneActive || !isActive(m_recordings, recordingID))
        co_return;
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    // Taken after this call's own raise, so it names this request. If it is 8 and another play or
    // a stop raises the counter to 9 while the file is being found, the comparison below fails and
    // this playback does not start.
    const quint64 request = m_audioPlayRequest;
    // Asking for the recording that is already playing stops it, so the same call serves as play
    // and stop.
    if (m_recordingPlayer->playingID() == recordingID) {
        m_recordingPlayer->stop();
        co_return;
    }

    const QPointer<ZaveSession> self(this);
    QString url;
    std::exception_ptr failure;
    try {
        url = co_await recordingURL(recordingID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A newer request, a take or the tuner took over meanwhile: this one is dropped quietly.
    if (failure) {
        if (m_audioPlayRequest == request)
            setRecordingMessage(common::errorSentence(failure));
        co_return;
    }
    // All the conditions from the start are checked again, except that the document is editable,
    // because the await let other work run: the recording may have been removed or a take begun.
    if (m_audioPlayRequest != request || m_recorder->isBusy() || m_core.microphoneActive ||
        !isActive(m_recordings, recordingID))
        co_return;
    // Has to follow the request check and precede play. Stopping raises the request counter
    // itself, which would make this request look outdated, and it also stops the recording player.
    stop();
    m_recordingPlayer->play(url, recordingID);
}

void ZaveSession::toggleLessonAudio(const QUuid& lessonID) {
    // Lesson audio and library recordings share one player, told apart only by the id passed to
    // play; here that is the lesson's id.
    if (m_recordingPlayer->playingID() == lessonID) {
        m_recordingPlayer->stop();
        return;
    }
    if (m_recorder->isBusy() || m_core.microphoneActive || teacher().recordingID())
        return;
    const QString path = teacher().disk().audioPath(lessonID);
    // Tested before anything is stopped, so a missing file leaves the current sound playing and
    // only shows the message.
    if (!QFileInfo(path).isFile()) {
        setRecordingMessage(QStringLiteral("The lesson recording is no longer on this computer."));
        return;
    }
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    stop();
    m_recordingPlayer->play(path, lessonID);
}

// Works for a recording's id and for a lesson's id, since both kinds of audio go through the same
// player.
bool ZaveSession::isPlayingAudio(const QUuid& id) const { return m_recordingPlayer->playingID() == id; }

// Throws missingAsset when either the recording or its asset is unknown, so callers need a handler
// around the await. A removed recording still gives its file.
QCoro::Task<QString> ZaveSession::recordingURL(QUuid id) {
    using namespace sessionrecording;
    const QUuid recordingID = id;
    const ZaveRecording* recording = find(m_recordings, recordingID);
    const ZaveAsset* asset = recording ? findAsset(m_assets, recording->assetID) : nullptr;
    if (!asset)
        throw ZaveStoreError::missingAsset();
    // A copy, because the asset list may be replaced while the store is awaited.
    const ZaveAsset stored = *asset;
    co_return co_await m_store.assetURL(stored);
}

// An absent value leaves its field alone, while an empty string is written and clears it.
void ZaveSession::updateRecording(const QUuid& id, const std::optional<QString>& title,
                                  const std::optional<QString>& note) {
    const auto at = sessionrecording::indexOf(m_recordings, id);
    if (!at)
        return;
    if (title) {
        std::vector<ZaveRecording> recordings = m_recordings;
        recordings[*at].title = *title;
        setRecordings(std::move(recordings));
    }
    if (note) {
        // Read again from the session, so a title published just above is kept.
        std::vector<ZaveRecording> recordings = m_recordings;
        recordings[*at].note = *note;
        setRecordings(std::move(recordings));
    }
}

// Sets a removal date and keeps the entry and its asset, which lets restoreRecording undo it.
// Playback and transcription of this recording are stopped first; those of other recordings go on.
void ZaveSession::removeRecording(const QUuid& id) {
    const auto at = sessionrecording::indexOf(m_recordings, id);
    if (!at)
        return;
    if (m_recordingPlayer->playingID() == id)
        m_recordingPlayer->stop();
    if (m_transcriber->isBusy() && m_transcriber->recordingID() == id)
        m_transcriber->stopTranscribing(QStringLiteral("Stopping transcription; saving words recognized so far…"));
    std::vector<ZaveRecording> recordings = m_recordings;
    recordings[*at].removedAt = common::dates::wholeSeconds(m_clock.now());
    setRecordings(std::move(recordings));
}

void ZaveSession::restoreRecording(const QUuid& id) {
    const auto at = sessionrecording::indexOf(m_recordings, id);
    if (!at)
        return;
    std::vector<ZaveRecording> recordings = m_recordings;
    recordings[*at].removedAt.reset();
    setRecordings(std::move(recordings));
}

void ZaveSession::openRecordingInAudio(const QUuid& id) {
    using namespace sessionrecording;
    if (!documentEditable() || !isActive(m_recordings, id))
        return;
    // The result of find can be used directly because isActive has just confirmed the recording
    // exists; its asset may still be missing and is checked.
    const ZaveAsset* found = findAsset(m_assets, find(m_recordings, id)->assetID);
    if (!found)
        return;
    // Copied because registering the audio may change the lists the pointer reaches into, and the
    // id is needed again at the end.
    const ZaveAsset asset = *found;
    registerAudio(asset);
    setShowsStudentPanel(false);
    // A separate window needs both a tool that uses one and an installed openToolWindow handler;
    // otherwise the workspace is presented inside the session's own view.
    if (zavetools::usesMacWindow(ZaveTool::audioWorkspace) && openToolWindow) {
        prepareTool(ZaveTool::audioWorkspace);
        openToolWindow(ZaveTool::audioWorkspace);
    } else {
        revertProgressionPreview();
        prepareTool(ZaveTool::audioWorkspace);
        setPresentedTool(ZaveTool::audioWorkspace);
    }
    // Inspected at once, so the workspace can draw, slice and mix the take without a further step.
    for (const ZaveAudioItem& item : m_audioLibrary.items)
        if (item.assetID == asset.id) {
            // Items are matched by asset, not by recording, and only the first match is inspected.
            // Leaving the loop at once also avoids going on through a list that inspecting may
            // have changed.
            inspectAudio(item.id);
            break;
        }
}

QCoro::Task<> ZaveSession::prepareToQuit() {
    // A take still recording is stopped, and the one finishing is kept before the last save.
    m_recorder->stop(std::nullopt);
    const QPointer<ZaveSession> self(this);
    // Stopping does not wait for the take to be kept, so saving straight away could miss its
    // library entry.
    co_await m_recorder->untilFinished();
    if (self)
        co_await saveNow();
}
