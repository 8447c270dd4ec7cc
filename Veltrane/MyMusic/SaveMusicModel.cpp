/*
 * Drives a form that saves the session's current music under a name. save() adds a setup to the
 * session and starts finishSaving(), which waits for storage and hands the outcome to
 * saveFinished(). The id in m_pendingID links attempts: it survives a failure, so trying again
 * stores the same setup instead of adding another.
 */
#include "Veltrane/MyMusic/SaveMusicModel.h"

#include "Veltrane/Session/ZaveSession.h"

SaveMusicModel::SaveMusicModel(QObject* parent) : QObject(parent) {}

QObject* SaveMusicModel::sessionObject() const { return m_session.data(); }

void SaveMusicModel::setSession(QObject* object) {
    auto* session = qobject_cast<ZaveSession*>(object);
    // Also avoids connecting twice to one session, which would emit changed() twice per signal.
    if (session == m_session)
        return;
    if (m_session)
        m_session->disconnect(this);
    m_session = session;
    if (session) {
        connect(session, &ZaveSession::didLoadChanged, this, &SaveMusicModel::changed);
        connect(session, &ZaveSession::storageStateChanged, this, &SaveMusicModel::changed);
    }
    emit sessionChanged();
    emit changed();
}

void SaveMusicModel::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    emit changed();
}

QString SaveMusicModel::buttonLabel() const {
    // Tested first because m_pendingID is already set during a first save, which would otherwise
    // read as a retry.
    if (m_saving)
        return QStringLiteral("Saving\u2026");
    if (m_pendingID)
        return QStringLiteral("Retry save");
    return m_didSave ? QStringLiteral("Save new copy") : QStringLiteral("Save music");
}

bool SaveMusicModel::canSave() const {
    return !m_saving && m_session && m_session->didLoad()
           && m_session->storageState() != ZaveSession::StorageState::recoveryRequired && !m_name.trimmed().isEmpty();
}

void SaveMusicModel::save() {
    if (!m_session || !m_session->didLoad() || m_session->storageState() == ZaveSession::StorageState::recoveryRequired)
        return;
    m_saving = true;
    if (!m_pendingID) {
        m_session->saveSetup(m_name);
        const auto& setups = m_session->savedSetups();
        // The setup just added is taken to be the last in the list.
        m_pendingID = setups.empty() ? std::nullopt : std::optional<QUuid>(setups.back().id);
    }
    emit changed();
    finishSaving(QPointer<SaveMusicModel>(this), m_session);
}

// Both pointers are guarded and passed by value, since the model or the session may be destroyed
// while the save is suspended. A session gone by then counts as not saved.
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
        m_message = QString::fromUtf8(notSavedMessage);
    }
    emit changed();
}
