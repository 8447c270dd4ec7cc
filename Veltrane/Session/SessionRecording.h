#pragma once

// The app's take recorder and take player as the session holds them: they own the
// ZaveRecorder and ZaveRecordingPlayer that screens read, and hand the session's hooks and
// calls through.

#include "Common/Clock.h"
#include "Veltrane/Session/SessionEngines.h"

#include <functional>
#include <memory>

class ZaveRecorder;
class ZaveRecordingPlayer;

namespace platform {
class AudioSession;
}

class SessionEngineRecorder final : public SessionRecorder {
    Q_OBJECT
    Q_MOC_INCLUDE("Veltrane/Recording/ZaveRecorder.h")
    Q_PROPERTY(ZaveRecorder* recorder READ recorder CONSTANT)
public:
    // `session`: the audio session (the process's shared one when null); `teacherRecording`:
    // whether a teacher lesson is being recorded.
    SessionEngineRecorder(platform::AudioSession* session, common::Clock& clock, std::function<bool()> teacherRecording,
                          QObject* parent = nullptr);
    ~SessionEngineRecorder() override;

    void installHooks(Hooks hooks) override;
    State state() const override;
    std::optional<QUuid> currentCaptureID() const override;
    void stop(const std::optional<QString>& reason) override;
    QCoro::Task<> start(ZaveStore& store, ZaveRecordingPurpose purpose, std::optional<QUuid> lessonID, QString title,
                        QString note, ZaveRecordingSource source) override;
    void didRecover(const QUuid& captureID) override;
    QCoro::Task<> untilFinished() override;

    ZaveRecorder* recorder() const { return m_recorder.get(); }

private:
    std::unique_ptr<ZaveRecorder> m_recorder;
};

class SessionEngineRecordingPlayer final : public SessionRecordingPlayer {
    Q_OBJECT
    Q_MOC_INCLUDE("Veltrane/Recording/ZaveRecordingPlayer.h")
    Q_PROPERTY(ZaveRecordingPlayer* player READ player CONSTANT)
public:
    SessionEngineRecordingPlayer(platform::AudioSession* session, std::function<bool()> teacherRecording,
                                 QObject* parent = nullptr);
    ~SessionEngineRecordingPlayer() override;

    void stop() override;
    std::optional<QUuid> playingID() const override;
    void play(const QString& path, const QUuid& id) override;
    std::optional<QString> message() const override;

    ZaveRecordingPlayer* player() const { return m_player.get(); }

private:
    std::unique_ptr<ZaveRecordingPlayer> m_player;
};
