#pragma once

// An audio graph at one sample rate: nodes attached to it, connected into a tree that ends in
// the output node, rendered block by block on the device's real-time thread (or into memory,
// offline). Whoever owns the engine builds the whole graph before starting it; while it runs,
// only node settings, schedules and taps change.
//
// The engine plays through the audio session's output; when the hardware is missing, or fails
// and one reopen of the default output does not bring it back, the session's null device takes
// over and the engine keeps running on it.

#include "Common/Clock.h"
#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/AudioGraph/AudioNodes.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class AudioSession;
}

namespace audio {

// Host time: seconds of the clock's uptime, the time base of every output time stamp.
inline double hostSeconds(const common::Clock& clock) {
    return std::chrono::duration<double>(clock.uptime()).count();
}

class AudioGraphEngine final : private platform::AudioIOCallback {
public:
    // The largest block rendered in one pass; device blocks are split into passes of this size.
    static constexpr std::uint32_t renderQuantum = renderQuantumLimit;

    // `session`: where output streams come from (the process's shared session when null).
    explicit AudioGraphEngine(double sampleRate, platform::AudioSession* session = nullptr);
    ~AudioGraphEngine() override;
    AudioGraphEngine(const AudioGraphEngine&) = delete;
    AudioGraphEngine& operator=(const AudioGraphEngine&) = delete;

    double sampleRate() const { return m_sampleRate; }

    // Makes a node owned by this engine.
    template <class Node, class... Args>
    Node& attach(Args&&... args) {
        auto node = std::make_unique<Node>(std::forward<Args>(args)...);
        Node& ref = *node;
        adopt(std::move(node));
        return ref;
    }

    // Connects `from`'s output to an input of `to`, replacing `from`'s previous connection (and
    // `to`'s only input, for nodes that take one). `format` gives the channel count on that
    // connection; none means the output's channel count into the output node, else stereo.
    // Throws ZaveAudioError::buffer for a format at another rate, std::logic_error while running.
    void connect(AudioNode& from, AudioNode& to, std::optional<AudioFormat> format);

    AudioNode& outputNode() { return *m_output; }
    // The mixer feeding the output, made and connected on first use.
    MixerNode& mainMixerNode();
    // The format of a node's output connection; none while it is not connected.
    std::optional<AudioFormat> outputFormat(const AudioNode& node) const;
    // Channels the output plays (the hardware's, at most two).
    int outputChannels() const { return m_outputChannels; }

    // Orders the graph for rendering and sizes every node; start() does it when needed.
    void prepare();
    // Starts rendering into the session's output (or offline, once enabled). Throws
    // std::logic_error for a graph with a cycle.
    void start();
    void stop();
    bool isRunning() const;

    struct RenderTime {
        std::int64_t sampleTime = 0;
        double hostSeconds = 0;
    };
    // The last block rendered: its first frame's engine sample time and the host time at which
    // it leaves the output. None before the first block.
    std::optional<RenderTime> lastRenderTime() const;

    // A tap hands the output of `node` over in buffers of `bufferSize` frames, in the node's
    // output format. The block runs on the audio thread: it must not allocate, lock or wait.
    using TapBlock = std::function<void(const AudioBuffer& buffer, const AudioTime& time)>;
    void installTap(AudioNode& node, std::uint32_t bufferSize, TapBlock block);
    // Returns once the audio thread no longer calls the tap.
    void removeTap(AudioNode& node);

    // Offline rendering: no device; renderOffline() renders the next frames into memory on the
    // calling thread, the first frame sounding at `startHostSeconds`.
    void enableOfflineRendering(int outputChannels = 2, double startHostSeconds = 0);
    bool isOffline() const { return m_offline; }
    // Renders `frames` into `into` (frame length set; channels as the output's). Requires start().
    void renderOffline(std::uint32_t frames, AudioBuffer& into);

    // The device now playing ("No output" for the null device); empty while stopped.
    QString deviceName() const;
    bool isOnNullDevice() const;
    // True while the output is a stream that judges its own delivery (hardware): a slow start
    // or a pause is its to judge, reopen or report.
    bool outputWatchesItself() const;
    // Blocks the current device delivered late.
    std::uint64_t lateBlocks() const;

    // For nodes: the lock every control-side node operation takes, and whether the audio
    // thread may be rendering (else a node may change its audio-side state directly).
    std::mutex& controlLock() { return m_controlLock; }
    bool mayRender() const { return m_mayRender; }

private:
    struct NodeSlot;
    struct Tap;

    void adopt(std::unique_ptr<AudioNode> node);
    NodeSlot* slotOf(const AudioNode& node);
    const NodeSlot* slotOf(const AudioNode& node) const;
    void resetNodes();
    void renderPass(std::int64_t sampleTime, double hostSeconds, std::uint32_t frames) noexcept;
    void renderSlot(NodeSlot& slot, std::int64_t sampleTime, double hostSeconds, std::uint32_t frames) noexcept;
    void feedTap(Tap& tap, const AudioBus& bus, std::int64_t sampleTime, double hostSeconds) noexcept;
    void publishRenderTime(std::int64_t sampleTime, double hostSeconds) noexcept;
    void waitForRenderPass() const;
    void deviceFailed(platform::AudioDevice* device, const QString& reason);
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int outputChannels, int frames) noexcept override;

    const double m_sampleRate;
    platform::AudioSession* m_session;
    std::vector<std::unique_ptr<NodeSlot>> m_slots;
    OutputNode* m_output = nullptr;
    NodeSlot* m_outputSlot = nullptr;
    MixerNode* m_mainMixer = nullptr;
    int m_outputChannels = 2;

    // Render plan, rebuilt by prepare().
    std::vector<NodeSlot*> m_order;
    bool m_planned = false;
    std::int64_t m_sampleTime = 0;

    std::mutex m_controlLock;
    bool m_mayRender = false;
    std::mutex m_deviceLock;
    std::unique_ptr<platform::AudioDevice> m_device;
    std::unique_ptr<platform::AudioDevice> m_retiredDevice;
    // The one reopen of the default output a run may make after losing its device.
    bool m_reopened = false;
    std::atomic<bool> m_running{false};

    bool m_offline = false;
    double m_offlineStart = 0;

    std::atomic<std::uint64_t> m_passSequence{0};
    std::atomic<std::uint64_t> m_timeSequence{0};
    std::atomic<std::int64_t> m_lastSample{0};
    std::atomic<double> m_lastHost{0};
    std::atomic<bool> m_hasRendered{false};
};

} // namespace audio
