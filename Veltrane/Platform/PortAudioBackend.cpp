// The hardware output through PortAudio, opened when audio first starts. PortAudio reads the
// device list only when it is initialised, so a rescan re-initialises it, which is only done
// while none of its streams is open.

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/NullAudioDevice.h"
#include "Veltrane/Platform/StreamLiveness.h"
#include "Veltrane/Platform/internal/PortAudioLibrary.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace portaudiobackend {

// ALSA reports every device it probes and does not find on standard error; what matters
// reaches the person through the session's output problem instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// PortAudio asks the JACK library for a JACK server at every initialisation, and where none runs
// JACK prints half a dozen lines of its failed connection. Its messages are sent nowhere, as
// ALSA's are: PortAudio goes on to ALSA, and a real problem reaches the person as above. Both
// libraries are looked up among those PortAudio brought (it was opened on its own, so they are
// not the program's); a build without one has nothing of it to quiet.
void quietJackMessage(const char*) {}

void quietLibraries(void* portAudio) {
    using SetJackHandler = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetJackHandler>(::dlsym(portAudio, name)))
            set(&quietJackMessage);
    using SetAlsaHandler = decltype(&::snd_lib_error_set_handler);
    if (auto set = reinterpret_cast<SetAlsaHandler>(::dlsym(portAudio, "snd_lib_error_set_handler")))
        set(&quietAlsa);
}

// The buffer a stream asks for. A sound server's device (ALSA's default, which goes to
// PulseAudio or PipeWire on a desktop) mixes behind a buffer of its own and is fed by its
// plugin's thread, and a stream held to PortAudio's latencies there (under 35 ms) runs dry
// whenever the machine is busy; each time, the plugin makes the server stream anew. Such a
// device gets 60 ms, which still sounds within the transport's start delay; a card opened
// directly keeps the low latency.
constexpr double serverLatency = 0.06;

double suggestedLatency(const char* device, double low, double high) {
    const QString name = QString::fromUtf8(device ? device : "");
    const bool server = name == QLatin1String("default") || name == QLatin1String("pulse") ||
                        name == QLatin1String("pipewire") || name == QLatin1String("sysdefault");
    return server ? std::max({low, high, serverLatency}) : low;
}

// ALSA streams call back on a thread of normal priority unless asked; a busy machine then
// delays the callback past its turn. Where the process may not raise it, it stays as it was.
void enableRealTime(void* portAudio, PaStream* stream) {
    using Enable = void (*)(PaStream*, int);
    if (auto enable = reinterpret_cast<Enable>(::dlsym(portAudio, "PaAlsa_EnableRealtimeScheduling")))
        enable(stream, 1);
}

// A sound server's ALSA plugin carries the blocks to the server on a thread of its own, made
// as the device opens and scheduled as the thread that opened it: where the process may, that
// thread is real-time like the callback's, or a busy machine starves it and the server runs
// dry while the callbacks keep time. The opening thread gets its own scheduling back at once.
class RealTimeWhileOpening {
public:
    RealTimeWhileOpening() {
        if (pthread_getschedparam(pthread_self(), &m_policy, &m_param) != 0)
            return;
        sched_param realTime{};
        realTime.sched_priority = sched_get_priority_min(SCHED_FIFO);
        m_raised = m_policy == SCHED_OTHER && pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0;
    }
    ~RealTimeWhileOpening() {
        if (m_raised)
            pthread_setschedparam(pthread_self(), m_policy, &m_param);
    }
    RealTimeWhileOpening(const RealTimeWhileOpening&) = delete;
    RealTimeWhileOpening& operator=(const RealTimeWhileOpening&) = delete;

private:
    int m_policy = SCHED_OTHER;
    sched_param m_param{};
    bool m_raised = false;
};

// PortAudio's library state: opened and initialised once, re-initialised for a rescan when no
// stream is open.
class State {
public:
    using Open = const portaudio::Library& (*)();
    explicit State(Open open) : m_open(open) {}

    static State& shared() {
        static State state(&portaudio::system);
        return state;
    }

    // With lock() held: reads the device list again where no stream is open, as ensure() below.
    QString rescan() {
        if (m_openStreams == 0 && m_state == paNoError) {
            m_library->api.Pa_Terminate();
            m_state = m_library->api.Pa_Initialize();
        }
        return ensure();
    }

    // With lock() held: opens and initialises PortAudio where that has not happened yet, and
    // tells why it does not work (empty when it does, and api() may be called).
    QString ensure() {
        if (!m_library) {
            m_library = &m_open();
            if (!m_library->ok)
                return m_library->reason;
            quietLibraries(m_library->handle);
            m_state = m_library->api.Pa_Initialize();
        } else if (!m_library->ok) {
            return m_library->reason;
        } else if (m_state != paNoError && m_openStreams == 0) {
            m_state = m_library->api.Pa_Initialize();
        }
        return m_state == paNoError ? QString() : text(m_state);
    }

    const portaudio::Api& api() const { return m_library->api; }
    void* handle() const { return m_library->handle; }
    QString text(PaError error) const { return QString::fromUtf8(m_library->api.Pa_GetErrorText(error)); }

    std::mutex& lock() { return m_lock; }
    void streamOpened() { ++m_openStreams; }
    void streamClosed() { --m_openStreams; }

private:
    Open m_open;
    std::mutex m_lock;
    const portaudio::Library* m_library = nullptr;
    PaError m_state = paNotInitialized;
    int m_openStreams = 0;
};

// Output blocks still to be lost on purpose (dropOutputBlockForTesting), and whether every
// block is taken for one the device ran dry before (runOutputsDryForTesting).
std::atomic<int> droppedBlocks{0};
std::atomic<bool> runningDry{false};

// An output stream, or, made for an input route, a stream of the microphone alone.
class PortAudioDevice final : public AudioDevice {
public:
    PortAudioDevice(State& state, const AudioOutputRoute& route, const AudioStreamFormat& format,
                    common::Clock& clock)
        : m_state(state), m_name(route.name), m_device(route.device), m_input(false), m_format(format),
          m_clock(clock) {}
    PortAudioDevice(State& state, const AudioInputRoute& route, const AudioStreamFormat& format, common::Clock& clock)
        : m_state(state), m_name(route.name), m_device(route.device), m_input(true), m_format(format),
          m_clock(clock) {}

    ~PortAudioDevice() override { stop(); }

    QString name() const override { return m_name; }
    bool isNull() const override { return false; }
    AudioStreamFormat format() const override { return m_format; }

    void start(AudioIOCallback* callback) override {
        stop();
        std::lock_guard libraryLock(m_state.lock());
        const QString kind = m_input ? QStringLiteral("input") : QStringLiteral("output");
        if (const QString problem = m_state.ensure(); !problem.isEmpty())
            throw AudioDeviceError(QStringLiteral("The audio %1 could not start: %2").arg(kind, problem));
        const portaudio::Api& pa = m_state.api();
        const int count = pa.Pa_GetDeviceCount();
        if (m_device < 0 || m_device >= count)
            throw AudioDeviceError(QStringLiteral("The audio %1 \"%2\" is no longer available.").arg(kind, m_name));
        const PaDeviceInfo* info = pa.Pa_GetDeviceInfo(m_device);
        if (!info || (m_input ? info->maxInputChannels : info->maxOutputChannels) < 1)
            throw AudioDeviceError(QStringLiteral("The audio %1 \"%2\" has no %1 channels.").arg(kind, m_name));

        PaStreamParameters params{};
        params.device = m_device;
        params.sampleFormat = paFloat32 | paNonInterleaved;
        if (m_input) {
            m_format.inputChannels = std::clamp(m_format.inputChannels, 1, info->maxInputChannels);
            m_format.outputChannels = 0;
            params.channelCount = m_format.inputChannels;
            params.suggestedLatency = portaudiobackend::suggestedLatency(info->name, info->defaultLowInputLatency,
                                                                         info->defaultHighInputLatency);
        } else {
            m_format.outputChannels = std::min(m_format.outputChannels, info->maxOutputChannels);
            m_format.inputChannels = 0;
            params.channelCount = m_format.outputChannels;
            params.suggestedLatency = portaudiobackend::suggestedLatency(info->name, info->defaultLowOutputLatency,
                                                                         info->defaultHighOutputLatency);
        }
        m_callback = callback;
        m_sampleTime = 0;
        m_callbacks.store(0);
        m_finished.store(false);
        PaStream* stream = nullptr;
        PaError error = paNoError;
        {
            const RealTimeWhileOpening realTime;
            error = pa.Pa_OpenStream(&stream, m_input ? &params : nullptr, m_input ? nullptr : &params,
                                     m_format.sampleRate, unsigned(m_format.blockFrames), paDitherOff,
                                     &PortAudioDevice::paCallback, this);
        }
        if (error != paNoError)
            throw AudioDeviceError(QStringLiteral("The audio %1 could not start: %2").arg(kind, m_state.text(error)));
        m_state.streamOpened();
        if (const PaHostApiInfo* host = pa.Pa_GetHostApiInfo(info->hostApi); host && host->type == paALSA)
            enableRealTime(m_state.handle(), stream);
        pa.Pa_SetStreamFinishedCallback(stream, &PortAudioDevice::paFinished);
        if (const PaStreamInfo* streamInfo = pa.Pa_GetStreamInfo(stream))
            m_outputLatency = streamInfo->outputLatency;
        error = pa.Pa_StartStream(stream);
        if (error != paNoError) {
            pa.Pa_CloseStream(stream);
            m_state.streamClosed();
            throw AudioDeviceError(QStringLiteral("The audio %1 could not start: %2").arg(kind, m_state.text(error)));
        }
        m_stream = stream;
        m_stopping = false;
        m_monitor = std::thread([this] { monitor(); });
    }

    void stop() override {
        if (!m_stream)
            return;
        {
            std::lock_guard lock(m_monitorLock);
            m_stopping = true;
        }
        m_monitorWake.notify_all();
        // A failure handler may stop the device from the monitor itself, which then just ends.
        if (m_monitor.joinable()) {
            if (m_monitor.get_id() == std::this_thread::get_id())
                m_monitor.detach();
            else
                m_monitor.join();
        }
        std::lock_guard libraryLock(m_state.lock());
        // Abort rather than drain: a device that went away may never drain.
        m_state.api().Pa_AbortStream(m_stream);
        m_state.api().Pa_CloseStream(m_stream);
        m_state.streamClosed();
        m_stream = nullptr;
    }

    bool isRunning() const override { return m_stream && !m_finished.load(); }
    bool watchesItself() const override { return true; }

private:
    static int paCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                          PaStreamCallbackFlags flags, void* user) {
        auto* self = static_cast<PortAudioDevice*>(user);
        const double now = std::chrono::duration<double>(self->m_clock.uptime()).count();
        if (self->m_input) {
            // Host time of the block's first frame as it entered the converter.
            double behind = 0;
            if (time && time->inputBufferAdcTime > 0 && time->currentTime > 0)
                behind = time->currentTime - time->inputBufferAdcTime;
            const AudioBlockTime blockTime{self->m_sampleTime, now - std::max(behind, 0.0)};
            self->m_callback->process(blockTime, static_cast<const float* const*>(input), self->m_format.inputChannels,
                                      nullptr, 0, int(frames));
            self->m_sampleTime += std::int64_t(frames);
            self->countBlock((flags & paInputOverflow) != 0);
            self->m_callbacks.fetch_add(1, std::memory_order_relaxed);
            return paContinue;
        }
        // Stream times have their own origin; only their difference carries over to host time.
        double ahead = self->m_outputLatency;
        if (time && time->outputBufferDacTime > 0 && time->currentTime > 0)
            ahead = time->outputBufferDacTime - time->currentTime;
        const AudioBlockTime blockTime{self->m_sampleTime, now + std::max(ahead, 0.0)};
        auto* const* channels = static_cast<float* const*>(output);
        int drop = droppedBlocks.load(std::memory_order_relaxed);
        while (drop > 0 && !droppedBlocks.compare_exchange_weak(drop, drop - 1, std::memory_order_relaxed)) {
        }
        if (drop > 0) {
            // The block is rendered and written over by the next one: it never sounds.
            self->m_callback->process(blockTime, nullptr, 0, channels, self->m_format.outputChannels, int(frames));
            self->m_sampleTime += std::int64_t(frames);
        }
        const AudioBlockTime playedTime{self->m_sampleTime, blockTime.hostSeconds};
        self->m_callback->process(playedTime, nullptr, 0, channels, self->m_format.outputChannels, int(frames));
        self->m_sampleTime += std::int64_t(frames);
        self->countBlock((flags & paOutputUnderflow) != 0 || runningDry.load(std::memory_order_relaxed));
        self->m_callbacks.fetch_add(1, std::memory_order_relaxed);
        return paContinue;
    }

    static void paFinished(void* user) {
        auto* self = static_cast<PortAudioDevice*>(user);
        self->m_finished.store(true);
        self->m_monitorWake.notify_all();
    }

    // Watches the running stream from outside the audio thread: a stream that finished by
    // itself has failed, and so has one the liveness judgement calls lost (never while it is
    // still starting).
    void monitor() {
        StreamLiveness liveness =
            m_input ? StreamLiveness(m_clock.uptime()) : StreamLiveness::forOutput(m_clock.uptime());
        std::unique_lock lock(m_monitorLock);
        while (!m_stopping) {
            m_monitorWake.wait_for(lock, std::chrono::milliseconds(50));
            if (m_stopping)
                return;
            QString reason;
            const QString kind = m_input ? QStringLiteral("input") : QStringLiteral("output");
            // An output's underruns are silence at the speakers; an input's overflows are not.
            const auto state =
                liveness.judge(m_clock.uptime(), m_callbacks.load(), m_input ? 0 : lateBlocks());
            if (m_finished.load())
                reason = QStringLiteral("The audio %1 stopped working.").arg(kind);
            else if (state == StreamLiveness::State::lost)
                reason = QStringLiteral("The audio %1 stopped responding.").arg(kind);
            else if (state == StreamLiveness::State::silent)
                reason = QStringLiteral("The audio output is not playing: the sound system keeps running out of sound.");
            else
                continue;
            m_finished.store(true);
            lock.unlock();
            reportFailure(reason);
            return;
        }
    }

    State& m_state;
    QString m_name;
    int m_device;
    bool m_input;
    AudioStreamFormat m_format;
    common::Clock& m_clock;
    PaStream* m_stream = nullptr;
    AudioIOCallback* m_callback = nullptr;
    double m_outputLatency = 0;
    std::int64_t m_sampleTime = 0;
    std::atomic<std::uint64_t> m_callbacks{0};
    std::atomic<bool> m_finished{false};

    std::mutex m_monitorLock;
    std::condition_variable m_monitorWake;
    bool m_stopping = false;
    std::thread m_monitor;
};

class PortAudioBackend final : public AudioBackend {
public:
    PortAudioBackend(State& state, common::Clock& clock) : m_state(state), m_clock(clock) {}
    PortAudioBackend(std::unique_ptr<State> state, common::Clock& clock)
        : m_ownState(std::move(state)), m_state(*m_ownState), m_clock(clock) {}

    AudioOutputRoute defaultOutput(bool rescan) override {
        std::lock_guard lock(m_state.lock());
        const QString problem = rescan ? m_state.rescan() : m_state.ensure();
        AudioOutputRoute route;
        route.name = QStringLiteral("No output");
        if (!problem.isEmpty()) {
            route.problem = QStringLiteral("The audio system could not start: %1").arg(problem);
            return route;
        }
        const portaudio::Api& pa = m_state.api();
        const PaDeviceIndex index = pa.Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = index == paNoDevice ? nullptr : pa.Pa_GetDeviceInfo(index);
        if (!info || info->maxOutputChannels < 1) {
            route.problem = QStringLiteral("No audio output device was found.");
            return route;
        }
        route.name = QString::fromUtf8(info->name);
        route.sampleRate = info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000;
        route.channels = std::min(info->maxOutputChannels, 2);
        route.isNull = false;
        route.device = index;
        return route;
    }

    std::unique_ptr<AudioDevice> makeOutput(const AudioOutputRoute& route, const AudioStreamFormat& format) override {
        if (route.isNull)
            return std::make_unique<NullAudioDevice>(format, m_clock);
        return std::make_unique<PortAudioDevice>(m_state, route, format, m_clock);
    }

    bool isAvailable() const override {
        std::lock_guard lock(m_state.lock());
        return m_state.ensure().isEmpty();
    }

    std::optional<AudioInputRoute> defaultInput() override {
        std::lock_guard lock(m_state.lock());
        if (!m_state.ensure().isEmpty())
            return std::nullopt;
        const portaudio::Api& pa = m_state.api();
        const PaDeviceIndex index = pa.Pa_GetDefaultInputDevice();
        const PaDeviceInfo* info = index == paNoDevice ? nullptr : pa.Pa_GetDeviceInfo(index);
        if (!info || info->maxInputChannels < 1)
            return std::nullopt;
        AudioInputRoute route;
        route.name = QString::fromUtf8(info->name);
        route.sampleRate = info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000;
        route.channels = std::min(info->maxInputChannels, 2);
        route.device = index;
        return route;
    }

    std::unique_ptr<AudioDevice> makeInput(const AudioInputRoute& route, const AudioStreamFormat& format) override {
        return std::make_unique<PortAudioDevice>(m_state, route, format, m_clock);
    }

private:
    std::unique_ptr<State> m_ownState;
    State& m_state;
    common::Clock& m_clock;
};

} // namespace portaudiobackend

void dropOutputBlockForTesting() { portaudiobackend::droppedBlocks.fetch_add(1); }

void runOutputsDryForTesting(bool dry) { portaudiobackend::runningDry.store(dry); }

std::unique_ptr<AudioBackend> makePortAudioBackend(common::Clock& clock) {
    return std::make_unique<portaudiobackend::PortAudioBackend>(portaudiobackend::State::shared(), clock);
}

std::unique_ptr<AudioBackend> makePortAudioBackend(const portaudio::Library& (*library)(),
                                                   common::Clock& clock) {
    return std::make_unique<portaudiobackend::PortAudioBackend>(std::make_unique<portaudiobackend::State>(library),
                                                                 clock);
}

NullAudioBackend::NullAudioBackend(double sampleRate, common::Clock& clock) : m_sampleRate(sampleRate), m_clock(clock) {}

AudioOutputRoute NullAudioBackend::defaultOutput(bool) {
    AudioOutputRoute route;
    route.name = QStringLiteral("No output");
    route.sampleRate = m_sampleRate;
    return route;
}

std::unique_ptr<AudioDevice> NullAudioBackend::makeOutput(const AudioOutputRoute&, const AudioStreamFormat& format) {
    return std::make_unique<NullAudioDevice>(format, m_clock);
}

} // namespace platform
