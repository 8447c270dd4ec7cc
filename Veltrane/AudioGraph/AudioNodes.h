#pragma once

// The node kinds of the audio graph: players of scheduled buffers, mixers, the two-band tone
// equaliser, the peak limiter and the hall reverb. Nodes are made and owned by an
// AudioGraphEngine (attach) and wired by it (connect).
//
// Every setter may be called from any control thread while the graph plays; values reach the
// audio thread through atomics and lock-free queues, and take effect from the next block.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/AudioGraph/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace audio {

class AudioGraphEngine;

inline constexpr int maxChannels = 8;
// The most frames a node is asked to render at once.
inline constexpr std::uint32_t renderQuantumLimit = 512;

// The block being rendered, as one node sees it.
struct RenderCycle {
    // Engine frames rendered before this block.
    std::int64_t sampleTime = 0;
    // Host time at which this node's first output frame leaves the output (the delay of the
    // nodes after it, such as the limiter's look-ahead, is already counted in).
    double hostSeconds = 0;
    double sampleRate = 48000;
    std::uint32_t frames = 0;
};

// One node's output channels for the current block.
struct AudioBus {
    std::array<float*, maxChannels> channel{};
    int channels = 0;
    std::uint32_t frames = 0;
    // Every sample is zero: nodes skip work on silence, and one that writes sound clears this.
    bool silent = true;
};

class AudioNode {
public:
    virtual ~AudioNode() = default;
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    AudioGraphEngine* engine() const { return m_engine; }
    // Inputs the node takes: 0 for players, 1 for effects and the output, any number for mixers.
    virtual int inputLimit() const { return 1; }

protected:
    AudioNode() = default;

    // Audio thread. `bus` holds the node's inputs already summed in its own channel count (or
    // silence for a player); the node processes it in place.
    virtual void process(const RenderCycle& cycle, AudioBus& bus) noexcept = 0;
    // Control thread, while nothing renders: size the node's state.
    virtual void prepare(double sampleRate, int channels, std::uint32_t maxFrames) {}
    // Control thread, while nothing renders: forget everything played so far.
    virtual void reset() {}
    // Frames by which the node delays what passes through it (valid after prepare).
    virtual int latencyFrames() const { return 0; }

private:
    friend class AudioGraphEngine;
    AudioGraphEngine* m_engine = nullptr;
};

// Moves a gain from its previous value to a new one across a block, so changes do not click.
class GainRamp {
public:
    void setTarget(float gain) noexcept { m_target.store(gain, std::memory_order_relaxed); }
    float target() const noexcept { return m_target.load(std::memory_order_relaxed); }
    void apply(AudioBus& bus) noexcept;
    void jump() noexcept { m_current = target(); }

    // The gains of the next block of `frames`: frame i at at(i).
    struct Span {
        float from = 1, to = 1, step = 0;
        bool steady = true;
        bool unity = true;
        float at(std::uint32_t i) const noexcept { return steady ? to : from + step * float(i + 1); }
    };
    Span span(std::uint32_t frames) const noexcept {
        Span s;
        s.from = m_current;
        s.to = target();
        s.steady = s.from == s.to;
        s.unity = s.steady && s.to == 1.0f;
        s.step = s.steady ? 0.0f : frames ? (s.to - s.from) / float(frames) : 0.0f;
        return s;
    }
    // The block of `span` has been played.
    void settle(const Span& span) noexcept { m_current = span.to; }

private:
    std::atomic<float> m_target{1.0f};
    float m_current = 1.0f;
};

// Plays buffers at sample times on its own timeline, whose sample 0 is the moment it starts
// playing. Buffers play one after another in the order they were scheduled: a buffer with a
// time starts then (the part already past is skipped, so players started together stay
// together); one without starts right after the previous one, or at once.
class PlayerNode final : public AudioNode {
public:
    static constexpr std::size_t queueCapacity = 128;

    int inputLimit() const override { return 0; }

    // Throws ZaveAudioError::buffer for an empty buffer, one at another rate, or a full queue.
    // A looping buffer repeats until the player stops.
    void scheduleBuffer(SharedAudioBuffer buffer, std::optional<std::int64_t> at = std::nullopt, bool loops = false);
    // Starts the timeline with the next block rendered.
    void play();
    // Starts the timeline so that its sample 0 leaves the output at `hostSeconds` (or, if that
    // has passed, as if it had started then). Players given the same time start on one frame.
    void play(double hostSeconds);
    // Stops and drops every queued buffer; the timeline starts again at 0 with the next play.
    void stop();
    // Drops what is scheduled to play from sample `at` of the timeline on: later buffers go and
    // one that plays across `at` ends there (buffers without a time go too). What plays before
    // `at` stays, so buffers scheduled from `at` on follow it without a gap.
    void dropScheduled(std::int64_t at);
    bool isPlaying() const;

    // The level at which the player feeds the node it is connected to.
    void setVolume(float volume) { m_gain.setTarget(volume); }
    float volume() const { return m_gain.target(); }

protected:
    void process(const RenderCycle& cycle, AudioBus& bus) noexcept override;
    void reset() override;

private:
    friend class AudioGraphEngine;
    struct Command {
        enum class Kind : std::uint8_t { schedule, play, playAt, stop, drop } kind = Kind::schedule;
        const AudioBuffer* buffer = nullptr;
        std::int64_t at = 0;
        bool hasTime = false;
        bool loops = false;
        double hostSeconds = 0;
        std::uint64_t id = 0;
    };
    struct Entry {
        const AudioBuffer* buffer = nullptr;
        std::int64_t start = 0;
        bool hasTime = false;
        bool resolved = false;
        bool loops = false;
        std::uint64_t id = 0;
        // Where a drop ended the entry; none at first.
        std::int64_t end = std::numeric_limits<std::int64_t>::max();
    };

    // Renders the block into `sum`'s same channels, adding instead of writing its own bus first
    // (the engine's shortcut for a player that is not the first to sound into its destination).
    void addInto(const RenderCycle& cycle, AudioBus& sum) noexcept;
    // Takes the commands sent and starts the timeline when due; false while not playing, else
    // `pos` is where the block's playing starts.
    bool begin(const RenderCycle& cycle, std::uint32_t& pos) noexcept;
    // Walks the queue through the block from `pos`, handing each stretch of a buffer to
    // put(buffer, offset, at, count).
    template <class Put>
    void walk(const RenderCycle& cycle, std::uint32_t pos, Put&& put) noexcept;
    void dropFrom(std::int64_t at) noexcept;
    void send(const Command& command);
    void apply(const Command& command) noexcept;
    void retire(std::uint64_t id) noexcept;
    void collectRetired();
    void clearQueue() noexcept;
    void copyFrom(const AudioBuffer& buffer, std::uint32_t offset, AudioBus& bus, std::uint32_t at,
                  std::uint32_t count) noexcept;

    // Control side (engine's control lock).
    std::vector<std::pair<std::uint64_t, SharedAudioBuffer>> m_owned;
    std::uint64_t m_nextID = 1;
    bool m_playing = false;

    SpscQueue<Command, 256> m_commands;
    SpscQueue<std::uint64_t, 256> m_retired;
    GainRamp m_gain;

    // Audio side.
    std::array<Entry, queueCapacity> m_queue{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    bool m_rtPlaying = false;
    bool m_startPending = false;
    std::optional<double> m_startHost;
    std::int64_t m_time = 0;
    std::int64_t m_lastEnd = std::numeric_limits<std::int64_t>::min();
};

// Sums its inputs, converted to its own channel count (mono inputs spread to every channel,
// several channels folded to mono by their mean), at its output volume.
class MixerNode final : public AudioNode {
public:
    int inputLimit() const override { return std::numeric_limits<int>::max(); }
    void setOutputVolume(float volume) { m_gain.setTarget(volume); }
    float outputVolume() const { return m_gain.target(); }

protected:
    void process(const RenderCycle& cycle, AudioBus& bus) noexcept override;
    void prepare(double, int, std::uint32_t) override { m_gain.jump(); }
    void reset() override { m_gain.jump(); }

private:
    GainRamp m_gain;
};

// An effect with a bypass switch, the way the platform's effect units have one.
class AudioEffectNode : public AudioNode {
public:
    void setBypass(bool bypass) { m_bypass.store(bypass, std::memory_order_relaxed); }
    bool bypass() const { return m_bypass.load(std::memory_order_relaxed); }

protected:
    std::atomic<bool> m_bypass{false};
};

// Biquad bands in series, each a low-pass or high-pass of second order (Butterworth Q) with
// its own bypass. Switching a band in or out cross-fades over one block.
class EqualizerNode final : public AudioEffectNode {
public:
    enum class FilterType { lowPass, highPass };

    class Band {
    public:
        // An unchanged value leaves the filter as it is: the audio thread redesigns a band
        // only when its shape really changed.
        void setFilterType(FilterType type) {
            if (m_type.exchange(type) != type)
                ++m_version;
        }
        FilterType filterType() const { return m_type.load(); }
        void setFrequency(float hz) {
            const float before = m_frequency.exchange(hz);
            if (!(before == hz))
                ++m_version;
        }
        float frequency() const { return m_frequency.load(); }
        void setBypass(bool bypass) { m_bypass.store(bypass); }
        bool bypass() const { return m_bypass.load(); }

    private:
        friend class EqualizerNode;
        std::atomic<FilterType> m_type{FilterType::lowPass};
        std::atomic<float> m_frequency{1000.0f};
        std::atomic<bool> m_bypass{false};
        std::atomic<std::uint32_t> m_version{1};
    };

    explicit EqualizerNode(int bands);
    int bandCount() const { return int(m_bands.size()); }
    // Filter designs the audio thread has made since the node was made (tests).
    std::uint64_t designCount() const { return m_designs.load(std::memory_order_relaxed); }
    Band& band(int i) { return *m_bands[std::size_t(i)]; }
    const Band& band(int i) const { return *m_bands[std::size_t(i)]; }

protected:
    void process(const RenderCycle& cycle, AudioBus& bus) noexcept override;
    void prepare(double sampleRate, int channels, std::uint32_t maxFrames) override;
    void reset() override;

private:
    struct Filter {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        // Per channel: the last two inputs and outputs.
        struct History {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        };
        std::array<History, maxChannels> history{};
        std::uint32_t version = 0;
        float wet = 0; // 1 while the band filters, 0 while bypassed
        void clear() { history.fill({}); }
    };
    void design(Filter& filter, const Band& band) noexcept;

    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<Filter> m_filters;
    std::vector<float> m_scratch;
    double m_rate = 48000;
    std::atomic<std::uint64_t> m_designs{0};
};

// A look-ahead peak limiter: the gain falls before a peak arrives and recovers over 24 ms, so
// no sample leaves above the ceiling. Samples that are not finite numbers are replaced by
// silence first: nothing that is not a number ever reaches the output.
class PeakLimiterNode final : public AudioEffectNode {
public:
    static constexpr double lookAheadSeconds = 0.002;
    static constexpr double releaseSeconds = 0.024;

    void setCeiling(float ceiling) { m_ceiling.store(ceiling); }
    float ceiling() const { return m_ceiling.load(); }

protected:
    void process(const RenderCycle& cycle, AudioBus& bus) noexcept override;
    void prepare(double sampleRate, int channels, std::uint32_t maxFrames) override;
    void reset() override;
    int latencyFrames() const override { return m_window - 1; }

private:
    // One channel through the look-ahead delay, at `gains` (none: unchanged) within the ceiling.
    void delayChannel(float* x, int c, std::uint32_t frames, const float* gains, float ceiling) noexcept;

    std::atomic<float> m_ceiling{1.0f};
    int m_window = 1;
    int m_channels = 1;
    double m_release = 0;
    // Rings of one window, the frame f at slot f % window: the delayed signal per channel, the
    // gain each frame required and the smoothed gain (whose running mean is `m_sum`).
    std::vector<float> m_delay;
    std::vector<float> m_required;
    std::vector<double> m_smooth;
    // Scratch for one block laid out in time order behind the window's past (sized in prepare).
    std::vector<float> m_line;
    std::vector<float> m_minimum;
    std::vector<double> m_smoothLine;
    std::int64_t m_frame = 0;
    std::size_t m_slot = 0;
    std::int64_t m_quiet = 0;
    std::int64_t m_recovered = 0;
    double m_released = 1;
    double m_sum = 0;
};

// A stereo hall: a short pre-delay and two diffusing all-passes feed eight damped delay lines
// that feed back into one another through a Householder matrix (a feedback delay network);
// two sets of signs over the lines give the left and right tails. Mixed with the dry signal by
// `wetDryMix` percent. Reset clears the tail.
class ReverbNode final : public AudioEffectNode {
public:
    enum class Preset { largeHall = 4 };
    static constexpr int lines = 8;

    void loadFactoryPreset(Preset preset);
    void setWetDryMix(float percent) { m_wetDry.store(percent); }
    float wetDryMix() const { return m_wetDry.load(); }
    // Clears the tail (the next block starts from silence).
    void resetTail();

protected:
    void process(const RenderCycle& cycle, AudioBus& bus) noexcept override;
    void prepare(double sampleRate, int channels, std::uint32_t maxFrames) override;
    void reset() override;

private:
    struct Diffuser {
        std::vector<float> line;
        std::uint32_t at = 0;
    };
    void clear() noexcept;
    void tune() noexcept;

    std::atomic<float> m_wetDry{50.0f};
    std::atomic<float> m_decaySeconds{2.2f};
    std::atomic<float> m_damping{0.35f};
    std::atomic<bool> m_resetRequested{false};
    double m_rate = 48000;
    float m_tunedDecay = 0;
    // The delay network: lines of power-of-two size, read `length` frames behind the write.
    std::vector<float> m_lines;
    std::array<std::uint32_t, lines> m_offset{};
    std::array<std::uint32_t, lines> m_length{};
    std::array<std::uint32_t, lines> m_mask{};
    std::array<float, lines> m_gain{};
    std::array<float, lines> m_lowPass{};
    std::uint32_t m_write = 0;
    std::array<Diffuser, 2> m_diffusers;
    std::vector<float> m_preDelay;
    std::size_t m_preDelayAt = 0;
    std::vector<float> m_input;
    bool m_prepared = false;
    // The tail has died away: silence in gives silence out without running the lines.
    bool m_tailQuiet = true;
    std::uint64_t m_silentFrames = 0;
};

// The node the output device plays; it passes its one input through.
class OutputNode final : public AudioNode {
protected:
    void process(const RenderCycle&, AudioBus&) noexcept override {}
};

} // namespace audio
