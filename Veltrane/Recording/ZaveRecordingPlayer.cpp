/*
 * Plays one recording at a time and publishes the id being played, or a message when playing
 * fails. play() first calls stop(), then activates the audio session, starts a new player and only
 * then publishes it. The end of the file, a decode error and events of the audio session all come
 * back to stop(), which drops the player and gives up the session. Player reports are queued and
 * carry a serial, so those of a player already replaced are ignored.
 */
#include "Veltrane/Recording/ZaveRecordingPlayer.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

ZaveRecordingPlayer::ZaveRecordingPlayer(platform::AudioSession* session, std::function<bool()> teacherRecording,
                                         MakePlayer makePlayer, QObject* parent)
    : QObject(parent), m_session(session ? *session : platform::AudioSession::shared()),
      m_teacherRecording(std::move(teacherRecording)), m_makePlayer(std::move(makePlayer)) {
    if (!m_makePlayer)
        m_makePlayer = [session = &m_session](const QString& path) { return platform::FilePlayer::make(*session, path); };

    // Playback stops, without a message, when the sound's way out changes under it.
    using AS = platform::AudioSession;
    // stop() destroys the player, so it runs in a later turn and not inside the session's signal.
    auto stopLater = [this] { QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection); };
    connect(&m_session, &AS::routeChanged, this, [stopLater](AS::RouteChangeReason reason) {
        // play() sets the category itself, and a stop queued in answer to that would end the
        // playback just started.
        if (reason != AS::RouteChangeReason::categoryChange)
            stopLater();
    });
    connect(&m_session, &AS::interruption, this, [stopLater](AS::InterruptionType type) {
        if (type == AS::InterruptionType::began)
            stopLater();
    });
    connect(&m_session, &AS::mediaServicesReset, this, stopLater);
}

ZaveRecordingPlayer::~ZaveRecordingPlayer() { m_player.reset(); }

QVariant ZaveRecordingPlayer::playingIDValue() const {
    return m_playingID ? QVariant(m_playingID->toString(QUuid::WithoutBraces).toUpper()) : QVariant();
}

QVariant ZaveRecordingPlayer::messageValue() const { return m_message ? QVariant(*m_message) : QVariant(); }

void ZaveRecordingPlayer::play(const QString& path, const QUuid& id) {
    stop();
    const QString file = path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path;
    try {
        // While a teacher lesson is recorded, the session keeps the category that the recording
        // relies on.
        if (!teacherRecording())
            m_session.setCategory(platform::AudioSession::Category::playback);
        m_session.setActive(true);
        // Set once setActive() has returned; if that throws, stop() has no session to give up.
        m_ownsAudioSession = true;

        std::unique_ptr<platform::FilePlayer> player = m_makePlayer(file);
        const quint64 serial = ++m_playerSerial;
        const QPointer<ZaveRecordingPlayer> self(this);
        connect(
            player.get(), &platform::FilePlayer::finished, this,
            [self, serial](bool) {
                if (self && self->m_activePlayerID == serial)
                    self->stop();
            },
            Qt::QueuedConnection);
        connect(
            player.get(), &platform::FilePlayer::decodeErrorOccurred, this,
            [self, serial](const QString& description) {
                if (!self || self->m_activePlayerID != serial)
                    return;
                self->stop();
                self->m_message = description.isEmpty() ? QStringLiteral("This recording could not play.") : description;
                emit self->changed();
            },
            Qt::QueuedConnection);
        if (!player->prepareToPlay() || !player->play())
            throw ZaveAudioError::unavailable(QStringLiteral("Playback could not start"));
        // Published only after playback has started. On a failure the local player is destroyed on
        // the way to the handler, and the members never refer to it.
        m_player = std::move(player);
        m_activePlayerID = serial;
        m_playingID = id;
        m_message.reset();
        emit changed();
    } catch (...) {
        const QString description = common::errorSentence(std::current_exception());
        // stop() does not touch m_message, so the new text is set after it and announced by a
        // second changed().
        stop();
        m_message = description;
        emit changed();
    }
}

void ZaveRecordingPlayer::stop() {
    if (m_player)
        m_player->stop();
    m_player.reset();
    m_activePlayerID = 0;
    m_playingID.reset();
    // The session is given up only if play() took it, and only once. During a teacher lesson it
    // stays active, as the recording still needs it.
    if (m_ownsAudioSession) {
        m_ownsAudioSession = false;
        if (!teacherRecording())
            m_session.setActive(false, true);
    }
    emit changed();
}
