/*
 * Shows the session's recorder state to the capture controls and passes their actions back to the
 * session. Signals from the session, its recorder and its transcriber lead to refresh(), which
 * rebuilds the rows of interrupted takes and emits one changed(); the other getters read the
 * session or recorder afresh on each call. Recovery and the search for a take's audio are
 * coroutines that may outlive the model, so they hold weak pointers and test them after waiting.
 * What they learn is kept in sets and hashes keyed by the upper-case capture id, and refresh()
 * reads those to fill the rows.
 */
#include "Veltrane/Recording/screens/ZaveCaptureModel.h"

#include "Common/Clock.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QFileInfo>
#include <QLocale>

// close() hands this text to the recorder as the reason for the stop, while stop() gives no
// reason.
const QString ZaveCaptureModel::closedReason = QStringLiteral("Recording stopped when the recorder was closed.");

namespace {

// The names are the strings the state property promises to QML, so a change here must be matched
// there. The switch has no default; the return after it covers a value outside the enum.
QString captureStateName(SessionRecorder::State state) {
    switch (state) {
    case SessionRecorder::State::idle: return QStringLiteral("idle");
    case SessionRecorder::State::requestingPermission: return QStringLiteral("requestingPermission");
    case SessionRecorder::State::preparing: return QStringLiteral("preparing");
    case SessionRecorder::State::recording: return QStringLiteral("recording");
    case SessionRecorder::State::stopping: return QStringLiteral("stopping");
    case SessionRecorder::State::saving: return QStringLiteral("saving");
    case SessionRecorder::State::saved: return QStringLiteral("saved");
    case SessionRecorder::State::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

// Two-way choice: whatever is not appAudio reads as "microphone". The getters below compare
// against these exact strings.
QString captureSourceRaw(ZaveRecordingSource source) {
    return source == ZaveRecordingSource::appAudio ? QStringLiteral("appAudio") : QStringLiteral("microphone");
}

} // namespace

// The role names are matched by position with the values refresh() puts in each row, so both lists
// must change together. The list model is a child of this object and is deleted with it.
ZaveCaptureModel::ZaveCaptureModel(QObject* parent)
    : SessionViewModel(parent), m_recoverable(new KeyedListModel({"captureID", "createdText", "recovering", "audioReady"}, this)) {}

// The locale is fixed to English so that month names do not follow the system language. The hour
// is on the 24-hour clock, and a day below 10 has no leading zero.
QString ZaveCaptureModel::momentText(const QDateTime& moment) {
    return QLocale(QLocale::English).toString(moment.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

// Setting the same id again emits nothing, so a binding that writes the value back does not cause
// another round of updates.
void ZaveCaptureModel::setLessonID(const QString& id) {
    if (id == m_lessonID)
        return;
    m_lessonID = id;
    emit changed();
}

// Null without a session, and also when the session's recorder is not a SessionEngineRecorder.
// Callers must therefore test the result, and each getter has its own fallback.
ZaveRecorder* ZaveCaptureModel::recorder() const {
    auto* engine = session() ? qobject_cast<SessionEngineRecorder*>(session()->recorder()) : nullptr;
    return engine ? engine->recorder() : nullptr;
}

void ZaveCaptureModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::recoverableCapturesChanged, this, &ZaveCaptureModel::refresh);
        connect(s, &ZaveSession::recordingMessageChanged, this, &ZaveCaptureModel::refresh);
        connect(s, &ZaveSession::didLoadChanged, this, &ZaveCaptureModel::refresh);
        connect(s, &ZaveSession::storageStateChanged, this, &ZaveCaptureModel::refresh);
        coreslice::follow(this, s, coreslice::playingParts, [this] { refresh(); });
        connect(s, &ZaveSession::enginesChanged, this, &ZaveCaptureModel::refresh);
        watch(s->recorder(), &SessionRecorder::changed, &ZaveCaptureModel::refresh);
        watch(s->transcriber(), &SessionTranscriber::changed, &ZaveCaptureModel::refresh);
        // recorder() goes through session(), not through s, so this line relies on session()
        // already returning the new session when follow() runs.
        watch(recorder(), &ZaveRecorder::changed, &ZaveCaptureModel::refresh);
    }
    // Runs for a null session too, which empties the rows and tells QML to read the fallback
    // values.
    refresh();
}

void ZaveCaptureModel::refresh() {
    std::vector<KeyedListModel::Row> rows;
    QStringList unseen;
    if (session())
        for (const ZaveCaptureManifest& manifest : session()->recoverableCaptures()) {
            const QString id = common::uuids::upper(manifest.id);
            // The id appears twice: first as the key of the row, then as the captureID value. The
            // other values follow the order of the role names in the constructor.
            rows.push_back({id, {id, momentText(manifest.createdAt), m_recovering.contains(id), m_captureAudio.contains(id)}});
            // Only a new row starts a lookup: the recorder refreshes many times a second, which
            // would use up the retries before the take's file is in place.
            if (!m_lookups.contains(id))
                unseen.append(id);
        }
    m_recoverable->apply(std::move(rows));
    emit changed();
    // After the rows are in place: a lookup that answers at once refreshes them again, and
    // must not be overwritten by the rows made before it answered.
    for (const QString& id : unseen)
        lookForCaptureAudio(id);
}

QString ZaveCaptureModel::state() const {
    return session() ? captureStateName(session()->recorder()->state()) : QStringLiteral("idle");
}

bool ZaveCaptureModel::busy() const { return session() && session()->recorder()->isBusy(); }

QString ZaveCaptureModel::status() const {
    if (ZaveRecorder* r = recorder())
        return r->status();
    return QStringLiteral("Ready");
}

double ZaveCaptureModel::inputLevel() const { return recorder() ? recorder()->inputLevel() : 0.0; }

QString ZaveCaptureModel::selectedSource() const {
    return captureSourceRaw(recorder() ? recorder()->selectedSource() : ZaveRecordingSource::microphone);
}

QString ZaveCaptureModel::source() const {
    return captureSourceRaw(recorder() ? recorder()->source() : ZaveRecordingSource::microphone);
}

QString ZaveCaptureModel::sourceExplanation() const {
    return selectedSource() == QLatin1String("appAudio")
               ? QStringLiteral("Captures Veltrane\u2019s backing and on-screen instruments directly. No microphone.")
               : QStringLiteral("Captures your microphone while the backing keeps playing. With headphones, the "
                                "backing is heard but isn\u2019t saved in this take.");
}

QString ZaveCaptureModel::sourceLine() const {
    const QString name = source() == QLatin1String("appAudio") ? QStringLiteral("App audio") : QStringLiteral("Microphone");
    return name + QStringLiteral(" · ") + (recorder() ? recorder()->inputName() : QString());
}

QString ZaveCaptureModel::meterLabel() const {
    return source() == QLatin1String("appAudio") ? QStringLiteral("App audio level") : QStringLiteral("Microphone level");
}

// The fraction is cut off, not rounded: a level of 0.456 becomes 45.6 and reads "45 percent".
QString ZaveCaptureModel::meterValue() const {
    return QString::number(qint64(inputLevel() * 100)) + QStringLiteral(" percent");
}

QString ZaveCaptureModel::stopReason() const {
    return recorder() ? recorder()->stopReason().value_or(QString()) : QString();
}

QString ZaveCaptureModel::recordingMessage() const {
    return session() ? session()->recordingMessage().value_or(QString()) : QString();
}

// The null test comes first because the other conditions use the session. Recording needs both the
// recorder and the transcriber to be free, a finished load, and storage that does not require
// recovery.
bool ZaveCaptureModel::canRecord() const {
    ZaveSession* s = session();
    return s && !s->recorder()->isBusy() && !s->transcriber()->isBusy() && s->didLoad()
           && s->storageState() != ZaveSession::StorageState::recoveryRequired;
}

bool ZaveCaptureModel::canRetry() const { return canRecord() && recorder() && recorder()->endedBySystem(); }

bool ZaveCaptureModel::backingRunning() const { return session() && session()->isTransportRunning(); }

// Ignored while the recorder is busy, so the choice cannot change under a running take. Text other
// than "appAudio" selects the microphone.
void ZaveCaptureModel::chooseSource(const QString& raw) {
    if (ZaveRecorder* r = recorder(); r && !r->isBusy())
        r->setSelectedSource(raw == QLatin1String("appAudio") ? ZaveRecordingSource::appAudio
                                                               : ZaveRecordingSource::microphone);
}

void ZaveCaptureModel::record(const QString& title, const QString& note) {
    if (!session())
        return;
    // An empty lesson id means an idea take and is passed as nullopt. Other text must be a valid
    // UUID, since setLessonID() stores it unchecked.
    const std::optional<QUuid> lesson =
        m_lessonID.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(m_lessonID));
    const ZaveRecordingSource source = recorder() ? recorder()->selectedSource() : ZaveRecordingSource::microphone;
    // Not bound to the screen: the take's start runs to its end even when the screen goes.
    session()->beginRecording(lesson, title, note, source);
}

void ZaveCaptureModel::stop() {
    if (session())
        session()->recorder()->stop(std::nullopt);
}

void ZaveCaptureModel::close() {
    if (session())
        session()->recorder()->stop(closedReason);
}

void ZaveCaptureModel::toggleBacking() {
    if (!session())
        return;
    if (session()->isTransportRunning())
        session()->stopBacking();
    else
        session()->play(false);
}

// Text that names no tool gives an empty optional, and nothing is opened.
void ZaveCaptureModel::openTool(const QString& raw) {
    if (const auto tool = zavetools::fromRawValue(raw); tool && session())
        session()->presentTool(*tool);
}

// Static, with its parameters taken by value: the coroutine keeps its own copy of the manifest and
// id, because the model and the session's list may change or go while it waits.
QCoro::Task<> ZaveCaptureModel::recoverThenClear(QPointer<ZaveCaptureModel> self, QPointer<ZaveSession> session,
                                                ZaveCaptureManifest manifest, QString captureID) {
    // Not bound to the screen: the recovery runs to its end even when the row goes.
    if (session) {
        auto recovering = session->recoverRecording(manifest);
        co_await std::move(recovering);
    }
    // The model may have been destroyed during the wait, so it is tested before its members are
    // touched.
    if (!self)
        co_return;
    self->m_recovering.remove(captureID);
    self->refresh();
}

// Refuses a second recovery of the same take and one begun while the recorder is busy. The id must
// be in the upper-case form the rows carry, as it is compared as text.
void ZaveCaptureModel::recover(const QString& captureID) {
    if (!session() || m_recovering.contains(captureID) || session()->recorder()->isBusy())
        return;
    for (const ZaveCaptureManifest& manifest : session()->recoverableCaptures()) {
        if (common::uuids::upper(manifest.id) != captureID)
            continue;
        // Marked before the coroutine starts, because a QCoro task runs at once up to its first
        // wait. If it finished straight away, a mark set afterwards would never be removed and the
        // row would stay in recovery.
        m_recovering.insert(captureID);
        refresh();
        recoverThenClear(QPointer<ZaveCaptureModel>(this), QPointer<ZaveSession>(session()), manifest, captureID);
        // Leaves the loop at once, as the recovery just started may already have changed the
        // captures.
        return;
    }
}

// Works only once a lookup has stored the take's path, which is when the row's audioReady is true,
// and only for a local destination.
bool ZaveCaptureModel::saveCapturedAudio(const QString& captureID, const QUrl& destination) {
    const auto found = m_captureAudio.constFind(captureID);
    if (!session() || found == m_captureAudio.constEnd() || !destination.isLocalFile())
        return false;
    return session()->saveCopy(*found, destination.toLocalFile());
}

// A title of spaces counts as none: a lesson take is then called "Lesson Wrap-up" and another take
// "Idea". The extension is taken from the path found by the lookup, so a file ending in ".m4a"
// gives "m4a".
QString ZaveCaptureModel::capturedAudioFileName(const QString& captureID) const {
    QString title = QStringLiteral("Idea");
    if (session())
        for (const ZaveCaptureManifest& manifest : session()->recoverableCaptures())
            if (common::uuids::upper(manifest.id) == captureID)
                title = !common::text::trimmed(manifest.title).isEmpty() ? manifest.title
                        : manifest.purpose == ZaveRecordingPurpose::lesson ? QStringLiteral("Lesson Wrap-up")
                                                                            : QStringLiteral("Idea");
    return common::text::readableFileName(title, QStringLiteral("Idea"), QFileInfo(m_captureAudio.value(captureID)).suffix());
}

// The take's file may still be moving into place when its row first appears: a lookup that
// finds nothing is tried again a little later, a few times.
void ZaveCaptureModel::lookForCaptureAudio(const QString& captureID) {
    // With 250 ms after each miss, 20 tries cover nearly 5 seconds plus the time of the lookups
    // themselves. The count is not reset, so a take that has used up its tries is not looked for
    // again by this model.
    constexpr int attempts = 20;
    if (!session() || m_captureAudio.contains(captureID) || m_lookingFor.contains(captureID)
        || m_lookups.value(captureID) >= attempts)
        return;
    // Both marks are set before the coroutine starts, since it may finish at once. The count also
    // tells refresh() that this id is no longer new.
    m_lookingFor.insert(captureID);
    m_lookups[captureID] += 1;
    findCaptureAudio(QPointer<ZaveCaptureModel>(this), QPointer<ZaveSession>(session()), QUuid::fromString(captureID));
}

QCoro::Task<> ZaveCaptureModel::findCaptureAudio(QPointer<ZaveCaptureModel> self, QPointer<ZaveSession> session,
                                                 QUuid captureID) {
    QString path;
    try {
        // Runs before the first wait, so the session that lookForCaptureAudio() has just tested is
        // still there.
        auto lookup = session->store().captureAudioURL(captureID);
        path = co_await std::move(lookup);
    } catch (...) {
        path.clear(); // no audio to offer yet; the row stays without a share link
    }
    if (!self)
        co_return;
    const QString id = common::uuids::upper(captureID);
    // Must come before the retry below, which would otherwise be refused as a lookup still under
    // way.
    self->m_lookingFor.remove(id);
    // A path alone is not enough: until a regular file exists there, the try counts as a miss.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        co_await common::Clock::shared().sleep(std::chrono::milliseconds(250));
        // Tested again because the sleep is a second wait during which the model can go.
        if (self)
            self->lookForCaptureAudio(id);
        co_return;
    }
    // Stored before the refresh, which reads this hash to set audioReady on the row.
    self->m_captureAudio.insert(id, path);
    self->refresh();
}
