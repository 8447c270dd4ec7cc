#pragma once

// The process's audio session: which kind of use the app makes of audio (category), the I/O
// block it prefers, whether it is active, and the output sound goes to. It starts output
// streams for the audio graphs, falling back to the null device (and saying why in
// `outputProblem`) when there is no hardware or its stream fails, and it turns what happens to
// the devices into three events the engines handle: interruption, route change and
// media-services reset.
//
// Lives on the main thread; startOutput, reopenOutput and replaceFailedOutput may be called
// from any thread.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QFileSystemWatcher;

namespace platform {

class AudioSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString outputProblem READ outputProblem NOTIFY outputProblemChanged)

public:
    enum class Category { ambient, soloAmbient, playback, record, playAndRecord };
    Q_ENUM(Category)
    // Raw values as the engines' handlers read them.
    enum class InterruptionType { ended = 0, began = 1 };
    Q_ENUM(InterruptionType)
    enum class RouteChangeReason {
        unknown = 0,
        newDeviceAvailable = 1,
        oldDeviceUnavailable = 2,
        categoryChange = 3,
        routeConfigurationChange = 8,
    };
    Q_ENUM(RouteChangeReason)

    // When the session first reads the default output: as it is made, or at start() or the
    // first call that needs the route (setActive, sampleRate, currentRoute, the streams).
    enum class Start { now, onFirstUse };

    explicit AudioSession(std::unique_ptr<AudioBackend> backend, common::Clock& clock = common::Clock::shared(),
                          QObject* parent = nullptr, Start start = Start::now);
    ~AudioSession() override;

    // The one session of the process, on the system's devices; made on first use, and it
    // starts on first use too: opening the audio system stays off the first frame.
    static AudioSession& shared();

    // Reads the default output once and publishes its problem; later calls do nothing. Any thread.
    void start();

    void setCategory(Category category);
    Category category() const { return m_category; }

    // Non-positive or non-finite requests are ignored.
    void setPreferredIOBufferDuration(double seconds);
    double preferredIOBufferDuration() const { return m_preferredIOBuffer; }

    // Activating reads the device list again (where no stream holds it) and takes the default
    // output as the route.
    void setActive(bool active, bool notifyOthersOnDeactivation = false);
    bool isActive() const { return m_active; }

    // The rate of the current route: the hardware's, or the null device's.
    double sampleRate() const;
    AudioOutputRoute currentRoute() const;

    // A running stream calling `callback`, at `sampleRate` with up to `channels` outputs: the
    // route's hardware, or the null device when there is none or its stream will not start.
    std::unique_ptr<AudioDevice> startOutput(double sampleRate, int channels, AudioIOCallback* callback);
    // A running stream was lost: the default output is read again and a stream on it started,
    // once, before anyone is told. None when there is no hardware or it will not start.
    std::unique_ptr<AudioDevice> reopenOutput(double sampleRate, int channels, AudioIOCallback* callback);
    // A running stream failed with `reason`: the null device takes over at once, the reason is
    // published and a route change (old device unavailable) is posted.
    std::unique_ptr<AudioDevice> replaceFailedOutput(double sampleRate, int channels, AudioIOCallback* callback,
                                                     const QString& reason);

    // Why sound is not heard, for the person (empty while the hardware plays, and before the
    // session has started: asking does not start it).
    QString outputProblem() const;

    // The default input (the microphone); none when the machine has none.
    std::optional<AudioInputRoute> currentInput();
    // A stream of the default input at `sampleRate` with `channels` channels, not yet started.
    // Throws AudioDeviceError when there is no input; its start throws when the device will not
    // open or refuses the rate.
    std::unique_ptr<AudioDevice> makeInput(double sampleRate, int channels);
    // The clock the session's streams stamp their blocks with.
    common::Clock& clock() const { return m_clock; }

    // Entries appearing in or leaving `folder` (the system's device nodes) post route changes.
    void watchDevices(const QString& folder);
    // Posts an interruption (began, then ended) after the machine has slept, as streams do not
    // survive that; checked every second on the clock.
    void watchForSleep();

    // For the device layer: post the session events.
    void postInterruption(InterruptionType type);
    void postRouteChange(RouteChangeReason reason);
    void postMediaServicesReset();

signals:
    void interruption(platform::AudioSession::InterruptionType type);
    void routeChanged(platform::AudioSession::RouteChangeReason reason);
    void mediaServicesReset();
    void outputProblemChanged();

private:
    // start() for the calls that read the route.
    void started() const { const_cast<AudioSession*>(this)->start(); }
    AudioStreamFormat streamFormat(double sampleRate, int channels) const;
    std::unique_ptr<AudioDevice> startNull(const AudioStreamFormat& format, AudioIOCallback* callback);
    void publishProblem(const QString& problem);
    void devicesChanged();

    std::unique_ptr<AudioBackend> m_backend;
    common::Clock& m_clock;
    Category m_category = Category::soloAmbient;
    double m_preferredIOBuffer = 0.005;
    bool m_active = false;
    bool m_backendWorked = true;
    std::once_flag m_start;

    mutable std::mutex m_lock; // route and problem, read from stream-starting threads
    AudioOutputRoute m_route;
    QString m_problem;

    QFileSystemWatcher* m_watcher = nullptr;
    QString m_watchedFolder;
    qsizetype m_watchedEntries = 0;
    std::shared_ptr<bool> m_alive;
};

} // namespace platform
