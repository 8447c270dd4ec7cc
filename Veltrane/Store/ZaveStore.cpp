#include "Veltrane/Store/ZaveStore.h"

#include "Common/Clock.h"
#include "Common/Dates.h"
#include "Common/Digest.h"
#include "Common/Files.h"
#include "Common/Logging.h"
#include "Common/UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cj = common::json;
using common::files::FileError;

namespace {

const QString kDocument = QStringLiteral("zave.json");
const QString kPrevious = QStringLiteral("zave.previous.json");
const QString kNotRegular = QStringLiteral("Choose a regular file, not a folder or file link");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// lstat: the entry itself, never what a link points at.
std::optional<struct stat> entryStatus(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool entryExists(const QString& path) { return entryStatus(path).has_value(); }

bool isPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode); }

QString describe(const std::exception& e) {
    if (const auto* user = dynamic_cast<const common::UserFacingError*>(&e))
        return user->message();
    if (const auto* file = dynamic_cast<const FileError*>(&e))
        return file->message();
    return QString::fromUtf8(e.what());
}

QByteArray readWhole(const QString& path, qint64 limit) {
    const auto read = common::files::readRegularFile(path, limit);
    if (read.bytes)
        return *read.bytes;
    if (read.failure == common::files::ReadFailure::tooLarge)
        throw ZaveStoreError::importTooLarge();
    if (read.failure == common::files::ReadFailure::missing)
        throw FileError(QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(QFileInfo(path).fileName()));
    throw FileError(QStringLiteral("The file “%1” couldn’t be opened.").arg(QFileInfo(path).fileName()));
}

void removeIfPresent(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw FileError(QString::fromLocal8Bit(std::strerror(errno)));
}

void moveInto(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw FileError(QString::fromLocal8Bit(std::strerror(errno)));
    common::files::syncDirectory(QFileInfo(to).absolutePath());
}

QDateTime nowWholeSeconds() { return common::dates::wholeSeconds(common::Clock::shared().now()); }

// Runs body, passing store errors through and turning anything else into `unavailable`.
template <class F>
auto storeErrorsOrUnavailable(F&& body) {
    try {
        return body();
    } catch (const ZaveStoreError&) {
        throw;
    } catch (const std::exception& e) {
        throw ZaveStoreError::unavailable(describe(e));
    }
}

} // namespace

ZaveStoreCore::ZaveStoreCore(std::optional<QString> rootDirectory) : m_rootOverride(std::move(rootDirectory)) {}

QString ZaveStoreCore::root() const {
    if (m_rootOverride)
        return QDir::cleanPath(QDir(*m_rootOverride).absolutePath());
    const QByteArray env = qgetenv("VELTRANE_DATA_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(QString::fromLocal8Bit(env)).absolutePath());
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (locations.isEmpty())
        throw ZaveStoreError::unavailable(QStringLiteral("Application Support could not be located"));
    return locations.first() + QStringLiteral("/Veltrane");
}

QString ZaveStoreCore::directory(const QString& name) const {
    const QString path = name.isEmpty() ? root() : root() + QLatin1Char('/') + name;
    try {
        common::files::ensurePrivateDirectory(path);
    } catch (const FileError& e) {
        throw ZaveStoreError::unavailable(e.message());
    }
    return path;
}

ZaveDocument ZaveStoreCore::decode(const QString& path) const { return decodeBytes(readWhole(path, maximumMetadataBytes)); }

ZaveDocument ZaveStoreCore::decodeBytes(const QByteArray& bytes) const {
    const cj::Value json = cj::parse(bytes);
    const qint64 version = cj::required<qint64>(json, "schemaVersion");
    if (version != ZaveDocument::currentSchemaVersion)
        throw ZaveStoreError::unsupportedSchema(version);
    ZaveDocument document = ZaveDocument::fromJson(json);
    document.validate();
    return document;
}

// ---- document files ----

ZaveStoreLoad ZaveStoreCore::load() {
    m_mayWrite = false;
    const QString base = root();
    const QString current = base + QLatin1Char('/') + kDocument;
    const QString previous = base + QLatin1Char('/') + kPrevious;

    ZaveStoreLoad result;
    try {
        (void)decode(previous);
        result.hasRecoverableBackup = true;
    } catch (const std::exception&) {
        result.hasRecoverableBackup = false;
    }

    if (entryExists(current)) {
        try {
            result.document = decode(current);
        } catch (const ZaveStoreError&) {
            throw;
        } catch (const std::exception& e) {
            throw ZaveStoreError::recoveryRequired(QStringLiteral("Saved music could not be opened. No files were replaced. ")
                                                   + describe(e));
        }
        m_mayWrite = true;
        return result;
    }
    if (entryExists(previous))
        throw ZaveStoreError::recoveryRequired(QStringLiteral(
            "Saved music needs recovery. No files were replaced. Use Restore previous save, or retry after device storage becomes available."));
    m_mayWrite = true;
    return result;
}

bool ZaveStoreCore::hasRecoverableBackup() const {
    try {
        (void)decode(root() + QLatin1Char('/') + kPrevious);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ZaveStoreCore::save(const ZaveDocument& document, quint64 revision) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(
            QStringLiteral("Saving is paused to protect your existing music. Retry opening it first."));
    if (revision < m_lastSavedRevision)
        return;
    document.validate();
    const QByteArray bytes = document.encoded();
    if (bytes.size() > maximumMetadataBytes)
        throw ZaveStoreError::importTooLarge();

    storeErrorsOrUnavailable([&] {
        const QString base = directory();
        const QString staging = directory(QStringLiteral("Staging"));
        const QString staged = staging + QLatin1Char('/') + common::uuids::upper(QUuid::createUuid()) + QStringLiteral(".json");
        const QString current = base + QLatin1Char('/') + kDocument;
        const QString previous = base + QLatin1Char('/') + kPrevious;

        common::files::writeAtomically(staged, bytes);
        step("staged");
        (void)decode(staged);
        step("verified");
        if (entryExists(current)) {
            // The current file must read cleanly before it may become the backup. Bytes
            // identical to what this store last wrote and verified are known to.
            const QByteArray existing = readWhole(current, maximumMetadataBytes);
            if (m_lastWrittenDigest.isEmpty() || common::digest::sha256(existing) != m_lastWrittenDigest)
                (void)decodeBytes(existing);
            common::files::writeAtomically(previous, existing);
            step("backedUp");
        }
        common::files::writeAtomically(current, bytes);
        step("replaced");
        m_lastWrittenDigest = common::digest::sha256(bytes);
        m_lastSavedRevision = revision;
        ::unlink(native(staged).constData());
        step("cleaned");
    });
}

ZaveDocument ZaveStoreCore::restorePreviousSave() {
    const QString base = root();
    const QString current = base + QLatin1Char('/') + kDocument;
    const QString previous = base + QLatin1Char('/') + kPrevious;
    const QByteArray restored = readWhole(previous, maximumMetadataBytes);
    ZaveDocument document = decodeBytes(restored);
    if (entryExists(current)) {
        const QString recoveries = directory(QStringLiteral("Recoveries"));
        try {
            const auto read = common::files::readRegularFile(current, maximumMetadataBytes * 4);
            if (!read.bytes)
                throw FileError(QStringLiteral("unreadable"));
            common::files::writeAtomically(
                recoveries + QLatin1Char('/') + common::uuids::upper(QUuid::createUuid()) + QStringLiteral(".json"), *read.bytes);
        } catch (const std::exception&) {
            throw ZaveStoreError::unavailable(QStringLiteral("The current file could not be preserved for recovery"));
        }
    }
    common::files::writeAtomically(current, restored);
    m_lastWrittenDigest = common::digest::sha256(restored);
    m_mayWrite = true;
    m_lastSavedRevision = 0;
    return document;
}

// ---- imports, assets and journals ----

ZaveAsset ZaveStoreCore::importFile(const QString& sourcePath, ZaveAssetKind kind) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before importing a file."));
    QString extension = QFileInfo(sourcePath).suffix().toLower();
    if (!isSafeFileExtension(extension))
        extension.clear();
    ZaveAsset asset;
    asset.id = QUuid::createUuid();
    asset.kind = kind;
    asset.displayName = QFileInfo(sourcePath).fileName();
    asset.fileExtension = extension;
    asset.importedAt = nowWholeSeconds();

    const QString staging = directory(QStringLiteral("Staging"));
    const QString assets = directory(QStringLiteral("Assets"));
    const QString staged = staging + QLatin1Char('/') + asset.internalFilename();
    const QString target = assets + QLatin1Char('/') + asset.internalFilename();

    // The source is opened once, without following links, and copied from that descriptor.
    storeErrorsOrUnavailable([&] {
        common::files::OpenedFile source = common::files::openRegularFile(sourcePath);
        if (!source.isOpen()) {
            if (source.failure() == common::files::ReadFailure::notRegular)
                throw ZaveStoreError::invalidDocument(kNotRegular);
            throw FileError(source.failureText());
        }
        if (kind == ZaveAssetKind::audio && source.size() > maximumAudioImportBytes)
            throw ZaveStoreError::importTooLarge();
        source.copyTo(staged);
    });

    return storeErrorsOrUnavailable([&] {
        const auto st = entryStatus(staged);
        if (!st || !isPlainFile(*st))
            throw ZaveStoreError::invalidDocument(kNotRegular);
        ::chmod(native(staged).constData(), 0600);
        asset.byteCount = st->st_size;
        journalImport(asset);
        moveInto(staged, target);
        return asset;
    });
}

ZaveAsset ZaveStoreCore::preservePastedPayload(const QByteArray& data) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before importing."));
    if (data.size() > maximumPastedBytes)
        throw ZaveStoreError::importTooLarge();
    ZaveAsset asset{QUuid::createUuid(),  ZaveAssetKind::pwaPayload, QStringLiteral("Shared strum.txt"),
                    QStringLiteral("txt"), data.size(),               nowWholeSeconds()};
    const QString staged = directory(QStringLiteral("Staging")) + QLatin1Char('/') + asset.internalFilename();
    common::files::writeAtomically(staged, data);
    journalImport(asset);
    moveInto(staged, directory(QStringLiteral("Assets")) + QLatin1Char('/') + asset.internalFilename());
    return asset;
}

void ZaveStoreCore::journalImport(const ZaveAsset& asset) {
    const QString folder = directory(asset.kind == ZaveAssetKind::audio ? QStringLiteral("AudioImports")
                                                                        : QStringLiteral("FileImports"));
    common::files::writeAtomically(folder + QLatin1Char('/') + common::uuids::lower(asset.id) + QStringLiteral(".json"),
                                   cj::writeBytes(asset.toJson()));
}

QList<ZaveAsset> ZaveStoreCore::pendingImports(const QString& folderName, std::initializer_list<ZaveAssetKind> allowed) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before recovering imports."));
    const QString folder = directory(folderName);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    QList<ZaveAsset> kept;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json"))
            continue;
        const auto read = common::files::readRegularFile(folder + QLatin1Char('/') + name, maximumJournalBytes);
        if (!read.bytes)
            continue;
        ZaveAsset asset;
        try {
            asset = ZaveAsset::fromJson(cj::parse(*read.bytes));
        } catch (const std::exception&) {
            continue;
        }
        if (!asset.isSafeReference() || std::find(allowed.begin(), allowed.end(), asset.kind) == allowed.end()
            || info.completeBaseName() != common::uuids::lower(asset.id))
            continue;

        const QString target = directory(QStringLiteral("Assets")) + QLatin1Char('/') + asset.internalFilename();
        if (!entryExists(target)) {
            const QString staged = directory(QStringLiteral("Staging")) + QLatin1Char('/') + asset.internalFilename();
            const auto st = entryStatus(staged);
            if (!st || !isPlainFile(*st) || st->st_size != asset.byteCount)
                continue;
            storeErrorsOrUnavailable([&] { moveInto(staged, target); });
        }
        try {
            (void)assetURL(asset);
        } catch (const std::exception&) {
            continue;
        }
        kept.append(asset);
    }
    return kept;
}

QList<ZaveAsset> ZaveStoreCore::pendingAudioImports() {
    return pendingImports(QStringLiteral("AudioImports"), {ZaveAssetKind::audio});
}

QList<ZaveAsset> ZaveStoreCore::pendingFileImports() {
    return pendingImports(QStringLiteral("FileImports"), {ZaveAssetKind::document, ZaveAssetKind::pwaPayload});
}

void ZaveStoreCore::acknowledgeAudioImport(const QUuid& assetID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    if (!saved.audioLibraryHoldsAsset(assetID))
        return;
    removeIfPresent(directory(QStringLiteral("AudioImports")) + QLatin1Char('/') + common::uuids::lower(assetID)
                    + QStringLiteral(".json"));
}

void ZaveStoreCore::acknowledgeFileImport(const QUuid& assetID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    const bool inAssets = std::any_of(saved.assets.begin(), saved.assets.end(),
                                      [&](const ZaveAsset& a) { return a.id == assetID; });
    const bool recorded = std::any_of(saved.imports.begin(), saved.imports.end(),
                                      [&](const ZaveImportRecord& r) { return r.originalAssetID == assetID; })
                          || saved.chartLibraryHoldsAsset(assetID);
    if (!inAssets || !recorded)
        return;
    removeIfPresent(directory(QStringLiteral("FileImports")) + QLatin1Char('/') + common::uuids::lower(assetID)
                    + QStringLiteral(".json"));
}

QString ZaveStoreCore::assetURL(const ZaveAsset& asset) const {
    if (!asset.isSafeReference())
        throw ZaveStoreError::invalidDocument(QStringLiteral("Unsafe asset reference"));
    const QString path = root() + QStringLiteral("/Assets/") + asset.internalFilename();
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            throw ZaveStoreError::missingAsset();
        throw FileError(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!isPlainFile(st))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Asset is not a regular app-owned file"));
    if (st.st_size != asset.byteCount)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Original asset size changed"));
    return path;
}

QByteArray ZaveStoreCore::readPayload(const ZaveAsset& asset) const {
    if (asset.kind != ZaveAssetKind::pwaPayload)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Not an import payload"));
    return readWhole(assetURL(asset), maximumMetadataBytes);
}

// ---- the actor ----

ZaveStore::ZaveStore(std::optional<QString> rootDirectory, QObject* parent)
    : QObject(parent), m_core(std::move(rootDirectory)) {
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
}

ZaveStore::~ZaveStore() { m_thread.waitForDone(); }

QCoro::Task<ZaveStoreLoad> ZaveStore::load() { return run([](ZaveStoreCore& c) { return c.load(); }); }

QCoro::Task<bool> ZaveStore::hasRecoverableBackup() {
    return run([](ZaveStoreCore& c) { return c.hasRecoverableBackup(); });
}

QCoro::Task<> ZaveStore::save(ZaveDocument document, quint64 revision) {
    return run([document = std::move(document), revision](ZaveStoreCore& c) { c.save(document, revision); });
}

QCoro::Task<ZaveDocument> ZaveStore::restorePreviousSave() {
    return run([](ZaveStoreCore& c) { return c.restorePreviousSave(); });
}

QCoro::Task<ZaveAsset> ZaveStore::importFile(QString sourcePath, ZaveAssetKind kind) {
    return run([sourcePath, kind](ZaveStoreCore& c) { return c.importFile(sourcePath, kind); });
}

QCoro::Task<ZaveAsset> ZaveStore::preservePastedPayload(QByteArray data) {
    return run([data](ZaveStoreCore& c) { return c.preservePastedPayload(data); });
}

QCoro::Task<QList<ZaveAsset>> ZaveStore::pendingAudioImports() {
    return run([](ZaveStoreCore& c) { return c.pendingAudioImports(); });
}

QCoro::Task<QList<ZaveAsset>> ZaveStore::pendingFileImports() {
    return run([](ZaveStoreCore& c) { return c.pendingFileImports(); });
}

QCoro::Task<> ZaveStore::acknowledgeAudioImport(QUuid assetID) {
    return run([assetID](ZaveStoreCore& c) { c.acknowledgeAudioImport(assetID); });
}

QCoro::Task<> ZaveStore::acknowledgeFileImport(QUuid assetID) {
    return run([assetID](ZaveStoreCore& c) { c.acknowledgeFileImport(assetID); });
}

QCoro::Task<QString> ZaveStore::assetURL(ZaveAsset asset) {
    return run([asset](ZaveStoreCore& c) { return c.assetURL(asset); });
}

QCoro::Task<QByteArray> ZaveStore::readPayload(ZaveAsset asset) {
    return run([asset](ZaveStoreCore& c) { return c.readPayload(asset); });
}

// ---- captures ----

ZaveCaptureTicket ZaveStoreCore::prepareCapture(ZaveRecordingPurpose purpose, const std::optional<QUuid>& lessonID,
                                                const QString& title, const QString& note) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before recording."));
    ZaveCaptureManifest manifest;
    manifest.id = QUuid::createUuid();
    manifest.createdAt = nowWholeSeconds();
    manifest.purpose = purpose;
    manifest.lessonID = lessonID;
    manifest.title = title;
    manifest.note = note;
    const QByteArray bytes = cj::writeBytes(manifest.toJson());
    if (bytes.size() > maximumManifestBytes)
        throw ZaveStoreError::importTooLarge();
    const QString folder = directory(QStringLiteral("Captures"));
    const QString stem = folder + QLatin1Char('/') + common::uuids::lower(manifest.id);
    common::files::writeAtomically(stem + QStringLiteral(".json"), bytes);
    return {manifest, QUrl::fromLocalFile(stem + QStringLiteral(".caf"))};
}

QString ZaveStoreCore::captureAudioURL(const QUuid& captureID) const {
    const QString base = root();
    const QString name = common::uuids::lower(captureID) + QStringLiteral(".caf");
    for (const QString folder : {QStringLiteral("Assets"), QStringLiteral("Captures")}) {
        const QString candidate = base + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        const auto st = entryStatus(candidate);
        if (st && isPlainFile(*st) && st->st_size > 0)
            return candidate;
    }
    throw ZaveStoreError::missingAsset();
}

QList<ZaveCaptureManifest> ZaveStoreCore::pendingCaptures() {
    const QString folder = directory(QStringLiteral("Captures"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    QList<ZaveCaptureManifest> kept;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json"))
            continue;
        const auto read = common::files::readRegularFile(folder + QLatin1Char('/') + name, maximumManifestBytes);
        if (!read.bytes)
            continue;
        try {
            const auto manifest = ZaveCaptureManifest::fromJson(cj::parse(*read.bytes));
            if (info.completeBaseName() != common::uuids::lower(manifest.id))
                continue;
            (void)captureAudioURL(manifest.id);
            kept.append(manifest);
        } catch (const std::exception&) {
            continue;
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ZaveCaptureManifest& a, const ZaveCaptureManifest& b) {
        return a.createdAt > b.createdAt;
    });
    return kept;
}

ZaveAsset ZaveStoreCore::finalizeCapture(const ZaveCaptureManifest& manifest) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Saving is paused to protect your music."));
    const QString stem = common::uuids::lower(manifest.id);
    const auto stored = ZaveCaptureManifest::fromJson(
        cj::parse(readWhole(root() + QStringLiteral("/Captures/") + stem + QStringLiteral(".json"), maximumManifestBytes)));
    if (!(stored == manifest))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Capture identity changed"));
    const QString audio = captureAudioURL(manifest.id);
    const QString target = directory(QStringLiteral("Assets")) + QLatin1Char('/') + stem + QStringLiteral(".caf");
    if (audio != target) {
        ::chmod(native(audio).constData(), 0600);
        moveInto(audio, target);
    }
    const auto st = entryStatus(target);
    if (!st)
        throw FileError(QString::fromLocal8Bit(std::strerror(errno)));
    return {manifest.id, ZaveAssetKind::recording, manifest.title, QStringLiteral("caf"), qint64(st->st_size),
            manifest.createdAt};
}

void ZaveStoreCore::acknowledgeCapture(const QUuid& captureID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    const bool held = saved.recordings
                      && std::any_of(saved.recordings->begin(), saved.recordings->end(), [&](const ZaveRecording& r) {
                             return r.id == captureID && r.assetID == captureID;
                         });
    if (held)
        removeIfPresent(directory(QStringLiteral("Captures")) + QLatin1Char('/') + common::uuids::lower(captureID)
                        + QStringLiteral(".json"));
}

// ---- generated stems ----

QString ZaveStoreCore::separationStagingRoot() {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before separating audio."));
    return directory(QStringLiteral("SeparationWork"));
}

void ZaveStoreCore::clearAbandonedSeparationWork() {
    const QString folder = directory(QStringLiteral("SeparationWork"));
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    const QString prefix = QStringLiteral("separation-");
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !common::uuids::parse(name.mid(prefix.size())))
            continue;
        const QString entry = folder + QLatin1Char('/') + name;
        const auto st = entryStatus(entry);
        if (!st)
            throw FileError(QString::fromLocal8Bit(std::strerror(errno)));
        if (S_ISDIR(st->st_mode) && !QDir(entry).removeRecursively())
            throw FileError(QStringLiteral("Could not delete ") + name);
    }
}

ZaveGeneratedStemGroup ZaveStoreCore::stageGeneratedStems(const QStringList& stemPaths, qint64 frames,
                                                          const ZaveAudioItem& source,
                                                          const std::function<bool()>& isCancelled) {
    if (!m_mayWrite || stemPaths.size() != 4 || frames < 1 || frames > maximumStemFrames)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid completed separation"));
    std::vector<ZaveAsset> assets;
    for (const QString& stemPath : stemPaths) {
        if (isCancelled && isCancelled())
            throw StoreCancelled();
        assets.push_back(importFile(stemPath, ZaveAssetKind::audio));
    }
    const auto group = ZaveGeneratedStemGroup::staged(source, assets, frames, nowWholeSeconds());
    group.validate();
    const QByteArray bytes = cj::writeBytes(group.toJson());
    if (bytes.size() > maximumStemJournalBytes)
        throw ZaveStoreError::importTooLarge();
    common::files::writeAtomically(directory(QStringLiteral("PendingSeparation")) + QLatin1Char('/')
                                       + common::uuids::upper(group.project.id) + QStringLiteral(".json"),
                                   bytes);
    return group;
}

QList<ZaveGeneratedStemGroup> ZaveStoreCore::pendingGeneratedStems() {
    const QString folder = directory(QStringLiteral("PendingSeparation"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    QList<ZaveGeneratedStemGroup> groups;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json"))
            continue;
        const auto group = ZaveGeneratedStemGroup::fromJson(
            cj::parse(readWhole(folder + QLatin1Char('/') + name, maximumStemJournalBytes)));
        if (info.completeBaseName() != common::uuids::upper(group.project.id))
            throw ZaveStoreError::invalidDocument(QStringLiteral("Generated stem journal identity changed"));
        group.validate();
        for (const auto& asset : group.assets)
            (void)assetURL(asset);
        groups.append(group);
    }
    return groups;
}

void ZaveStoreCore::acknowledgeGeneratedStems(const ZaveGeneratedStemGroup& group) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    bool durable = saved.audioLibrary
                   && std::any_of(saved.audioLibrary->projects.begin(), saved.audioLibrary->projects.end(),
                                  [&](const ZaveStemProject& p) { return p.id == group.project.id; });
    for (const auto& asset : group.assets)
        durable = durable && std::find(saved.assets.begin(), saved.assets.end(), asset) != saved.assets.end();
    for (const auto& item : group.items)
        durable = durable && saved.audioLibraryHoldsAsset(item.assetID);
    if (!durable)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Generated stems have not been durably saved"));
    for (const auto& asset : group.assets)
        acknowledgeAudioImport(asset.id);
    removeIfPresent(directory(QStringLiteral("PendingSeparation")) + QLatin1Char('/')
                    + common::uuids::upper(group.project.id) + QStringLiteral(".json"));
}

// ---- kit decode, waveforms, exports ----

QStringList ZaveStoreCore::kitSampleURLs(const ZaveKitPayload& payload) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before preparing a kit."));
    const QString folder = directory(QStringLiteral("KitDecode/") + common::uuids::lower(payload.kit.originalAssetID));
    QStringList urls;
    for (size_t n = 0; n < payload.samples.size(); ++n) {
        const QByteArray& sample = payload.samples[n];
        const QByteArray magic = sample.left(4);
        const QString extension = magic == "RIFF" ? QStringLiteral("wav") : magic == "FORM" ? QStringLiteral("aiff")
                                                                                            : QStringLiteral("caf");
        const QString file = folder + QStringLiteral("/sample-") + QString::number(n) + QLatin1Char('.') + extension;
        common::files::writeAtomically(file, sample);
        urls.append(file);
    }
    return urls;
}

std::optional<ZaveWaveform> ZaveStoreCore::waveform(const ZaveAsset& asset) {
    const QString file = directory(QStringLiteral("Waveforms")) + QLatin1Char('/') + common::uuids::lower(asset.id)
                         + QStringLiteral(".json");
    const auto read = common::files::readRegularFile(file, maximumWaveformBytes);
    if (!read.bytes)
        return std::nullopt;
    try {
        auto cached = ZaveWaveform::fromJson(cj::parse(*read.bytes));
        if (!cached.matches(asset))
            return std::nullopt;
        cached.info.validate();
        return cached;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void ZaveStoreCore::cacheWaveform(const ZaveWaveform& waveform, const ZaveAsset& asset) {
    if (!m_mayWrite || !waveform.matches(asset))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Waveform asset changed"));
    waveform.info.validate();
    common::files::writeAtomically(directory(QStringLiteral("Waveforms")) + QLatin1Char('/')
                                       + common::uuids::lower(asset.id) + QStringLiteral(".json"),
                                   cj::writeBytes(waveform.toJson()));
}

QString ZaveStoreCore::writeJSONExport(const QByteArray& data) {
    if (!m_mayWrite || data.size() > maximumMetadataBytes)
        throw ZaveStoreError::importTooLarge();
    const QString file = directory(QStringLiteral("Exports")) + QLatin1Char('/') + common::uuids::lower(QUuid::createUuid())
                         + QStringLiteral(".json");
    common::files::writeAtomically(file, data);
    return file;
}

// ---- the actor: captures, stems, kits, waveforms, exports ----

QCoro::Task<ZaveCaptureTicket> ZaveStore::prepareCapture(ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                                         QString title, QString note) {
    return run([=](ZaveStoreCore& c) { return c.prepareCapture(purpose, lessonID, title, note); });
}

QCoro::Task<QList<ZaveCaptureManifest>> ZaveStore::pendingCaptures() {
    return run([](ZaveStoreCore& c) { return c.pendingCaptures(); });
}

QCoro::Task<QString> ZaveStore::captureAudioURL(QUuid captureID) {
    return run([captureID](ZaveStoreCore& c) { return c.captureAudioURL(captureID); });
}

QCoro::Task<ZaveAsset> ZaveStore::finalizeCapture(ZaveCaptureManifest manifest) {
    return run([manifest](ZaveStoreCore& c) { return c.finalizeCapture(manifest); });
}

QCoro::Task<> ZaveStore::acknowledgeCapture(QUuid captureID) {
    return run([captureID](ZaveStoreCore& c) { c.acknowledgeCapture(captureID); });
}

QCoro::Task<QString> ZaveStore::separationStagingRoot() {
    return run([](ZaveStoreCore& c) { return c.separationStagingRoot(); });
}

QCoro::Task<> ZaveStore::clearAbandonedSeparationWork() {
    return run([](ZaveStoreCore& c) { c.clearAbandonedSeparationWork(); });
}

QCoro::Task<ZaveGeneratedStemGroup> ZaveStore::stageGeneratedStems(QStringList stemPaths, qint64 frames,
                                                                   ZaveAudioItem source,
                                                                   std::function<bool()> isCancelled) {
    return run([=](ZaveStoreCore& c) { return c.stageGeneratedStems(stemPaths, frames, source, isCancelled); });
}

QCoro::Task<QList<ZaveGeneratedStemGroup>> ZaveStore::pendingGeneratedStems() {
    return run([](ZaveStoreCore& c) { return c.pendingGeneratedStems(); });
}

QCoro::Task<> ZaveStore::acknowledgeGeneratedStems(ZaveGeneratedStemGroup group) {
    return run([group](ZaveStoreCore& c) { c.acknowledgeGeneratedStems(group); });
}

QCoro::Task<QStringList> ZaveStore::kitSampleURLs(ZaveKitPayload payload) {
    return run([payload](ZaveStoreCore& c) { return c.kitSampleURLs(payload); });
}

QCoro::Task<std::optional<ZaveWaveform>> ZaveStore::waveform(ZaveAsset asset) {
    return run([asset](ZaveStoreCore& c) { return c.waveform(asset); });
}

QCoro::Task<> ZaveStore::cacheWaveform(ZaveWaveform waveform, ZaveAsset asset) {
    return run([waveform, asset](ZaveStoreCore& c) { c.cacheWaveform(waveform, asset); });
}

QCoro::Task<QString> ZaveStore::writeJSONExport(QByteArray data) {
    return run([data](ZaveStoreCore& c) { return c.writeJSONExport(data); });
}
