// Stem projects from the session's side: the one validated edit path (a mix edit reaches the
// running playback, any other edit stops it first), new projects and tracks, and playing a
// project or auditioning one track through the stem player. A request counter makes the newest
// request win: a playback still fetching its files gives up once a stop, an edit or a newer
// request has moved the counter on.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QSet>

namespace sessionstems {

// Returns a pointer into library.projects, so it dies as soon as that vector is replaced or grows.
// An unknown id and a removed project both give nullptr, which callers treat alike.
const ZaveStemProject* liveProject(const ZaveAudioLibrary& library, const QUuid& id) {
    for (const ZaveStemProject& project : library.projects)
        if (project.id == id)
            return project.removedAt ? nullptr : &project;
    return nullptr;
}

} // namespace sessionstems

// Runs change on a copy, validates it, then swaps it in as part of a whole new library. A session
// that can't be edited or an unknown id ends the call without a message. mixOnly is the caller's
// promise that change touches nothing but the mix; it isn't compared with what change did.
void ZaveSession::editAudioProject(const QUuid& id, bool mixOnly, const std::function<void(ZaveStemProject&)>& change) {
    if (!documentEditable())
        return;
    const auto stored = std::find_if(m_audioLibrary.projects.begin(), m_audioLibrary.projects.end(),
                                     [&](const ZaveStemProject& p) { return p.id == id; });
    if (stored == m_audioLibrary.projects.end())
        return;
    ZaveStemProject copy = *stored;
    change(copy);
    try {
        // Validation comes before playback or the library is touched, so a refused change leaves
        // both as they were and shows up only as a message.
        copy.validate(m_audioLibrary.items);
    } catch (...) {
        setAudioImportMessage(common::errorSentence(std::current_exception()));
        return;
    }
    // A change that did nothing ends here, so it neither stops playback nor stores a new library.
    if (copy == *stored)
        return;
    ZaveStemPlayer* player = m_stemPlayer->player();
    const bool playing = player && player->projectID() == id;
    // A playback that is still fetching counts too: it collected its recordings from the old track
    // list, so a changed project could need a file it never asked for.
    const bool pending = m_pendingAudioPlayback && m_pendingAudioPlayback->projectID == id;
    if ((playing || pending) && !mixOnly)
        stopAudioProjectPlayback();
    ZaveAudioLibrary library = m_audioLibrary;
    for (ZaveStemProject& project : library.projects)
        if (project.id == id) {
            project = copy;
            break;
        }
    setAudioLibrary(std::move(library));
    // The player gets the edited copy directly, because stored points into the library that was
    // just replaced.
    if (mixOnly && player)
        player->updateMix(copy);
}

void ZaveSession::newAudioProject(const std::optional<QUuid>& originalID) {
    if (!documentEditable())
        return;
    const ZaveAudioItem* original = nullptr;
    // An id that matches nothing, or an item without info, leaves original null, and the result is
    // an empty stems project rather than an error.
    if (originalID)
        for (const ZaveAudioItem& item : m_audioLibrary.items)
            if (item.id == *originalID && item.info) {
                original = &item;
                break;
            }
    ZaveStemProject project;
    project.id = common::uuids::make();
    project.title = original ? original->title : QStringLiteral("Prepared stems");
    if (original)
        project.originalID = original->id;
    project.mode = original ? ZaveStemProject::Mode::original : ZaveStemProject::Mode::stems;
    project.masterLevel = 0.8;
    // The id is read before project is moved into the library, since it is still needed for the
    // selection.
    const QUuid id = project.id;
    ZaveAudioLibrary library = m_audioLibrary;
    library.projects.push_back(std::move(project));
    // The project is stored first and selected by a second call, so the selection never names a
    // project the session's library doesn't hold yet. This call copies library because the next
    // lines still use it.
    setAudioLibrary(library);
    library.selectedProjectID = id;
    setAudioLibrary(std::move(library));
    presentTool(ZaveTool::audioWorkspace);
}

// Adds the recording as a track that covers its full length. Removed recordings and those without
// info are refused, as the length comes from info. The same recording may be added more than once.
void ZaveSession::addAudioTrack(const QUuid& projectID, const QUuid& audioID, ZaveStemRole role) {
    const auto item = std::find_if(m_audioLibrary.items.begin(), m_audioLibrary.items.end(),
                                   [&](const ZaveAudioItem& i) { return i.id == audioID && !i.removedAt; });
    if (item == m_audioLibrary.items.end() || !item->info)
        return;
    ZaveStemTrack track;
    track.id = common::uuids::make();
    track.audioID = audioID;
    track.name = item->title;
    track.role = role;
    track.sourceStart = 0;
    track.sourceEnd = item->info->length();
    track.level = 0.8;
    editAudioProject(projectID, false, [&](ZaveStemProject& project) {
        // On a full project the callback changes nothing, so editAudioProject finds the copy equal
        // to the stored project and leaves a running playback alone.
        if (project.tracks.size() >= ZaveStemProject::maximumTracks)
            return;
        project.tracks.push_back(track);
        project.region.reset();
    });
}

// A project counts as active from the moment its playback is requested, before its files have
// arrived. After that the player must both hold the project and be playing.
bool ZaveSession::isAudioProjectActive(const QUuid& projectID) const {
    if (m_pendingAudioPlayback && m_pendingAudioPlayback->projectID == projectID)
        return true;
    const ZaveStemPlayer* player = m_stemPlayer->player();
    return player && player->isPlaying() && player->projectID() == projectID;
}

bool ZaveSession::isAudioTrackAuditioning(const QUuid& projectID, const QUuid& trackID) const {
    // While a request is pending it alone decides, and the player isn't asked. A pending playback
    // of the whole project has no auditionID, so it matches no track.
    if (m_pendingAudioPlayback)
        return m_pendingAudioPlayback->projectID == projectID && m_pendingAudioPlayback->auditionID == trackID;
    const ZaveStemPlayer* player = m_stemPlayer->player();
    return player && player->isPlaying() && player->projectID() == projectID && player->auditionID() == trackID;
}

// The ids are taken by value because the coroutine outlives its caller's arguments once it
// suspends. It fetches each file path in turn, then checks everything again before it hands the
// project to the player.
QCoro::Task<> ZaveSession::playAudioProject(QUuid projectID, std::optional<QUuid> audition) {
    const auto mayPlay = [this] { return documentEditable() && !m_recorder->isBusy() && !m_core.microphoneActive; };
    if (!mayPlay())
        co_return;
    const ZaveStemProject* project = sessionstems::liveProject(m_audioLibrary, projectID);
    if (!project)
        co_return;
    if (audition) {
        const bool holds = std::any_of(project->tracks.begin(), project->tracks.end(),
                                       [&](const ZaveStemTrack& t) { return t.id == *audition; });
        if (project->mode != ZaveStemProject::Mode::stems || !holds)
            co_return;
        // Asking again for the track that is already auditioning, or whose audition is still
        // pending, turns it off.
        if (isAudioTrackAuditioning(projectID, *audition)) {
            stopAudioProjectPlayback();
            co_return;
        }
    }
    m_stemPlayer->stop();
    raiseAudioPlayRequest();
    // Each call remembers its own number. If this one holds 5 and a stop moves the counter to 6
    // during a fetch, the comparisons below see 6 against 5 and the call gives up.
    const quint64 request = m_audioPlayRequest;
    setPendingAudioPlayback(PendingAudioPlayback{projectID, audition});

    QList<QUuid> recordings;
    // In stems mode the files of all tracks are fetched, even for an audition, and each recording
    // once: three tracks on two recordings give two fetches. In the other case an unset originalID
    // leaves the list empty and nothing is fetched.
    if (project->mode == ZaveStemProject::Mode::stems) {
        for (const ZaveStemTrack& track : project->tracks)
            if (!recordings.contains(track.audioID))
                recordings.append(track.audioID);
    } else if (project->originalID) {
        recordings.append(*project->originalID);
    }

    // The session can be destroyed while the coroutine is suspended, so self has to be tested
    // after the co_await before any member is used.
    const QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    ZaveStemRenderer::URLs urls;
    std::exception_ptr failure;
    bool current = true;
    try {
        for (const QUuid& recording : std::as_const(recordings)) {
            if (m_audioPlayRequest != request) {
                current = false;
                break;
            }
            // Items and assets are looked up afresh on each pass, because the library may have
            // been replaced during the previous fetch.
            const auto item = std::find_if(m_audioLibrary.items.begin(), m_audioLibrary.items.end(),
                                           [&](const ZaveAudioItem& i) { return i.id == recording; });
            if (item == m_audioLibrary.items.end())
                throw ZaveStoreError::missingAsset();
            const auto asset = std::find_if(m_assets.begin(), m_assets.end(),
                                            [&](const ZaveAsset& a) { return a.id == item->assetID; });
            if (asset == m_assets.end())
                throw ZaveStoreError::missingAsset();
            // A copy, since an iterator into m_assets might not survive the suspension.
            const ZaveAsset file = *asset;
            const QString path = co_await store->assetURL(file);
            if (!self)
                co_return;
            urls.insert(recording, path);
        }
    } catch (...) {
        // The failure is only held here. The session may be gone by now, so reporting it has to
        // wait for the test of self.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool stillCurrent = m_audioPlayRequest == request;
    if (failure) {
        // An outdated request fails silently and leaves the pending state alone, since that may
        // already belong to a newer request.
        if (stillCurrent) {
            setAudioImportMessage(common::errorSentence(failure));
            setPendingAudioPlayback(std::nullopt);
        }
        co_return;
    }
    // The earlier project pointer may dangle after the fetches, and the project may have been
    // removed meanwhile, so it is looked up again.
    const ZaveStemProject* now = sessionstems::liveProject(m_audioLibrary, projectID);
    if (!current || !stillCurrent || !mayPlay() || !now) {
        // Still the newest request but no longer able to play, for instance because recording has
        // begun: it clears its own pending state.
        if (stillCurrent)
            setPendingAudioPlayback(std::nullopt);
        co_return;
    }
    // Copied before stop() runs, so that nothing stop() sets off can invalidate what the player is
    // given.
    const ZaveStemProject playing = *now;
    stop();
    if (ZaveStemPlayer* player = m_stemPlayer->player())
        player->play(playing, m_audioLibrary.items, urls, audition);
}
