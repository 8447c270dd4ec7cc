/*
 * Keeps the route sound takes and turns a request for a stream into a running device, on hardware
 * where it starts and on the null device otherwise. Calls that need the route go through the
 * one-time start first. The backend is asked and devices are started with m_lock released; the
 * lock covers just the reads and writes of m_route and m_problem, so streams can be started from
 * other threads. Notices raised while starting or replacing streams are handed to the session's
 * own thread, while the folder watcher and the sleep poll raise theirs directly.
 */
#include "Veltrane/Platform/AudioSession.h"

#include "Veltrane/Platform/InstalledClock.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cmath>

namespace platform {

namespace audiosession {

// QDir::System is what lists device nodes, which are not regular files. A folder that does not
// exist counts as 0.
qsizetype countEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// The gap between continuous time and uptime grows only while the machine sleeps: a grown gap
// begins an interruption, the first poll after it without growth ends it.
QCoro::Task<> pollForSleep(AudioSession* session, std::shared_ptr<bool> alive, common::Clock& clock) {
    auto gap = clock.continuous() - clock.uptime();
    bool interrupted = false;
    while (*alive) {
        co_await clock.sleep(std::chrono::seconds(1));
        // The session may have been destroyed during the wait, so the flag is read again before
        // the pointer is used.
        if (!*alive)
            co_return;
        const auto now = clock.continuous() - clock.uptime();
        // With a gap of 10 s before and 40 s after a 30 s sleep, growth is 30 s and the
        // interruption begins; the next poll finds 40 s again and ends it. Replacing the gap on
        // each poll keeps slow drift from adding up to the 500 ms limit.
        const bool slept = now - gap > std::chrono::milliseconds(500);
        gap = now;
        if (slept != interrupted) {
            interrupted = slept;
            session->postInterruption(slept ? AudioSession::InterruptionType::began : AudioSession::InterruptionType::ended);
        }
    }
}

} // namespace audiosession

AudioSession::AudioSession(std::unique_ptr<AudioBackend> backend, common::Clock& clock, QObject* parent, Start start)
    : QObject(parent), m_backend(std::move(backend)), m_clock(clock), m_alive(std::make_shared<bool>(true)) {
    // The parameter hides the method of the same name, hence the explicit this.
    if (start == Start::now)
        this->start();
}

void AudioSession::start() {
    // Threads arriving during the first call wait here until it finishes, so the route is filled
    // in when any of them returns.
    std::call_once(m_start, [this] {
        auto route = m_backend->defaultOutput(false);
        m_backendWorked = m_backend->isAvailable();
        {
            std::lock_guard lock(m_lock);
            m_route = route;
        }
        publishProblem(route.problem);
    });
}

AudioSession::~AudioSession() { *m_alive = false; }

AudioSession& AudioSession::shared() {
    static AudioSession* session = [] {
        static platform::InstalledClock clock;
        auto* s = new AudioSession(makePortAudioBackend(clock), clock, nullptr, Start::onFirstUse);
        if (QFileInfo(QStringLiteral("/dev/snd")).isDir())
            s->watchDevices(QStringLiteral("/dev/snd"));
        s->watchForSleep();
        return s;
    }();
    return *session;
}

void AudioSession::setCategory(Category category) { m_category = category; }

void AudioSession::setPreferredIOBufferDuration(double seconds) {
    if (std::isfinite(seconds) && seconds > 0)
        m_preferredIOBuffer = seconds;
}

void AudioSession::setActive(bool active, bool) {
    if (active)
        started();
    // Activating an active session reads nothing again; it has to be deactivated first.
    if (active && !m_active) {
        auto route = m_backend->defaultOutput(true);
        const bool works = m_backend->isAvailable();
        {
            std::lock_guard lock(m_lock);
            m_route = route;
        }
        // A hardware route does not clear an earlier problem here: that waits until a stream has
        // really started on it.
        if (route.isNull)
            publishProblem(route.problem);
        // Posted on the change from working to not working, so a backend that stays down does not
        // repeat it at each activation.
        if (m_backendWorked && !works)
            postMediaServicesReset();
        m_backendWorked = works;
    }
    m_active = active;
}

double AudioSession::sampleRate() const {
    started();
    std::lock_guard lock(m_lock);
    return m_route.sampleRate;
}

AudioOutputRoute AudioSession::currentRoute() const {
    started();
    std::lock_guard lock(m_lock);
    return m_route;
}

AudioStreamFormat AudioSession::streamFormat(double sampleRate, int channels) const {
    AudioStreamFormat format;
    format.sampleRate = sampleRate;
    format.outputChannels = std::clamp(channels, 1, 8);
    // 0.005 s at 48000 Hz gives 240 frames; 0.1 s would give 4800 and is held to 4096.
    format.blockFrames = blockFramesFor(m_preferredIOBuffer, sampleRate);
    return format;
}

std::unique_ptr<AudioDevice> AudioSession::startNull(const AudioStreamFormat& format, AudioIOCallback* callback) {
    auto device = std::make_unique<NullAudioDevice>(format, m_clock);
    device->start(callback);
    return device;
}

std::unique_ptr<AudioDevice> AudioSession::startOutput(double sampleRate, int channels, AudioIOCallback* callback) {
    const auto route = currentRoute();
    // Six channels asked of a stereo route become two; a count of zero or less is raised to one by
    // streamFormat.
    auto format = streamFormat(sampleRate, std::min(channels, route.channels));
    if (route.isNull) {
        publishProblem(route.problem);
        auto device = m_backend->makeOutput(route, format);
        device->start(callback);
        return device;
    }
    try {
        auto device = m_backend->makeOutput(route, format);
        device->start(callback);
        publishProblem(QString());
        return device;
    } catch (const AudioDeviceError& e) {
        publishProblem(e.message());
        // The failed device was destroyed on leaving the try block, before the null device begins
        // to use the same callback. m_route still names the hardware, so the next startOutput
        // tries it again.
        return startNull(format, callback);
    }
}

// Unlike startOutput this has no fallback: on failure the stored route and problem stay as they
// were, and the null result leaves the next step to the caller, such as replaceFailedOutput.
std::unique_ptr<AudioDevice> AudioSession::reopenOutput(double sampleRate, int channels, AudioIOCallback* callback) {
    started();
    auto route = m_backend->defaultOutput(true);
    if (route.isNull)
        return nullptr;
    try {
        auto device = m_backend->makeOutput(route, streamFormat(sampleRate, std::min(channels, route.channels)));
        device->start(callback);
        {
            std::lock_guard lock(m_lock);
            m_route = route;
        }
        publishProblem(QString());
        return device;
    } catch (const AudioDeviceError&) {
        return nullptr;
    }
}

std::unique_ptr<AudioDevice> AudioSession::replaceFailedOutput(double sampleRate, int channels, AudioIOCallback* callback,
                                                               const QString& reason) {
    started();
    auto device = startNull(streamFormat(sampleRate, channels), callback);
    publishProblem(reason);
    {
        std::lock_guard lock(m_lock);
        // The copy keeps the name, rate and channels, so sampleRate() does not jump. Marked null,
        // it sends later startOutput calls to the null device until a new activation or a
        // successful reopenOutput stores another route.
        auto route = m_route;
        route.isNull = true;
        route.device = -1;
        route.problem = reason;
        m_route = route;
    }
    QMetaObject::invokeMethod(this, [this] { postRouteChange(RouteChangeReason::oldDeviceUnavailable); });
    return device;
}

QString AudioSession::outputProblem() const {
    std::lock_guard lock(m_lock);
    return m_problem;
}

std::optional<AudioInputRoute> AudioSession::currentInput() {
    started();
    return m_backend->defaultInput();
}

std::unique_ptr<AudioDevice> AudioSession::makeInput(double sampleRate, int channels) {
    const auto route = currentInput();
    if (!route)
        throw AudioDeviceError(QStringLiteral("No microphone was found."));
    AudioStreamFormat format;
    format.sampleRate = sampleRate;
    // The format defaults to two outputs, so a capture stream has to set zero itself.
    format.outputChannels = 0;
    format.inputChannels = std::clamp(channels, 1, 8);
    format.blockFrames = blockFramesFor(m_preferredIOBuffer, sampleRate);
    return m_backend->makeInput(*route, format);
}

void AudioSession::publishProblem(const QString& problem) {
    {
        std::lock_guard lock(m_lock);
        // The same text twice gives one signal.
        if (m_problem == problem)
            return;
        m_problem = problem;
    }
    // Raised after the lock is released: on the session's thread this runs at once, and a handler
    // reading outputProblem() would otherwise wait for the mutex its own thread holds.
    QMetaObject::invokeMethod(this, [this] { emit outputProblemChanged(); });
}

void AudioSession::watchDevices(const QString& folder) {
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { devicesChanged(); });
    }
    // One folder is watched at a time; a second call moves the watch and takes a new starting
    // count.
    if (!m_watchedFolder.isEmpty())
        m_watcher->removePath(m_watchedFolder);
    m_watchedFolder = folder;
    m_watchedEntries = audiosession::countEntries(folder);
    m_watcher->addPath(folder);
}

// The coroutine runs on after its task object is dropped and shares m_alive, which outlives the
// session. Each call starts another loop, so a second one would double the interruptions.
void AudioSession::watchForSleep() { audiosession::pollForSleep(this, m_alive, m_clock); }

void AudioSession::devicesChanged() {
    const auto entries = audiosession::countEntries(m_watchedFolder);
    const auto before = m_watchedEntries;
    m_watchedEntries = entries;
    // Just the counts are compared: 7 to 9 entries is a new device, 9 to 7 a lost one, and one
    // node swapped for another leaves 7 and reads as a configuration change.
    if (entries > before)
        postRouteChange(RouteChangeReason::newDeviceAvailable);
    else if (entries < before)
        postRouteChange(RouteChangeReason::oldDeviceUnavailable);
    else
        postRouteChange(RouteChangeReason::routeConfigurationChange);
}

void AudioSession::postInterruption(InterruptionType type) { emit interruption(type); }

void AudioSession::postRouteChange(RouteChangeReason reason) { emit routeChanged(reason); }

void AudioSession::postMediaServicesReset() { emit mediaServicesReset(); }

} // namespace platform
