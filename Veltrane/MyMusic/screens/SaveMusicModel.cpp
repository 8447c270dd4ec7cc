/*
 * Adds the current music to the session as a saved setup and follows the save until it succeeds or
 * fails. save adds the entry and starts finishSaving, which waits for the session and reports to
 * saveFinished. m_pendingID links the presses: while it is set, save skips adding and only saves
 * again.
 */
#include "Veltrane/MyMusic/screens/SaveMusicModel.h"

#include "Veltrane/Session/ZaveSession.h"

void SaveMusicModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::didLoadChanged, this, &SaveMusicModel::changed);
        connect(session, &ZaveSession::storageStateChanged, this, &SaveMusicModel::changed);
    }
    emit changed();
}

void SaveMusicModel::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    emit changed();
}

// Saving is tested first, because a pending id is set during the save as well.
QString SaveMusicModel::buttonLabel() const {
    if (m_saving)
        return QStringLiteral("Saving\u2026");
    if (m_pendingID)
        return QStringLiteral("Retry save");
    return m_didSave ? QStringLiteral("Save new copy") : QStringLiteral("Save music");
}

bool SaveMusicModel::canSave() const {
    return !m_saving && session() && session()->didLoad()
           && session()->storageState() != ZaveSession::StorageState::recoveryRequired && !m_name.trimmed().isEmpty();
}

void SaveMusicModel::save() {
    if (!session() || !session()->didLoad() || session()->storageState() == ZaveSession::StorageState::recoveryRequired)
        return;
    m_saving = true;
    if (!m_pendingID) {
        session()->saveSetup(m_name);
        const auto& setups = session()->savedSetups();
        // The entry just added is taken to be the last in the session's list.
        m_pendingID = setups.empty() ? std::nullopt : std::optional<QUuid>(setups.back().id);
    }
    emit changed();
    finishSaving(QPointer<SaveMusicModel>(this), QPointer<ZaveSession>(session()));
}

// Static, with guarded pointers, because the block can be destroyed while the save is awaited; the
// result is then dropped.
QCoro::Task<> SaveMusicModel::finishSaving(QPointer<SaveMusicModel> self, QPointer<ZaveSession> session) {
    co_await session->saveNow();
    if (self)
        self->saveFinished(session && session->storageState() == ZaveSession::StorageState::saved);
}

void SaveMusicModel::saveFinished(bool saved) {
    m_saving = false;
    if (saved) {
        m_message = QStringLiteral("Saved to My Music \u00B7 ") + m_name;
        m_pendingID.reset();
        m_didSave = true;
    } else {
        // m_pendingID is kept here, so the button reads "Retry save".
        m_message = QString::fromUtf8(notSavedMessage);
    }
    emit changed();
}
