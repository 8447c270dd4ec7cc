/*
 * Brings chosen files and pasted bytes into the store in three steps: a copy in Staging, a journal
 * naming it, then a move into Assets. The journal outlives the move and goes only once the saved
 * document names the asset, or the import is discarded. A process that stops in between therefore
 * leaves something pendingImports can finish and report again. The acknowledge and discard
 * functions decode the document on disk, so a change that exists only in memory does not count as
 * saved.
 */
#include "Veltrane/Store/ZaveStore.h"

#include "Veltrane/Store/ZaveStoreShared.h"

#include "Common/Json.h"
#include "Common/Clock.h"
#include "Common/Dates.h"
#include "Common/Files.h"
#include "Common/UuidText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace cj = common::json;
namespace files = common::files;
using files::EntryInfo;
using files::FileError;

using namespace zavestore;

// The journal is written after the copy and before the move. Stopping before the journal leaves a
// staged copy that nothing names; stopping after it leaves a pair that pendingImports can
// complete.
ZaveAsset ZaveStoreCore::importFile(const QString& sourcePath, ZaveAssetKind kind) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before importing a file."));
    // "Take.One.WAV" gives "wav". A suffix that fails the check is dropped and the import goes on
    // without one, while displayName keeps the full original name.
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

    // The source is opened once, without following links, and copied from that descriptor;
    // a copy that fails part way is deleted.
    storeErrorsOrUnavailable([&] {
        files::OpenedFile source = files::openRegularFile(sourcePath);
        if (!source.isOpen()) {
            if (source.failure() == files::ReadFailure::notRegular)
                throw ZaveStoreError::invalidDocument(kNotRegular);
            throw FileError(source.failureText(), source.errorCode());
        }
        // Only audio has a size limit here, and the limit itself is allowed: 2147483648 bytes
        // pass, one more is refused before any copying starts.
        if (kind == ZaveAssetKind::audio && source.size() > maximumAudioImportBytes)
            throw ZaveStoreError::importTooLarge();
        // Both snapshots come from the open descriptor, so they describe the file being copied
        // even if its path is renamed or replaced meanwhile.
        struct stat before {};
        ::fstat(source.descriptor(), &before);
        const qint64 copied = source.copyTo(staged);
        // A file written to while it was copied is not kept: the copy would be neither the
        // old file nor the new one.
        struct stat after {};
        // Size alone would miss an overwrite of equal length, so the modification time is compared
        // down to the nanosecond. A source of 1000 bytes that has grown to 1200 fails on st_size,
        // and its copy is removed.
        if (::fstat(source.descriptor(), &after) != 0 || copied != source.size() || after.st_size != before.st_size
            || after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
            files::removeFile(staged);
            throw ZaveStoreError::invalidDocument(kChangedWhileCopied);
        }
    });

    return storeErrorsOrUnavailable([&] {
        try {
            const auto st = storeEntry(staged);
            if (!st || !st->isPlainFile())
                throw ZaveStoreError::invalidDocument(kNotRegular);
            ::chmod(native(staged).constData(), 0600);
            // The size is taken from the staged copy and must be set before journalling, because
            // the journal records it and pendingImports and assetURL later demand an exact match.
            asset.byteCount = st->size;
            journalImport(asset);
        } catch (...) {
            dropUnjournalledCopy(asset, staged);
            throw;
        }
        // This stands outside the try on purpose: once the journal exists, a failed move must
        // leave the staged copy in place for pendingImports.
        files::moveEntry(staged, target);
        return asset;
    });
}

// Follows the same copy, journal, move order as importFile, with the bytes coming from memory. A
// payload of exactly 2097152 bytes is still accepted.
ZaveAsset ZaveStoreCore::preservePastedPayload(const QByteArray& data) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before importing."));
    if (data.size() > maximumPastedBytes)
        throw ZaveStoreError::importTooLarge();
    ZaveAsset asset{QUuid::createUuid(),  ZaveAssetKind::pwaPayload, QStringLiteral("Shared strum.txt"),
                    QStringLiteral("txt"), data.size(),               nowWholeSeconds()};
    const QString staged = directory(QStringLiteral("Staging")) + QLatin1Char('/') + asset.internalFilename();
    files::writeAtomically(staged, data);
    try {
        journalImport(asset);
    } catch (...) {
        dropUnjournalledCopy(asset, staged);
        throw;
    }
    files::moveEntry(staged, directory(QStringLiteral("Assets")) + QLatin1Char('/') + asset.internalFilename());
    return asset;
}

// Builds the path only and creates nothing. The lowercase id has to be the file name, since
// pendingImports compares the two and the acknowledge functions rebuild the name from the id
// alone.
QString ZaveStoreCore::journalPath(const ZaveAsset& asset) const {
    return root() + (asset.kind == ZaveAssetKind::audio ? QStringLiteral("/AudioImports/") : QStringLiteral("/FileImports/"))
           + common::uuids::lower(asset.id) + QStringLiteral(".json");
}

// A journal found on disk despite the reported error keeps the copy alive, because pendingImports
// would need it. Failures here are only logged, so the caller's rethrow still delivers the error
// that stopped the import.
void ZaveStoreCore::dropUnjournalledCopy(const ZaveAsset& asset, const QString& staged) const {
    // Without its journal nothing will ever use the staged copy, and it may be large.
    try {
        if (!storeEntry(journalPath(asset)))
            files::removeFile(staged);
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "could not remove a failed import copy:" << common::errorSentence(e);
    }
}

// The call to directory is made for its effect: the folder must exist before the write, and
// journalPath does not create it.
void ZaveStoreCore::journalImport(const ZaveAsset& asset) {
    (void)directory(asset.kind == ZaveAssetKind::audio ? QStringLiteral("AudioImports") : QStringLiteral("FileImports"));
    files::writeAtomically(journalPath(asset), cj::writeBytes(asset.toJson()));
}

// A journal that cannot be read, parsed or matched to its file is skipped and left on disk, so one
// bad entry does not hide the others. A failed move, by contrast, ends the whole listing with an
// error.
QList<ZaveAsset> ZaveStoreCore::pendingImports(const QString& folderName, std::initializer_list<ZaveAssetKind> allowed) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before recovering imports."));
    const QString folder = directory(folderName);
    QList<ZaveAsset> kept;
    for (const auto& entry : files::listFolder(folder)) {
        if (entry.isFolder)
            continue;
        const QString& name = entry.name;
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json"))
            continue;
        const auto read = files::readRegularFile(folder + QLatin1Char('/') + name, maximumJournalBytes);
        if (!read.bytes)
            continue;
        ZaveAsset asset;
        try {
            asset = ZaveAsset::fromJson(cj::parse(*read.bytes));
        } catch (const std::exception&) {
            continue;
        }
        // Tying the file name to the id keeps a renamed duplicate of a journal from listing the
        // same asset twice.
        if (!asset.isSafeReference() || std::find(allowed.begin(), allowed.end(), asset.kind) == allowed.end()
            || info.completeBaseName() != common::uuids::lower(asset.id))
            continue;

        const QString target = directory(QStringLiteral("Assets")) + QLatin1Char('/') + asset.internalFilename();
        const QString staged = directory(QStringLiteral("Staging")) + QLatin1Char('/') + asset.internalFilename();
        // An entry we cannot look at is skipped, never overwritten.
        std::optional<EntryInfo> existing, copy;
        try {
            existing = storeEntry(target);
            if (!existing)
                copy = storeEntry(staged);
        } catch (const FileError&) {
            continue;
        }
        // A journal without a file in Assets means the import stopped before its move, which is
        // finished here. If the journal says 5000 bytes and the staged copy has 4200, the entry is
        // skipped.
        if (!existing) {
            if (!copy || !copy->isPlainFile() || copy->size != asset.byteCount)
                continue;
            storeErrorsOrUnavailable([&] { files::moveEntry(staged, target); });
        }
        // Called for its checks, not its path: a file already in Assets may be of the wrong type
        // or size.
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

// Returning early keeps the journal, so the import is offered again by pendingAudioImports until a
// save that holds it reaches the disk.
void ZaveStoreCore::acknowledgeAudioImport(const QUuid& assetID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    if (!saved.audioLibraryHoldsAsset(assetID))
        return;
    files::removeFile(directory(QStringLiteral("AudioImports")) + QLatin1Char('/') + common::uuids::lower(assetID)
                      + QStringLiteral(".json"));
}

void ZaveStoreCore::discardAudioImport(const ZaveAsset& asset) {
    if (!m_mayWrite || !asset.isSafeReference() || asset.kind != ZaveAssetKind::audio)
        return;
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    if (saved.audioLibraryHoldsAsset(asset.id)
        || std::any_of(saved.assets.begin(), saved.assets.end(), [&](const ZaveAsset& a) { return a.id == asset.id; }))
        return;
    // Only a plain file of ours: a link or folder there is left alone.
    const QString kept = directory(QStringLiteral("Assets")) + QLatin1Char('/') + asset.internalFilename();
    // The audio goes before its journal. Stopping between the two leaves a journal with no file
    // behind it, which pendingImports skips.
    if (const auto entry = storeEntry(kept); entry && entry->isPlainFile())
        files::removeFile(kept);
    files::removeFile(directory(QStringLiteral("AudioImports")) + QLatin1Char('/') + common::uuids::lower(asset.id)
                      + QStringLiteral(".json"));
}

void ZaveStoreCore::acknowledgeFileImport(const QUuid& assetID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    const bool inAssets = std::any_of(saved.assets.begin(), saved.assets.end(),
                                      [&](const ZaveAsset& a) { return a.id == assetID; });
    // Being listed in assets is not enough: an import record or the chart library must also refer
    // to the asset, otherwise the journal stays.
    const bool recorded = std::any_of(saved.imports.begin(), saved.imports.end(),
                                      [&](const ZaveImportRecord& r) { return r.originalAssetID == assetID; })
                          || saved.chartLibraryHoldsAsset(assetID);
    if (!inAssets || !recorded)
        return;
    files::removeFile(directory(QStringLiteral("FileImports")) + QLatin1Char('/') + common::uuids::lower(assetID)
                      + QStringLiteral(".json"));
}

// Returns a plain local path and creates nothing. The file must have exactly the recorded
// byteCount, so a copy that was cut short or extended is reported instead of handed out.
QString ZaveStoreCore::assetURL(const ZaveAsset& asset) const {
    if (!asset.isSafeReference())
        throw ZaveStoreError::invalidDocument(QStringLiteral("Unsafe asset reference"));
    const QString path = root() + QStringLiteral("/Assets/") + asset.internalFilename();
    const auto st = storeEntry(path);
    if (!st)
        throw ZaveStoreError::missingAsset();
    if (!st->isPlainFile())
        throw ZaveStoreError::invalidDocument(QStringLiteral("Asset is not a regular app-owned file"));
    if (st->size != asset.byteCount)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Original asset size changed"));
    return path;
}

// The kind is checked first, so audio and recordings are never loaded into memory this way.
// importFile sets no size limit for this kind, which is why the read carries its own.
QByteArray ZaveStoreCore::readPayload(const ZaveAsset& asset) const {
    if (asset.kind != ZaveAssetKind::pwaPayload)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Not an import payload"));
    return readWhole(assetURL(asset), maximumMetadataBytes);
}

// ---- the actor ----
