// Rhythm material across the app's boundary: an imported file is kept first (asset and
// journal), then converted into a strum pattern, a kit record or a library groove, saved at
// once, and only then is its journal dropped. Exports write the current groove as a payload.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/Files.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sessionimports {

const QString middleDot = QStringLiteral(" \u00B7 ");

// Awaits a store step and hands back its result, or keeps its error in `failure`.
template <class T>
QCoro::Task<T> importStep(QCoro::Task<T> operation, std::exception_ptr& failure) {
    try {
        co_return co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return T{};
}

// What the kept bytes convert to: a strum pattern, a kit record or a groove, with the record's
// kind (known before a reader runs) and state. Throws the reader's error for a file that is
// none of them.
struct Converted {
    std::optional<QString> detectedKind;
    QString conversionState;
    std::optional<ZaveStrumPattern> strum;
    std::optional<ZaveDrumKit> kit;
    std::optional<ZaveGroove> groove;
};

void convert(const QByteArray& bytes, const QString& path, const QUuid& assetID, Converted& made) {
    const common::json::Value json = common::json::parse(bytes);
    const common::json::Value* object = json.is_object() ? &json : nullptr;
    const auto stringMember = [&](const char* key) -> std::optional<QString> {
        if (!object)
            return std::nullopt;
        const auto it = object->find(key);
        if (it == object->end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const std::optional<QString> format = stringMember("format");
    const bool kit = QFileInfo(path).suffix().toLower() == QLatin1String("ztokit")
                     || (format && format->startsWith(QLatin1String("zto-drum-kit-v")))
                     || stringMember("kind") == QStringLiteral("drum-kit");
    const bool strum = format == QStringLiteral("zto-strum-pattern-v1");
    made.detectedKind = kit ? QStringLiteral("drum-kit")
                        : strum ? QStringLiteral("zto-strum-pattern-v1")
                                : QStringLiteral("zto-groove");
    if (strum) {
        made.strum = ZaveStrumPattern::parse(bytes, assetID);
        made.conversionState = QStringLiteral("Strum ready") + middleDot + QStringLiteral("original preserved");
    } else if (kit) {
        made.kit = ZaveDrumKit::inspect(bytes, assetID);
        made.conversionState = QStringLiteral("Kit inspected") + middleDot + made.kit->status();
    } else {
        made.groove = ZaveGroove::parse(bytes, assetID);
        made.conversionState = QStringLiteral("Known groove fields ready") + middleDot + QStringLiteral("original preserved");
    }
}

// Why the picked file cannot be imported, or none. A file that is not JSON at all (another
// kind of file, or one cut short) or too large to read is refused before anything of it is
// kept; JSON a reader does not take (a newer version, say) is kept as its original, with the
// reader's reason in its record. Runs on a worker thread.
std::optional<QString> refusal(const QString& path) {
    // Opened as the store opens it: never a link, a folder, a device or a pipe.
    const common::files::OpenedFile opened = common::files::openRegularFile(path);
    QFile file;
    if (!opened.isOpen() || !file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt; // the store's copy says why, in its own words
    if (opened.size() > ZaveStoreCore::maximumMetadataBytes)
        return ZaveStoreError::importTooLarge().description();
    try {
        common::json::parse(file.read(ZaveStoreCore::maximumMetadataBytes));
    } catch (...) {
        QString reason = common::errorSentence(std::current_exception());
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return QStringLiteral("This file is not a groove, strum pattern or kit (%1), so it was not imported. "
                              "The original file has not been changed.")
            .arg(reason);
    }
    return std::nullopt;
}

} // namespace sessionimports

QCoro::Task<> ZaveSession::preservePWAImport(QString path) {
    using namespace sessionimports;
    if (!documentEditable() || m_importingRhythm)
        co_return;
    m_importingRhythm = true;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;

    // A file that is no JSON is refused before anything of it is kept.
    auto check = [path] { return refusal(path); };
    const std::optional<QString> refused = co_await common::runOn(QThreadPool::globalInstance(), std::move(check));
    if (!self)
        co_return;
    if (refused) {
        setErrorMessage(*refused);
        m_importingRhythm = false;
        co_return;
    }

    std::exception_ptr failure;
    const ZaveAsset asset = co_await importStep(store->importFile(path, ZaveAssetKind::pwaPayload), failure);
    if (!self)
        co_return;
    if (failure) {
        setErrorMessage(common::errorSentence(failure));
        m_importingRhythm = false;
        co_return;
    }
    std::exception_ptr unread;
    const QByteArray bytes = co_await importStep(store->readPayload(asset), unread);
    if (!self)
        co_return;

    m_isRestoring = true;
    std::vector<ZaveAsset> assets = m_assets;
    assets.push_back(asset);
    setAssets(std::move(assets));

    ZaveImportRecord record{common::uuids::make(), asset.id, std::nullopt,
                            common::dates::wholeSeconds(m_clock.now()), QStringLiteral("Original preserved")};
    // The file may have changed since it was tried: what cannot be converted now stays kept,
    // with the reason in its record.
    Converted made;
    try {
        if (unread)
            std::rethrow_exception(unread);
        convert(bytes, path, asset.id, made);
        record.conversionState = made.conversionState;
        if (made.strum) {
            std::vector<ZaveStrumPattern> strums = m_strumLibrary;
            strums.push_back(std::move(*made.strum));
            setStrumLibrary(std::move(strums));
        } else if (made.kit) {
            std::vector<ZaveDrumKit> kits = m_drumKits;
            kits.push_back(std::move(*made.kit));
            setDrumKits(std::move(kits));
        } else if (made.groove) {
            std::vector<ZaveGroove> grooves = m_grooveLibrary;
            grooves.push_back(std::move(*made.groove));
            setGrooveLibrary(std::move(grooves));
        }
    } catch (...) {
        record.conversionState = QStringLiteral("Original preserved") + middleDot + common::errorSentence(std::current_exception());
    }
    record.detectedKind = made.detectedKind;
    std::vector<ZaveImportRecord> imports = m_imports;
    imports.push_back(std::move(record));
    setImports(std::move(imports));
    m_isRestoring = false;

    if (!co_await saveAndAcknowledgeImport(asset.id))
        co_return;
    m_importingRhythm = false;
}

QCoro::Task<bool> ZaveSession::saveAndAcknowledgeImport(QUuid assetID) {
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    co_await saveNow();
    if (!self)
        co_return false;
    if (m_storageState == StorageState::saved) {
        try {
            co_await store->acknowledgeFileImport(assetID);
        } catch (...) {
            // The journal stays; the next start recovers the import.
        }
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> ZaveSession::originalURL(QUuid assetID) {
    const auto it = std::find_if(m_assets.begin(), m_assets.end(), [&](const ZaveAsset& a) { return a.id == assetID; });
    if (it == m_assets.end())
        co_return std::nullopt;
    const ZaveAsset asset = *it;
    QPointer<ZaveSession> self(this);
    std::exception_ptr failure;
    const QString url = co_await sessionimports::importStep(m_store.assetURL(asset), failure);
    if (!self)
        co_return std::nullopt;
    if (failure) {
        setErrorMessage(common::errorSentence(failure));
        co_return std::nullopt;
    }
    co_return url;
}

QCoro::Task<std::optional<QString>> ZaveSession::exportCurrentGroove() {
    if (!documentEditable())
        co_return std::nullopt;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    ZaveGroove groove;
    try {
        groove = m_groove ? *m_groove : ZaveGroove::preserving(m_timeline, m_core.transport.tempoBPM);
    } catch (...) {
        setErrorMessage(common::errorSentence(std::current_exception()));
        co_return std::nullopt;
    }
    // The export carries the tempo the transport plays.
    groove.tempo = m_core.transport.tempoBPM;

    std::optional<QByteArray> original;
    if (groove.originalAssetID) {
        const auto it = std::find_if(m_assets.begin(), m_assets.end(),
                                     [&](const ZaveAsset& a) { return a.id == *groove.originalAssetID; });
        if (it != m_assets.end()) {
            std::exception_ptr unread;
            const QByteArray bytes = co_await sessionimports::importStep(store->readPayload(*it), unread);
            if (!self)
                co_return std::nullopt;
            if (unread) {
                setErrorMessage(common::errorSentence(unread));
                co_return std::nullopt;
            }
            original = bytes;
        }
    }
    QByteArray payload;
    try {
        payload = groove.exportPWA(original);
    } catch (...) {
        setErrorMessage(common::errorSentence(std::current_exception()));
        co_return std::nullopt;
    }
    std::exception_ptr unwritten;
    const QString url = co_await sessionimports::importStep(store->writeJSONExport(payload), unwritten);
    if (!self)
        co_return std::nullopt;
    if (unwritten) {
        setErrorMessage(common::errorSentence(unwritten));
        co_return std::nullopt;
    }
    co_return url;
}

bool ZaveSession::saveCopy(const QString& source, const QString& destination) {
    try {
        common::files::copyAtomically(source, destination);
    } catch (...) {
        setErrorMessage(QStringLiteral("The file could not be saved there: ") + common::errorSentence(std::current_exception())
                        + QStringLiteral(" Your music has not been changed."));
        return false;
    }
    return true;
}
