/*
 * Plans a graph of audio nodes into a fixed order, opens an output device and renders the graph
 * block by block. Nodes are attached and connected while it is stopped; start plans the order with
 * prepare and then opens the device, whose callbacks enter through process, as renderOffline does
 * for an offline graph. process cuts a block into quanta, and renderPass runs the planned nodes
 * from sources to output, each working in place on its slot's bus. Control and rendering meet in
 * atomics such as the tap pointers and the pass counter. m_deviceLock guards the device and is
 * taken before m_controlLock.
 */
#include "Veltrane/AudioGraph/AudioGraphEngine.h"

#include "Veltrane/AudioGraph/AudioThread.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Platform/AudioSession.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <stdexcept>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace audio {

namespace graphengine {

// Flush denormals to zero while rendering: decaying filter and reverb tails would otherwise
// cost many times their normal price.
class DenormalGuard {
public:
#if defined(__SSE__)
    // 0x8040 sets flush-to-zero (0x8000) for results and denormals-are-zero (0x0040) for operands.
    // The register belongs to the thread, which may be the device's own, so the destructor puts
    // the old value back.
    DenormalGuard() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(m_saved); }

private:
    unsigned int m_saved;
#endif
};

// to[i] += from[i], eight frames a turn.
void addSamples(float* __restrict to, const float* __restrict from, std::uint32_t count) noexcept {
    const float* const end = from + count;
#if defined(__SSE__)
    // Whole groups of eight go here and the rest below: of 20 frames, 16 are added in two turns
    // and 4 singly. The loads and stores are the unaligned kind, so the channel pointers need no
    // alignment.
    for (const float* const last = from + (count & ~7u); from != last; from += 8, to += 8) {
        _mm_storeu_ps(to, _mm_add_ps(_mm_loadu_ps(to), _mm_loadu_ps(from)));
        _mm_storeu_ps(to + 4, _mm_add_ps(_mm_loadu_ps(to + 4), _mm_loadu_ps(from + 4)));
    }
#endif
    for (; from != end; ++from, ++to)
        *to += *from;
}

// Adds `from` into `to` (or, first, assigns it), spreading mono over every channel and
// folding several channels to mono by their mean.
template <bool Assign>
void mixInto(AudioBus& to, const AudioBus& from, std::uint32_t frames) noexcept {
    auto put = [](float& d, float v) {
        if constexpr (Assign)
            d = v;
        else
            d += v;
    };
    // Equal counts pair channel with channel; a mono source is read again for each destination
    // channel, at full level.
    if (from.channels == to.channels || from.channels == 1) {
        for (int c = 0; c < to.channels; ++c) {
            const float* src = from.channel[std::size_t(from.channels == 1 ? 0 : c)];
            float* dst = to.channel[std::size_t(c)];
            if constexpr (Assign)
                std::copy(src, src + frames, dst);
            else
                addSamples(dst, src, frames);
        }
    } else if (to.channels == 1) {
        // The mean rather than the sum: two channels at 0.8 give 0.8, not 1.6. As the loop below
        // only adds, an assigning call has to clear the destination first.
        const float scale = 1.0f / float(from.channels);
        float* dst = to.channel[0];
        if constexpr (Assign)
            std::fill(dst, dst + frames, 0.0f);
        for (int c = 0; c < from.channels; ++c) {
            const float* src = from.channel[std::size_t(c)];
            for (std::uint32_t i = 0; i < frames; ++i)
                dst[i] += src[i] * scale;
        }
    } else {
        // Channels the source lacks must be cleared when assigning, or they would keep samples
        // from an earlier pass. Adding leaves them as they are. Source channels beyond the
        // destination's count are dropped: 4 into 2 keeps the first two.
        if constexpr (Assign)
            for (int c = from.channels; c < to.channels; ++c)
                std::fill(to.channel[std::size_t(c)], to.channel[std::size_t(c)] + frames, 0.0f);
        for (int c = 0; c < std::min(from.channels, to.channels); ++c) {
            const float* src = from.channel[std::size_t(c)];
            float* dst = to.channel[std::size_t(c)];
            for (std::uint32_t i = 0; i < frames; ++i)
                put(dst[i], src[i]);
        }
    }
}

// Writes `from` into separate channel arrays at an offset, converting the channel count.
void copyOut(const AudioBus& from, float* const* to, int toChannels, std::uint32_t at, std::uint32_t frames) noexcept {
    // Follows the same channel rules as mixInto, but overwrites, and only the frames from `at`
    // onward, so process can fill one device block with several quanta.
    for (int c = 0; c < toChannels; ++c) {
        float* dst = to[c] + at;
        if (from.channels == toChannels || from.channels == 1) {
            const float* src = from.channel[std::size_t(from.channels == 1 ? 0 : c)];
            std::copy(src, src + frames, dst);
        } else if (toChannels == 1) {
            std::fill(dst, dst + frames, 0.0f);
            const float scale = 1.0f / float(from.channels);
            for (int k = 0; k < from.channels; ++k)
                for (std::uint32_t i = 0; i < frames; ++i)
                    dst[i] += from.channel[std::size_t(k)][i] * scale;
        } else if (c < from.channels) {
            const float* src = from.channel[std::size_t(c)];
            std::copy(src, src + frames, dst);
        } else {
            std::fill(dst, dst + frames, 0.0f);
        }
    }
}

} // namespace graphengine

// Gathers a node's output until the buffer is full and then hands it to the block. Once installed,
// filled and the first times are touched only by the rendering side, through feedTap.
struct AudioGraphEngine::Tap {
    std::shared_ptr<AudioBuffer> buffer;
    std::uint32_t filled = 0;
    std::int64_t firstSample = 0;
    double firstHost = 0;
    TapBlock block;
};

struct AudioGraphEngine::NodeSlot {
    std::unique_ptr<AudioNode> node;
    // The node, when it is a player: rendered when its destination sums its inputs.
    PlayerNode* player = nullptr;
    // A node feeds at most one destination; connecting it again moves it.
    NodeSlot* destination = nullptr;
    // The format asked for in connect; when empty, outputFormat picks a default.
    std::optional<AudioFormat> format;
    std::vector<NodeSlot*> inputs;
    int channels = 2;
    // Frames of latency added by the nodes downstream of this one, not counting its own.
    int latencyAfter = 0;
    // For the walk in prepare: 0 is unvisited, 1 is on the current path, 2 is already in the
    // order.
    int mark = 0;
    std::vector<float> storage;
    // Frames of the bus written since it was last all zero.
    std::uint32_t written = 0;
    // Its channel pointers start out in this slot's storage, but renderPass swaps them between
    // slots, so afterwards they may point into another slot's storage. Reach samples through the
    // bus, not through storage.
    AudioBus bus;
    // Owned by the slot although it is a raw pointer: installTap puts it here, and removeTap or
    // the engine's destructor takes it out and deletes it.
    std::atomic<Tap*> tap{nullptr};
};

AudioGraphEngine::AudioGraphEngine(double sampleRate, platform::AudioSession* session)
    : m_sampleRate(sampleRate), m_session(session) {
    // Checking with one channel tests the rate alone.
    if (!AudioFormat::standard(sampleRate, 1))
        throw ZaveAudioError::buffer();
    m_output = &attach<OutputNode>();
    m_outputSlot = m_slots.back().get();
}

AudioGraphEngine::~AudioGraphEngine() {
    // The device is stopped and released before the taps are deleted, since a running pass could
    // still be feeding one.
    stop();
    for (auto& slot : m_slots)
        delete slot->tap.exchange(nullptr);
}

void AudioGraphEngine::adopt(std::unique_ptr<AudioNode> node) {
    VT_ASSERT_CONTROL();
    if (m_running)
        throw std::logic_error("nodes are attached before the graph starts");
    node->m_engine = this;
    auto slot = std::make_unique<NodeSlot>();
    slot->node = std::move(node);
    m_slots.push_back(std::move(slot));
    // Any change to the nodes or connections drops the plan, so the next start calls prepare
    // again.
    m_planned = false;
}

AudioGraphEngine::NodeSlot* AudioGraphEngine::slotOf(const AudioNode& node) {
    for (auto& slot : m_slots)
        if (slot->node.get() == &node)
            return slot.get();
    throw std::logic_error("the node belongs to another graph");
}

const AudioGraphEngine::NodeSlot* AudioGraphEngine::slotOf(const AudioNode& node) const {
    return const_cast<AudioGraphEngine*>(this)->slotOf(node);
}

void AudioGraphEngine::connect(AudioNode& from, AudioNode& to, std::optional<AudioFormat> format) {
    VT_ASSERT_CONTROL();
    if (m_running)
        throw std::logic_error("connections are made before the graph starts");
    // Nothing here resamples, so a connection may choose its channel count but must keep the
    // graph's rate.
    if (format && (!format->isValid() || format->sampleRate != m_sampleRate))
        throw ZaveAudioError::buffer();
    NodeSlot* source = slotOf(from);
    NodeSlot* target = slotOf(to);
    // Refuses a node feeding itself, a target that takes no inputs and the output node as a
    // source. Longer cycles are found later, by prepare.
    if (source == target || to.inputLimit() == 0 || &from == m_output)
        throw std::logic_error("that connection cannot carry audio");
    // The source leaves its old destination before the target's inputs are counted. Reconnecting a
    // pair to change the format therefore does not count the source twice against the limit.
    if (source->destination) {
        auto& inputs = source->destination->inputs;
        inputs.erase(std::remove(inputs.begin(), inputs.end(), source), inputs.end());
    }
    // A full target loses all of its inputs, not just the oldest: with a limit of 1 the new
    // connection simply replaces the old one. The displaced nodes are left without a destination
    // and so drop out of the next plan.
    if (int(target->inputs.size()) >= to.inputLimit()) {
        for (NodeSlot* old : target->inputs)
            old->destination = nullptr;
        target->inputs.clear();
    }
    source->destination = target;
    source->format = format;
    target->inputs.push_back(source);
    m_planned = false;
}

MixerNode& AudioGraphEngine::mainMixerNode() {
    VT_ASSERT_CONTROL();
    if (!m_mainMixer) {
        m_mainMixer = &attach<MixerNode>();
        // An output that already has an input keeps it; the mixer is then created unconnected and
        // the caller has to route it.
        if (slotOf(*m_output)->inputs.empty())
            connect(*m_mainMixer, *m_output, std::nullopt);
    }
    return *m_mainMixer;
}

// The output node reports the graph's own format and an unconnected node none. Otherwise the
// format given to connect wins; without one, a node feeding the output directly takes the output's
// channel count and any other node gets stereo.
std::optional<AudioFormat> AudioGraphEngine::outputFormat(const AudioNode& node) const {
    const NodeSlot* slot = slotOf(node);
    if (&node == m_output)
        return AudioFormat{m_sampleRate, m_outputChannels};
    if (!slot->destination)
        return std::nullopt;
    if (slot->format)
        return slot->format;
    return AudioFormat{m_sampleRate, slot->destination->node.get() == m_output ? m_outputChannels : 2};
}

void AudioGraphEngine::prepare() {
    VT_ASSERT_CONTROL();
    std::lock_guard lock(m_controlLock);
    // Buses and storage are rebuilt below, which must not happen while a pass could be using them.
    if (m_mayRender)
        throw std::logic_error("the graph is prepared while it is stopped");
    for (auto& slot : m_slots)
        slot->mark = 0;
    std::vector<NodeSlot*> order;
    // Depth first from the output: every node comes after the nodes that feed it.
    std::function<void(NodeSlot*)> visit = [&](NodeSlot* slot) {
        if (slot->mark == 2)
            return;
        // Meeting a node that is still on the current path means it feeds itself through others:
        // in A → B → A, A is reached again while its mark is 1.
        if (slot->mark == 1)
            throw std::logic_error("the graph has a cycle");
        slot->mark = 1;
        for (NodeSlot* input : slot->inputs)
            visit(input);
        slot->mark = 2;
        order.push_back(slot);
    };
    // Only nodes that lead to the output are reached, so the rest are neither prepared nor
    // rendered.
    visit(slotOf(*m_output));
    for (NodeSlot* slot : order) {
        // The optional has a value here: each slot in the order is the output or was reached
        // through its destination.
        slot->channels = outputFormat(*slot->node)->channels;
        slot->player = dynamic_cast<PlayerNode*>(slot->node.get());
        slot->node->prepare(m_sampleRate, slot->channels, renderQuantum);
        // Channels lie one after another, renderQuantum frames each. Pointing the bus back at its
        // own storage also undoes the swaps of earlier passes, which matters because assign may
        // move the memory.
        slot->storage.assign(std::size_t(slot->channels) * renderQuantum, 0.0f);
        slot->bus.channels = slot->channels;
        slot->bus.silent = true;
        slot->written = 0;
        for (int c = 0; c < slot->channels; ++c)
            slot->bus.channel[std::size_t(c)] = slot->storage.data() + std::size_t(c) * renderQuantum;
    }
    // Walked from the output back, so a destination's total is known before its inputs need it. If
    // a source feeds a node with 480 frames of latency, and that node feeds an output with none,
    // the node gets 0 and the source 480.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        NodeSlot* slot = *it;
        slot->latencyAfter =
            slot->destination ? slot->destination->latencyAfter + slot->destination->node->latencyFrames() : 0;
    }
    m_order = std::move(order);
    m_planned = true;
}

void AudioGraphEngine::resetNodes() {
    for (auto& slot : m_slots)
        slot->node->reset();
}

// Does nothing when already running. If opening the device fails, the graph is left stopped with
// its nodes reset, and the exception goes on to the caller.
void AudioGraphEngine::start() {
    VT_ASSERT_CONTROL();
    std::lock_guard deviceLock(m_deviceLock);
    if (m_running)
        return;
    // A device retired by deviceFailed can be released here, away from its own callback. Clearing
    // m_reopened gives this run its one reopen attempt.
    m_retiredDevice.reset();
    m_reopened = false;
    if (!m_offline) {
        if (!m_session)
            m_session = &platform::AudioSession::shared();
        // The route is read at each start, and a different channel count drops the plan because
        // formats and bus sizes depend on it. A route with 6 channels is driven as stereo, one
        // reporting 0 as mono.
        const int channels = std::clamp(m_session->currentRoute().channels, 1, 2);
        if (channels != m_outputChannels) {
            m_outputChannels = channels;
            m_planned = false;
        }
    }
    // Has to come before m_mayRender is set: prepare takes m_controlLock itself and throws once
    // rendering is allowed.
    if (!m_planned)
        prepare();
    {
        std::lock_guard lock(m_controlLock);
        m_mayRender = true;
    }
    if (!m_offline) {
        try {
            auto device = m_session->startOutput(m_sampleRate, m_outputChannels, this);
            auto* raw = device.get();
            // The handler carries the device it was set on, so that deviceFailed can tell the
            // current device from one already replaced.
            device->setFailureHandler([this, raw](const QString& reason) { deviceFailed(raw, reason); });
            m_device = std::move(device);
        } catch (...) {
            std::lock_guard lock(m_controlLock);
            m_mayRender = false;
            resetNodes();
            throw;
        }
    }
    m_running = true;
}

// The order matters: the device is stopped and released before the nodes are reset, so no callback
// renders a node during its reset. Clearing m_hasRendered makes lastRenderTime empty until the
// next run's first block. m_sampleTime is left alone here.
void AudioGraphEngine::stop() {
    VT_ASSERT_CONTROL();
    std::lock_guard deviceLock(m_deviceLock);
    if (!m_running)
        return;
    m_running = false;
    if (m_device)
        m_device->stop();
    m_device.reset();
    m_retiredDevice.reset();
    std::lock_guard lock(m_controlLock);
    m_mayRender = false;
    m_hasRendered = false;
    resetNodes();
}

bool AudioGraphEngine::isRunning() const { return m_running; }

void AudioGraphEngine::deviceFailed(platform::AudioDevice* device, const QString& reason) {
    // A stop in progress owns the device; the failure no longer matters then.
    std::unique_lock lock(m_deviceLock, std::try_to_lock);
    // Only tries the lock, because stop holds it while stopping the device, and waiting here could
    // deadlock if that stop in turn waits for this callback. A report from a device no longer in
    // use is ignored.
    if (!lock.owns_lock() || !m_running || m_device.get() != device)
        return;
    // The failed device is released later, off its own call stack.
    m_retiredDevice = std::move(m_device);
    m_retiredDevice->stop();
    // A real loss gets one reopen of the default output before anyone is told.
    std::unique_ptr<platform::AudioDevice> replacement;
    // exchange returns the old flag: the first failure after a start tries a reopen, and later
    // ones go straight to replaceFailedOutput, as does a reopen that yields no device.
    if (!std::exchange(m_reopened, true))
        replacement = m_session->reopenOutput(m_sampleRate, m_outputChannels, this);
    if (!replacement)
        replacement = m_session->replaceFailedOutput(m_sampleRate, m_outputChannels, this, reason);
    auto* raw = replacement.get();
    replacement->setFailureHandler([this, raw](const QString& why) { deviceFailed(raw, why); });
    m_device = std::move(replacement);
}

// This and the three queries below take m_deviceLock because deviceFailed can swap the device at
// any moment; they wait while a start or stop is in progress. With no device, as when offline or
// stopped, they return an empty or zero answer.
QString AudioGraphEngine::deviceName() const {
    std::lock_guard lock(const_cast<std::mutex&>(m_deviceLock));
    return m_device ? m_device->name() : QString();
}

bool AudioGraphEngine::isOnNullDevice() const {
    std::lock_guard lock(const_cast<std::mutex&>(m_deviceLock));
    return m_device && m_device->isNull();
}

bool AudioGraphEngine::outputWatchesItself() const {
    std::lock_guard lock(const_cast<std::mutex&>(m_deviceLock));
    return m_device && m_device->watchesItself();
}

// Counted by the current device, so the figure does not include blocks of a device it replaced.
std::uint64_t AudioGraphEngine::lateBlocks() const {
    std::lock_guard lock(const_cast<std::mutex&>(m_deviceLock));
    return m_device ? m_device->lateBlocks() : 0;
}

// The bus holds the mixed inputs on entry and the node's output afterwards. The node is told the
// host time at which its output leaves the graph: with 480 frames of latency after it at 48000 Hz,
// 10 ms later than the pass itself. The tap sees that same time.
inline void AudioGraphEngine::renderSlot(NodeSlot& slot, std::int64_t sampleTime, double hostSeconds,
                                   std::uint32_t frames) noexcept {
    AudioBus& bus = slot.bus;
    const RenderCycle cycle{sampleTime, hostSeconds + double(slot.latencyAfter) / m_sampleRate, m_sampleRate, frames};
    slot.node->process(cycle, bus);
    if (!bus.silent)
        slot.written = std::max(slot.written, frames);
    if (Tap* tap = slot.tap.load(std::memory_order_acquire))
        feedTap(*tap, bus, sampleTime, cycle.hostSeconds);
}

// Renders one quantum in planned order, so a node's inputs are complete before it sums them.
// `first` stays true until some input has sounded; up to then the bus may hold old samples and
// must be assigned, not added to.
void AudioGraphEngine::renderPass(std::int64_t sampleTime, double hostSeconds, std::uint32_t frames) noexcept {
    VT_ASSERT_RENDERING();
    const auto fallSilent = [](NodeSlot& slot) {
        // Zeroed once when it falls silent, as far as anything wrote; it stays zero while
        // nothing writes to it.
        AudioBus& bus = slot.bus;
        if (bus.silent)
            return;
        for (int c = 0; c < bus.channels; ++c)
            std::fill(bus.channel[std::size_t(c)], bus.channel[std::size_t(c)] + slot.written, 0.0f);
        bus.silent = true;
        slot.written = 0;
    };
    for (NodeSlot* slot : m_order) {
        // Players are rendered by the node they feed, as it sums its inputs.
        if (slot->player)
            continue;
        AudioBus& bus = slot->bus;
        bus.frames = frames;
        bool first = true;
        for (NodeSlot* input : slot->inputs) {
            if (input->player) {
                // A tapped player has to render into its own bus, or the tap would have nothing of
                // its own to read. One with another channel count also needs that bus, for mixInto
                // to convert.
                if (!first && input->channels == bus.channels && !input->tap.load(std::memory_order_relaxed)) {
                    // Something sounds here already: the player adds itself in, the same sums
                    // without its own bus.
                    const RenderCycle cycle{sampleTime, hostSeconds + double(input->latencyAfter) / m_sampleRate,
                                            m_sampleRate, frames};
                    input->player->addInto(cycle, bus);
                    continue;
                }
                input->bus.frames = frames;
                fallSilent(*input);
                renderSlot(*input, sampleTime, hostSeconds, frames);
            }
            if (input->bus.silent)
                continue;
            // Equal channel counts are required because each storage block is sized for its slot's
            // count. `written` belongs to the samples, so it is swapped along with them; otherwise
            // fallSilent could clear too little.
            if (first && input->bus.channels == bus.channels) {
                // The first input's samples are taken, not copied: the input gets this bus's
                // storage, and since it is not silent it is zeroed or overwritten before it is
                // next read.
                std::swap(bus.channel, input->bus.channel);
                std::swap(slot->written, input->written);
            } else if (first)
                graphengine::mixInto<true>(bus, input->bus, frames);
            else
                graphengine::mixInto<false>(bus, input->bus, frames);
            first = false;
        }
        if (!first)
            bus.silent = false;
        else
            fallSilent(*slot);
        // A node with no sounding input is still processed, on a zeroed bus, so it can produce
        // sound of its own, such as a decaying tail.
        renderSlot(*slot, sampleTime, hostSeconds, frames);
    }
}

// Copies a pass into the tap's buffer, cutting it where the buffer fills. With a capacity of 1000
// and passes of 512 frames, the second pass copies 488, calls the block, and starts the next
// buffer with 24 frames stamped 488 after that pass's start. The block runs inside the render pass
// and its buffer is refilled afterwards, so it must be quick and copy what it keeps.
void AudioGraphEngine::feedTap(Tap& tap, const AudioBus& bus, std::int64_t sampleTime, double hostSeconds) noexcept {
    VT_ASSERT_RENDERING();
    AudioBuffer& buffer = *tap.buffer;
    const int channels = std::min(buffer.format().channels, bus.channels);
    std::uint32_t done = 0;
    while (done < bus.frames) {
        if (tap.filled == 0) {
            tap.firstSample = sampleTime + done;
            tap.firstHost = hostSeconds + double(done) / m_sampleRate;
        }
        const std::uint32_t count = std::min(bus.frames - done, buffer.frameCapacity() - tap.filled);
        for (int c = 0; c < channels; ++c)
            std::copy(bus.channel[std::size_t(c)] + done, bus.channel[std::size_t(c)] + done + count,
                      buffer.channel(c) + tap.filled);
        tap.filled += count;
        done += count;
        if (tap.filled == buffer.frameCapacity()) {
            tap.block(buffer, AudioTime{tap.firstSample, m_sampleRate, tap.firstHost});
            tap.filled = 0;
        }
    }
}

// The sequence is odd while the two values are being written and even once they match. Readers
// retry instead of locking, so rendering does not wait for them.
void AudioGraphEngine::publishRenderTime(std::int64_t sampleTime, double hostSeconds) noexcept {
    VT_ASSERT_RENDERING();
    m_timeSequence.fetch_add(1, std::memory_order_acq_rel);
    m_lastSample.store(sampleTime, std::memory_order_relaxed);
    m_lastHost.store(hostSeconds, std::memory_order_relaxed);
    m_timeSequence.fetch_add(1, std::memory_order_acq_rel);
    m_hasRendered.store(true, std::memory_order_release);
}

std::optional<AudioGraphEngine::RenderTime> AudioGraphEngine::lastRenderTime() const {
    if (!m_running || !m_hasRendered.load(std::memory_order_acquire))
        return std::nullopt;
    for (;;) {
        // An odd value means a write is under way; a changed one means the pair may mix two
        // blocks. In either case both are read again.
        const auto before = m_timeSequence.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        RenderTime time{m_lastSample.load(std::memory_order_relaxed), m_lastHost.load(std::memory_order_relaxed)};
        if (m_timeSequence.load(std::memory_order_acquire) == before)
            return time;
    }
}

void AudioGraphEngine::process(const platform::AudioBlockTime& time, const float* const*, int, float* const* output,
                               int outputChannels, int frames) noexcept {
    // A device's callback, or an offline render: never entered again from inside a render.
    VT_ASSERT_CONTROL();
#if VT_THREAD_CHECKS
    const audio::thread::RenderingScope rendering;
#endif
    graphengine::DenormalGuard guard;
    // Odd from here to the end of the block, which is what waitForRenderPass looks at.
    m_passSequence.fetch_add(1, std::memory_order_acq_rel);
    const std::int64_t first = m_sampleTime;
    const AudioBus& out = m_outputSlot->bus;
    std::uint32_t done = 0;
    while (done < std::uint32_t(frames)) {
        // Buses hold renderQuantum frames, so longer blocks are split. If that were 512, a block
        // of 1200 would be rendered as 512, 512 and 176, each with its host time moved on by the
        // frames already done.
        const std::uint32_t count = std::min(renderQuantum, std::uint32_t(frames) - done);
        renderPass(m_sampleTime, time.hostSeconds + double(done) / m_sampleRate, count);
        graphengine::copyOut(out, output, outputChannels, done, count);
        m_sampleTime += count;
        done += count;
    }
    // Publishes the time of the block's first frame, not its end.
    publishRenderTime(first, time.hostSeconds);
    m_passSequence.fetch_add(1, std::memory_order_acq_rel);
}

// Returns at once between passes. Otherwise it waits only for the pass it found running: any
// change of the counter ends the wait, even if another pass has begun since.
void AudioGraphEngine::waitForRenderPass() const {
    const auto sequence = m_passSequence.load(std::memory_order_acquire);
    if (!(sequence & 1))
        return;
    while (m_passSequence.load(std::memory_order_acquire) == sequence)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Works while the graph runs: the tap is filled in completely before the exchange makes it visible
// to rendering. If the node already has one, the exchange fails and the unique_ptr frees the new
// tap as the exception leaves.
void AudioGraphEngine::installTap(AudioNode& node, std::uint32_t bufferSize, TapBlock block) {
    VT_ASSERT_CONTROL();
    NodeSlot* slot = slotOf(node);
    const auto format = outputFormat(node);
    if (!format || !block)
        throw std::logic_error("a tap needs a connected node and a block");
    auto tap = std::make_unique<Tap>();
    tap->buffer = AudioBuffer::make(*format, bufferSize);
    tap->block = std::move(block);
    Tap* expected = nullptr;
    if (!slot->tap.compare_exchange_strong(expected, tap.get()))
        throw std::logic_error("the node already has a tap");
    tap.release();
}

// The pointer is taken out first, then a pass that may have loaded it is waited for, and only then
// is the tap deleted. Frames gathered in a buffer that is not yet full are discarded.
void AudioGraphEngine::removeTap(AudioNode& node) {
    VT_ASSERT_CONTROL();
    Tap* tap = slotOf(node)->tap.exchange(nullptr);
    if (!tap)
        return;
    waitForRenderPass();
    delete tap;
}

void AudioGraphEngine::enableOfflineRendering(int outputChannels, double startHostSeconds) {
    VT_ASSERT_CONTROL();
    if (m_running)
        throw std::logic_error("offline rendering is chosen while the graph is stopped");
    m_offline = true;
    m_outputChannels = std::clamp(outputChannels, 1, maxChannels);
    m_offlineStart = startHostSeconds;
    // The output's channel count shapes the formats and buses, so the plan must be made again.
    m_planned = false;
}

void AudioGraphEngine::renderOffline(std::uint32_t frames, AudioBuffer& into) {
    VT_ASSERT_CONTROL();
    if (!m_offline || !m_running)
        throw std::logic_error("offline rendering needs an offline graph that was started");
    if (into.frameCapacity() < frames)
        throw ZaveAudioError::buffer();
    std::array<float*, maxChannels> channels{};
    for (int c = 0; c < into.format().channels; ++c)
        channels[std::size_t(c)] = into.channel(c);
    // Host time follows from the frames rendered rather than from a clock: with a start of 10 s at
    // 48000 Hz, sample 24000 falls at 10.5 s, however fast the rendering runs.
    const platform::AudioBlockTime time{m_sampleTime, m_offlineStart + double(m_sampleTime) / m_sampleRate};
    process(time, nullptr, 0, channels.data(), into.format().channels, int(frames));
    into.setFrameLength(frames);
}

} // namespace audio
