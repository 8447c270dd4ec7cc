// The audio library's session operations: importing a batch of files as preserved
// originals, inspecting them into facts and a cached waveform, editing items and choosing the
// stem project the audio workspace shows.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Speech/ZaveDuration.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QFileInfo>

namespace {

// The pointer leads into the vector passed in and is good only until that vector changes, so
// callers copy the asset before anything can suspend. An id without an asset gives nullptr.
const ZaveAsset* sessionAudioAsset(const std::vector<ZaveAsset>& assets, const QUuid& id) {
    for (const ZaveAsset& asset : assets)
        if (asset.id == id)
            return &asset;
    return nullptr;
}

} // namespace

// Does nothing while an import, an inspection or a separation runs; inspectAudio sets the same
// busy flag, so the two never overlap.
void ZaveSession::importAudio(const QStringList& paths) {
    if (!documentEditable() || m_isImportingAudio || m_isSeparatingAudio)
        return;
    setImportingAudio(true);
    setAudioImportProgress(0);
    // Each batch gets its own token, so a cancel meant for an earlier batch cannot end this one.
    m_audioImportCancel = ZaveCancelToken();
    // Set before the coroutine starts, because it runs at once up to its first suspension. With an
    // empty list it reaches finish() inside this very call, and a flag set afterwards would stay
    // set.
    m_hasAudioImportTask = true;
    runAudioImport(QPointer<ZaveSession>(this), paths, m_audioImportCancel);
}

// Takes each file through copy, decode, register, save, acknowledge and inspect, one file at a
// time. The session can be destroyed during any co_await, so it is held weakly and tested after
// each one; the arguments are taken by value because the caller has long returned by then.
QCoro::Task<> ZaveSession::runAudioImport(QPointer<ZaveSession> self, QStringList paths, ZaveCancelToken cancel) {
    // The handle and the busy flag are cleared at every end of the batch.
    auto finish = [&] {
        if (!self)
            return;
        self->m_hasAudioImportTask = false;
        self->setImportingAudio(false);
    };
    // Why the last file that does not play was refused; shown once the batch has ended.
    std::optional<QString> refusal;
    for (const QString& path : std::as_const(paths)) {
        if (!self)
            co_return;
        if (cancel.isCancelled())
            break;
        self->setAudioImportMessage(QStringLiteral("Preserving ") + QFileInfo(path).fileName() + QChar(0x2026));
        ZaveStore* store = &self->m_store;
        ZaveAsset asset;
        std::exception_ptr failure;
        try {
            asset = co_await store->importFile(path, ZaveAssetKind::audio);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // A copy that fails ends the batch, while a file that does not decode only skips itself.
        // With files A, B and C, a failed copy of B means C is never tried; an undecodable B still
        // lets C through.
        if (failure) {
            self->setAudioImportMessage(common::errorSentence(failure));
            break;
        }

        // What does not play is not kept: the copy is decoded before the library takes it.
        std::optional<ZaveWaveform> decoded;
        std::exception_ptr undecodable;
        try {
            decoded = co_await self->decodeAudioAsset(asset, cancel);
        } catch (const common::CancellationError&) {
            // Stopped while decoding: the original stays, for inspecting later.
        } catch (...) {
            // Kept for after the handler, since discarding the copy needs a co_await and C++
            // allows none inside a catch block. From here on, decoded set means success,
            // undecodable set means refused, and neither means cancelled.
            undecodable = std::current_exception();
        }
        if (!self)
            co_return;
        if (undecodable) {
            try {
                co_await store->discardAudioImport(asset);
            } catch (...) {
                // The journal stays; the next start offers the copy again.
            }
            if (!self)
                co_return;
            QString reason = common::errorSentence(undecodable);
            // The reason is followed by another sentence, so it must end in exactly one full stop.
            if (!reason.endsWith(QLatin1Char('.')))
                reason += QLatin1Char('.');
            refusal = asset.displayName + QStringLiteral(" was not imported: ") + reason
                      + QStringLiteral(" The original file has not been changed.");
            self->setAudioImportMessage(*refusal);
            continue;
        }

        self->registerAudio(asset);
        // The save must succeed before the journal entry is acknowledged. Acknowledging first
        // could leave a copy that neither the saved library nor the journal knows about.
        co_await self->saveNow();
        if (!self)
            co_return;
        if (self->m_storageState != StorageState::saved) {
            // The journal stays: the next start registers the original again.
            self->setAudioImportMessage(QStringLiteral("Original preserved · library save needs retry"));
            break;
        }
        try {
            co_await store->acknowledgeAudioImport(asset.id);
        } catch (...) {
            // The journal stays; recovery acknowledges it later.
        }
        if (!self)
            co_return;
        // Refused files have already gone on to the next turn of the loop, so an empty result here
        // means a cancel. The item is registered and saved without facts, and inspectAudio can
        // fill them in later.
        if (!decoded) {
            self->setAudioImportMessage(QStringLiteral("Import stopped · copied originals retained"));
            break;
        }
        // Handing over the decode spares a second one; inspectAudioAsset then neither reads the
        // cache nor runs the inspector.
        co_await self->inspectAudioAsset(asset, false, cancel, std::move(decoded));
        if (!self)
            co_return;
        if (cancel.isCancelled())
            break;
    }
    // Messages from later files, such as "Audio ready", have replaced the refusal by now, so it is
    // shown again.
    if (self && refusal)
        self->setAudioImportMessage(*refusal);
    // Each break ends up here. The early returns above happen only when the session is gone and
    // there are no flags left to clear.
    finish();
}

// Gives a complete waveform or throws. A cancel and a vanished session both surface as
// CancellationError, which runAudioImport keeps apart from a real decoding failure, because only
// the latter discards the copy.
QCoro::Task<ZaveWaveform> ZaveSession::decodeAudioAsset(ZaveAsset asset, ZaveCancelToken cancel) {
    const QPointer<ZaveSession> self(this);
    setAudioImportMessage(QStringLiteral("Inspecting ") + asset.displayName + QChar(0x2026));
    setAudioImportProgress(0);
    const QString path = co_await m_store.assetURL(asset);
    if (!self)
        throw common::CancellationError();
    // Captures the weak pointer rather than this, so a late progress call finds no session instead
    // of a dangling one.
    std::function<void(double)> progress = [self](double fraction) {
        if (self)
            self->setAudioImportProgress(fraction);
    };
    ZaveWaveform decoded = co_await m_audioInspector->inspect(path, asset, progress, cancel);
    if (!self)
        throw common::CancellationError();
    // Catches a cancel that arrived while the inspector was finishing, so that its result is not
    // passed on as a completed decode.
    cancel.check();
    co_return decoded;
}

// Only signals the token. The busy flag stays set until the running coroutine reaches its end, so
// no new import can start in between. A single inspection uses the same token and flag and is
// stopped the same way.
void ZaveSession::cancelAudioImport() {
    if (m_hasAudioImportTask)
        m_audioImportCancel.cancel();
    if (m_isImportingAudio)
        setAudioImportMessage(QStringLiteral("Stopping after the current copy · originals retained"));
}

// Finds a waveform from the given decode, the store's cache or a fresh decode, then publishes it
// with the item's facts. The import passes its decode; inspectAudio passes force, which skips the
// cache and decodes again. A failure ends as text in the item's inspectionError.
QCoro::Task<> ZaveSession::inspectAudioAsset(ZaveAsset asset, bool force, ZaveCancelToken cancel,
                                             std::optional<ZaveWaveform> given) {
    const QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    setAudioImportMessage(QStringLiteral("Inspecting ") + asset.displayName + QChar(0x2026));
    // A decode just made has run its whole course.
    setAudioImportProgress(given ? 1 : 0);

    std::exception_ptr failure;
    std::optional<ZaveWaveform> waveform;
    try {
        if (!force && !given)
            waveform = co_await store->waveform(asset);
        if (!self)
            co_return;
        if (!waveform) {
            std::optional<ZaveWaveform> decoded = std::move(given);
            if (!decoded) {
                decoded = co_await decodeAudioAsset(asset, cancel);
                if (!self)
                    co_return;
            }
            // The facts reach the library only after the cache holds the peaks.
            co_await store->cacheWaveform(*decoded, asset);
            if (!self)
                co_return;
            waveform = std::move(decoded);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        // Read only now, after the waits, so edits made to the library during decoding are kept.
        const ZaveAudioLibrary current = m_audioLibrary;
        auto at = std::find_if(current.items.begin(), current.items.end(),
                               [&](const ZaveAudioItem& item) { return item.assetID == asset.id; });
        if (at == current.items.end())
            co_return; // nothing refers to the asset any more
        ZaveAudioLibrary library = current;
        // The iterator belongs to current, so its offset is used to reach the same item in the
        // editable copy.
        ZaveAudioItem& item = library.items[size_t(at - current.items.begin())];
        item.info = waveform->info;
        // A file cut short plays what decodes, and its page says so.
        const std::optional<QString> cutShort =
            waveform->endsEarly ? std::optional<QString>(QStringLiteral("the first ")
                                                         + ZaveDuration::lengthLabel(waveform->info.length())
                                                         + QStringLiteral(" plays"))
                                : std::nullopt;
        // A shortened file still counts as a success: its facts and waveform are published and the
        // notice sits in inspectionError. Otherwise the reset removes the message of an earlier
        // failed inspection.
        if (cutShort)
            item.inspectionError = QStringLiteral("The file is cut short: ") + *cutShort;
        else
            item.inspectionError.reset();
        // The copy is checked before anything is published, so a library that does not validate
        // leaves both the waveforms and the library unchanged and takes the failure path below.
        try {
            library.validate(m_assets);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            WaveformTable table = m_waveforms;
            table.insert(asset.id, *waveform);
            // The waveform goes in before the library, so the peaks are already present when the
            // new facts appear.
            setWaveforms(std::move(table));
            setAudioLibrary(std::move(library));
            co_await saveNow();
            if (!self)
                co_return;
            setAudioImportMessage(m_storageState != StorageState::saved
                                      ? QStringLiteral("Original preserved · library save needs retry")
                                  : cutShort ? QStringLiteral("Audio ready · cut short, ") + *cutShort + QStringLiteral(" · original preserved")
                                             : QStringLiteral("Audio ready · original preserved"));
            co_return;
        }
    }

    QString message;
    try {
        // Rethrown only to sort by type: a cancel gets its own wording, everything else the
        // error's sentence.
        std::rethrow_exception(failure);
    } catch (const common::CancellationError&) {
        message = QStringLiteral("Inspection cancelled · original retained");
    } catch (...) {
        message = QStringLiteral("Inspection unavailable · ") + common::errorSentence(std::current_exception());
    }
    setAudioImportMessage(message);
    // Starts again from the live library, not the rejected copy. Only inspectionError changes, so
    // facts from an earlier successful inspection survive.
    ZaveAudioLibrary library = m_audioLibrary;
    for (ZaveAudioItem& item : library.items) {
        if (item.assetID != asset.id)
            continue;
        item.inspectionError = message;
        setAudioLibrary(std::move(library));
        co_await saveNow();
        // The loop must end here, because the library it walks has just been moved away.
        co_return;
    }
}

void ZaveSession::inspectAudio(const QUuid& itemID) {
    if (!documentEditable() || m_isImportingAudio || m_isSeparatingAudio)
        return;
    const auto item = std::find_if(m_audioLibrary.items.begin(), m_audioLibrary.items.end(),
                                   [&](const ZaveAudioItem& i) { return i.id == itemID; });
    if (item == m_audioLibrary.items.end())
        return;
    const ZaveAsset* asset = sessionAudioAsset(m_assets, item->assetID);
    if (!asset)
        return;
    setImportingAudio(true);
    m_audioImportCancel = ZaveCancelToken();
    m_hasAudioImportTask = true;
    // The asset is copied into the coroutine's parameter, so the pointer into m_assets need not
    // outlive this call.
    runAudioInspection(QPointer<ZaveSession>(this), *asset, m_audioImportCancel);
}

QCoro::Task<> ZaveSession::runAudioInspection(QPointer<ZaveSession> self, ZaveAsset asset, ZaveCancelToken cancel) {
    co_await self->inspectAudioAsset(asset, true, cancel);
    if (!self)
        co_return;
    // A failed decode is reported inside inspectAudioAsset and returns normally, so the flags are
    // cleared after failures too.
    self->m_hasAudioImportTask = false;
    self->setImportingAudio(false);
}

// Fills the table from the store's cache alone and never decodes; a missing or unreadable waveform
// leaves the table as it was.
QCoro::Task<> ZaveSession::loadWaveform(QUuid assetID) {
    if (m_waveforms.contains(assetID))
        co_return;
    const ZaveAsset* found = sessionAudioAsset(m_assets, assetID);
    if (!found)
        co_return;
    // Copied because m_assets may be replaced while the store is read.
    const ZaveAsset asset = *found;
    const QPointer<ZaveSession> self(this);
    std::optional<ZaveWaveform> waveform;
    try {
        waveform = co_await m_store.waveform(asset);
    } catch (...) {
        co_return;
    }
    // Tested again, since an inspection may have put in a newer waveform during the wait, and that
    // one must win.
    if (!self || !waveform || m_waveforms.contains(assetID))
        co_return;
    WaveformTable table = m_waveforms;
    table.insert(assetID, *waveform);
    setWaveforms(std::move(table));
}

// The change runs on a copy of the whole library, which is published only if it validates, so
// callers may set fields freely.
void ZaveSession::editAudioItem(const QUuid& id, const std::function<void(ZaveAudioItem&)>& change) {
    if (!documentEditable())
        return;
    ZaveAudioLibrary library = m_audioLibrary;
    auto item = std::find_if(library.items.begin(), library.items.end(), [&](const ZaveAudioItem& i) { return i.id == id; });
    if (item == library.items.end())
        return;
    change(*item);
    try {
        library.validate(m_assets);
    } catch (...) {
        return; // dropped without a word: the screens keep the item as it was
    }
    setAudioLibrary(std::move(library));
}

// The stored id may still name a removed project; that counts as no selection.
std::optional<ZaveStemProject> ZaveSession::selectedAudioProject() const {
    if (!m_audioLibrary.selectedProjectID)
        return std::nullopt;
    for (const ZaveStemProject& project : m_audioLibrary.projects)
        if (project.id == *m_audioLibrary.selectedProjectID && !project.removedAt)
            return project;
    return std::nullopt;
}

void ZaveSession::selectAudioProject(const QUuid& id) {
    const auto found = std::find_if(m_audioLibrary.projects.begin(), m_audioLibrary.projects.end(),
                                    [&](const ZaveStemProject& p) { return p.id == id && !p.removedAt; });
    if (found == m_audioLibrary.projects.end())
        return;
    const auto selected = selectedAudioProject();
    // Choosing the project already shown lets it play on; another project, or none selected
    // before, stops playback first.
    if (!selected || selected->id != id)
        stopAudioProjectPlayback();
    ZaveAudioLibrary library = m_audioLibrary;
    library.selectedProjectID = id;
    setAudioLibrary(std::move(library));
    presentTool(ZaveTool::audioWorkspace);
}

// Clearing the pending playback also returns importedAudioStatus to the player's own status.
void ZaveSession::stopAudioProjectPlayback() {
    raiseAudioPlayRequest();
    setPendingAudioPlayback(std::nullopt);
    m_stemPlayer->stop();
}

// A pending playback outranks the player's status. It names the auditioned track if the project
// has it, otherwise the project's title; a pending project no longer in the library falls through
// to the player.
QString ZaveSession::importedAudioStatus() const {
    if (m_pendingAudioPlayback) {
        for (const ZaveStemProject& project : m_audioLibrary.projects) {
            if (project.id != m_pendingAudioPlayback->projectID)
                continue;
            if (m_pendingAudioPlayback->auditionID)
                for (const ZaveStemTrack& track : project.tracks)
                    if (track.id == *m_pendingAudioPlayback->auditionID)
                        return QStringLiteral("Preparing · ") + track.name;
            return QStringLiteral("Preparing · ") + project.title;
        }
    }
    return m_stemPlayer->status();
}
