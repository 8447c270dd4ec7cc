// Slices of library recordings: kept on their item, turned into a one-track stem project or a
// one-sample drum kit, and heard alone or with a second of context through the stem player.
// A guard that fails does nothing, without a message.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Store/ZaveStore.h"

#include <algorithm>

namespace {

// Turns a slice of a recording into something usable while the recording stays the one source:
// projects, kits and playback refer to it by id and bounds, and no audio is copied. Each use first
// checks the slice against a live item of known length, and the project and kit paths also store
// it on that item before they look for an existing result to reuse. The lookup here returns a
// pointer into the library, valid only until the library is replaced, so callers that go on to
// change or await work on copies.
const ZaveAudioItem* sliceLiveItem(const ZaveAudioLibrary& library, const QUuid& id) {
    for (const ZaveAudioItem& item : library.items)
        if (item.id == id && !item.removedAt)
            return &item;
    return nullptr;
}

// The live item with `info` whose length the slice fits.
std::optional<ZaveAudioItem> sliceTarget(const ZaveAudioLibrary& library, const ZaveAudioRegion& slice,
                                         const QUuid& audioID) {
    const ZaveAudioItem* item = sliceLiveItem(library, audioID);
    if (!item || !item->info)
        return std::nullopt;
    // validate() reports a misfit by throwing; here that becomes an empty result, so callers need
    // a single test.
    try {
        slice.validate(item->info->length());
    } catch (...) {
        return std::nullopt;
    }
    // A copy, so the caller may keep using it after the library has been replaced.
    return *item;
}

bool itemHoldsRegion(const ZaveAudioLibrary& library, const QUuid& audioID, const QUuid& regionID) {
    for (const ZaveAudioItem& item : library.items)
        if (item.id == audioID)
            return std::any_of(item.regions.begin(), item.regions.end(),
                               [&](const ZaveAudioRegion& r) { return r.id == regionID; });
    return false;
}

} // namespace

// Replaces the region with the same id or appends a new one. At the limit a replacement still goes
// through, while a new id is dropped silently: with 127 held the next is added, with 128 it is
// not.
void ZaveSession::keepAudioSlice(const ZaveAudioRegion& slice, const QUuid& audioID) {
    editAudioItem(audioID, [&](ZaveAudioItem& item) {
        auto same = std::find_if(item.regions.begin(), item.regions.end(),
                                 [&](const ZaveAudioRegion& r) { return r.id == slice.id; });
        if (same != item.regions.end())
            *same = slice;
        else if (item.regions.size() < ZaveStemProject::maximumRegions)
            item.regions.push_back(slice);
    });
}

// keepAudioSlice returns nothing, so success is read from the library afterwards. Callers must
// stop on false, or they would build on a region the item does not hold.
bool ZaveSession::keepSliceForUse(const ZaveAudioRegion& slice, const QUuid& audioID) {
    if (!sliceTarget(m_audioLibrary, slice, audioID))
        return false;
    keepAudioSlice(slice, audioID);
    // The 128-region limit may have refused it.
    return itemHoldsRegion(m_audioLibrary, audioID, slice.id);
}

void ZaveSession::assignAudioSlice(const ZaveAudioRegion& slice, const QUuid& audioID, ZaveStemRole role) {
    if (!documentEditable())
        return;
    // The role goes onto the stored copy; `slice` itself keeps the role it came with.
    ZaveAudioRegion assigned = slice;
    assigned.role = role;
    if (!keepSliceForUse(assigned, audioID))
        return;

    QUuid projectID;
    // The match is on recording and region ids, so assigning the same slice again selects its live
    // project and adds no second one. A removed project does not count.
    const auto existing = std::find_if(m_audioLibrary.projects.begin(), m_audioLibrary.projects.end(),
                                       [&](const ZaveStemProject& p) {
                                           return p.sliceSourceAudioID() == audioID && p.sourceRegionID == slice.id
                                                  && !p.removedAt;
                                       });
    if (existing != m_audioLibrary.projects.end()) {
        projectID = existing->id;
        ZaveAudioLibrary library = m_audioLibrary;
        library.selectedProjectID = projectID;
        setAudioLibrary(std::move(library));
    } else {
        // The track is a window onto the recording: a slice from 12.0 to 15.5 gives a track of 3.5
        // seconds that reads from the original.
        ZaveStemTrack track;
        track.id = common::uuids::make();
        track.audioID = audioID;
        track.name = slice.name;
        track.role = role;
        track.sourceStart = slice.start;
        track.sourceEnd = slice.end;
        track.level = 0.8;
        ZaveStemProject project;
        project.id = common::uuids::make();
        project.title = slice.name;
        project.originalID = audioID;
        project.tracks = {track};
        project.mode = ZaveStemProject::Mode::stems;
        project.masterLevel = 0.8;
        // The lookup above compares this id, so without it a later assignment would not find the
        // project.
        project.sourceRegionID = slice.id;
        project.sourceAudioID = audioID;
        // The id is taken before `project` is moved into the library.
        projectID = project.id;
        ZaveAudioLibrary library = m_audioLibrary;
        library.projects.push_back(std::move(project));
        // The project is put in place first and selected by a second assignment, so the selection
        // never names a project the session does not yet hold. The first call passes a copy
        // because `library` is still needed.
        setAudioLibrary(library);
        library.selectedProjectID = projectID;
        setAudioLibrary(std::move(library));
    }
    stopAudioProjectPlayback();
    presentTool(ZaveTool::audioWorkspace);
}

// Finds or builds a one-sample kit for the slice and switches to it. The slice is stored on its
// item before the kit is made, so a full region list means no kit.
void ZaveSession::useSliceInRhythm(const ZaveAudioRegion& slice, const QUuid& audioID, const QString& role) {
    if (!documentEditable() || m_recorder->isBusy() || m_core.microphoneActive)
        return;
    const auto& roles = ZaveDrumKit::roles();
    // The length test is negated so that bounds that are not numbers are refused too. From 10.0 to
    // 40.0 is exactly 30 seconds and passes; an end of 40.1 does not.
    if (std::find(roles.begin(), roles.end(), role) == roles.end() || !(slice.end - slice.start <= 30.0))
        return;
    // `item` is copied before keepSliceForUse replaces the library, because its asset id is needed
    // for the new kit.
    const auto item = sliceTarget(m_audioLibrary, slice, audioID);
    if (!item || !keepSliceForUse(slice, audioID))
        return;

    // Bounds and role are part of the identity, unlike the project lookup, which goes by ids.
    // Moving the start or choosing another role therefore makes a new kit and leaves the earlier
    // one unchanged.
    const ZaveKitSlice identity{audioID, slice.id, slice.start, slice.end, role};
    const auto existing = std::find_if(m_drumKits.begin(), m_drumKits.end(), [&](const ZaveDrumKit& kit) {
        return !kit.removedAt && kit.sourceSlice == identity;
    });
    QUuid kitID;
    if (existing != m_drumKits.end()) {
        kitID = existing->id;
    } else {
        ZaveDrumKit kit;
        kit.id = common::uuids::make();
        kit.originalAssetID = item->assetID;
        kit.name = slice.name + QStringLiteral(" · ") + role;
        kit.format = QStringLiteral("native-audio-slice-v1");
        kit.samples = {ZaveDrumKit::Sample{slice.name, QStringLiteral("local audio region"), 0}};
        // The 0 is the index of the single entry in `samples`, so the chosen role plays the slice
        // and no other role is mapped.
        kit.mapping = {{role, {0}}};
        kit.variationMode = QStringLiteral("first");
        kit.sourceSlice = identity;
        kitID = kit.id;
        std::vector<ZaveDrumKit> kits = m_drumKits;
        kits.push_back(std::move(kit));
        setDrumKits(std::move(kits));
    }
    stop();
    useKit(kitID);
}

// Locates the file, checks that nothing relevant changed while waiting, then plays a project built
// for the occasion. Slice and ids are taken by value because the caller's may be gone after the
// await.
QCoro::Task<> ZaveSession::playAudioSlice(ZaveAudioRegion slice, QUuid audioID, bool inContext) {
    if (!documentEditable() || m_recorder->isBusy() || m_core.microphoneActive)
        co_return;
    const auto item = sliceTarget(m_audioLibrary, slice, audioID);
    if (!item)
        co_return;
    const auto found = std::find_if(m_assets.begin(), m_assets.end(),
                                    [&](const ZaveAsset& a) { return a.id == item->assetID; });
    if (found == m_assets.end())
        co_return;
    const ZaveAsset asset = *found;
    // The number noted here marks this request as the latest. If another play request raises it
    // during the await, this one ends without sound or message.
    raiseAudioPlayRequest();
    const quint64 request = m_audioPlayRequest;
    setPendingAudioPlayback(std::nullopt);

    const QPointer<ZaveSession> self(this);
    QString path;
    std::exception_ptr failure;
    try {
        auto locating = m_store.assetURL(asset);
        path = co_await std::move(locating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_audioPlayRequest == request)
            setAudioImportMessage(common::errorSentence(failure));
        co_return;
    }
    const ZaveAudioItem* now = nullptr;
    for (const ZaveAudioItem& candidate : m_audioLibrary.items)
        if (candidate.id == audioID) {
            now = &candidate;
            break;
        }
    // The item is compared whole with the copy the slice was checked against, so an edit during
    // the await drops the playback and the checked length still holds below.
    if (m_audioPlayRequest != request || m_recorder->isBusy() || m_core.microphoneActive || !now || !(*now == *item))
        co_return;

    ZaveAudioRegion span = slice;
    if (inContext) {
        // Clamped to the recording: a slice from 0.4 to 2.0 in 2.5 seconds of audio gives
        // max(-0.6, 0) = 0 and min(3.0, 2.5) = 2.5.
        span.start = std::max(slice.start - 1.0, 0.0);
        span.end = std::min(slice.end + 1.0, item->info->length());
        span.role.reset();
    }
    // This project is never added to the library; it exists only to tell the player what to play,
    // and borrows the slice's id.
    ZaveStemProject project;
    project.id = slice.id;
    project.title = inContext ? QStringLiteral("Hear in Context") : QStringLiteral("Play Slice");
    project.originalID = audioID;
    project.mode = ZaveStemProject::Mode::original;
    project.region = span;
    project.masterLevel = 0.8;

    // Whatever was sounding stops first, even if no player turns out to be available and nothing
    // follows.
    stop();
    if (ZaveStemPlayer* player = m_stemPlayer->player())
        player->play(project, m_audioLibrary.items, {{audioID, path}});
}
