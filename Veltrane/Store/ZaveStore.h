#pragma once

// The one owner of every file the app keeps. ZaveStoreCore does the file work
// synchronously; ZaveStore is the actor that runs it on its own thread, one operation at a
// time, awaited with co_await.

#include "Common/Files.h"
#include "Veltrane/Model/ZaveAsset.h"
#include "Veltrane/Store/ZaveDocument.h"
#include "Veltrane/AudioLibrary/ZaveWaveform.h"
#include "Veltrane/Drums/ZaveKitPayload.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Speech/ZaveRecording.h"
#include "Veltrane/Stems/ZaveGeneratedStemGroup.h"

#include "Common/Worker.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The separation that asked for staging was cancelled before all stems were stored.
class StoreCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

struct ZaveStoreLoad {
    std::optional<ZaveDocument> document;
    bool hasRecoverableBackup = false;
};

class ZaveStoreCore {
public:
    static constexpr qint64 maximumMetadataBytes = 33'554'432;
    static constexpr qint64 maximumJournalBytes = 65'536;
    static constexpr qint64 maximumAudioImportBytes = 2'147'483'648LL;
    static constexpr qint64 maximumPastedBytes = 2'097'152;
    static constexpr qint64 maximumManifestBytes = 1'048'576;
    static constexpr qint64 maximumStemJournalBytes = 262'144;
    static constexpr qint64 maximumWaveformBytes = 262'144;
    static constexpr qint64 maximumStemFrames = 79'380'000;

    // rootDirectory: a folder to use instead of "Veltrane" in the app's data folder (tests).
    // The data folder is ~/.local/share/Veltrane, or VELTRANE_DATA_DIR when that is set.
    explicit ZaveStoreCore(std::optional<QString> rootDirectory = std::nullopt);

    // Shown when another process holds the data folder, and when one saved into it while
    // this store had loaded without holding it.
    static const QString inUseMessage;
    static const QString changedElsewhereMessage;

    // Document files.
    ZaveStoreLoad load();
    bool hasRecoverableBackup() const;
    void save(const ZaveDocument& document, quint64 revision);
    ZaveDocument restorePreviousSave();
    // Whether zave.json is there and readable but is not saved music (cut short, not JSON,
    // parts missing). A newer version's file, or one that cannot be read, is not damaged.
    bool isDocumentDamaged() const;
    // Keeps a damaged zave.json, and a backup that is damaged too, as new owner-only files in
    // Recoveries/ (never replacing one there), then removes them, so the next load starts
    // with empty music. Refuses when zave.json is not damaged. Returns the kept file's path.
    QString keepDamagedDocument();

    // Imports, assets and journals.
    ZaveAsset importFile(const QString& sourcePath, ZaveAssetKind kind);
    ZaveAsset preservePastedPayload(const QByteArray& data);
    QList<ZaveAsset> pendingAudioImports();
    QList<ZaveAsset> pendingFileImports();
    void acknowledgeAudioImport(const QUuid& assetID);
    // Takes back an audio import that the library never held (a file that does not play): its
    // copy and its journal go. Nothing happens to an asset the saved document names.
    void discardAudioImport(const ZaveAsset& asset);
    void acknowledgeFileImport(const QUuid& assetID);
    QString assetURL(const ZaveAsset& asset) const;
    QByteArray readPayload(const ZaveAsset& asset) const;

    // Captures, generated stems, kit decode, waveforms and exports.
    ZaveCaptureTicket prepareCapture(ZaveRecordingPurpose purpose, const std::optional<QUuid>& lessonID,
                                     const QString& title, const QString& note);
    QList<ZaveCaptureManifest> pendingCaptures();
    QString captureAudioURL(const QUuid& captureID) const;
    ZaveAsset finalizeCapture(const ZaveCaptureManifest& manifest);
    void acknowledgeCapture(const QUuid& captureID);
    QString separationStagingRoot();
    void clearAbandonedSeparationWork();
    // isCancelled is asked before each stem import; true stops with StoreCancelled.
    ZaveGeneratedStemGroup stageGeneratedStems(const QStringList& stemPaths, qint64 frames, const ZaveAudioItem& source,
                                               const std::function<bool()>& isCancelled = {});
    QList<ZaveGeneratedStemGroup> pendingGeneratedStems();
    void acknowledgeGeneratedStems(const ZaveGeneratedStemGroup& group);
    QStringList kitSampleURLs(const ZaveKitPayload& payload);
    std::optional<ZaveWaveform> waveform(const ZaveAsset& asset);
    void cacheWaveform(const ZaveWaveform& waveform, const ZaveAsset& asset);
    QString writeJSONExport(const QByteArray& data);

    bool mayWrite() const { return m_mayWrite; }
    quint64 lastSavedRevision() const { return m_lastSavedRevision; }
    // Throws unavailable when no data folder can be found. Never creates anything. A root
    // that is a link of the user's own to a folder of theirs is followed.
    QString root() const;
    // The folder whose lock this process holds while it uses the store: the app's data
    // folder (which also holds other libraries of the app), or a root given at creation.
    QString lockedFolder() const;
    // Creates the folder (0700, with parents) under the root and returns its path. Takes the
    // data folder's lock first.
    QString directory(const QString& name = {});

private:
    ZaveDocument decode(const QString& path) const;
    // Whether a document file reads and validates. A file still holding the bytes this app
    // wrote (its check tag matches) passes without a full decode.
    bool readsAsDocument(const QString& path) const;
    ZaveDocument decodeBytes(const QByteArray& bytes) const;
    void journalImport(const ZaveAsset& asset);
    QString journalPath(const ZaveAsset& asset) const;
    void dropUnjournalledCopy(const ZaveAsset& asset, const QString& staged) const;
    QList<ZaveAsset> pendingImports(const QString& folder, std::initializer_list<ZaveAssetKind> allowedKinds);
    // Takes the lock unless this store holds it; a busy folder pauses writing. Without
    // `create`, a folder that does not exist yet leaves the lock to the first write.
    void holdLock(bool create);
    // Whether zave.json is no longer what the last load found (or found missing).
    bool changedSinceLoad() const;
    // Removes what an interrupted process left: temporaries of atomic writes and staged
    // copies that no import journal names.
    void sweepLeftovers(const QString& base);
    void rememberWritten(const QString& current);
    // validate(), then the encoding into m_encoded; the check's error comes first. Once the
    // check has passed, checkedText(the bytes so far) is called about every megabyte.
    void checkAndEncode(const ZaveDocument& document, const std::function<void(std::string_view)>& checkedText);

    std::optional<QString> m_rootOverride;
    bool m_mayWrite = false;
    quint64 m_lastSavedRevision = 0;
    std::shared_ptr<common::files::FolderLock> m_lock;
    bool m_lockDeferred = false;
    // The zave.json this store last wrote or read and found valid: while the file on disk is
    // still that very file, it need not be decoded again before it becomes the backup.
    std::optional<common::files::EntryInfo> m_knownGood;
    // The encoding of the last save, kept so the next save writes into pages already mapped.
    std::string m_encoded;
};

class ZaveStore : public QObject {
    Q_OBJECT
public:
    explicit ZaveStore(std::optional<QString> rootDirectory = std::nullopt, QObject* parent = nullptr);
    ~ZaveStore() override;

    QCoro::Task<ZaveStoreLoad> load();
    QCoro::Task<bool> hasRecoverableBackup();
    QCoro::Task<bool> isDocumentDamaged();
    QCoro::Task<QString> keepDamagedDocument();
    QCoro::Task<> save(ZaveDocument document, quint64 revision);
    QCoro::Task<ZaveDocument> restorePreviousSave();
    QCoro::Task<ZaveAsset> importFile(QString sourcePath, ZaveAssetKind kind);
    QCoro::Task<ZaveAsset> preservePastedPayload(QByteArray data);
    QCoro::Task<QList<ZaveAsset>> pendingAudioImports();
    QCoro::Task<QList<ZaveAsset>> pendingFileImports();
    QCoro::Task<> acknowledgeAudioImport(QUuid assetID);
    QCoro::Task<> discardAudioImport(ZaveAsset asset);
    QCoro::Task<> acknowledgeFileImport(QUuid assetID);
    QCoro::Task<QString> assetURL(ZaveAsset asset);
    QCoro::Task<QByteArray> readPayload(ZaveAsset asset);
    QCoro::Task<ZaveCaptureTicket> prepareCapture(ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                                  QString title, QString note);
    QCoro::Task<QList<ZaveCaptureManifest>> pendingCaptures();
    QCoro::Task<QString> captureAudioURL(QUuid captureID);
    QCoro::Task<ZaveAsset> finalizeCapture(ZaveCaptureManifest manifest);
    QCoro::Task<> acknowledgeCapture(QUuid captureID);
    QCoro::Task<QString> separationStagingRoot();
    QCoro::Task<> clearAbandonedSeparationWork();
    QCoro::Task<ZaveGeneratedStemGroup> stageGeneratedStems(QStringList stemPaths, qint64 frames, ZaveAudioItem source,
                                                            std::function<bool()> isCancelled = {});
    QCoro::Task<QList<ZaveGeneratedStemGroup>> pendingGeneratedStems();
    QCoro::Task<> acknowledgeGeneratedStems(ZaveGeneratedStemGroup group);
    QCoro::Task<QStringList> kitSampleURLs(ZaveKitPayload payload);
    QCoro::Task<std::optional<ZaveWaveform>> waveform(ZaveAsset asset);
    QCoro::Task<> cacheWaveform(ZaveWaveform waveform, ZaveAsset asset);
    QCoro::Task<QString> writeJSONExport(QByteArray data);

    // The folder of stored files, for players that read files from there and nowhere else.
    // Answered here, not on the store's thread: it creates nothing and throws unavailable
    // when no data folder can be found.
    QString assetFolder() const;

    // Runs one operation on the store's thread after every earlier one has finished.
    template <class F>
    auto run(F&& operation) -> QCoro::Task<decltype(operation(std::declval<ZaveStoreCore&>()))>;

private:
    ZaveStoreCore m_core;
    QThreadPool m_thread; // one thread: operations never overlap
};

template <class F>
auto ZaveStore::run(F&& operation) -> QCoro::Task<decltype(operation(std::declval<ZaveStoreCore&>()))> {
    return common::runOn(&m_thread, [this, op = std::forward<F>(operation)]() mutable { return op(m_core); });
}
