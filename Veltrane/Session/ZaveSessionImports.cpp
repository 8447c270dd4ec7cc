// Rhythm material across the app's boundary: an imported file is kept first (asset and
// journal), then converted into a strum pattern, a kit record or a library groove, saved at
// once, and only then is its journal dropped. Exports write the current groove as a payload.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/Files.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Store/ZaveStore.h"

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

// The record's conversion of the kept bytes; appends what it made to the session's lists.
struct Converted {
    std::optional<QString> detectedKind;
    QString conversionState;
};

} // namespace sessionimports

QCoro::Task<> ZaveSession::preservePWAImport(QString path) {
    using namespace sessionimports;
    if (!documentEditable() || m_importingRhythm)
        co_return;
    m_importingRhythm = true;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;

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
    try {
        if (unread)
            std::rethrow_exception(unread);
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
        record.detectedKind = kit ? QStringLiteral("drum-kit")
                              : strum ? QStringLiteral("zto-strum-pattern-v1")
                                      : QStringLiteral("zto-groove");
        if (strum) {
            ZaveStrumPattern pattern = ZaveStrumPattern::parse(bytes, asset.id);
            std::vector<ZaveStrumPattern> strums = m_strumLibrary;
            strums.push_back(std::move(pattern));
            setStrumLibrary(std::move(strums));
            record.conversionState = QStringLiteral("Strum ready") + middleDot + QStringLiteral("original preserved");
        } else if (kit) {
            ZaveDrumKit inspected = ZaveDrumKit::inspect(bytes, asset.id);
            record.conversionState = QStringLiteral("Kit inspected") + middleDot + inspected.status();
            std::vector<ZaveDrumKit> kits = m_drumKits;
            kits.push_back(std::move(inspected));
            setDrumKits(std::move(kits));
        } else {
            ZaveGroove groove = ZaveGroove::parse(bytes, asset.id);
            std::vector<ZaveGroove> grooves = m_grooveLibrary;
            grooves.push_back(std::move(groove));
            setGrooveLibrary(std::move(grooves));
            record.conversionState = QStringLiteral("Known groove fields ready") + middleDot + QStringLiteral("original preserved");
        }
    } catch (...) {
        record.conversionState = QStringLiteral("Original preserved") + middleDot + common::errorSentence(std::current_exception());
    }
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
