/*
 * Takes a document from a stored asset to readable pages. load closes whatever was open, waits for
 * the store's path and opens the file, which ends in failed, in locked, or in finishOpening;
 * unlock reaches finishOpening too, once the password works. The setters emit only on a real
 * change, and close returns everything to idle while making any load still waiting give up.
 */
#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"

#include "Common/Error.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QPointer>
#include <QThread>

#include <algorithm>

const QString ZavePDFReaderModel::missingCopyText = QStringLiteral(
    "Veltrane\u2019s PDF copy is missing. Import it again from your computer. Your source PDF and other music have not been changed.");
const QString ZavePDFReaderModel::unreadableText = QStringLiteral(
    "This PDF could not be read. It may be damaged or not a PDF. The imported copy and your original are unchanged.");
const QString ZavePDFReaderModel::noPagesText =
    QStringLiteral("This PDF has no readable pages. The imported copy and your original are unchanged.");
const QString ZavePDFReaderModel::wrongPasswordText =
    QStringLiteral("That password did not open this PDF. Try again; the file is unchanged.");

namespace {

// The renderer may hold the last reference on its worker thread: the document then goes on
// the thread it lives on.
std::shared_ptr<QPdfDocument> makeDocument() {
    return std::shared_ptr<QPdfDocument>(new QPdfDocument, [](QPdfDocument* d) {
        if (QThread::currentThread() == d->thread())
            delete d;
        else
            d->deleteLater();
    });
}

} // namespace

ZavePDFReaderModel::ZavePDFReaderModel(QObject* parent) : QObject(parent) {}

ZavePDFReaderModel::~ZavePDFReaderModel() = default;

QString ZavePDFReaderModel::stateName() const {
    switch (m_state.kind) {
    case Kind::idle: return QStringLiteral("idle");
    case Kind::loading: return QStringLiteral("loading");
    case Kind::locked: return QStringLiteral("locked");
    case Kind::ready: return QStringLiteral("ready");
    case Kind::failed: return QStringLiteral("failed");
    }
    return QString();
}

// Depends on both the state and the document, so setState and setDocument each compare it before
// and after their change. While loading it stays 0, and the count is announced only when the state
// turns ready.
int ZavePDFReaderModel::pageCount() const {
    return m_state.kind == Kind::ready && m_document ? std::max(0, m_document->pageCount()) : 0;
}

void ZavePDFReaderModel::setPageIndex(int page) {
    if (m_pageIndex == page)
        return;
    m_pageIndex = page;
    emit pageIndexChanged();
}

void ZavePDFReaderModel::setAutoScrolling(bool on) {
    if (m_isAutoScrolling == on)
        return;
    m_isAutoScrolling = on;
    emit isAutoScrollingChanged();
}

void ZavePDFReaderModel::setState(State state) {
    if (m_state == state)
        return;
    const int countBefore = pageCount();
    m_state = std::move(state);
    emit stateChanged();
    if (pageCount() != countBefore)
        emit pageCountChanged();
}

void ZavePDFReaderModel::setDocument(std::shared_ptr<QPdfDocument> document) {
    if (m_document == document)
        return;
    const int countBefore = pageCount();
    m_document = std::move(document);
    emit documentChanged();
    if (pageCount() != countBefore)
        emit pageCountChanged();
}

void ZavePDFReaderModel::setPasswordError(std::optional<QString> error) {
    if (m_passwordError == error)
        return;
    m_passwordError = std::move(error);
    emit passwordErrorChanged();
}

QVariant ZavePDFReaderModel::passwordErrorValue() const {
    return m_passwordError ? QVariant(*m_passwordError) : QVariant();
}

// A fresh ID marks each request as new, so asking twice for page 5 gives two distinct requests
// although the number is the same.
void ZavePDFReaderModel::request(int page) {
    m_requestedPage = page;
    m_pageRequestID = QUuid::createUuid();
    emit pageRequestChanged();
}

QCoro::Task<> ZavePDFReaderModel::load(ZaveAsset asset, ZaveChart chart, ZaveStore& store, bool force) {
    // A failed document is not kept here, so opening the same asset again retries even without
    // force.
    if (!force && m_loadedAssetID == asset.id && (m_state.kind == Kind::ready || m_state.kind == Kind::locked))
        co_return;
    close();
    // Read after close, which has just replaced the ID; a token taken earlier would never match
    // below.
    const QUuid token = m_loadID;
    setState({Kind::loading, {}});
    QPointer<ZavePDFReaderModel> self(this);

    QString path;
    std::exception_ptr failure;
    try {
        path = co_await store.assetURL(asset);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may have been destroyed during the wait, so self is tested before any member is
    // read. Nothing after this point suspends, so one check is enough.
    if (!self || m_loadID != token)
        co_return; // a newer opening or a close owns the state
    if (failure) {
        QString text = common::errorSentence(failure);
        // Rethrown only to learn its type: a missing asset gets its own sentence, and any other
        // error keeps the general one.
        try {
            std::rethrow_exception(failure);
        } catch (const ZaveStoreError& e) {
            if (e.kind() == ZaveStoreError::Kind::missingAsset)
                text = missingCopyText;
        } catch (...) {
        }
        setState({Kind::failed, text});
        co_return;
    }

    auto document = makeDocument();
    const QPdfDocument::Error opened = document->load(path);
    // A wrong or absent password is not a failure here; the document is kept so that unlock can
    // load it again.
    if (opened != QPdfDocument::Error::None && opened != QPdfDocument::Error::IncorrectPassword) {
        setState({Kind::failed, unreadableText});
        co_return;
    }
    // Kept for unlock, which has to load the same file a second time.
    m_documentPath = path;
    setDocument(std::move(document));
    m_loadedAssetID = asset.id;
    if (opened == QPdfDocument::Error::IncorrectPassword)
        setState({Kind::locked, {}});
    else
        finishOpening(chart);
}

void ZavePDFReaderModel::finishOpening(const ZaveChart& chart) {
    // A document counts as readable only if it has a page and the first page has a real size.
    if (!m_document || m_document->pageCount() <= 0 || !m_document->pagePointSize(0).isValid()
        || m_document->pagePointSize(0).isEmpty()) {
        setState({Kind::failed, noPagesText});
        return;
    }
    // Ready must come first, since pageCount reports 0 in any other state and goToPage refuses to
    // act.
    setState({Kind::ready, {}});
    const qint64 remembered = std::max<qint64>(chart.pageIndex, 0);
    // Clamped to the pages that exist: with 10 pages, a remembered 12 opens page 9 and a
    // remembered -3 opens page 0.
    setPageIndex(static_cast<int>(std::min<qint64>(m_document->pageCount() - 1, remembered)));
    request(m_pageIndex);
}

void ZavePDFReaderModel::unlock(const QString& password, const ZaveChart& chart) {
    if (m_state.kind != Kind::locked || !m_document)
        return;
    m_document->setPassword(password);
    // The password takes effect only through a new load. On failure the state stays locked, so the
    // user can try again.
    if (m_document->load(m_documentPath) != QPdfDocument::Error::None) {
        setPasswordError(wrongPasswordText);
        return;
    }
    setPasswordError(std::nullopt);
    // Emitted directly because the pointer is unchanged, and setDocument would return without a
    // signal.
    emit documentChanged(); // the same object now shows its pages
    finishOpening(chart);
}

void ZavePDFReaderModel::goToPage(int page) {
    if (m_state.kind != Kind::ready || page < 0 || page >= pageCount())
        return;
    // Auto-scroll stops before the jump is requested. The page index is not touched here, only the
    // request.
    setAutoScrolling(false);
    request(page);
}

void ZavePDFReaderModel::close() {
    // Replacing the ID first makes a load that is still suspended see a mismatch and leave the
    // state alone.
    m_loadID = QUuid::createUuid();
    m_loadedAssetID.reset();
    setAutoScrolling(false);
    // Dropped while the state may still be ready, so pageCount falls to 0 and is announced here;
    // the later change to idle finds it already 0. A render job holding its own reference keeps
    // the document alive until it ends.
    setDocument(nullptr);
    m_documentPath.clear();
    setPasswordError(std::nullopt);
    setPageIndex(0);
    setState({Kind::idle, {}});
}
