/*
 * Keeps recordings, separated stems, kit samples, waveforms and exports on disk. Recordings and
 * stem groups each have a journal that is removed only after the saved document on disk is found
 * to hold them, so unfinished work can be listed again after an interruption. Stems go through
 * importFile and so carry an audio import journal each, besides the one for their group. The
 * ZaveStore functions at the end queue the same operations on the store's single thread, where
 * they run one after another.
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
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <unistd.h>

namespace cj = common::json;
namespace files = common::files;
using files::EntryInfo;
using files::FileError;

using namespace zavestore;

// The manifest reaches the disk before any audio exists, so a recording cut off by a crash can
// still be found by pendingCaptures. The audio file is not created here; the ticket only says
// where it belongs.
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
    // pendingCaptures and finalizeCapture read manifests with this same limit, so a larger one is
    // refused before it is written.
    if (bytes.size() > maximumManifestBytes)
        throw ZaveStoreError::importTooLarge();
    const QString folder = directory(QStringLiteral("Captures"));
    const QString stem = folder + QLatin1Char('/') + common::uuids::lower(manifest.id);
    files::writeAtomically(stem + QStringLiteral(".json"), bytes);
    // Manifest and audio share one id and differ only in the suffix, which is how the other
    // capture functions find one from the other.
    return {manifest, QUrl::fromLocalFile(stem + QStringLiteral(".caf"))};
}

// Works both before and after finalizeCapture, because it looks in Assets first and then in
// Captures. An empty file does not qualify, so a capture that never received audio ends in
// missingAsset.
QString ZaveStoreCore::captureAudioURL(const QUuid& captureID) const {
    const QString base = root();
    const QString name = common::uuids::lower(captureID) + QStringLiteral(".caf");
    for (const QString& folder : {QStringLiteral("Assets"), QStringLiteral("Captures")}) {
        const QString candidate = base + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        try {
            const auto st = storeEntry(candidate);
            if (st && st->isPlainFile() && st->size > 0)
                return candidate;
        } catch (const FileError&) {
            // A file whose attributes cannot be read does not qualify.
        }
    }
    throw ZaveStoreError::missingAsset();
}

// Lists captures whose manifest is still there and whose audio can be found. That includes one
// already moved to Assets but not yet acknowledged, so a stop between the move and the save loses
// nothing.
QList<ZaveCaptureManifest> ZaveStoreCore::pendingCaptures() {
    const QString folder = directory(QStringLiteral("Captures"));
    QList<ZaveCaptureManifest> kept;
    for (const auto& entry : files::listFolder(folder)) {
        if (entry.isFolder)
            continue;
        const QFileInfo info(entry.name);
        if (info.suffix() != QLatin1String("json"))
            continue;
        const auto read = files::readRegularFile(folder + QLatin1Char('/') + entry.name, maximumManifestBytes);
        if (!read.bytes)
            continue;
        try {
            // The file name must match the id inside. A mismatch, a parse error or missing audio
            // skips this entry only.
            const auto manifest = ZaveCaptureManifest::fromJson(cj::parse(*read.bytes));
            if (info.completeBaseName() != common::uuids::lower(manifest.id))
                continue;
            (void)captureAudioURL(manifest.id);
            kept.append(manifest);
        } catch (const std::exception&) {
            continue;
        }
    }
    // Newest first. Creation times are whole seconds, so two captures can tie; the stable sort
    // then leaves them in folder order.
    std::stable_sort(kept.begin(), kept.end(), [](const ZaveCaptureManifest& a, const ZaveCaptureManifest& b) {
        return a.createdAt > b.createdAt;
    });
    return kept;
}

// Can be repeated after an interruption: audio already in Assets is found there and not moved
// again. The manifest stays in Captures until acknowledgeCapture sees the recording in the saved
// document.
ZaveAsset ZaveStoreCore::finalizeCapture(const ZaveCaptureManifest& manifest) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Saving is paused to protect your music."));
    const QString stem = common::uuids::lower(manifest.id);
    // The caller's manifest must equal the one on disk, so an asset is never built from details
    // that differ from those prepareCapture stored.
    const auto stored = ZaveCaptureManifest::fromJson(
        cj::parse(readWhole(root() + QStringLiteral("/Captures/") + stem + QStringLiteral(".json"), maximumManifestBytes)));
    if (!(stored == manifest))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Capture identity changed"));
    const QString audio = captureAudioURL(manifest.id);
    const QString target = directory(QStringLiteral("Assets")) + QLatin1Char('/') + stem + QStringLiteral(".caf");
    // Permissions are narrowed before the move, so the file is already set to owner-only when it
    // appears in Assets.
    if (audio != target) {
        ::chmod(native(audio).constData(), 0600);
        files::moveEntry(audio, target);
    }
    const auto st = storeEntry(target);
    if (!st)
        files::throwPlatformError(ENOENT);
    // The asset reuses the capture's id, and acknowledgeCapture relies on that when it looks for
    // the recording. The size is read after the move, from the file assetURL will later check.
    return {manifest.id, ZaveAssetKind::recording, manifest.title, QStringLiteral("caf"), st->size,
            manifest.createdAt};
}

void ZaveStoreCore::acknowledgeCapture(const QUuid& captureID) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    // Both ids must match, since finalizeCapture gives the asset the capture's own id. A document
    // without a recordings list counts as not holding it, and the manifest stays.
    const bool held = saved.recordings
                      && std::any_of(saved.recordings->begin(), saved.recordings->end(), [&](const ZaveRecording& r) {
                             return r.id == captureID && r.assetID == captureID;
                         });
    if (held)
        files::removeFile(directory(QStringLiteral("Captures")) + QLatin1Char('/') + common::uuids::lower(captureID)
                          + QStringLiteral(".json"));
}

// ---- generated stems ----

QString ZaveStoreCore::separationStagingRoot() {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(QStringLiteral("Open saved music before separating audio."));
    return directory(QStringLiteral("SeparationWork"));
}

// Nothing here checks whether a folder is still in use, so call it only while no separation is
// working in SeparationWork.
void ZaveStoreCore::clearAbandonedSeparationWork() {
    const QString folder = directory(QStringLiteral("SeparationWork"));
    const QString prefix = QStringLiteral("separation-");
    for (const auto& listed : files::listFolder(folder)) {
        const QString& name = listed.name;
        // Only the prefix followed by a valid UUID qualifies: "separation-notes" is left alone, as
        // is any other name the app did not form this way.
        if (!name.startsWith(prefix) || !common::uuids::parse(name.mid(prefix.size())))
            continue;
        const QString entry = folder + QLatin1Char('/') + name;
        const auto st = storeEntry(entry);
        if (!st)
            files::throwPlatformError(ENOENT);
        if (st->kind == EntryInfo::Kind::folder && !QDir(entry).removeRecursively())
            throw FileError(QStringLiteral("Could not delete ") + name);
    }
}

// Imports the stems one by one and writes the group journal last, so that journal exists only when
// all four are stored. If the check before the third stem cancels, the first two remain as
// ordinary audio imports with their own journals, which pendingAudioImports lists.
ZaveGeneratedStemGroup ZaveStoreCore::stageGeneratedStems(const QStringList& stemPaths, qint64 frames,
                                                          const ZaveAudioItem& source,
                                                          const std::function<bool()>& isCancelled) {
    // Exactly four stems are required, and the frame count may run from 1 to maximumStemFrames
    // inclusive.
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
    // Group journals are named with the uppercase id, unlike the lowercase names used for imports
    // and captures. pendingGeneratedStems and acknowledgeGeneratedStems build the same form, and
    // on a case-sensitive file system a change in one place alone would break the match.
    files::writeAtomically(directory(QStringLiteral("PendingSeparation")) + QLatin1Char('/')
                               + common::uuids::upper(group.project.id) + QStringLiteral(".json"),
                           bytes);
    return group;
}

// Stricter than pendingCaptures: a journal that cannot be read, does not validate or names a
// missing or altered stem throws and ends the whole listing. Callers get either every group or an
// error.
QList<ZaveGeneratedStemGroup> ZaveStoreCore::pendingGeneratedStems() {
    const QString folder = directory(QStringLiteral("PendingSeparation"));
    QList<ZaveGeneratedStemGroup> groups;
    for (const auto& entry : files::listFolder(folder)) {
        if (entry.isFolder)
            continue;
        const QString& name = entry.name;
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

// Checks everything first and removes journals afterwards. The project, each asset and each
// library item must be in the saved document; if one is absent it throws and all journals stay.
void ZaveStoreCore::acknowledgeGeneratedStems(const ZaveGeneratedStemGroup& group) {
    const ZaveDocument saved = decode(root() + QLatin1Char('/') + kDocument);
    bool durable = saved.audioLibrary
                   && std::any_of(saved.audioLibrary->projects.begin(), saved.audioLibrary->projects.end(),
                                  [&](const ZaveStemProject& p) { return p.id == group.project.id; });
    // This compares whole assets, not just ids, so an entry saved with the right id but different
    // details does not count.
    for (const auto& asset : group.assets)
        durable = durable && std::find(saved.assets.begin(), saved.assets.end(), asset) != saved.assets.end();
    for (const auto& item : group.items)
        durable = durable && saved.audioLibraryHoldsAsset(item.assetID);
    if (!durable)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Generated stems have not been durably saved"));
    // The group journal goes last. Stopping part way through the audio journals leaves it in
    // place, and pendingGeneratedStems still reports the group.
    for (const auto& asset : group.assets)
        acknowledgeAudioImport(asset.id);
    files::removeFile(directory(QStringLiteral("PendingSeparation")) + QLatin1Char('/')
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
        // The suffix follows the first four bytes, not a stored name. Anything other than RIFF or
        // FORM, including data shorter than four bytes, is named caf.
        const QByteArray magic = sample.left(4);
        const QString extension = magic == "RIFF" ? QStringLiteral("wav") : magic == "FORM" ? QStringLiteral("aiff")
                                                                                            : QStringLiteral("caf");
        // Names depend only on the kit's asset id and the index, so preparing the same kit again
        // yields the same paths. A second sample that starts with FORM becomes sample-1.aiff.
        const QString file = folder + QStringLiteral("/sample-") + QString::number(n) + QLatin1Char('.') + extension;
        files::writeAtomically(file, sample);
        urls.append(file);
    }
    return urls;
}

// Treats a cached file that is unreadable, malformed or made for a different asset as a plain
// miss, so the caller can compute the waveform again.
std::optional<ZaveWaveform> ZaveStoreCore::waveform(const ZaveAsset& asset) {
    const QString file = directory(QStringLiteral("Waveforms")) + QLatin1Char('/') + common::uuids::lower(asset.id)
                         + QStringLiteral(".json");
    const auto read = files::readRegularFile(file, maximumWaveformBytes);
    if (!read.bytes)
        return std::nullopt;
    try {
        auto cached = ZaveWaveform::fromJson(cj::parse(*read.bytes));
        if (!cached.matches(asset))
            return std::nullopt;
        // A failed validation throws into the catch below and so also counts as a miss.
        cached.info.validate();
        return cached;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Applies the same match and validation as the reading side, but throws on failure, so a waveform
// that waveform() would reject is not stored.
void ZaveStoreCore::cacheWaveform(const ZaveWaveform& waveform, const ZaveAsset& asset) {
    if (!m_mayWrite || !waveform.matches(asset))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Waveform asset changed"));
    waveform.info.validate();
    files::writeAtomically(directory(QStringLiteral("Waveforms")) + QLatin1Char('/')
                                       + common::uuids::lower(asset.id) + QStringLiteral(".json"),
                                   cj::writeBytes(waveform.toJson()));
}

// Each export gets a fresh id, so an earlier one is not overwritten. Data of exactly
// maximumMetadataBytes is still accepted.
QString ZaveStoreCore::writeJSONExport(const QByteArray& data) {
    if (!m_mayWrite || data.size() > maximumMetadataBytes)
        throw ZaveStoreError::importTooLarge();
    const QString file = directory(QStringLiteral("Exports")) + QLatin1Char('/') + common::uuids::lower(QUuid::createUuid())
                         + QStringLiteral(".json");
    files::writeAtomically(file, data);
    return file;
}

// ---- the actor: captures, stems, kits, waveforms, exports ----

QCoro::Task<ZaveCaptureTicket> ZaveStore::prepareCapture(ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID,
                                                         QString title, QString note) {
    // Arguments are captured by value because the operation runs later on the store's thread, when
    // the caller's own variables may be gone. The other wrappers here do the same.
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
    // isCancelled is called on the store's thread, so it must be fit to run there while its owner
    // works elsewhere. Later store operations wait until all the stems are imported or the call
    // stops.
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
    // QByteArray shares its data between copies, so capturing even a large export by value does
    // not duplicate the bytes.
    return run([data](ZaveStoreCore& c) { return c.writeJSONExport(data); });
}
