/*
 * Turns the session's recordings into two lists for QML, active and removed, and forwards each
 * page's actions to the session. Changes come back through signals to refresh(), which rebuilds
 * both lists and emits changed(). Audio files are looked up on request by a coroutine that stores
 * a path or an error under the recording's id. The next refresh shows that result in the row, and
 * saving or naming a copy depends on the stored path.
 */
#include "Veltrane/Recording/screens/ZaveRecordingLibraryModel.h"

#include "Common/Error.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Recording/ZaveRecordingPlayer.h"
#include "Veltrane/Recording/screens/ZaveCaptureModel.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

// Text that is not a UUID gives the null UUID. Because ids are compared and stored as QUuid, the
// letter case of the text does not matter.
QUuid recordingLibraryID(const QString& text) { return QUuid::fromString(text); }

// Rows keep the order of the recording's transcripts. The review text is empty when a transcript
// has no speech coverage, so QML gets a string either way.
QVariantList recordingTranscriptRows(const ZaveRecording& recording) {
    QVariantList rows;
    for (const ZaveTranscript& t : recording.transcripts) {
        QVariantMap row;
        row.insert(QStringLiteral("title"), QStringLiteral("Transcript · ") + ZaveCaptureModel::momentText(t.createdAt));
        row.insert(QStringLiteral("text"), t.text);
        row.insert(QStringLiteral("sourceLine"), QStringLiteral("On-device speech · ") + t.localeIdentifier.value_or(QString()));
        row.insert(QStringLiteral("review"), t.speechCoverage ? t.speechCoverage->reviewMessage() : QString());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The role names are matched by position with the values built in refresh(). Both list models live
// as long as this object and only their contents are replaced, which is what lets their properties
// be CONSTANT.
ZaveRecordingLibraryModel::ZaveRecordingLibraryModel(QObject* parent)
    : SessionViewModel(parent),
      m_recordings(new KeyedListModel({"recordingID", "displayTitle", "detail", "title", "note", "transcripts",
                                       "audioReady", "audioError"},
                                      this)),
      m_removed(new KeyedListModel({"recordingID", "displayTitle"}, this)) {}

void ZaveRecordingLibraryModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::recordingsChanged, this, &ZaveRecordingLibraryModel::refresh);
        watch(s->recorder(), &SessionRecorder::changed, &ZaveRecordingLibraryModel::refresh);
        watch(s->recordingPlayer(), &SessionRecordingPlayer::changed, &ZaveRecordingLibraryModel::refresh);
        // The failure message comes from the engine's own player, not from the session's interface
        // to it, so that player is watched as well when there is one.
        if (auto* engine = qobject_cast<SessionEngineRecordingPlayer*>(s->recordingPlayer()))
            watch(engine->player(), &ZaveRecordingPlayer::changed, &ZaveRecordingLibraryModel::refresh);
    }
    refresh();
}

// A recording with a removal time goes to the removed list, the others to the active one, each in
// the session's order. Without a session both lists become empty.
void ZaveRecordingLibraryModel::refresh() {
    std::vector<KeyedListModel::Row> active;
    std::vector<KeyedListModel::Row> removed;
    if (session())
        for (const ZaveRecording& r : session()->recordings()) {
            const QString id = common::uuids::upper(r.id);
            if (r.removedAt) {
                removed.push_back({id, {id, r.displayTitle()}});
                continue;
            }
            const QString detail = ZaveCaptureModel::momentText(r.createdAt) + QStringLiteral(" · ")
                                   + ZaveDuration::label(r.duration);
            // Audio state is looked up by the QUuid, while the row carries the upper-case text. A
            // recording without an error gets an empty audioError.
            active.push_back({id,
                              {id, r.displayTitle(), detail, r.title, r.note, recordingTranscriptRows(r),
                               m_audio.contains(r.id), m_errors.value(r.id)}});
        }
    m_recordings->apply(std::move(active));
    m_removed->apply(std::move(removed));
    emit changed();
}

// Gives the same upper-case form as the rows' recordingID, so QML can compare the two as text.
// Empty when nothing plays.
QString ZaveRecordingLibraryModel::playingID() const {
    const auto id = session() ? session()->recordingPlayer()->playingID() : std::nullopt;
    return id ? common::uuids::upper(*id) : QString();
}

// Empty without a session, without a message, or when the session's player is not a
// SessionEngineRecordingPlayer.
QString ZaveRecordingLibraryModel::playerMessage() const {
    auto* engine = session() ? qobject_cast<SessionEngineRecordingPlayer*>(session()->recordingPlayer()) : nullptr;
    return engine ? engine->player()->message().value_or(QString()) : QString();
}

bool ZaveRecordingLibraryModel::recorderBusy() const { return session() && session()->recorder()->isBusy(); }

// Passes nullopt in the note's place, so the call carries a new title only; setNote() does the
// reverse.
void ZaveRecordingLibraryModel::setTitle(const QString& id, const QString& title) {
    if (session())
        session()->updateRecording(recordingLibraryID(id), title, std::nullopt);
}

void ZaveRecordingLibraryModel::setNote(const QString& id, const QString& note) {
    if (session())
        session()->updateRecording(recordingLibraryID(id), std::nullopt, note);
}

void ZaveRecordingLibraryModel::play(const QString& id) {
    if (session())
        session()->playRecording(recordingLibraryID(id)); // runs on without the screen
}

void ZaveRecordingLibraryModel::openInAudio(const QString& id) {
    if (session())
        session()->openRecordingInAudio(recordingLibraryID(id));
}

void ZaveRecordingLibraryModel::remove(const QString& id) {
    if (session())
        session()->removeRecording(recordingLibraryID(id));
}

void ZaveRecordingLibraryModel::restore(const QString& id) {
    if (session())
        session()->restoreRecording(recordingLibraryID(id));
}

// The returned task is dropped, and the lookup carries on by itself. Each call starts a new
// lookup, so a recording whose audio failed to resolve can be tried again.
void ZaveRecordingLibraryModel::resolveAudio(const QString& id) {
    if (session())
        resolve(QPointer<ZaveRecordingLibraryModel>(this), QPointer<ZaveSession>(session()), recordingLibraryID(id));
}

// Needs an earlier resolveAudio() that succeeded, and a destination that is a local file.
bool ZaveRecordingLibraryModel::saveAudio(const QString& id, const QUrl& destination) {
    const auto found = m_audio.constFind(recordingLibraryID(id));
    if (!session() || found == m_audio.constEnd() || !destination.isLocalFile())
        return false;
    return session()->saveCopy(*found, destination.toLocalFile());
}

// The extension is what follows the last dot of the resolved path: "take.final.m4a" gives "m4a".
// Before the audio is resolved there is no extension to add.
QString ZaveRecordingLibraryModel::audioFileName(const QString& id) const {
    const QUuid uuid = recordingLibraryID(id);
    QString title;
    if (session())
        for (const ZaveRecording& r : session()->recordings())
            if (r.id == uuid)
                title = r.displayTitle();
    return common::text::readableFileName(title, QStringLiteral("Recording"), QFileInfo(m_audio.value(uuid)).suffix());
}

// Static and given weak pointers, so the page and its model may go while the lookup waits.
QCoro::Task<> ZaveRecordingLibraryModel::resolve(QPointer<ZaveRecordingLibraryModel> self,
                                                 QPointer<ZaveSession> session, QUuid id) {
    QString path;
    std::optional<QString> error;
    try {
        // Reached before the first wait, so the session tested in resolveAudio() is still alive.
        auto lookup = session->recordingURL(id);
        path = co_await std::move(lookup);
    } catch (...) {
        // The sentence is made inside the handler because the current exception is available only
        // there.
        error = common::errorSentence(std::current_exception());
    }
    // The wait may have outlasted the model; its hashes are touched only if it still exists.
    if (!self)
        co_return;
    if (error) {
        self->m_errors.insert(id, *error);
    } else {
        self->m_audio.insert(id, path);
        // A success clears the error of an earlier try, so the row stops showing it.
        self->m_errors.remove(id);
    }
    // The result is kept in this model and not in the session, so no session signal announces it
    // and the rows must be rebuilt here.
    self->refresh();
}
