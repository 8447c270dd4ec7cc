/*
 * Answers the audio page's questions straight from the session, so the one piece of state kept
 * here is the last seen id of the selected project. Most session signals are passed on as one
 * general change signal, after which bindings read the getters again. The library signal takes a
 * longer path that also compares the selected id with the remembered one. With no session the
 * getters fall back to neutral answers and the actions do nothing.
 */
#include "Veltrane/AudioLibrary/screens/ZaveAudioWorkspaceModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

ZaveAudioWorkspaceModel::ZaveAudioWorkspaceModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveAudioWorkspaceModel::follow(ZaveSession* s) {
    // A null session skips the connections but still reaches the refresh below, so bindings drop
    // what they read from the previous session.
    if (s) {
        for (auto signal : {&ZaveSession::isImportingAudioChanged, &ZaveSession::isSeparatingAudioChanged,
                            &ZaveSession::audioImportProgressChanged, &ZaveSession::audioImportMessageChanged,
                            &ZaveSession::didLoadChanged, &ZaveSession::storageStateChanged,
                            &ZaveSession::storageMessageChanged})
            connect(s, signal, this, &ZaveAudioWorkspaceModel::changed);
        // A library change can also move the selection, so it needs the comparing slot rather than
        // the plain signal.
        connect(s, &ZaveSession::audioLibraryChanged, this, &ZaveAudioWorkspaceModel::libraryChanged);
    }
    libraryChanged();
}

void ZaveAudioWorkspaceModel::libraryChanged() {
    const QString selected = selectedProjectID();
    const bool moved = selected != m_selected;
    // Stored before either signal goes out, so a handler that leads back into this method compares
    // against the new id and does not report the same move twice.
    m_selected = selected;
    emit changed();
    if (moved)
        emit selectedProjectChanged();
}

bool ZaveAudioWorkspaceModel::busy() const {
    // No session counts as busy, which keeps import and new projects from being offered while
    // nothing could carry them out.
    if (!session())
        return true;
    return session()->isImportingAudio() || session()->isSeparatingAudio() || !session()->didLoad()
           || session()->storageState() == ZaveSession::StorageState::recoveryRequired;
}

bool ZaveAudioWorkspaceModel::isImporting() const { return session() && session()->isImportingAudio(); }

bool ZaveAudioWorkspaceModel::isSeparating() const { return session() && session()->isSeparatingAudio(); }

double ZaveAudioWorkspaceModel::progress() const { return session() ? session()->audioImportProgress() : 0; }

bool ZaveAudioWorkspaceModel::hasStatus() const { return session() && session()->audioImportMessage().has_value(); }

// Gives an empty string both for no message and for an empty one; hasStatus tells the two apart.
QString ZaveAudioWorkspaceModel::status() const {
    return session() ? session()->audioImportMessage().value_or(QString()) : QString();
}

bool ZaveAudioWorkspaceModel::hasStorageMessage() const { return session() && session()->storageMessage().has_value(); }

bool ZaveAudioWorkspaceModel::hasSelectedProject() const {
    return session() && session()->selectedAudioProject().has_value();
}

QString ZaveAudioWorkspaceModel::selectedProjectID() const {
    const auto project = session() ? session()->selectedAudioProject() : std::nullopt;
    return project ? common::uuids::upper(project->id) : QString();
}

bool ZaveAudioWorkspaceModel::showsSplit() const {
    if (!session())
        return false;
    const auto& items = session()->audioLibrary().items;
    // A recording counts once it has info and is not removed, so a library holding one removed
    // item shows the section only while a separation runs.
    return session()->isSeparatingAudio()
           || std::any_of(items.begin(), items.end(), [](const ZaveAudioItem& i) { return i.info && !i.removedAt; });
}

void ZaveAudioWorkspaceModel::importFiles(const QList<QUrl>& files) {
    if (!session())
        return;
    QStringList paths;
    for (const QUrl& url : files)
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    session()->importAudio(paths);
}

void ZaveAudioWorkspaceModel::cancelImport() {
    if (session())
        session()->cancelAudioImport();
}

void ZaveAudioWorkspaceModel::openProject(const QString& projectID) {
    if (session())
        session()->selectAudioProject(QUuid::fromString(projectID));
}

void ZaveAudioWorkspaceModel::newProject() {
    if (session())
        session()->newAudioProject(std::nullopt);
}

void ZaveAudioWorkspaceModel::choiceFailed(const QString& reason) {
    if (session())
        session()->setAudioImportMessage(reason);
}
