#pragma once

// The app's microphone tuner as the session holds it: it owns the ZaveTuner that the tuner
// screen reads and hands the session's hooks and stops through.

#include "Common/Clock.h"
#include "Veltrane/Session/SessionEngines.h"

#include <memory>

class ZaveTuner;

namespace platform {
class AudioSession;
}

class SessionEngineTuner final : public SessionTuner {
    Q_OBJECT
public:
    SessionEngineTuner(platform::AudioSession& session, common::Clock& clock, QObject* parent = nullptr);
    ~SessionEngineTuner() override;

    void installHooks(Hooks hooks) override;
    void stop(const std::optional<QString>& message) override;
    ZaveTuner* tuner() const override { return m_tuner.get(); }

private:
    std::unique_ptr<ZaveTuner> m_tuner;
};

// The tuner on the audio engine's audio session; without one (an engine stand-in), the
// stand-in that says the tuner is unavailable.
std::unique_ptr<SessionTuner> makeSessionTuner(platform::AudioSession* session, common::Clock& clock);
