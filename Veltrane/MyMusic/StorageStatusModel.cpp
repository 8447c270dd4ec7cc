/*
 * Presents the session's storage state to a status banner and starts its two remedies, retry and
 * restore. The model keeps no copy of the state: getters read the session afresh, and the
 * session's signals are forwarded as changed(). The remedies run as coroutines on a guarded
 * session pointer, independent of the model, and their results come back through those same
 * signals.
 */
#include "Veltrane/MyMusic/StorageStatusModel.h"

#include "Veltrane/Session/ZaveSession.h"

namespace storagestatusmodel {

QString stateWords(ZaveSession::StorageState state) {
    using S = ZaveSession::StorageState;
    switch (state) {
    case S::loading: return QStringLiteral("Opening saved music\u2026");
    case S::saved: return QStringLiteral("Saved on this device");
    case S::saving: return QStringLiteral("Saving\u2026");
    case S::failed: return QStringLiteral("Not saved \u00B7 retry");
    case S::recoveryRequired: return QStringLiteral("Saved music needs attention");
    }
    return {};
}

// The session outlives a banner that goes away while its task runs.
QCoro::Task<> retryStorage(QPointer<ZaveSession> session) {
    if (!session)
        co_return;
    // Once music is loaded and needs no recovery, what is left to retry is a save; otherwise the
    // load is run again.
    if (session->didLoad() && session->storageState() != ZaveSession::StorageState::recoveryRequired)
        co_await session->saveNow();
    else
        co_await session->loadSavedMusic();
}

QCoro::Task<> restoreStorage(QPointer<ZaveSession> session) {
    if (session)
        co_await session->recoverPreviousSave();
}

} // namespace storagestatusmodel

StorageStatusModel::StorageStatusModel(QObject* parent) : QObject(parent) {}

QObject* StorageStatusModel::sessionObject() const { return m_session.data(); }

void StorageStatusModel::setSession(QObject* object) {
    // An object of another type casts to null, which clears the session just as passing null does.
    auto* session = qobject_cast<ZaveSession*>(object);
    if (session == m_session)
        return;
    if (m_session)
        m_session->disconnect(this);
    m_session = session;
    // The loop works because the four signals share one member-pointer type; a signal with a
    // different signature needs its own connect().
    if (session)
        for (auto signal : {&ZaveSession::storageStateChanged, &ZaveSession::storageMessageChanged,
                            &ZaveSession::hasRecoverableBackupChanged, &ZaveSession::didLoadChanged})
            connect(session, signal, this, &StorageStatusModel::changed);
    emit sessionChanged();
    emit changed();
}

// Without a session the text is that of loading, so a banner shown early reads as opening.
QString StorageStatusModel::stateText() const {
    return storagestatusmodel::stateWords(m_session ? m_session->storageState() : ZaveSession::StorageState::loading);
}

bool StorageStatusModel::hasMessage() const { return m_session && m_session->storageMessage().has_value(); }

// hasMessage() covers both dereferences, the session and the optional.
QString StorageStatusModel::message() const { return hasMessage() ? *m_session->storageMessage() : QString(); }

// Restore is offered only while the saved music is not usable. A failed save after a good load
// leaves it hidden, even with a backup present.
bool StorageStatusModel::showsRestore() const {
    return hasMessage() && m_session->hasRecoverableBackup()
           && (!m_session->didLoad() || m_session->storageState() == ZaveSession::StorageState::recoveryRequired);
}

void StorageStatusModel::retry() { storagestatusmodel::retryStorage(m_session); }

void StorageStatusModel::restorePreviousSave() { storagestatusmodel::restoreStorage(m_session); }
