#pragma once

// The player of saved takes: one at a time, from its audio file, through the platform's file
// player (an output stream of its own, outside the app's mix). It publishes which take plays
// and why the last playback failed. While a teacher lesson is being recorded it leaves the
// audio session's category alone and never gives the session up.
//
// Lives on the main thread; the file player's reports and the audio session's events hop here,
// and a report of a player that has since been replaced does nothing.

#include "Veltrane/Platform/FilePlayer.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class AudioSession;
}

class ZaveRecordingPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant playingID READ playingIDValue NOTIFY changed)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY changed)

public:
    using MakePlayer = std::function<std::unique_ptr<platform::FilePlayer>(const QString& path)>;

    // `session`: the audio session (the process's shared one when null); `teacherRecording`:
    // whether a teacher lesson is being recorded; `makePlayer`: the platform's file player
    // unless a test gives its own.
    explicit ZaveRecordingPlayer(platform::AudioSession* session = nullptr, std::function<bool()> teacherRecording = {},
                                 MakePlayer makePlayer = {}, QObject* parent = nullptr);
    ~ZaveRecordingPlayer() override;

    const std::optional<QUuid>& playingID() const { return m_playingID; }
    const std::optional<QString>& message() const { return m_message; }

    // Plays the take at `path` (a path or a file URL) as the recording `id`; a failure is told
    // in message().
    void play(const QString& path, const QUuid& id);
    // Stops playback and gives the audio session back.
    void stop();

signals:
    void changed();

private:
    QVariant playingIDValue() const;
    QVariant messageValue() const;
    bool teacherRecording() const { return m_teacherRecording && m_teacherRecording(); }

    platform::AudioSession& m_session;
    std::function<bool()> m_teacherRecording;
    MakePlayer m_makePlayer;

    std::optional<QUuid> m_playingID;
    std::optional<QString> m_message;
    std::unique_ptr<platform::FilePlayer> m_player;
    quint64 m_activePlayerID = 0; // 0: none
    quint64 m_playerSerial = 0;
    bool m_ownsAudioSession = false;
};
