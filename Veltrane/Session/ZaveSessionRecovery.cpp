// What the start-up load finishes or reports of an earlier run: interrupted takes, file and
// audio imports whose journals survived, and kits an earlier version refused.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveKitPayload.h"
#include "Veltrane/Store/ZaveStore.h"

#include <algorithm>
#include <set>

namespace {

// Brings the document into line with the store's journals. The file and audio import paths read a
// pending list, add what the document lacks, save, and acknowledge journals once the storage state
// is saved; a repeat finds the entries by id and adds nothing. Awaited store reads go through
// helpers that turn an exception into a value the caller tests. The session can be destroyed
// during any await, so a QPointer is tested before members are used again. The register methods
// schedule a save themselves, and the stem one also serves live separation runs.
template <class List, class Pred>
bool sessionRecoveryHolds(const List& list, Pred pred) {
    return std::any_of(list.begin(), list.end(), pred);
}

// Awaits a store operation and hands back its result, or keeps its error in `failure`.
template <class T>
QCoro::Task<T> sessionRecoveryAttempt(QCoro::Task<T> operation, std::exception_ptr& failure) {
    // The catch is inside this coroutine so that callers can test `self` before they look at the
    // error. `failure` refers to a local of the awaiting coroutine, which stays alive until this
    // one ends.
    try {
        co_return co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    // An empty T is also what a store with nothing pending returns, so callers must test `failure`
    // to tell the two apart. `failure` is written on an error and never cleared on success.
    co_return T{};
}

// Awaits an acknowledgement; a failed one is retried at the next start, as its journal stays.
QCoro::Task<> sessionRecoveryAcknowledge(QCoro::Task<> operation) {
    try {
        co_await std::move(operation);
    } catch (...) {
    }
}

// What a recovery step says when it fails: the step's own words before the reason, unless the
// data folder cannot be used at all. Then that is the problem the person must hear first; nothing
// was being recovered when the folder refused to be written.
QString sessionRecoveryMessage(const QString& step, std::exception_ptr failure) {
    // Rethrowing is how a stored exception gets its type back. A store error of another kind
    // matches the first handler, fails its test and falls through to the general sentence below.
    try {
        std::rethrow_exception(failure);
    } catch (const ZaveStoreError& error) {
        if (error.kind() == ZaveStoreError::Kind::unavailable)
            return error.description();
    } catch (...) {
    }
    return step + common::errorSentence(failure);
}

} // namespace

// Rebuilds the list of takes on offer from the store's journals, leaving out the one being
// recorded now. An unreadable journal list ends in a message and leaves the earlier offer as it
// was.
QCoro::Task<> ZaveSession::refreshRecoverableCaptures() {
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    std::exception_ptr failure;
    QList<ZaveCaptureManifest> pending = co_await sessionRecoveryAttempt(store->pendingCaptures(), failure);
    if (!self)
        co_return;
    if (failure) {
        setRecordingMessage(sessionRecoveryMessage(QStringLiteral("Recovery list could not be opened. "), failure));
        co_return;
    }

    // A take the document already holds was kept before the app stopped: acknowledge it
    // (the store checks the saved file), so it is never offered, or added, twice.
    bool acknowledged = false;
    // m_recordings is searched afresh for each manifest, since the document may change during the
    // awaits in this loop.
    for (const ZaveCaptureManifest& manifest : std::as_const(pending)) {
        if (!sessionRecoveryHolds(m_recordings, [&](const ZaveRecording& r) { return r.id == manifest.id; }))
            continue;
        co_await sessionRecoveryAcknowledge(store->acknowledgeCapture(manifest.id));
        acknowledged = true;
        if (!self)
            co_return;
    }
    if (acknowledged) {
        // The list is read again after acknowledging, so the offer follows what the store still
        // holds and not what this loop assumes it dropped.
        pending = co_await sessionRecoveryAttempt(store->pendingCaptures(), failure);
        if (!self)
            co_return;
        if (failure) {
            setRecordingMessage(sessionRecoveryMessage(QStringLiteral("Recovery list could not be opened. "), failure));
            co_return;
        }
    }

    // A running take can have a manifest in the list too, and it must not be offered as
    // interrupted. With A and B pending and B being recorded, only A is kept; with an idle
    // recorder there is no current id and both stay.
    const std::optional<QUuid> current = m_recorder->isBusy() ? m_recorder->currentCaptureID() : std::nullopt;
    std::vector<ZaveCaptureManifest> kept;
    for (const ZaveCaptureManifest& manifest : std::as_const(pending))
        if (!current || manifest.id != *current)
            kept.push_back(manifest);
    setRecoverableCaptures(std::move(kept));
}

// Gives each journaled file its asset entry and, for a payload or a PDF, the record that shows it.
// Assets of other kinds get the entry alone.
QCoro::Task<> ZaveSession::recoverFileImports() {
    if (!documentEditable())
        co_return;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    std::exception_ptr failure;
    const QList<ZaveAsset> pending = co_await sessionRecoveryAttempt(store->pendingFileImports(), failure);
    if (!self)
        co_return;
    if (failure) {
        setErrorMessage(sessionRecoveryMessage(QStringLiteral("Original import recovery needs attention · "), failure));
        co_return;
    }
    if (pending.isEmpty())
        co_return;

    // Nothing is awaited between raising and clearing this flag. Keep it so: a suspension in
    // between would leave the flag up while other work runs.
    m_isRestoring = true;
    for (const ZaveAsset& asset : pending) {
        appendAssetOnce(asset);
        if (asset.kind == ZaveAssetKind::pwaPayload) {
            // The asset id is the key, so a record that was saved before the earlier run stopped
            // is not doubled. The new record takes the asset's own import time, not the time of
            // recovery.
            if (!sessionRecoveryHolds(m_imports, [&](const ZaveImportRecord& r) { return r.originalAssetID == asset.id; })) {
                std::vector<ZaveImportRecord> imports = m_imports;
                imports.push_back(ZaveImportRecord{common::uuids::make(), asset.id, std::nullopt, asset.importedAt,
                                                   QStringLiteral("Recovered original · conversion not attempted")});
                setImports(std::move(imports));
            }
        } else if (asset.kind == ZaveAssetKind::document && asset.fileExtension == QLatin1String("pdf")) {
            // One chart per asset: a PDF that already has a chart keeps it with its settings, and
            // the defaults below go to a new chart.
            if (!sessionRecoveryHolds(m_chartLibrary.charts, [&](const ZaveChart& c) { return c.assetID == asset.id; })) {
                ZaveChartLibrary library = m_chartLibrary;
                ZaveChart chart;
                chart.assetID = asset.id;
                chart.pageIndex = 0;
                chart.mode = ZaveChartReadingMode::scroll;
                chart.appearance = ZaveChartAppearance::paper;
                // At 18 points per second, a minute of scrolling covers 18 × 60 = 1080 points.
                chart.pointsPerSecond = 18;
                library.charts.push_back(std::move(chart));
                setChartLibrary(std::move(library));
            }
        }
    }
    m_isRestoring = false;

    // The save must come before the acknowledgements. In the other order, a crash in between would
    // leave neither a journal nor a saved record of the import.
    co_await saveNow();
    if (!self || m_storageState != StorageState::saved)
        co_return; // the journals stay for the next start
    for (const ZaveAsset& asset : pending) {
        co_await sessionRecoveryAcknowledge(store->acknowledgeFileImport(asset.id));
        if (!self)
            co_return;
    }
}

// The id alone decides: if an asset with this id is held, the held one stays, even where other
// fields differ. The list is changed on a copy and handed to the setter whole.
void ZaveSession::appendAssetOnce(const ZaveAsset& asset) {
    if (sessionRecoveryHolds(m_assets, [&](const ZaveAsset& a) { return a.id == asset.id; }))
        return;
    std::vector<ZaveAsset> assets = m_assets;
    assets.push_back(asset);
    setAssets(std::move(assets));
}

// Adds the asset first, because the library item refers to it by id. The flag is cleared at the
// end whatever it was before, so do not call this from inside another stretch that has raised it.
void ZaveSession::registerAudio(const ZaveAsset& asset) {
    m_isRestoring = true;
    appendAssetOnce(asset);
    if (!sessionRecoveryHolds(m_audioLibrary.items, [&](const ZaveAudioItem& i) { return i.assetID == asset.id; })) {
        ZaveAudioLibrary library = m_audioLibrary;
        // Only id, asset and title are filled in. `info` is left alone, and separation and slices
        // refuse an item without it until the audio has been inspected.
        ZaveAudioItem item;
        item.id = common::uuids::make();
        item.assetID = asset.id;
        item.title = asset.displayName;
        library.items.push_back(std::move(item));
        setAudioLibrary(std::move(library));
    }
    m_isRestoring = false;
    schedulePersistence();
}

// Merges one stem group into assets and library together. An exception from `applying` leaves
// through here to the caller; both callers in these sources catch it.
void ZaveSession::registerGeneratedStems(const ZaveGeneratedStemGroup& group) {
    // Duplicates are looked up in the growing copy, so an id that occurs twice within the group is
    // also added once.
    std::vector<ZaveAsset> assets = m_assets;
    for (const ZaveAsset& asset : group.assets)
        if (!sessionRecoveryHolds(assets, [&](const ZaveAsset& a) { return a.id == asset.id; }))
            assets.push_back(asset);
    // Computed before anything is assigned: a group that does not fit changes nothing.
    ZaveAudioLibrary library = group.applying(m_audioLibrary, assets);
    m_isRestoring = true;
    setAssets(std::move(assets));
    setAudioLibrary(std::move(library));
    m_isRestoring = false;
    // This only schedules a save. A caller that must know whether it landed awaits saveNow() and
    // reads m_storageState afterwards.
    schedulePersistence();
}

QCoro::Task<> ZaveSession::recoverAudioImports() {
    if (!documentEditable())
        co_return;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    std::exception_ptr failure;
    const QList<ZaveGeneratedStemGroup> groups =
        co_await sessionRecoveryAttempt(store->pendingGeneratedStems(), failure);
    // A session (and its store) closed meanwhile is asked nothing more.
    if (!self)
        co_return;
    QList<ZaveAsset> pending;
    // The second read is skipped after a failed first one, so the message reports the first error
    // and nothing is registered from half the picture.
    if (!failure)
        pending = co_await sessionRecoveryAttempt(store->pendingAudioImports(), failure);
    if (!self)
        co_return;
    if (failure) {
        setAudioImportMessage(sessionRecoveryMessage(QStringLiteral("Audio import recovery needs attention · "), failure));
        co_return;
    }

    // Sorts the pending assets into three cases. With a group made from S holding stems V and D,
    // and S, V and M pending, V is left to its group, S gets its asset entry only, and M is
    // registered as audio of its own.
    std::set<QUuid> stemAssets;
    std::set<QUuid> sources;
    for (const auto& group : std::as_const(groups)) {
        for (const auto& asset : group.assets)
            stemAssets.insert(asset.id);
        sources.insert(group.source.assetID);
    }
    for (const ZaveAsset& asset : std::as_const(pending)) {
        if (stemAssets.count(asset.id))
            continue; // its group registers it
        if (sources.count(asset.id)) {
            // The group carries its source item; only the asset is missing.
            appendAssetOnce(asset);
            continue;
        }
        registerAudio(asset);
    }
    std::optional<QString> groupFailure;
    for (const auto& group : std::as_const(groups)) {
        try {
            registerGeneratedStems(group);
        } catch (...) {
            groupFailure = common::errorSentence(std::current_exception());
        }
    }

    if (!groups.isEmpty() || !pending.isEmpty()) {
        co_await saveNow();
        if (!self)
            co_return;
        if (m_storageState == StorageState::saved) {
            for (const auto& group : groups) {
                co_await sessionRecoveryAcknowledge(store->acknowledgeGeneratedStems(group));
                if (!self)
                    co_return;
            }
            for (const auto& asset : std::as_const(pending)) {
                co_await sessionRecoveryAcknowledge(store->acknowledgeAudioImport(asset.id));
                if (!self)
                    co_return;
            }
            setAudioImportMessage(QStringLiteral("Recovered originals · inspect audio to prepare playback"));
        }
    }
    // Set last, so that it replaces the success message above.
    if (groupFailure)
        setAudioImportMessage(QStringLiteral("Generated stems need recovery · ") + *groupFailure);
}

// Inspects again the kits that were stored as unavailable and replaces their records in place. A
// kit whose asset is missing, unreadable or still fails to parse keeps its old record.
QCoro::Task<> ZaveSession::refreshPreviouslyUnsupportedKits() {
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    // The loop runs over a copy because m_drumKits can change during each await, which would
    // invalidate iterators into it.
    const std::vector<ZaveDrumKit> snapshotKits = m_drumKits;
    for (const ZaveDrumKit& old : snapshotKits) {
        // Kits are chosen by the text of their stored issue, so this wording has to go on matching
        // what saved documents contain.
        if (old.format != QLatin1String("zto-drum-kit-v3") || !old.issue
            || !old.issue->contains(QLatin1String("Kit version 3 is unavailable")))
            continue;
        const auto asset = std::find_if(m_assets.begin(), m_assets.end(),
                                        [&](const ZaveAsset& a) { return a.id == old.originalAssetID; });
        if (asset == m_assets.end())
            continue;
        // Copied because the iterator into m_assets may not survive the await below.
        const ZaveAsset original = *asset;
        std::exception_ptr unread;
        const QByteArray bytes = co_await sessionRecoveryAttempt(store->readPayload(original), unread);
        if (!self)
            co_return;
        if (unread)
            continue;
        ZaveDrumKit inspected;
        try {
            // A result without an issue must also parse as a payload before it is accepted. One
            // that still has an issue is accepted as it is, and its newer issue replaces the old
            // text.
            inspected = ZaveDrumKit::inspect(bytes, original.id);
            if (!inspected.issue)
                (void)ZaveKitPayload::parse(bytes, original.id);
        } catch (...) {
            continue;
        }
        // The kit may have changed while its bytes were read: only the unchanged record is replaced.
        const auto at = std::find(m_drumKits.begin(), m_drumKits.end(), old);
        if (at == m_drumKits.end())
            continue;
        // The fresh inspection knows nothing of the kit's life in this document, so identity,
        // removal and preparation times are carried over. Without the old id, references to the
        // kit would no longer find it.
        inspected.id = old.id;
        inspected.removedAt = old.removedAt;
        inspected.preparedAt = old.preparedAt;
        std::vector<ZaveDrumKit> kits = m_drumKits;
        kits[static_cast<size_t>(at - m_drumKits.begin())] = inspected;
        setDrumKits(std::move(kits));
        for (size_t i = 0; i < m_imports.size(); ++i)
            if (m_imports[i].originalAssetID == original.id) {
                std::vector<ZaveImportRecord> imports = m_imports;
                imports[i].conversionState = QStringLiteral("Kit inspected · ") + inspected.status();
                setImports(std::move(imports));
            }
    }
}
