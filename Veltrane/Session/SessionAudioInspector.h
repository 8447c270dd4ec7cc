#pragma once

// The app's audio inspector as the session holds it: decoding runs on the inspector's own
// thread and its progress reaches the main thread as queued calls.

#include "Veltrane/AudioLibrary/ZaveAudioInspector.h"
#include "Veltrane/Session/SessionEngines.h"

#include <QObject>

#include <atomic>
#include <memory>

class SessionEngineAudioInspector final : public SessionAudioInspector {
public:
    SessionEngineAudioInspector();
    // Stops a running decoding at its next chunk and waits for it.
    ~SessionEngineAudioInspector() override;

    QCoro::Task<ZaveWaveform> inspect(QString url, ZaveAsset asset, std::function<void(double)> progress,
                                      ZaveCancelToken cancel) override;

private:
    // Declared first, destroyed last: progress calls queued to it die with it.
    std::unique_ptr<QObject> m_mainThread;
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    ZaveAudioInspector m_inspector;
};
