/*
 * Renders the stages of the audio graph that make and shape sound: buffer playback, gain,
 * equalizing, peak limiting and reverb. The process() methods work in place on a bus during a
 * render cycle, while the other calls come from the controlling side. PlayerNode bridges the two
 * sides with a pair of queues: commands travel to the render side, and the ids of finished buffers
 * come back, so that sample memory is released outside rendering. Delay lines are sized in
 * prepare(), which has to run before process().
 */
#include "Veltrane/Audio/AudioNodes.h"

#include "Veltrane/Audio/AudioGraphEngine.h"
#include "Veltrane/Audio/ZaveAudioError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace audionodes {

inline float finiteOrZero(float v) noexcept { return std::isfinite(v) ? v : 0.0f; }

} // namespace audionodes

// ---- GainRamp ----

void GainRamp::apply(AudioBus& bus) noexcept {
    // The gain moves in a straight line across one cycle, and the last frame lands on the new
    // value. From 1 to 0 over 4 frames, the step is -0.25 and the frames are scaled by 0.75, 0.5,
    // 0.25 and 0.
    const float from = m_current;
    const float to = target();
    m_current = to;
    if (from == to) {
        if (to == 1.0f)
            return;
        for (int c = 0; c < bus.channels; ++c) {
            float* x = bus.channel[std::size_t(c)];
            for (std::uint32_t i = 0; i < bus.frames; ++i)
                x[i] *= to;
        }
        return;
    }
    const float step = bus.frames ? (to - from) / float(bus.frames) : 0.0f;
    for (int c = 0; c < bus.channels; ++c) {
        float* x = bus.channel[std::size_t(c)];
        for (std::uint32_t i = 0; i < bus.frames; ++i)
            x[i] *= from + step * float(i + 1);
    }
}

// ---- PlayerNode ----

void PlayerNode::scheduleBuffer(SharedAudioBuffer buffer, std::optional<std::int64_t> at, bool loops) {
    // Buffers are played without resampling, so one made at another rate would sound at the wrong
    // pitch; it is refused here together with missing and empty buffers. The length check also
    // keeps the looping branch of process() from dividing by zero.
    if (!buffer || buffer->frameLength() == 0 || !engine() || buffer->format().sampleRate != engine()->sampleRate())
        throw ZaveAudioError::buffer();
    std::lock_guard lock(engine()->controlLock());
    collectRetired();
    if (m_owned.size() >= queueCapacity)
        throw ZaveAudioError::buffer();
    Command command;
    command.kind = Command::Kind::schedule;
    command.buffer = buffer.get();
    command.at = at.value_or(0);
    command.hasTime = at.has_value();
    command.loops = loops;
    command.id = m_nextID++;
    // While a render may be running, the entry queue belongs to the audio thread and the command
    // has to travel through m_commands. Otherwise no cycle would pop it, so it takes effect right
    // here.
    if (engine()->mayRender()) {
        if (!m_commands.push(command))
            throw ZaveAudioError::buffer();
    } else {
        apply(command);
    }
    // m_owned keeps the buffer alive while commands and queue entries hold a bare pointer to it.
    // Rendering may finish with the buffer before this line runs: its id then waits in m_retired
    // until a later collectRetired().
    m_owned.emplace_back(command.id, std::move(buffer));
}

void PlayerNode::send(const Command& command) {
    // A full command queue means the audio thread has stalled; the device's failure handling
    // replaces it, and the queued state is dropped with the next stop of the engine.
    if (engine()->mayRender())
        m_commands.push(command);
    else
        apply(command);
    collectRetired();
}

void PlayerNode::play() {
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    // m_playing is the control side's view and changes with play(), stop() and reset(), not with
    // the sound: it stays true after the queue has run dry, and a further play() then does
    // nothing.
    if (m_playing)
        return;
    m_playing = true;
    Command command;
    command.kind = Command::Kind::play;
    send(command);
}

void PlayerNode::play(double hostSeconds) {
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    if (m_playing)
        return;
    m_playing = true;
    Command command;
    command.kind = Command::Kind::playAt;
    command.hostSeconds = hostSeconds;
    send(command);
}

void PlayerNode::stop() {
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    m_playing = false;
    Command command;
    command.kind = Command::Kind::stop;
    send(command);
}

bool PlayerNode::isPlaying() const {
    if (!engine())
        return false;
    std::lock_guard lock(engine()->controlLock());
    return m_playing;
}

void PlayerNode::collectRetired() {
    std::uint64_t id = 0;
    while (m_retired.pop(id)) {
        auto it = std::find_if(m_owned.begin(), m_owned.end(), [id](const auto& e) { return e.first == id; });
        if (it != m_owned.end())
            m_owned.erase(it);
    }
}

void PlayerNode::retire(std::uint64_t id) noexcept {
    // Cannot fail: no more buffers are owned than the queue holds.
    m_retired.push(id);
}

void PlayerNode::clearQueue() noexcept {
    while (m_count > 0) {
        retire(m_queue[m_head].id);
        m_head = (m_head + 1) % queueCapacity;
        --m_count;
    }
    m_head = 0;
}

void PlayerNode::apply(const Command& command) noexcept {
    switch (command.kind) {
    case Command::Kind::schedule: {
        if (m_count >= queueCapacity) {
            retire(command.id);
            return;
        }
        Entry& e = m_queue[(m_head + m_count) % queueCapacity];
        e = Entry{command.buffer, command.at, command.hasTime, false, command.loops, command.id};
        ++m_count;
        return;
    }
    case Command::Kind::play:
        if (!m_rtPlaying) {
            m_startPending = true;
            m_startHost.reset();
        }
        return;
    case Command::Kind::playAt:
        if (!m_rtPlaying) {
            m_startPending = true;
            m_startHost = command.hostSeconds;
        }
        return;
    case Command::Kind::stop:
        clearQueue();
        m_rtPlaying = false;
        m_startPending = false;
        m_startHost.reset();
        m_time = 0;
        // The smallest value means that nothing has ended yet, so the first untimed buffer after a
        // stop starts at the player's current time.
        m_lastEnd = std::numeric_limits<std::int64_t>::min();
        return;
    }
}

void PlayerNode::reset() {
    Command command;
    // Waiting commands are applied before the stop, so that buffers no cycle has seen yet enter
    // the queue and are retired with the rest. If they were merely discarded, m_owned would keep
    // them. This uses the render side's end of the queue, so no cycle may run meanwhile.
    while (m_commands.pop(command))
        apply(command);
    command = Command{};
    command.kind = Command::Kind::stop;
    apply(command);
    m_playing = false;
    m_gain.jump();
    collectRetired();
}

void PlayerNode::copyFrom(const AudioBuffer& buffer, std::uint32_t offset, AudioBus& bus, std::uint32_t at,
                          std::uint32_t count) noexcept {
    const int from = buffer.format().channels;
    if (from == bus.channels || from == 1) {
        for (int c = 0; c < bus.channels; ++c) {
            const float* src = buffer.channel(from == 1 ? 0 : c) + offset;
            float* dst = bus.channel[std::size_t(c)] + at;
            for (std::uint32_t i = 0; i < count; ++i)
                dst[i] = audionodes::finiteOrZero(src[i]);
        }
    } else if (bus.channels == 1) {
        // Folding down to mono averages the channels: two of them are added at 0.5 each, so equal
        // full-scale channels stay at full scale. Since this adds to the bus, the bus has to
        // arrive silent.
        float* dst = bus.channel[0] + at;
        const float scale = 1.0f / float(from);
        for (int c = 0; c < from; ++c) {
            const float* src = buffer.channel(c) + offset;
            for (std::uint32_t i = 0; i < count; ++i)
                dst[i] += audionodes::finiteOrZero(src[i]) * scale;
        }
    } else {
        for (int c = 0; c < std::min(from, bus.channels); ++c) {
            const float* src = buffer.channel(c) + offset;
            float* dst = bus.channel[std::size_t(c)] + at;
            for (std::uint32_t i = 0; i < count; ++i)
                dst[i] = audionodes::finiteOrZero(src[i]);
        }
    }
}

void PlayerNode::process(const RenderCycle& cycle, AudioBus& bus) noexcept {
    Command command;
    while (m_commands.pop(command))
        apply(command);

    std::uint32_t pos = 0;
    if (!m_rtPlaying && m_startPending) {
        std::int64_t offset = 0;
        // A start at a host time becomes a frame offset from this cycle's beginning. At 48 kHz,
        // 0.035 s ahead is 1680 frames: with 512-frame cycles the offset falls to 1168, 656 and
        // 144, and the player starts at frame 144 of the fourth cycle.
        if (m_startHost)
            offset = std::llround((*m_startHost - cycle.hostSeconds) * cycle.sampleRate);
        if (offset < std::int64_t(cycle.frames)) {
            m_rtPlaying = true;
            m_startPending = false;
            if (offset < 0) {
                // The start lies in the past, so the timeline begins that many frames in. Timed
                // buffers lose the part already missed and stay aligned with other players given
                // the same host time.
                m_time = -offset;
                offset = 0;
            } else {
                m_time = 0;
            }
            pos = std::uint32_t(offset);
        }
    }
    if (!m_rtPlaying) {
        m_gain.jump();
        return;
    }

    while (pos < cycle.frames) {
        const std::uint32_t room = cycle.frames - pos;
        if (m_count == 0) {
            m_time += room;
            break;
        }
        Entry& e = m_queue[m_head];
        if (!e.resolved) {
            // An untimed buffer gets its start when it reaches the head of the queue: right after
            // the one before it, or now if that end has passed. With m_lastEnd 1000 and m_time
            // 1200 it starts at 1200.
            if (!e.hasTime)
                e.start = std::max(m_lastEnd, m_time);
            e.resolved = true;
        }
        if (e.start > m_time) {
            const auto gap = std::uint32_t(std::min<std::int64_t>(e.start - m_time, room));
            pos += gap;
            m_time += gap;
            continue;
        }
        const std::int64_t length = e.buffer->frameLength();
        const std::int64_t into = m_time - e.start;
        if (e.loops) {
            // A loop wraps by its own length: 2300 frames into a 1000-frame buffer, reading goes
            // on at frame 300 and copies at most 700 frames. The entry stays at the head until a
            // stop, so entries behind it wait.
            const auto offset = std::uint32_t(into % length);
            const auto count = std::uint32_t(std::min<std::int64_t>(length - offset, room));
            copyFrom(*e.buffer, offset, bus, pos, count);
            pos += count;
            m_time += count;
            continue;
        }
        // A buffer that outlasts the cycle carries on in the next one. One that ends here, or
        // whose time had passed before it was reached, falls through to be retired, and the loop
        // fills the rest of the cycle from the next entry.
        if (into < length) {
            const auto count = std::uint32_t(std::min<std::int64_t>(length - into, room));
            copyFrom(*e.buffer, std::uint32_t(into), bus, pos, count);
            pos += count;
            m_time += count;
            if (into + count < length)
                continue;
        }
        m_lastEnd = e.start + length;
        retire(e.id);
        m_head = (m_head + 1) % queueCapacity;
        --m_count;
    }
    m_gain.apply(bus);
}

// ---- MixerNode ----

void MixerNode::process(const RenderCycle&, AudioBus& bus) noexcept { m_gain.apply(bus); }

// ---- EqualizerNode ----

EqualizerNode::EqualizerNode(int bands) {
    for (int i = 0; i < bands; ++i)
        m_bands.push_back(std::make_unique<Band>());
    m_filters.resize(std::size_t(bands));
}

void EqualizerNode::prepare(double sampleRate, int, std::uint32_t maxFrames) {
    m_rate = sampleRate;
    m_scratch.assign(maxFrames, 0.0f);
    reset();
}

void EqualizerNode::reset() {
    for (auto& f : m_filters) {
        f.z1.fill(0);
        f.z2.fill(0);
        f.version = 0;
        f.wet = 0;
    }
}

void EqualizerNode::design(Filter& f, const Band& band) noexcept {
    const double hz = std::clamp(double(band.frequency()), 10.0, 0.49 * m_rate);
    const double w0 = 2.0 * std::numbers::pi * hz / m_rate;
    const double cosw = std::cos(w0);
    // Butterworth: Q = 1/√2, so 2Q = √2.
    const double alpha = std::sin(w0) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    if (band.filterType() == FilterType::lowPass) {
        f.b0 = (1.0 - cosw) / 2.0 / a0;
        f.b1 = (1.0 - cosw) / a0;
        f.b2 = f.b0;
    } else {
        f.b0 = (1.0 + cosw) / 2.0 / a0;
        f.b1 = -(1.0 + cosw) / a0;
        f.b2 = f.b0;
    }
    f.a1 = -2.0 * cosw / a0;
    f.a2 = (1.0 - alpha) / a0;
}

void EqualizerNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    if (bypass())
        return;
    for (std::size_t b = 0; b < m_filters.size(); ++b) {
        Filter& f = m_filters[b];
        const Band& band = *m_bands[b];
        if (const auto version = band.m_version.load(std::memory_order_relaxed); version != f.version) {
            design(f, band);
            f.version = version;
        }
        const float target = band.bypass() ? 0.0f : 1.0f;
        // A band that is off and has faded out is skipped, and its history is cleared so that old
        // samples do not sound when it is switched on again.
        if (f.wet == 0.0f && target == 0.0f) {
            f.z1.fill(0);
            f.z2.fill(0);
            continue;
        }
        const float step = (target - f.wet) / float(std::max<std::uint32_t>(bus.frames, 1));
        for (int c = 0; c < bus.channels && c < maxChannels; ++c) {
            float* x = bus.channel[std::size_t(c)];
            double z1 = f.z1[std::size_t(c)];
            double z2 = f.z2[std::size_t(c)];
            float wet = f.wet;
            for (std::uint32_t i = 0; i < bus.frames; ++i) {
                const double in = x[i];
                const double y = f.b0 * in + z1;
                z1 = f.b1 * in - f.a1 * y + z2;
                z2 = f.b2 * in - f.a2 * y;
                wet += step;
                x[i] = float(in + (y - in) * double(wet));
            }
            if (!std::isfinite(z1) || !std::isfinite(z2))
                z1 = z2 = 0;
            f.z1[std::size_t(c)] = z1;
            f.z2[std::size_t(c)] = z2;
        }
        // Storing the target instead of the summed value removes the rounding left by the steps;
        // the comparison with 0 above relies on an exact value.
        f.wet = target;
    }
}

// ---- PeakLimiterNode ----

void PeakLimiterNode::prepare(double sampleRate, int channels, std::uint32_t) {
    m_window = std::max(1, int(std::lround(lookAheadSeconds * sampleRate)) + 1);
    m_channels = std::clamp(channels, 1, maxChannels);
    m_release = 1.0 - std::exp(-1.0 / (releaseSeconds * sampleRate));
    m_delay.assign(std::size_t(m_window) * std::size_t(m_channels), 0.0f);
    // One place more than the window, because process() appends the newest gain before it drops
    // the expired one.
    m_minValue.assign(std::size_t(m_window) + 1, 1.0f);
    m_minIndex.assign(std::size_t(m_window) + 1, 0);
    m_smooth.assign(std::size_t(m_window), 1.0);
    reset();
}

void PeakLimiterNode::reset() {
    std::fill(m_delay.begin(), m_delay.end(), 0.0f);
    std::fill(m_smooth.begin(), m_smooth.end(), 1.0);
    m_minHead = 0;
    m_minCount = 0;
    m_frame = 0;
    m_released = 1.0;
    m_sum = double(m_window);
}

void PeakLimiterNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    const int channels = std::min(bus.channels, m_channels);
    float ceiling = m_ceiling.load(std::memory_order_relaxed);
    if (!(ceiling > 0.0f) || !std::isfinite(ceiling))
        ceiling = 1.0f;
    const bool limits = !bypass();
    const auto window = std::size_t(m_window);
    const std::size_t capacity = m_minValue.size();
    for (std::uint32_t i = 0; i < bus.frames; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < bus.channels; ++c) {
            float& x = bus.channel[std::size_t(c)][i];
            if (!std::isfinite(x))
                x = 0.0f;
            peak = std::max(peak, std::fabs(x));
        }
        // One gain serves the channels together, which keeps the stereo balance. With a ceiling of
        // 0.9 and a peak of 1.8 the frame needs 0.5.
        const float required = peak > ceiling ? ceiling / peak : 1.0f;

        // Smallest gain any sample in the look-ahead window needs.
        while (m_minCount > 0 && m_minValue[(m_minHead + m_minCount - 1) % capacity] >= required)
            --m_minCount;
        // The stored gains rise from head to tail, so the head is the minimum. After 1.0, 0.5 and
        // 0.8 the queue holds 0.5 and 0.8: the 1.0 can no longer be the smallest, while 0.8 may be
        // once 0.5 expires.
        m_minValue[(m_minHead + m_minCount) % capacity] = required;
        m_minIndex[(m_minHead + m_minCount) % capacity] = m_frame;
        ++m_minCount;
        while (m_minIndex[m_minHead] <= m_frame - std::int64_t(window)) {
            m_minHead = (m_minHead + 1) % capacity;
            --m_minCount;
        }
        const double minimum = m_minValue[m_minHead];

        // Recovers slowly, falls at once; the window mean then shapes the fall ahead of the peak.
        m_released = std::min(minimum, m_released + (1.0 - m_released) * m_release);
        const std::size_t slot = std::size_t(m_frame % std::int64_t(window));
        // The running sum swaps the oldest value for the newest. The mean spans the delay, so when
        // a peak leaves the delay line, the values in the mean are already at or below the gain
        // that peak needs.
        m_sum += m_released - m_smooth[slot];
        m_smooth[slot] = m_released;
        const float gain = limits ? float(std::min(1.0, m_sum / double(window))) : 1.0f;

        // The slot after the one just written holds the oldest sample, window - 1 frames back. The
        // delay also runs in bypass, so switching the limiter does not shift the sound in time.
        const std::size_t readSlot = std::size_t((m_frame + 1) % std::int64_t(window));
        for (int c = 0; c < channels; ++c) {
            float* line = m_delay.data() + std::size_t(c) * window;
            line[slot] = bus.channel[std::size_t(c)][i];
            const float y = line[readSlot] * gain;
            // The clamp covers rounding, and a ceiling that was lowered while louder samples were
            // already in the delay line.
            bus.channel[std::size_t(c)][i] = limits ? std::clamp(y, -ceiling, ceiling) : y;
        }
        ++m_frame;
    }
    // Rounding of the running sum must not build up over hours.
    if ((m_frame & 0xFFFF) < bus.frames) {
        double exact = 0;
        for (const double v : m_smooth)
            exact += v;
        m_sum = exact;
    }
}

// ---- ReverbNode ----

namespace reverbtuning {
// Delay lengths in frames at 44.1 kHz; the right channel's are longer by the spread.
constexpr std::array<int, 8> combs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> allPasses{556, 441, 341, 225};
constexpr int spread = 23;
constexpr float inputGain = 0.015f;
constexpr float allPassFeedback = 0.5f;
constexpr double preDelaySeconds = 0.02;
} // namespace reverbtuning

void ReverbNode::loadFactoryPreset(Preset) {
    // A large hall: long, fairly bright decay (about 2.3 s at low frequencies).
    m_room.store(0.7f);
    m_damp.store(0.3f);
}

void ReverbNode::resetTail() {
    // With no render possible, the lines are cleared on the spot. Otherwise the audio thread may
    // be using them, so a flag is left that process() takes up at the start of its next cycle.
    if (engine()) {
        std::lock_guard lock(engine()->controlLock());
        if (!engine()->mayRender()) {
            clear();
            return;
        }
    }
    m_resetRequested.store(true);
}

void ReverbNode::prepare(double sampleRate, int, std::uint32_t) {
    // The tuned lengths are scaled to keep their duration at other rates. At 48 kHz the first comb
    // has 1215 frames on the left and, with the spread, 1240 on the right; the difference keeps
    // the two sides from sounding alike.
    const double scale = sampleRate / 44100.0;
    for (int side = 0; side < 2; ++side) {
        auto& combs = m_combs[std::size_t(side)];
        combs.resize(reverbtuning::combs.size());
        for (std::size_t i = 0; i < combs.size(); ++i)
            combs[i].line.assign(std::size_t(std::max(1L, std::lround((reverbtuning::combs[i] + side * reverbtuning::spread) * scale))), 0.0f);
        auto& passes = m_allPasses[std::size_t(side)];
        passes.resize(reverbtuning::allPasses.size());
        for (std::size_t i = 0; i < passes.size(); ++i)
            passes[i].line.assign(std::size_t(std::max(1L, std::lround((reverbtuning::allPasses[i] + side * reverbtuning::spread) * scale))), 0.0f);
    }
    m_preDelay.assign(std::size_t(std::max(1L, std::lround(reverbtuning::preDelaySeconds * sampleRate))), 0.0f);
    m_prepared = true;
    clear();
}

void ReverbNode::reset() { clear(); }

void ReverbNode::clear() noexcept {
    for (auto& side : m_combs)
        for (auto& comb : side) {
            std::fill(comb.line.begin(), comb.line.end(), 0.0f);
            comb.at = 0;
            comb.store = 0;
        }
    for (auto& side : m_allPasses)
        for (auto& pass : side) {
            std::fill(pass.line.begin(), pass.line.end(), 0.0f);
            pass.at = 0;
        }
    std::fill(m_preDelay.begin(), m_preDelay.end(), 0.0f);
    m_preDelayAt = 0;
    m_resetRequested.store(false);
}

void ReverbNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    if (m_resetRequested.exchange(false))
        clear();
    if (bypass() || !m_prepared || bus.channels < 1)
        return;
    const float mix = std::clamp(m_wetDry.load(std::memory_order_relaxed), 0.0f, 100.0f) / 100.0f;
    // The factory preset gives 0.7 * 0.28 + 0.7 = 0.896. A room of 1 would give 0.98, still below
    // 1, so the tail dies away instead of growing.
    const float feedback = m_room.load(std::memory_order_relaxed) * 0.28f + 0.7f;
    const float damp1 = m_damp.load(std::memory_order_relaxed) * 0.4f;
    const float damp2 = 1.0f - damp1;
    float* left = bus.channel[0];
    float* right = bus.channels > 1 ? bus.channel[1] : bus.channel[0];
    const std::size_t preLength = m_preDelay.size();
    for (std::uint32_t i = 0; i < bus.frames; ++i) {
        const float dryL = left[i];
        const float dryR = right[i];
        const float delayed = m_preDelay[m_preDelayAt];
        // A mono signal is counted twice because stereo adds two channels; both then drive the
        // reverb at the same level.
        m_preDelay[m_preDelayAt] = (bus.channels > 1 ? dryL + dryR : 2.0f * dryL) * reverbtuning::inputGain;
        m_preDelayAt = (m_preDelayAt + 1) % preLength;

        float out[2] = {0.0f, 0.0f};
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (auto& comb : m_combs[std::size_t(side)]) {
                const float y = comb.line[comb.at];
                // A low pass inside the feedback loop: each pass through the comb dulls the echo a
                // little more, so high frequencies fade sooner than low ones.
                comb.store = y * damp2 + comb.store * damp1;
                comb.line[comb.at] = delayed + comb.store * feedback;
                if (++comb.at == comb.line.size())
                    comb.at = 0;
                sum += y;
            }
            for (auto& pass : m_allPasses[std::size_t(side)]) {
                const float held = pass.line[pass.at];
                const float y = held - sum;
                pass.line[pass.at] = sum + held * reverbtuning::allPassFeedback;
                if (++pass.at == pass.line.size())
                    pass.at = 0;
                sum = y;
            }
            out[side] = sum;
        }
        if (bus.channels > 1) {
            left[i] = dryL * (1.0f - mix) + out[0] * mix;
            right[i] = dryR * (1.0f - mix) + out[1] * mix;
        } else {
            left[i] = dryL * (1.0f - mix) + 0.5f * (out[0] + out[1]) * mix;
        }
    }
}

} // namespace audio
