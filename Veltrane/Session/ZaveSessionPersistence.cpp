// The debounced, revision-checked save, the start-up load and the recovery of the previous save.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Logging.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QTimer>

#include <coroutine>

namespace {

// Resumes the awaiting coroutine in a later turn of this thread's event loop.
struct LaterTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        QTimer::singleShot(0, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

void ZaveSession::schedulePersistence() {
    if (!m_didLoad || m_storageState == StorageState::recoveryRequired || m_isRestoring)
        return;
    // Equal apart from the time stamp to what was last handed to the store: nothing to write.
    // While a save waits in the debounce the comparison would be with an older state, so the
    // edit simply joins it.
    if (!m_savePending && m_lastScheduledDocument && matchesDocument(*m_lastScheduledDocument))
        return;
    m_savePending = true;
    const quint64 revision = ++m_revision;
    const quint64 request = ++m_persistenceRequest; // supersedes the pending save
    setStorageState(StorageState::saving);
    debouncedSave(QPointer<ZaveSession>(this), &m_clock, request, revision);
}

QCoro::Task<> ZaveSession::debouncedSave(QPointer<ZaveSession> session, common::Clock* clock, quint64 request,
                                         quint64 revision) {
    co_await clock->sleep(persistenceDelay);
    // A newer request or saveNow() cancelled this one: it never reaches the store.
    if (!session || session->m_persistenceRequest != request)
        co_return;
    session->m_savePending = false;
    auto document = std::make_shared<const ZaveDocument>(session->snapshot());
    session->m_lastScheduledDocument = document;
    co_await persist(session, &session->m_store, std::move(document), revision);
}

QCoro::Task<> ZaveSession::persist(QPointer<ZaveSession> session, ZaveStore* store,
                                   std::shared_ptr<const ZaveDocument> document, quint64 revision) {
    std::exception_ptr failure;
    try {
        co_await store->save(*document, revision);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the newest save may change what the user sees.
    if (!session || session->m_revision != revision)
        co_return;
    if (failure) {
        const QString text = common::errorSentence(failure);
        qCWarning(lcSession) << "save failed:" << text;
        session->setStorageState(StorageState::failed);
        session->setStorageMessage(text);
    } else {
        session->setStorageState(StorageState::saved);
        session->setStorageMessage(std::nullopt);
    }
}

QCoro::Task<> ZaveSession::saveNow() {
    if (!m_didLoad || m_storageState == StorageState::recoveryRequired)
        co_return;
    ++m_persistenceRequest;
    m_savePending = false;
    const quint64 revision = ++m_revision;
    auto document = std::make_shared<const ZaveDocument>(snapshot());
    m_lastScheduledDocument = document;
    setStorageState(StorageState::saving);
    co_await persist(QPointer<ZaveSession>(this), &m_store, std::move(document), revision);
}

void ZaveSession::loadFailed(StorageState state, const QString& message) {
    setStorageState(state);
    setStorageMessage(message);
}

QCoro::Task<> ZaveSession::loadSavedMusic() {
    if (m_didLoad)
        co_return;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    setStorageState(StorageState::loading);

    std::optional<ZaveStoreLoad> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await store->load();
    } catch (...) {
        failure = std::current_exception();
    }
    // A load that had finished before it was awaited would go on inside the caller (the
    // window's start): the rest always runs from the event loop.
    const LaterTurn laterTurn;
    co_await laterTurn;
    if (!self)
        co_return;
    if (!failure && loaded->document) {
        try {
            apply(*loaded->document);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // The damaged file stays as it is: nothing is saved until a recovery succeeds.
        loadFailed(StorageState::recoveryRequired, common::errorSentence(failure));
        const bool backup = co_await store->hasRecoverableBackup();
        if (!self)
            co_return;
        setHasRecoverableBackup(backup);
        const bool damaged = co_await store->isDocumentDamaged();
        if (self)
            setDocumentDamaged(damaged);
        co_return;
    }

    try {
        co_await store->clearAbandonedSeparationWork();
    } catch (...) {
        // Leftover scratch folders never stop the load.
    }
    if (!self)
        co_return;
    m_didLoad = true;
    emit didLoadChanged();
    setDocumentDamaged(false);
    syncAudioConfiguration();
    setStorageMessage(std::nullopt);
    setHasRecoverableBackup(loaded->hasRecoverableBackup);
    setStorageState(StorageState::saved);
    if (!loaded->document) {
        // First start: the state on screen becomes the first saved document.
        co_await saveNow();
        if (!self)
            co_return;
    } else {
        m_lastScheduledDocument = std::make_shared<const ZaveDocument>(snapshot());
    }
    co_await runStartupRecoveries();
}

QCoro::Task<> ZaveSession::startWithEmptyMusic() {
    if (m_didLoad || !m_documentDamaged)
        co_return;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    try {
        co_await store->keepDamagedDocument();
    } catch (...) {
        if (self)
            loadFailed(StorageState::recoveryRequired, common::errorSentence(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    setDocumentDamaged(false);
    // Nothing is at zave.json now: the load starts as a first start does.
    co_await loadSavedMusic();
}

QCoro::Task<> ZaveSession::recoverPreviousSave() {
    if (!m_hasRecoverableBackup)
        co_return;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;
    ++m_persistenceRequest;
    m_savePending = false;

    std::exception_ptr failure;
    std::optional<ZaveDocument> restored;
    try {
        restored = co_await store->restorePreviousSave();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        try {
            apply(*restored);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        loadFailed(StorageState::recoveryRequired, common::errorSentence(failure));
        co_return;
    }
    if (!m_didLoad) {
        m_didLoad = true;
        emit didLoadChanged();
    }
    setDocumentDamaged(false);
    syncAudioConfiguration();
    setStorageMessage(std::nullopt);
    setStorageState(StorageState::saved);
    m_lastScheduledDocument = std::make_shared<const ZaveDocument>(snapshot());
    co_await runStartupRecoveries();
}

QCoro::Task<> ZaveSession::runStartupRecoveries() {
    QPointer<ZaveSession> self(this);
    co_await refreshRecoverableCaptures();
    if (!self)
        co_return;
    co_await recoverFileImports();
    if (!self)
        co_return;
    co_await recoverAudioImports();
    if (!self)
        co_return;
    co_await refreshPreviouslyUnsupportedKits();
    if (!self)
        co_return;
    // The selected imported kit and the guitar recordings are decoded and handed to the audio
    // engine in the background.
    if (m_activeDrumKitID)
        useKit(m_activeDrumKitID);
    prepareGuitarRecordings();
}
