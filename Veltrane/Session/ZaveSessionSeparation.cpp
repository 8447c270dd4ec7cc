// Four-stem separation from the session's side: a run renders the stems on the separator's
// thread, has the store take them in and journal them as one group, merges the group into the
// audio library, saves, and only then lets the store drop the journal, so a crash between any
// two steps loses nothing and doubles nothing. The separated recording is only ever read.
// Also the inspection of a separation adapter manifest, which is kept and checked, never installed.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/Error.h"
#include "Common/UuidText.h"
#include "Veltrane/Stems/ZaveSeparationManifest.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

// Runs stem separation in the background and files adapter manifests. The start method checks
// every condition, copies what the run needs and launches a coroutine that it does not await; the
// busy flag then blocks a second run until that coroutine has cleaned up. Cancelling goes through
// a token whose copies must share one state, and a request id ties queued progress reports to
// their run. Manifests take another path: import, record and save first, read the content
// afterwards, so a bad one is still kept.
void ZaveSession::separateAudio(const QUuid& id) {
    if (!documentEditable() || m_isSeparatingAudio || m_isImportingAudio || m_recorder->isBusy()
        || m_core.microphoneActive)
        return;
    const auto model = m_separator->modelURL();
    if (!model)
        return;
    const auto source = std::find_if(m_audioLibrary.items.begin(), m_audioLibrary.items.end(),
                                     [&](const ZaveAudioItem& item) { return item.id == id && !item.removedAt; });
    // The rate is tested before it divides. For example, 2646000 frames at 44100 give 60 seconds,
    // which is then held against the stem limit.
    if (source == m_audioLibrary.items.end() || !source->info || !(source->info->sampleRate > 0)
        || !(double(source->info->frameCount) / source->info->sampleRate <= ZaveGeneratedStemGroup::maximumStemSeconds))
        return;
    const auto asset = std::find_if(m_assets.begin(), m_assets.end(),
                                    [&](const ZaveAsset& a) { return a.id == source->assetID; });
    if (asset == m_assets.end())
        return;

    // Copies, because both iterators point into session lists that may change once stop() and the
    // run begin.
    const ZaveAudioItem item = *source;
    const ZaveAsset file = *asset;
    stop();
    setSeparatingAudio(true);
    setSeparationProgress(0);
    // A new id and a new token for each run: late reports of an earlier run no longer match, and
    // an earlier cancel does not stop this one.
    m_separationRequest = common::uuids::make();
    m_separationCancel = ZaveCancelToken();
    runSeparation(QPointer<ZaveSession>(this), file, *model, m_separationRequest, item, *m_separationCancel);
}

// Only asks the run to stop. The busy flag stays up until runSeparation notices, removes its files
// and sets the final message.
void ZaveSession::cancelSeparation() {
    if (m_separationCancel)
        m_separationCancel->cancel();
    if (m_isSeparatingAudio)
        setAudioImportMessage(QStringLiteral("Stopping separation · original preserved"));
}

// Takes its arguments by value so that they live in the coroutine's frame, and reaches the session
// through `self`, which turns null if the session is destroyed. While the session lives, success,
// failure and cancellation all arrive at the shared ending below.
QCoro::Task<> ZaveSession::runSeparation(QPointer<ZaveSession> self, ZaveAsset asset, QString model, QUuid request,
                                         ZaveAudioItem source, ZaveCancelToken cancel) {
    if (!self)
        co_return;
    ZaveStore* store = &self->m_store;
    ZaveSeparationFiles* separator = self->m_separator.get();
    std::optional<ZaveSeparationFiles::Render> render;
    std::exception_ptr failure;
    try {
        const QString sourcePath = co_await store->assetURL(asset);
        if (!self)
            co_return;
        const QString stagingRoot = co_await store->separationStagingRoot();
        if (!self)
            co_return;
        self->setAudioImportMessage(QStringLiteral("Creating stems…"));

        // Reports come from the separator's thread; each applies only while its run is current.
        ZaveSeparationFiles::Progress progress = [self, request](double fraction) {
            // The call is queued on the application object, which does not depend on the session,
            // and `self` is tested there and not on the separator's thread. A report of 0.9 queued
            // by run A and delivered during run B carries A's id and is dropped.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, request, fraction] {
                    if (self && self->m_isSeparatingAudio && self->m_separationRequest == request)
                        self->setSeparationProgress(fraction);
                },
                Qt::QueuedConnection);
        };
        ZaveSeparationFiles::IsCancelled isCancelled = [cancel] { return cancel.isCancelled(); };
        auto rendering = separator->renderOnWorker(sourcePath, model, stagingRoot, progress, isCancelled);
        render = co_await std::move(rendering);
        // Returning here bypasses the ending, so the rendered files are removed first.
        if (!self) {
            QDir(render->directory).removeRecursively();
            co_return;
        }
        // Catches a cancel that arrived as the render was finishing, before the store takes the
        // stems in.
        cancel.check();

        // The document may have changed while the stems were made.
        const bool sourceHeld = std::any_of(
            self->m_audioLibrary.items.begin(), self->m_audioLibrary.items.end(), [&](const ZaveAudioItem& item) {
                return item.id == source.id && item.assetID == source.assetID && !item.removedAt;
            });
        // A source removed or pointed at another asset in the meantime counts as a cancellation,
        // so the person reads that the run stopped, not that it failed.
        if (!self->documentEditable() || !sourceHeld)
            throw common::CancellationError();

        // The store polls the same token while it stages. After this await the token is not
        // consulted again, so a later cancel does not undo stems that are already journaled.
        auto staging = store->stageGeneratedStems(render->stems, render->frames, source,
                                                  [cancel] { return cancel.isCancelled(); });
        const ZaveGeneratedStemGroup group = co_await std::move(staging);
        if (!self)
            co_return;
        // If the group does not fit, this throws into the handler below before any
        // acknowledgement, so the journal remains for recovery.
        self->registerGeneratedStems(group);
        co_await self->saveNow();
        if (!self)
            co_return;
        if (self->m_storageState == StorageState::saved) {
            co_await store->acknowledgeGeneratedStems(group);
            if (!self)
                co_return;
            self->setAudioImportMessage(QStringLiteral("Four stems ready · original preserved"));
        } else {
            // The journal stays: the next start registers the group again, once.
            self->setAudioImportMessage(QStringLiteral("Stems preserved · zave save needs retry"));
        }
        self->presentTool(ZaveTool::audioWorkspace);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        QString message;
        try {
            // The session and the store signal cancellation with different types; both must be
            // caught ahead of the general handler to give the plain stopped message.
            std::rethrow_exception(failure);
        } catch (const common::CancellationError&) {
            message = QStringLiteral("Separation stopped · original preserved");
        } catch (const StoreCancelled&) {
            message = QStringLiteral("Separation stopped · original preserved");
        } catch (...) {
            message = QStringLiteral("Separation needs attention · original preserved · ")
                      + common::errorSentence(std::current_exception());
        }
        self->setAudioImportMessage(message);
    }
    // `render` is empty if the run failed before rendering returned. The flag is lowered only
    // after the directory is gone, so a new run cannot start during the removal.
    if (render)
        QDir(render->directory).removeRecursively();
    self->setSeparatingAudio(false);
    self->m_separationCancel.reset();
}

// Files the manifest first and judges it second. The asset and its record are saved before the
// content is read, so a failed inspection leaves the original in place with the record still
// marked as not installed.
QCoro::Task<> ZaveSession::inspectSeparationManifest(QString path) {
    if (!documentEditable() || m_isImportingAudio || m_isSeparatingAudio)
        co_return;
    const QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    const auto notInstalled = [&](std::exception_ptr error) {
        setAudioImportMessage(QStringLiteral("Manifest not installed · ") + common::errorSentence(error));
    };

    ZaveAsset asset;
    std::exception_ptr failure;
    try {
        // recoverFileImports gives an asset of this kind an import record if it is still pending
        // at the next start.
        asset = co_await store->importFile(path, ZaveAssetKind::pwaPayload);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        notInstalled(failure);
        co_return;
    }
    ZaveImportRecord record{common::uuids::make(), asset.id, QStringLiteral("separation adapter manifest"),
                            common::dates::wholeSeconds(m_clock.now()), QStringLiteral("Original preserved · not installed")};
    m_isRestoring = true;
    std::vector<ZaveAsset> assets = m_assets;
    assets.push_back(asset);
    setAssets(std::move(assets));
    std::vector<ZaveImportRecord> imports = m_imports;
    imports.push_back(record);
    setImports(std::move(imports));
    m_isRestoring = false;
    // False ends the work before the content is read, and the record keeps its first state.
    if (!co_await saveAndAcknowledgeImport(asset.id))
        co_return;

    // The inspection's result is discarded: a manifest passes by not throwing.
    try {
        const QByteArray bytes = co_await store->readPayload(asset);
        if (!self)
            co_return;
        (void)ZaveSeparationManifest::inspect(bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        notInstalled(failure);
        co_return;
    }
    const QString inspected =
        QStringLiteral("Manifest inspected · installation unavailable: this model and adapter have not been verified");
    // The list is read again and the record found by id, because the imports may have changed
    // during the awaits. If the record has gone, nothing matches and no entry is altered.
    std::vector<ZaveImportRecord> updated = m_imports;
    for (ZaveImportRecord& r : updated)
        if (r.id == record.id)
            r.conversionState = inspected;
    setImports(std::move(updated));
    setAudioImportMessage(inspected);
    // A second save, since the one above stored the record with its earlier state.
    co_await saveNow();
}
