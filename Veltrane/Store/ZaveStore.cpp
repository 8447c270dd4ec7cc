#include "Veltrane/Store/ZaveStore.h"

#include "Veltrane/Store/ZaveStoreShared.h"

#include "Common/Json.h"
#include "Common/Clock.h"
#include "Common/DataFolder.h"
#include "Common/Digest.h"
#include "Common/Dates.h"
#include "Common/Files.h"
#include "Common/Logging.h"
#include "Common/UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <future>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace cj = common::json;
namespace files = common::files;
using files::EntryInfo;
using files::FileError;

using namespace zavestore;

namespace {

const QString kPrevious = QStringLiteral("zave.previous.json");
const QString kNotOpened = QStringLiteral("Saved music could not be opened. No files were replaced. ");

QString damagedWords(const common::DecodingError& e) {
    if (dynamic_cast<const common::json::SyntaxError*>(&e))
        return QStringLiteral("The saved music file is damaged: it ends too early or holds text that is not saved "
                              "music, as when a save is cut short or another program writes into it.");
    return QStringLiteral("The saved music file is damaged: parts of it are missing or are not what Veltrane "
                          "saves there.");
}

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

// A root that is a link is followed only when the link and the folder it leads to are the
// user's own: then saving works exactly as in a plain folder.
QString resolvedRoot(const QString& candidate) {
    const auto st = storeEntry(candidate);
    if (!st || st->kind == EntryInfo::Kind::folder)
        return candidate;
    if (st->kind == EntryInfo::Kind::link) {
        const auto target = files::targetStatus(candidate);
        if (st->owner != ::geteuid() || !target || target->kind != EntryInfo::Kind::folder || target->owner != ::geteuid())
            throw ZaveStoreError::unavailable(QStringLiteral("The data folder is a link that does not lead to a folder of yours"));
        return QFileInfo(candidate).canonicalFilePath();
    }
    files::throwPlatformError(ENOTDIR);
}

} // namespace

const QString ZaveStoreCore::inUseMessage = QStringLiteral(
    "Saved music is open in another copy of Veltrane. No files were replaced. Close the other copy, then retry.");
const QString ZaveStoreCore::changedElsewhereMessage = QStringLiteral(
    "Saved music was changed by another copy of Veltrane. No files were replaced. Retry opening it first.");

ZaveStoreCore::ZaveStoreCore(std::optional<QString> rootDirectory) : m_rootOverride(std::move(rootDirectory)) {}

QString ZaveStoreCore::root() const {
    try {
        if (m_rootOverride)
            return resolvedRoot(cleanAbsolute(*m_rootOverride));
        const QString data = common::datafolder::location();
        if (data.isEmpty())
            throw ZaveStoreError::unavailable(QStringLiteral("Application Support could not be located"));
        QString candidate = data + QStringLiteral("/Veltrane");
        // Earlier builds kept the store in a folder named after the executable; it stays in
        // use, in place, until the common folder exists.
        if (!common::datafolder::isOverridden() && !storeEntry(candidate)) {
            const QString legacy = common::datafolder::legacyLocation();
            if (!legacy.isEmpty()) {
                const QString old = legacy + QStringLiteral("/Veltrane");
                const auto st = storeEntry(old);
                if (st && st->kind == EntryInfo::Kind::folder)
                    candidate = old;
            }
        }
        return resolvedRoot(candidate);
    } catch (const FileError& e) {
        throw ZaveStoreError::unavailable(e.message());
    }
}

QString ZaveStoreCore::lockedFolder() const {
    if (m_rootOverride)
        return cleanAbsolute(*m_rootOverride);
    const QString data = common::datafolder::location();
    if (data.isEmpty())
        throw ZaveStoreError::unavailable(QStringLiteral("Application Support could not be located"));
    return data;
}

void ZaveStoreCore::holdLock(bool create) {
    if (m_lock)
        return;
    const QString folder = lockedFolder();
    try {
        if (!storeEntry(folder)) {
            if (!create) {
                // Nothing is kept there yet; the first write takes the lock.
                m_lockDeferred = true;
                return;
            }
            files::ensurePrivateDirectory(folder);
        }
        m_lock = files::lockFolder(folder);
    } catch (const files::FolderInUse&) {
        // Whatever this process read may be stale now: it must load again before writing.
        m_mayWrite = false;
        throw ZaveStoreError::recoveryRequired(inUseMessage);
    } catch (const FileError& e) {
        throw ZaveStoreError::unavailable(e.message());
    }
    // Loaded without the lock: another copy may have saved and quit in the meantime.
    if (std::exchange(m_lockDeferred, false) && m_mayWrite && changedSinceLoad()) {
        m_mayWrite = false;
        throw ZaveStoreError::recoveryRequired(changedElsewhereMessage);
    }
}

bool ZaveStoreCore::changedSinceLoad() const {
    try {
        const QString base = root();
        const auto current = storeEntry(base + QLatin1Char('/') + kDocument);
        if (m_knownGood)
            return !current || !current->sameFileAs(*m_knownGood);
        return current || storeEntry(base + QLatin1Char('/') + kPrevious);
    } catch (const std::exception&) {
        return true;
    }
}

QString ZaveStoreCore::directory(const QString& name) {
    const QString base = root();
    holdLock(true);
    const QString path = name.isEmpty() ? base : base + QLatin1Char('/') + name;
    try {
        files::ensurePrivateDirectory(path);
    } catch (const FileError& e) {
        throw ZaveStoreError::unavailable(e.message());
    }
    return path;
}

ZaveDocument ZaveStoreCore::decode(const QString& path) const { return decodeBytes(readWhole(path, maximumMetadataBytes)); }

namespace {

// Kept with every zave.json this store writes: the bytes' check value, so the file can later
// be known unchanged since it was written from a validated document without decoding it all.
// The version word changes whenever what a document must pass to be saved changes.
const QByteArray kCheckedTag = QByteArrayLiteral("user.veltrane.checked");

QByteArray checkedTag(std::string_view bytes) {
    return QByteArrayLiteral("zave1 xxh64 ") + QByteArray::number(common::digest::xxh64(bytes.data(), bytes.size()), 16)
           + ' ' + QByteArray::number(qulonglong(bytes.size()));
}

} // namespace

bool ZaveStoreCore::readsAsDocument(const QString& path) const {
    try {
        const auto read = files::readRegularFile(path, maximumMetadataBytes, kCheckedTag.constData());
        if (!read.bytes)
            return false;
        const std::string_view bytes(read.bytes->constData(), size_t(read.bytes->size()));
        // Unchanged since this app saved it from a validated document: nothing to decode.
        if (read.tag && *read.tag == checkedTag(bytes))
            return true;
        (void)decodeBytes(*read.bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

ZaveDocument ZaveStoreCore::decodeBytes(const QByteArray& bytes) const { return ZaveDocument::decoded(bytes); }

void ZaveStoreCore::rememberWritten(const QString& current) {
    try {
        m_knownGood = storeEntry(current);
    } catch (const FileError&) {
        m_knownGood.reset();
    }
}

// ---- document files ----

ZaveStoreLoad ZaveStoreCore::load() {
    m_mayWrite = false;
    m_knownGood.reset();
    const QString base = root();
    holdLock(false);
    const QString current = base + QLatin1Char('/') + kDocument;
    const QString previous = base + QLatin1Char('/') + kPrevious;

    ZaveStoreLoad result;
    result.hasRecoverableBackup = readsAsDocument(previous);

    // Only "no such file" means there is nothing: a folder we may not search or a file we
    // may not look at pauses writing, so a first-start save can never replace real music.
    std::optional<EntryInfo> currentEntry, previousEntry;
    try {
        currentEntry = storeEntry(current);
        if (!currentEntry)
            previousEntry = storeEntry(previous);
    } catch (const FileError& e) {
        throw ZaveStoreError::recoveryRequired(kNotOpened + e.message());
    }

    if (currentEntry) {
        try {
            result.document = decode(current);
        } catch (const ZaveStoreError&) {
            throw;
        } catch (const common::DecodingError& e) {
            // The parser's own words mean nothing to a student: say what is wrong instead.
            throw ZaveStoreError::recoveryRequired(kNotOpened + damagedWords(e));
        } catch (const std::exception& e) {
            throw ZaveStoreError::recoveryRequired(kNotOpened + common::errorSentence(e));
        }
        if (currentEntry->isPlainFile())
            m_knownGood = currentEntry;
        m_mayWrite = true;
        sweepLeftovers(base);
        return result;
    }
    if (previousEntry)
        throw ZaveStoreError::recoveryRequired(QStringLiteral(
            "Saved music needs recovery. No files were replaced. Use Restore previous save, or retry after device storage becomes available."));
    m_mayWrite = true;
    sweepLeftovers(base);
    return result;
}

bool ZaveStoreCore::hasRecoverableBackup() const {
    try {
        return readsAsDocument(root() + QLatin1Char('/') + kPrevious);
    } catch (const std::exception&) {
        return false;
    }
}

void ZaveStoreCore::checkAndEncode(const ZaveDocument& document,
                                   const std::function<void(std::string_view)>& checkedText) {
    // The check and the encoding only read the document: for a large one (as large as the last
    // save was) they run side by side, and a save takes the longer of the two, not their sum.
    // The check's verdict still comes first, as when it ran before the encoding.
    constexpr size_t sideBySideFrom = size_t(1) << 20;
    std::future<std::exception_ptr> checked;
    if (m_encoded.size() >= sideBySideFrom) {
        try {
            checked = std::async(std::launch::async, [&document]() -> std::exception_ptr {
                try {
                    document.validate();
                    return nullptr;
                } catch (...) {
                    return std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: one after the other.
        }
    }
    bool decided = !checked.valid();
    if (decided)
        document.validate();
    std::exception_ptr verdict;
    const auto progress = [&](std::string_view text) {
        if (!decided && checked.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            verdict = checked.get();
            decided = true;
        }
        if (decided && !verdict)
            checkedText(text);
    };
    std::exception_ptr encodingError;
    try {
        if (checkedText)
            document.encodeInto(m_encoded, size_t(1) << 20, progress);
        else
            document.encodeInto(m_encoded);
    } catch (...) {
        encodingError = std::current_exception();
    }
    if (!decided)
        verdict = checked.get();
    if (verdict)
        std::rethrow_exception(verdict);
    if (encodingError)
        std::rethrow_exception(encodingError);
}

void ZaveStoreCore::save(const ZaveDocument& document, quint64 revision) {
    if (!m_mayWrite)
        throw ZaveStoreError::recoveryRequired(
            QStringLiteral("Saving is paused to protect your existing music. Retry opening it first."));
    if (revision < m_lastSavedRevision)
        return;

    // Once the document has passed its check, what is encoded of it already goes to the disk
    // while the rest is encoded, so the disk is mostly done by the time the encoding is. Only
    // where this store already holds its existing folder: opening the file then creates and
    // locks nothing. Whatever goes wrong on the way is reported where the write would have
    // failed, after every fault of the document itself.
    std::unique_ptr<files::VerifiedWrite> streamed;
    std::exception_ptr streamFailure;
    bool streaming = m_lock && !m_lockDeferred;
    const auto checkedText = [&](std::string_view text) {
        if (!streaming)
            return;
        try {
            if (qint64(text.size()) > maximumMetadataBytes) {
                streamed.reset();
                streaming = false;
                return;
            }
            if (!streamed)
                streamed = std::make_unique<files::VerifiedWrite>(directory() + QLatin1Char('/') + kDocument);
            streamed->append(text.substr(size_t(streamed->written())));
        } catch (...) {
            streamFailure = std::current_exception();
            streamed.reset();
            streaming = false;
        }
    };
    checkAndEncode(document, checkedText);
    const std::string_view bytes(m_encoded);
    if (qint64(bytes.size()) > maximumMetadataBytes)
        throw ZaveStoreError::importTooLarge();

    storeErrorsOrUnavailable([&] {
        const QString base = directory();
        (void)directory(QStringLiteral("Staging"));
        const QString current = base + QLatin1Char('/') + kDocument;
        const QString previous = base + QLatin1Char('/') + kPrevious;

        // One write, its fsync and a read-back of the very bytes before anything else moves;
        // then the backup, the rename, and one folder fsync for both names.
        files::VerifiedWriteSteps steps;
        steps.tagName = kCheckedTag;
        steps.tagValue = checkedTag(bytes);
        steps.beforeRename = [&] {
            const auto existing = storeEntry(current);
            if (!existing)
                return;
            // The current file must read cleanly before it may become the backup; the very
            // file this store last wrote or loaded and checked is known to.
            if (!(m_knownGood && existing->isPlainFile() && existing->sameFileAs(*m_knownGood)))
                (void)decode(current);
            // The backup is the current file itself under a second name: nothing writes
            // into it from here on, and copying it would cost as much as the save.
            files::linkAtomically(current, previous, files::FolderSync::byCaller);
        };
        if (streamFailure)
            std::rethrow_exception(streamFailure);
        // What the encoding did not stream yet (all of it when nothing was streamed).
        if (!streamed)
            streamed = std::make_unique<files::VerifiedWrite>(current);
        streamed->append(bytes.substr(size_t(streamed->written())));
        streamed->finish(bytes, steps, files::FolderSync::byCaller);
        rememberWritten(current);
        m_lastSavedRevision = revision;
        try {
            files::syncDirectory(base);
        } catch (const FileError& e) {
            // zave.json already holds the new bytes; only the folder entry may not survive a
            // power cut. Reporting a failure would make the retry push the older backup out.
            qCWarning(lcStore) << "saved, but the folder could not be synced:" << e.message();
        }
    });
    // A buffer kept for the next save, unless this document shrank far below it.
    if (m_encoded.capacity() > 4 * m_encoded.size() + (size_t(4) << 20))
        std::string().swap(m_encoded);
}

bool ZaveStoreCore::isDocumentDamaged() const {
    const auto damaged = [this](const QString& path) {
        try {
            (void)decode(path);
            return false;
        } catch (const ZaveStoreError& e) {
            return e.kind() == ZaveStoreError::Kind::invalidDocument;
        } catch (const common::DecodingError&) {
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    try {
        return damaged(root() + QLatin1Char('/') + kDocument);
    } catch (const std::exception&) {
        return false;
    }
}

QString ZaveStoreCore::keepDamagedDocument() {
    const QString base = root();
    const QString current = base + QLatin1Char('/') + kDocument;
    const QString previous = base + QLatin1Char('/') + kPrevious;
    if (!isDocumentDamaged())
        throw ZaveStoreError::unavailable(QStringLiteral("The saved music file is not damaged, so it was left as it is"));
    holdLock(true);
    return storeErrorsOrUnavailable([&] {
        const QString folder = directory(QStringLiteral("Recoveries"));
        // New files under fresh names, written whole before anything is removed.
        const auto keep = [&](const QString& path, const QString& suffix) {
            const QString kept = folder + QLatin1Char('/') + common::uuids::upper(QUuid::createUuid()) + suffix;
            files::writeNew(kept, readWhole(path, maximumMetadataBytes));
            files::removeFile(path);
            return kept;
        };
        const QString kept = keep(current, QStringLiteral(".json"));
        // A backup that cannot be read back would block the fresh start: it is kept too.
        bool backupUsable = true;
        try {
            (void)decode(previous);
        } catch (const std::exception&) {
            backupUsable = false;
        }
        if (!backupUsable && storeEntry(previous))
            keep(previous, QStringLiteral(".previous.json"));
        files::syncDirectory(base);
        m_knownGood.reset();
        return kept;
    });
}

ZaveDocument ZaveStoreCore::restorePreviousSave() {
    const QString base = root();
    const QString current = base + QLatin1Char('/') + kDocument;
    const QString previous = base + QLatin1Char('/') + kPrevious;
    const QByteArray restored = readWhole(previous, maximumMetadataBytes);
    ZaveDocument document = decodeBytes(restored);
    holdLock(true);
    // Whatever sits at zave.json (a file of any size, a link, a pipe, a folder) is moved
    // aside whole by a rename, so nothing can make the way back a dead end.
    try {
        if (storeEntry(current)) {
            const QString aside = directory(QStringLiteral("Recoveries")) + QLatin1Char('/')
                                  + common::uuids::upper(QUuid::createUuid()) + QStringLiteral(".json");
            try {
                files::moveEntry(current, aside);
            } catch (const FileError& e) {
                if (!e.replacedButNotDurable())
                    throw;
            }
        }
    } catch (const std::exception&) {
        throw ZaveStoreError::unavailable(QStringLiteral("The current file could not be preserved for recovery"));
    }
    try {
        files::writeAtomically(current, restored);
    } catch (const FileError& e) {
        if (!e.replacedButNotDurable())
            throw;
    }
    rememberWritten(current);
    m_mayWrite = true;
    m_lastSavedRevision = 0;
    return document;
}

void ZaveStoreCore::sweepLeftovers(const QString& base) {
    const auto sweep = [](const QString& folder, const std::function<bool(const QString&)>& isLeftover) {
        try {
            const auto st = storeEntry(folder);
            if (!st || st->kind != EntryInfo::Kind::folder)
                return;
            for (const auto& entry : files::listFolder(folder))
                if (!entry.isFolder && isLeftover(entry.name))
                    files::removeFile(folder + QLatin1Char('/') + entry.name);
        } catch (const std::exception& e) {
            qCWarning(lcStore) << "could not clear leftovers in" << folder << common::errorSentence(e);
        }
    };
    const auto temporary = [](const QString& name) { return files::isLeftoverTemporary(name); };
    QStringList folders{base};
    for (const char* name : {"Staging", "Recoveries", "Assets", "AudioImports", "FileImports", "Captures",
                             "PendingSeparation", "Waveforms", "Exports"})
        folders << base + QLatin1Char('/') + QLatin1String(name);
    try {
        const QString kits = base + QStringLiteral("/KitDecode");
        if (const auto st = storeEntry(kits); st && st->kind == EntryInfo::Kind::folder)
            for (const auto& entry : files::listFolder(kits))
                if (entry.isFolder)
                    folders << kits + QLatin1Char('/') + entry.name;
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "could not list kit folders" << common::errorSentence(e);
    }
    for (const QString& folder : folders)
        sweep(folder, temporary);

    // A staged copy is worth keeping only while an import journal names it: recovery then
    // moves it into Assets. Everything else (verification copies, copies of imports that
    // failed before their journal) is dead weight that can fill the disk.
    sweep(base + QStringLiteral("/Staging"), [&](const QString& name) {
        const QString id = name.section(QLatin1Char('.'), 0, 0);
        if (!common::uuids::parse(id) || id != id.toLower())
            return true;
        for (const char* journals : {"AudioImports", "FileImports"})
            if (storeEntry(base + QLatin1Char('/') + QLatin1String(journals) + QLatin1Char('/') + id + QStringLiteral(".json")))
                return false;
        return true;
    });
}

// ---- imports, assets and journals ----

ZaveStore::ZaveStore(std::optional<QString> rootDirectory, QObject* parent)
    : QObject(parent), m_core(std::move(rootDirectory)) {
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
}

ZaveStore::~ZaveStore() { m_thread.waitForDone(); }

// The root is fixed at creation or read from the environment: safe to ask from any thread.
QString ZaveStore::assetFolder() const { return m_core.root() + QStringLiteral("/Assets"); }

QCoro::Task<ZaveStoreLoad> ZaveStore::load() { return run([](ZaveStoreCore& c) { return c.load(); }); }

QCoro::Task<bool> ZaveStore::hasRecoverableBackup() {
    return run([](ZaveStoreCore& c) { return c.hasRecoverableBackup(); });
}

QCoro::Task<bool> ZaveStore::isDocumentDamaged() {
    return run([](ZaveStoreCore& c) { return c.isDocumentDamaged(); });
}

QCoro::Task<QString> ZaveStore::keepDamagedDocument() {
    return run([](ZaveStoreCore& c) { return c.keepDamagedDocument(); });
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

QCoro::Task<> ZaveStore::discardAudioImport(ZaveAsset asset) {
    return run([asset](ZaveStoreCore& c) { c.discardAudioImport(asset); });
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
