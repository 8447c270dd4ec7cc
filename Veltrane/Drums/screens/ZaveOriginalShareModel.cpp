/*
 * Looks up a stored original through the session, names the copy and writes it out. prepare()
 * starts the asynchronous lookup, resolved() stores its answer in m_url, and saveTo() works only
 * after that. m_request ties an answer to the request that asked for it.
 */
#include "Veltrane/Drums/screens/ZaveOriginalShareModel.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QFileInfo>


namespace originalshare {

// The control may go away while the session looks the file up.
QCoro::Task<> resolve(QPointer<ZaveSession> session, QUuid assetID, QPointer<ZaveOriginalShareModel> model,
                      std::function<void(ZaveOriginalShareModel*, const QString&)> done) {
    if (!session)
        co_return;
    const std::optional<QString> url = co_await session->originalURL(assetID);
    // When the session finds nothing, done() is not called and the model's url stays as it was.
    if (model && url)
        done(model.data(), *url);
}

} // namespace originalshare

void ZaveOriginalShareModel::setAssetID(const QString& id) {
    if (id == m_assetID)
        return;
    m_assetID = id;
    m_url.clear();
    // Makes a lookup still running for the previous asset stale; its answer would otherwise fill
    // m_url again.
    ++m_request;
    emit assetIDChanged();
    emit urlChanged();
    emit fileNameChanged();
}

void ZaveOriginalShareModel::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
    emit fileNameChanged();
}

QString ZaveOriginalShareModel::fileName() const {
    const auto id = common::uuids::parse(m_assetID);
    QString imported;
    // The stored file's extension; one the store would not keep is still the imported file's.
    QString extension = QFileInfo(m_url).suffix();
    if (session() && id)
        for (const ZaveAsset& asset : session()->assets())
            if (asset.id == *id) {
                // For "Take.one.zip" this is "Take.one", and the suffix is "zip".
                imported = QFileInfo(asset.displayName).completeBaseName();
                if (extension.isEmpty())
                    extension = QFileInfo(asset.displayName).suffix();
            }
    // A title of blanks alone counts as none.
    const QString title = common::text::trimmed(m_title).isEmpty() ? imported : m_title;
    return common::text::readableFileName(title, QStringLiteral("Original"),
                                          common::text::readableFileName(extension, QString(), QString()));
}

void ZaveOriginalShareModel::prepare() {
    const auto id = common::uuids::parse(m_assetID);
    if (!session() || !id)
        return;
    // If this is request 4 and a new asset or another prepare() moves the counter to 5, the answer
    // carrying 4 is dropped.
    const quint64 request = ++m_request;
    originalshare::resolve(session(), *id, this, [request](ZaveOriginalShareModel* model, const QString& url) {
        if (model->m_request == request)
            model->resolved(url);
    });
}

void ZaveOriginalShareModel::resolved(const QString& url) {
    m_url = url;
    emit urlChanged();
    emit fileNameChanged();
}

bool ZaveOriginalShareModel::saveTo(const QUrl& destination) {
    if (!session() || m_url.isEmpty() || !destination.isLocalFile())
        return false;
    return session()->saveCopy(m_url, destination.toLocalFile());
}
