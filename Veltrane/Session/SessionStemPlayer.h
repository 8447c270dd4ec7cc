#pragma once

// The app's stem player as the session holds it: it owns the ZaveStemPlayer that screens read
// and plays only files from the store's folder of stored files.

#include "Common/Clock.h"
#include "Veltrane/Session/SessionEngines.h"

#include <memory>

class ZaveStore;

namespace platform {
class AudioSession;
}

class SessionEngineStemPlayer final : public SessionStemPlayer {
public:
    // `session`: the audio session (the process's shared one when null).
    SessionEngineStemPlayer(ZaveStore& store, platform::AudioSession* session, common::Clock& clock,
                            QObject* parent = nullptr);
    ~SessionEngineStemPlayer() override;

    // Stops what plays. Nothing while stopped, so the reason of the last stop stays shown.
    void stop() override;
    bool isPlaying() const override;
    QString status() const override;
    ZaveStemPlayer* player() override { return m_player.get(); }

private:
    std::unique_ptr<ZaveStemPlayer> m_player;
};
