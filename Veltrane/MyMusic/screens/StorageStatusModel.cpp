/*
 * Puts the session's storage state into words for the banner and starts the tasks behind its
 * buttons. The model keeps no state of its own: each property is read from the session, and any of
 * the followed signals makes all of them be read again. Button tasks report nothing back directly;
 * their outcome shows through those signals.
 */
#include "Veltrane/MyMusic/screens/StorageStatusModel.h"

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
    // Reached only by a value outside the listed states; a new state needs its own case above.
    return {};
}

// The session outlives a banner that goes away while its task runs.
QCoro::Task<> retryStorage(QPointer<ZaveSession> session) {
    // The pointer is held by value in the task and is empty if the session is gone.
    if (!session)
        co_return;
    if (session->didLoad() && session->storageState() != ZaveSession::StorageState::recoveryRequired)
        co_await session->saveNow();
    else
        co_await session->loadSavedMusic();
}

QCoro::Task<> restoreStorage(QPointer<ZaveSession> session) {
    if (session)
        co_await session->recoverPreviousSave();
}

QCoro::Task<> startEmpty(QPointer<ZaveSession> session) {
    if (session)
        co_await session->startWithEmptyMusic();
}

} // namespace storagestatusmodel

void StorageStatusModel::follow(ZaveSession* session) {
    if (session)
        for (auto signal : {&ZaveSession::storageStateChanged, &ZaveSession::storageMessageChanged,
                            &ZaveSession::hasRecoverableBackupChanged, &ZaveSession::didLoadChanged,
                            &ZaveSession::documentDamagedChanged})
            connect(session, signal, this, &StorageStatusModel::changed);
    emit changed();
}

// Having no session yet reads the same as loading.
QString StorageStatusModel::stateText() const {
    return storagestatusmodel::stateWords(session() ? session()->storageState() : ZaveSession::StorageState::loading);
}

bool StorageStatusModel::hasMessage() const { return session() && session()->storageMessage().has_value(); }

QString StorageStatusModel::message() const { return hasMessage() ? *session()->storageMessage() : QString(); }

// hasMessage comes first because it also proves that there is a session. An ordinary failed save
// on an open document does not offer Restore, even when a backup exists.
bool StorageStatusModel::showsRestore() const {
    return hasMessage() && session()->hasRecoverableBackup()
           && (!session()->didLoad() || session()->storageState() == ZaveSession::StorageState::recoveryRequired);
}

// The task starts at once and is not awaited, so the call returns while the work may still be
// running.
void StorageStatusModel::retry() { storagestatusmodel::retryStorage(session()); }

void StorageStatusModel::restorePreviousSave() { storagestatusmodel::restoreStorage(session()); }

// Excludes showsRestore, so the banner never offers to start empty while a previous save can be
// restored.
bool StorageStatusModel::showsStartEmpty() const {
    return hasMessage() && !showsRestore() && !session()->didLoad() && session()->documentDamaged()
           && session()->storageState() == ZaveSession::StorageState::recoveryRequired;
}

void StorageStatusModel::startWithEmptyMusic() { storagestatusmodel::startEmpty(session()); }
