#include "Veltrane/AudioGraph/AudioNodes.h"

#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/AudioGraph/AudioThread.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio {

namespace audionodes {

// Written as one comparison so the copy loops vectorise: NaN fails it, so do both infinities.
inline float finiteOrZero(float v) noexcept { return std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.0f; }

// to[i] = finiteOrZero(from[i]), or to[i] += it when Add, eight frames a turn.
template <bool Add>
inline void takeFinite(float* __restrict to, const float* __restrict from, std::uint32_t count) noexcept {
    const float* const end = from + count;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    const auto finite = [&](__m128 v) { return _mm_and_ps(_mm_cmple_ps(_mm_and_ps(v, magnitude), largest), v); };
    for (const float* const last = from + (count & ~7u); from != last; from += 8, to += 8) {
        __m128 a = finite(_mm_loadu_ps(from)), b = finite(_mm_loadu_ps(from + 4));
        if constexpr (Add) {
            a = _mm_add_ps(_mm_loadu_ps(to), a);
            b = _mm_add_ps(_mm_loadu_ps(to + 4), b);
        }
        _mm_storeu_ps(to, a);
        _mm_storeu_ps(to + 4, b);
    }
#endif
    for (; from != end; ++from, ++to) {
        if constexpr (Add)
            *to += finiteOrZero(*from);
        else
            *to = finiteOrZero(*from);
    }
}

inline void copyFinite(float* __restrict to, const float* __restrict from, std::uint32_t count) noexcept {
    takeFinite<false>(to, from, count);
}

inline void addFinite(float* __restrict to, const float* __restrict from, std::uint32_t count) noexcept {
    takeFinite<true>(to, from, count);
}

// One stretch of an all-pass whose line is at least as long: each output is what the line held
// less the written value at the gain, the written value the input plus what was held at the gain.
inline void allPassRun(const float* __restrict held, float* __restrict written, const float* __restrict x,
                       float* __restrict out, std::size_t count, float gain) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        const float v = x[i] + held[i] * gain;
        written[i] = v;
        out[i] = held[i] - v * gain;
    }
}

} // namespace audionodes

// ---- GainRamp ----

void GainRamp::apply(AudioBus& bus) noexcept {
    const Span s = span(bus.frames);
    m_current = s.to;
    if (s.unity)
        return;
    if (s.steady) {
        for (int c = 0; c < bus.channels; ++c) {
            float* x = bus.channel[std::size_t(c)];
            float* const end = x + bus.frames;
#if defined(__SSE__)
            const __m128 g = _mm_set1_ps(s.to);
            for (float* const last = x + (bus.frames & ~7u); x != last; x += 8) {
                _mm_storeu_ps(x, _mm_mul_ps(_mm_loadu_ps(x), g));
                _mm_storeu_ps(x + 4, _mm_mul_ps(_mm_loadu_ps(x + 4), g));
            }
#endif
            for (; x != end; ++x)
                *x *= s.to;
        }
        return;
    }
    for (int c = 0; c < bus.channels; ++c) {
        float* x = bus.channel[std::size_t(c)];
        for (std::uint32_t i = 0; i < bus.frames; ++i)
            x[i] *= s.from + s.step * float(i + 1);
    }
}

// ---- PlayerNode ----

void PlayerNode::scheduleBuffer(SharedAudioBuffer buffer, std::optional<std::int64_t> at, bool loops) {
    VT_ASSERT_CONTROL();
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
    if (engine()->mayRender()) {
        if (!m_commands.push(command))
            throw ZaveAudioError::buffer();
    } else {
        apply(command);
    }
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
    VT_ASSERT_CONTROL();
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    if (m_playing)
        return;
    m_playing = true;
    Command command;
    command.kind = Command::Kind::play;
    send(command);
}

void PlayerNode::play(double hostSeconds) {
    VT_ASSERT_CONTROL();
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
    VT_ASSERT_CONTROL();
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    m_playing = false;
    Command command;
    command.kind = Command::Kind::stop;
    send(command);
}

void PlayerNode::dropScheduled(std::int64_t at) {
    VT_ASSERT_CONTROL();
    if (!engine())
        return;
    std::lock_guard lock(engine()->controlLock());
    Command command;
    command.kind = Command::Kind::drop;
    command.at = at;
    send(command);
}

bool PlayerNode::isPlaying() const {
    VT_ASSERT_CONTROL();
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
        m_lastEnd = std::numeric_limits<std::int64_t>::min();
        return;
    case Command::Kind::drop:
        dropFrom(command.at);
        return;
    }
}

void PlayerNode::dropFrom(std::int64_t at) noexcept {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        Entry e = m_queue[(m_head + i) % queueCapacity];
        if ((!e.hasTime && !e.resolved) || e.start >= at) {
            retire(e.id);
            continue;
        }
        e.end = std::min(e.end, at);
        m_queue[(m_head + kept) % queueCapacity] = e;
        ++kept;
    }
    m_count = kept;
    m_lastEnd = std::min(m_lastEnd, at);
}

void PlayerNode::reset() {
    Command command;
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
    bus.silent = false;
    const int from = buffer.format().channels;
    if (from == bus.channels || from == 1) {
        for (int c = 0; c < bus.channels; ++c)
            audionodes::copyFinite(bus.channel[std::size_t(c)] + at, buffer.channel(from == 1 ? 0 : c) + offset, count);
    } else if (bus.channels == 1) {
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

bool PlayerNode::begin(const RenderCycle& cycle, std::uint32_t& pos) noexcept {
    Command command;
    while (m_commands.pop(command))
        apply(command);

    pos = 0;
    if (!m_rtPlaying && m_startPending) {
        std::int64_t offset = 0;
        if (m_startHost)
            offset = std::llround((*m_startHost - cycle.hostSeconds) * cycle.sampleRate);
        if (offset < std::int64_t(cycle.frames)) {
            m_rtPlaying = true;
            m_startPending = false;
            if (offset < 0) {
                m_time = -offset;
                offset = 0;
            } else {
                m_time = 0;
            }
            pos = std::uint32_t(offset);
        }
    }
    return m_rtPlaying;
}

template <class Put>
void PlayerNode::walk(const RenderCycle& cycle, std::uint32_t pos, Put&& put) noexcept {
    while (pos < cycle.frames) {
        const std::uint32_t room = cycle.frames - pos;
        if (m_count == 0) {
            m_time += room;
            break;
        }
        Entry& e = m_queue[m_head];
        if (!e.resolved) {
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
        const std::int64_t into = m_time - e.start;
        if (m_time >= e.end) {
            retire(e.id);
            m_head = (m_head + 1) % queueCapacity;
            --m_count;
            continue;
        }
        const std::int64_t length = e.end == std::numeric_limits<std::int64_t>::max()
                                        ? std::int64_t(e.buffer->frameLength())
                                        : std::min<std::int64_t>(e.buffer->frameLength(), e.end - e.start);
        if (e.loops) {
            const std::int64_t bufferLength = e.buffer->frameLength();
            const auto offset = std::uint32_t(into % bufferLength);
            const auto count = std::uint32_t(
                std::min({std::int64_t(bufferLength - offset), std::int64_t(room), e.end - m_time}));
            put(*e.buffer, offset, pos, count);
            pos += count;
            m_time += count;
            continue;
        }
        if (into < length) {
            const auto count = std::uint32_t(std::min<std::int64_t>(length - into, room));
            put(*e.buffer, std::uint32_t(into), pos, count);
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
}

void PlayerNode::process(const RenderCycle& cycle, AudioBus& bus) noexcept {
    VT_ASSERT_RENDERING();
    std::uint32_t pos = 0;
    if (!begin(cycle, pos)) {
        m_gain.jump();
        return;
    }
    walk(cycle, pos, [&](const AudioBuffer& buffer, std::uint32_t offset, std::uint32_t at, std::uint32_t count) {
        copyFrom(buffer, offset, bus, at, count);
    });
    if (bus.silent)
        m_gain.jump();
    else
        m_gain.apply(bus);
}

void PlayerNode::addInto(const RenderCycle& cycle, AudioBus& sum) noexcept {
    VT_ASSERT_RENDERING();
    // What process() would have written, at its gain, added straight into the sum: every frame
    // gets the same product added as when the player's own bus is mixed in, and the frames the
    // player leaves silent add its silence (zero at the gain) once it sounds at all.
    std::uint32_t pos = 0;
    if (!begin(cycle, pos)) {
        m_gain.jump();
        return;
    }
    const GainRamp::Span gain = m_gain.span(sum.frames);
    const int channels = sum.channels;
    std::uint32_t end = 0;
    bool sounded = false;
    const auto addSilence = [&](std::uint32_t from, std::uint32_t to) {
        for (int c = 0; c < channels; ++c) {
            float* d = sum.channel[std::size_t(c)];
            for (std::uint32_t i = from; i < to; ++i)
                d[i] += gain.unity ? 0.0f : 0.0f * gain.at(i);
        }
    };
    const auto add = [&](float* __restrict d, const float* __restrict s, std::uint32_t at, std::uint32_t count) {
        if (gain.unity) {
            audionodes::addFinite(d, s, count);
        } else if (gain.steady) {
            const float g = gain.to;
            for (std::uint32_t i = 0; i < count; ++i)
                d[i] += audionodes::finiteOrZero(s[i]) * g;
        } else {
            const float from = gain.from, step = gain.step;
            for (std::uint32_t i = 0; i < count; ++i)
                d[i] += audionodes::finiteOrZero(s[i]) * (from + step * float(at + i + 1));
        }
    };
    walk(cycle, pos, [&](const AudioBuffer& buffer, std::uint32_t offset, std::uint32_t at, std::uint32_t count) {
        addSilence(sounded ? end : 0, at);
        sounded = true;
        end = at + count;
        const int from = buffer.format().channels;
        if (from == channels || from == 1) {
            for (int c = 0; c < channels; ++c)
                add(sum.channel[std::size_t(c)] + at, buffer.channel(from == 1 ? 0 : c) + offset, at, count);
            return;
        }
        // Other channel counts: the player's own samples first, as process() makes them.
        float own[maxChannels][renderQuantumLimit];
        AudioBus bus;
        bus.channels = channels;
        bus.frames = count;
        for (int c = 0; c < channels; ++c) {
            bus.channel[std::size_t(c)] = own[c];
            std::fill(own[c], own[c] + count, 0.0f);
        }
        copyFrom(buffer, offset, bus, 0, count);
        for (int c = 0; c < channels; ++c) {
            float* d = sum.channel[std::size_t(c)] + at;
            for (std::uint32_t i = 0; i < count; ++i)
                d[i] += gain.unity ? own[c][i] : own[c][i] * gain.at(at + i);
        }
    });
    if (sounded)
        addSilence(end, sum.frames);
    m_gain.settle(gain);
}

// ---- MixerNode ----

void MixerNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    VT_ASSERT_RENDERING();
    if (bus.silent)
        m_gain.jump();
    else
        m_gain.apply(bus);
}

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
        f.clear();
        f.version = 0;
        f.wet = 0;
    }
}

void EqualizerNode::design(Filter& f, const Band& band) noexcept {
    m_designs.fetch_add(1, std::memory_order_relaxed);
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
    VT_ASSERT_RENDERING();
    if (bypass())
        return;
    const int channels = std::min(bus.channels, maxChannels);
    if (bus.silent) {
        // Silence in: only a ringing filter has anything to give.
        bool ringing = false;
        for (auto& f : m_filters)
            for (int c = 0; c < channels; ++c) {
                const auto& h = f.history[std::size_t(c)];
                if (std::fabs(h.y1) > 1e-12 || std::fabs(h.y2) > 1e-12 || h.x1 != 0 || h.x2 != 0)
                    ringing = true;
            }
        if (!ringing) {
            for (auto& f : m_filters)
                f.clear();
            return;
        }
        bus.silent = false;
    }
    for (std::size_t b = 0; b < m_filters.size(); ++b) {
        Filter& f = m_filters[b];
        const Band& band = *m_bands[b];
        if (const auto version = band.m_version.load(std::memory_order_relaxed); version != f.version) {
            design(f, band);
            f.version = version;
        }
        const float target = band.bypass() ? 0.0f : 1.0f;
        if (f.wet == 0.0f && target == 0.0f) {
            f.clear();
            continue;
        }
        const bool steady = f.wet == target;
        const float step = (target - f.wet) / float(std::max<std::uint32_t>(bus.frames, 1));
        const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
        for (int c = 0; c < channels; ++c) {
            float* x = bus.channel[std::size_t(c)];
            auto [x1, x2, y1, y2] = f.history[std::size_t(c)];
            // Direct form I with the oldest output subtracted first: only one multiply and one
            // subtraction stand between one output and the next.
            float wet = f.wet;
            std::uint32_t i = 0;
            const std::uint32_t frames = bus.frames;
#if defined(__SSE2__)
            if (steady) {
                // Two frames a turn: the inputs' share of both outputs side by side in one
                // register, then the outputs' own recurrence on its lanes, and both outputs
                // narrowed and stored together. The same sums in the same order as the loop
                // below.
                const __m128d vb0 = _mm_set1_pd(b0), vb1 = _mm_set1_pd(b1), vb2 = _mm_set1_pd(b2);
                const __m128d va1 = _mm_set_sd(a1), va2 = _mm_set1_pd(a2);
                // The two inputs before the pair and its two outputs, oldest in the low lane;
                // `last` holds the newer output alone.
                __m128d before = _mm_set_pd(x1, x2);
                __m128d outputs = _mm_set_pd(y1, y2);
                __m128d last = _mm_set_sd(y1);
                float* const pairsEnd = x + (frames & ~1u);
                for (float* at = x; at != pairsEnd; at += 2) {
                    const __m128d in = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(at))));
                    const __m128d shifted = _mm_shuffle_pd(before, in, 1);
                    const __m128d ahead =
                        _mm_add_pd(_mm_add_pd(_mm_mul_pd(vb0, in), _mm_mul_pd(vb1, shifted)), _mm_mul_pd(vb2, before));
                    before = in;
                    // Both outputs' first subtraction at once: the oldest output of each is known.
                    const __m128d partial = _mm_sub_pd(ahead, _mm_mul_pd(va2, outputs));
                    const __m128d out0 = _mm_sub_sd(partial, _mm_mul_sd(va1, last));
                    const __m128d out1 = _mm_sub_sd(_mm_unpackhi_pd(partial, partial), _mm_mul_sd(va1, out0));
                    outputs = _mm_unpacklo_pd(out0, out1);
                    last = out1;
                    _mm_storel_pi(reinterpret_cast<__m64*>(at), _mm_cvtpd_ps(outputs));
                }
                i = frames & ~1u;
                x2 = _mm_cvtsd_f64(before);
                x1 = _mm_cvtsd_f64(_mm_unpackhi_pd(before, before));
                y2 = _mm_cvtsd_f64(outputs);
                y1 = _mm_cvtsd_f64(last);
            }
#else
            if (steady && frames >= 2) {
                // The inputs' share of every output first, in a loop that vectorises, then the
                // outputs' own recurrence: the same sums in the same order as the loop below.
                double ahead[renderQuantumLimit];
                ahead[0] = b0 * double(x[0]) + b1 * x1 + b2 * x2;
                ahead[1] = b0 * double(x[1]) + b1 * double(x[0]) + b2 * x1;
                for (std::uint32_t k = 2; k < frames; ++k)
                    ahead[k] = b0 * double(x[k]) + b1 * double(x[k - 1]) + b2 * double(x[k - 2]);
                x1 = x[frames - 1];
                x2 = x[frames - 2];
                // Two frames a turn, the history renamed instead of shifted.
                for (; i + 2 <= frames; i += 2) {
                    const double out0 = (ahead[i] - a2 * y2) - a1 * y1;
                    const double out1 = (ahead[i + 1] - a2 * y1) - a1 * out0;
                    x[i] = float(out0);
                    x[i + 1] = float(out1);
                    y2 = out0;
                    y1 = out1;
                }
                if (i < frames) {
                    const double out = (ahead[i] - a2 * y2) - a1 * y1;
                    x[i] = float(out);
                    y2 = y1;
                    y1 = out;
                    ++i;
                }
            }
#endif
            for (; i < bus.frames; ++i) {
                const double in = x[i];
                const double y = (b0 * in + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
                x2 = x1;
                x1 = in;
                y2 = y1;
                y1 = y;
                if (steady) {
                    x[i] = float(y);
                } else {
                    wet += step;
                    x[i] = float(in + (y - in) * double(wet));
                }
            }
            if (!std::isfinite(y1) || !std::isfinite(y2))
                x1 = x2 = y1 = y2 = 0;
            f.history[std::size_t(c)] = {x1, x2, y1, y2};
        }
        f.wet = target;
    }
}

// ---- PeakLimiterNode ----

namespace limiter {

// `count` values of a ring of `size` in time order from slot `from` on.
template <class T>
void unroll(const T* ring, std::size_t size, std::size_t from, T* out, std::size_t count) noexcept {
    from %= size;
    const std::size_t first = std::min(count, size - from);
    std::copy(ring + from, ring + from + first, out);
    std::copy(ring, ring + (count - first), out + first);
}

// `count` values (at most the ring's `size`) from `line` into the ring, the first going to slot
// `from`.
template <class T>
void roll(const T* line, std::size_t count, T* ring, std::size_t size, std::size_t from) noexcept {
    from %= size;
    const std::size_t first = std::min(count, size - from);
    std::copy(line, line + first, ring + from);
    std::copy(line + first, line + count, ring);
}

// The ring's `size` values back from `line`, the first going to slot `from`.
template <class T>
void roll(const T* line, T* ring, std::size_t size, std::size_t from) noexcept {
    roll(line, size, ring, size, from);
}

void minimumOf(float* __restrict out, const float* in, const float* ahead, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ahead[i] < in[i] ? ahead[i] : in[i];
}

// The largest magnitude of each frame over the channels, with what is not a finite number
// replaced by silence on the way; returns the block's largest.
float framePeaks(AudioBus& bus, float* peaks) noexcept {
    const std::uint32_t frames = bus.frames;
    for (int c = 0; c < bus.channels; ++c) {
        float* x = bus.channel[std::size_t(c)];
        if (c == 0) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                x[i] = audionodes::finiteOrZero(x[i]);
                peaks[i] = std::fabs(x[i]);
            }
        } else {
            for (std::uint32_t i = 0; i < frames; ++i) {
                x[i] = audionodes::finiteOrZero(x[i]);
                const float a = std::fabs(x[i]);
                peaks[i] = peaks[i] < a ? a : peaks[i];
            }
        }
    }
    if (bus.channels < 1)
        std::fill(peaks, peaks + frames, 0.0f);
    float peak = 0.0f;
    std::uint32_t i = 0;
#if defined(__SSE__)
    __m128 most = _mm_setzero_ps();
    for (; i + 4 <= frames; i += 4)
        most = _mm_max_ps(most, _mm_loadu_ps(peaks + i));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, most);
    peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; i < frames; ++i)
        peak = std::max(peak, peaks[i]);
    return peak;
}

} // namespace limiter

void PeakLimiterNode::prepare(double sampleRate, int channels, std::uint32_t) {
    m_window = std::max(1, int(std::lround(lookAheadSeconds * sampleRate)) + 1);
    m_channels = std::clamp(channels, 1, maxChannels);
    m_release = 1.0 - std::exp(-1.0 / (releaseSeconds * sampleRate));
    const auto window = std::size_t(m_window);
    m_delay.assign(window * std::size_t(m_channels), 0.0f);
    m_required.assign(window, 1.0f);
    m_smooth.assign(window, 1.0);
    m_line.assign(window + renderQuantumLimit, 0.0f);
    m_minimum.assign(2 * (window + renderQuantumLimit), 1.0f);
    m_smoothLine.assign(window + renderQuantumLimit, 1.0);
    reset();
}

void PeakLimiterNode::reset() {
    std::fill(m_delay.begin(), m_delay.end(), 0.0f);
    std::fill(m_required.begin(), m_required.end(), 1.0f);
    std::fill(m_smooth.begin(), m_smooth.end(), 1.0);
    m_frame = 0;
    m_slot = 0;
    m_quiet = 0;
    m_recovered = 0;
    m_released = 1.0;
    m_sum = double(m_window);
}

void PeakLimiterNode::delayChannel(float* x, int c, std::uint32_t frames, const float* gains, float ceiling) noexcept {
    // In time order: the window's last window − 1 inputs, then this block's. Out goes the input
    // of window − 1 frames before, at its frame's gain.
    const auto window = std::size_t(m_window);
    float* ring = m_delay.data() + std::size_t(c) * window;
    float* line = m_line.data();
    limiter::unroll(ring, window, m_slot + 1, line, window - 1);
    std::copy(x, x + frames, line + window - 1);
    if (gains) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float y = line[i] * gains[i];
            const float low = y < -ceiling ? -ceiling : y;
            x[i] = ceiling < low ? ceiling : low;
        }
    } else {
        std::copy(line, line + frames, x);
    }
    limiter::roll(line + frames - 1, ring, window, m_slot + frames);
}

void PeakLimiterNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    VT_ASSERT_RENDERING();
    const int channels = std::min(bus.channels, m_channels);
    float ceiling = m_ceiling.load(std::memory_order_relaxed);
    if (!(ceiling > 0.0f) || !std::isfinite(ceiling))
        ceiling = 1.0f;
    const bool limits = !bypass();
    const auto window = std::size_t(m_window);
    const std::uint32_t frames = std::min(bus.frames, renderQuantumLimit);
    // Silence in, nothing left in the look-ahead and the gain fully back: silence out.
    if (bus.silent && m_quiet >= std::int64_t(window) && m_released == 1.0)
        return;
    bus.silent = false;

    float peaks[renderQuantumLimit];
    const float blockPeak = limiter::framePeaks(bus, peaks);
    // Nothing to limit, now or within the look-ahead, and the gain fully back: a plain delay.
    // (Every gain the window required is then 1 already.)
    if (blockPeak <= ceiling && m_released == 1.0 && m_sum == double(window)) {
        for (int c = 0; c < channels; ++c)
            delayChannel(bus.channel[std::size_t(c)], c, frames, nullptr, ceiling);
        m_slot = (m_slot + frames) % window;
        m_frame += frames;
        m_quiet = blockPeak == 0.0f ? m_quiet + frames : 0;
        return;
    }

    // The gain each frame requires, in time order behind the window's past.
    float* const required = m_line.data();
    limiter::unroll(m_required.data(), window, m_slot + 1, required, window - 1);
    for (std::uint32_t i = 0; i < frames; ++i)
        required[window - 1 + i] = ceiling / std::max(peaks[i], ceiling);
    limiter::roll(required + frames - 1, m_required.data(), window, m_slot + frames);

    // Smallest gain any frame of the look-ahead window requires, by doubling spans: after each
    // pass a value is the minimum over the next `span` frames; two overlapping spans then cover
    // the window.
    std::size_t count = window - 1 + frames;
    std::size_t span = 1;
    const float* from = required;
    float* into = m_minimum.data();
    float* spare = m_minimum.data() + window + renderQuantumLimit;
    while (2 * span <= window) {
        limiter::minimumOf(into, from, from + span, count - span);
        count -= span;
        span *= 2;
        from = into;
        std::swap(into, spare);
    }
    float* const minimum = into;
    limiter::minimumOf(minimum, from, from + (window - span), frames);

    // Recovers slowly, falls at once; the window mean then shapes the fall ahead of the peak.
    double* const smooth = m_smoothLine.data();
    limiter::unroll(m_smooth.data(), window, m_slot, smooth, window);
    double released = m_released, sum = m_sum;
    const double release = m_release;
    float gains[renderQuantumLimit];
    for (std::uint32_t i = 0; i < frames; ++i) {
        released = std::min(double(minimum[i]), released + (1.0 - released) * release);
        smooth[window + i] = released;
        sum += released - smooth[i];
        gains[i] = float(std::min(1.0, sum / double(window)));
    }
    limiter::roll(smooth + frames, m_smooth.data(), window, m_slot + frames);

    std::uint32_t ones = 0;
    while (ones < frames && smooth[window + frames - 1 - ones] == 1.0)
        ++ones;
    m_recovered = ones == frames ? m_recovered + frames : ones;
    std::uint32_t zeros = 0;
    while (zeros < frames && peaks[frames - 1 - zeros] == 0.0f)
        ++zeros;
    m_quiet = zeros == frames ? m_quiet + frames : zeros;

    for (int c = 0; c < channels; ++c)
        delayChannel(bus.channel[std::size_t(c)], c, frames, limits ? gains : nullptr, ceiling);
    m_slot = (m_slot + frames) % window;
    m_frame += frames;
    m_released = released;
    m_sum = sum;
    // Rounding of the running sum must not build up: once the whole window is back at 1 the sum
    // is exact again.
    if (m_recovered >= std::int64_t(window)) {
        m_sum = double(window);
    } else if ((m_frame & 0xFFFF) < frames) {
        double exact = 0;
        for (const double v : m_smooth)
            exact += v;
        m_sum = exact;
    }
}

// ---- ReverbNode ----

namespace reverbtuning {
// Line lengths in frames at 48 kHz (35 to 76 ms, no common factors): a large room's spacing.
constexpr std::array<int, ReverbNode::lines> lengths{1693, 1931, 2203, 2459, 2731, 3001, 3329, 3637};
// Signs that spread the input over the lines and pick the two outputs from them.
constexpr std::array<float, ReverbNode::lines> inputSigns{1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, ReverbNode::lines> leftSigns{1, 1, -1, -1, 1, 1, -1, -1};
constexpr std::array<float, ReverbNode::lines> rightSigns{1, -1, -1, 1, 1, -1, -1, 1};
constexpr std::array<int, 2> diffusers{142, 379};
constexpr float diffusion = 0.6f;
constexpr double preDelaySeconds = 0.02;
// Brings the tail to about the loudness of the dry sound.
constexpr float outputGain = 0.6f;
} // namespace reverbtuning

void ReverbNode::loadFactoryPreset(Preset) {
    // A large hall: a long, slightly darkening decay.
    m_decaySeconds.store(2.2f);
    m_damping.store(0.35f);
}

void ReverbNode::resetTail() {
    VT_ASSERT_CONTROL();
    if (engine()) {
        std::lock_guard lock(engine()->controlLock());
        if (!engine()->mayRender()) {
            clear();
            return;
        }
    }
    m_resetRequested.store(true);
}

void ReverbNode::prepare(double sampleRate, int, std::uint32_t maxFrames) {
    m_rate = sampleRate;
    const double scale = sampleRate / 48000.0;
    std::uint32_t total = 0;
    for (int k = 0; k < lines; ++k) {
        const auto length = std::uint32_t(std::max(1L, std::lround(reverbtuning::lengths[std::size_t(k)] * scale)));
        std::uint32_t size = 1;
        while (size <= length)
            size <<= 1;
        m_length[std::size_t(k)] = length;
        m_mask[std::size_t(k)] = size - 1;
        m_offset[std::size_t(k)] = total;
        total += size;
    }
    m_lines.assign(total, 0.0f);
    for (std::size_t d = 0; d < m_diffusers.size(); ++d)
        m_diffusers[d].line.assign(std::size_t(std::max(1L, std::lround(reverbtuning::diffusers[d] * scale))), 0.0f);
    m_preDelay.assign(std::size_t(std::max(1L, std::lround(reverbtuning::preDelaySeconds * sampleRate))), 0.0f);
    m_input.assign(maxFrames, 0.0f);
    m_tunedDecay = 0;
    m_prepared = true;
    clear();
}

void ReverbNode::tune() noexcept {
    const float decay = m_decaySeconds.load(std::memory_order_relaxed);
    if (decay == m_tunedDecay)
        return;
    m_tunedDecay = decay;
    // Each pass through a line loses what makes the whole fall by 60 dB in `decay` seconds.
    for (int k = 0; k < lines; ++k)
        m_gain[std::size_t(k)] = float(std::pow(10.0, -3.0 * double(m_length[std::size_t(k)]) / (m_rate * double(decay))));
}

void ReverbNode::reset() { clear(); }

void ReverbNode::clear() noexcept {
    std::fill(m_lines.begin(), m_lines.end(), 0.0f);
    m_lowPass.fill(0.0f);
    m_write = 0;
    for (auto& d : m_diffusers) {
        std::fill(d.line.begin(), d.line.end(), 0.0f);
        d.at = 0;
    }
    std::fill(m_preDelay.begin(), m_preDelay.end(), 0.0f);
    m_preDelayAt = 0;
    m_resetRequested.store(false);
    m_tailQuiet = true;
    m_silentFrames = 0;
}

namespace {
// Every line's decay and damping across the block, in place. The lines step side by side, so
// their eight recurrences overlap instead of each waiting on its own previous frame.
void dampLines(float (&damped)[ReverbNode::lines][renderQuantumLimit], const std::array<float, ReverbNode::lines>& gain,
               float damping, std::array<float, ReverbNode::lines>& lowPass, std::uint32_t frames) noexcept {
    constexpr std::size_t lines = ReverbNode::lines;
    std::array<float, lines> state = lowPass;
    const std::array<float, lines> g = gain;
    std::uint32_t i = 0;
#if defined(__SSE__)
    // Four lines to a register, four frames at a time turned so that each register holds one
    // frame of four lines: the same operations on every value as the loop below.
    static_assert(lines == 8);
    {
        const __m128 gainLow = _mm_loadu_ps(g.data()), gainHigh = _mm_loadu_ps(g.data() + 4);
        const __m128 damp = _mm_set1_ps(damping);
        __m128 low = _mm_loadu_ps(state.data()), high = _mm_loadu_ps(state.data() + 4);
        const auto step = [damp](__m128& s, __m128& v, __m128 gains) {
            const __m128 decayed = _mm_mul_ps(v, gains);
            s = _mm_add_ps(decayed, _mm_mul_ps(damp, _mm_sub_ps(s, decayed)));
            v = s;
        };
        for (; i + 4 <= frames; i += 4) {
            __m128 a0 = _mm_loadu_ps(damped[0] + i), a1 = _mm_loadu_ps(damped[1] + i);
            __m128 a2 = _mm_loadu_ps(damped[2] + i), a3 = _mm_loadu_ps(damped[3] + i);
            __m128 b0 = _mm_loadu_ps(damped[4] + i), b1 = _mm_loadu_ps(damped[5] + i);
            __m128 b2 = _mm_loadu_ps(damped[6] + i), b3 = _mm_loadu_ps(damped[7] + i);
            _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
            _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
            step(low, a0, gainLow);
            step(high, b0, gainHigh);
            step(low, a1, gainLow);
            step(high, b1, gainHigh);
            step(low, a2, gainLow);
            step(high, b2, gainHigh);
            step(low, a3, gainLow);
            step(high, b3, gainHigh);
            _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
            _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
            _mm_storeu_ps(damped[0] + i, a0);
            _mm_storeu_ps(damped[1] + i, a1);
            _mm_storeu_ps(damped[2] + i, a2);
            _mm_storeu_ps(damped[3] + i, a3);
            _mm_storeu_ps(damped[4] + i, b0);
            _mm_storeu_ps(damped[5] + i, b1);
            _mm_storeu_ps(damped[6] + i, b2);
            _mm_storeu_ps(damped[7] + i, b3);
        }
        _mm_storeu_ps(state.data(), low);
        _mm_storeu_ps(state.data() + 4, high);
    }
#endif
    for (; i < frames; ++i) {
        for (std::size_t k = 0; k < lines; ++k) {
            const float decayed = damped[k][i] * g[k];
            state[k] = decayed + damping * (state[k] - decayed);
            damped[k][i] = state[k];
        }
    }
    lowPass = state;
}

// One run of a line's feedback, written into the line.
void feedLine(float* __restrict line, const float* __restrict damped, const float* __restrict spread,
              const float* __restrict input, float sign, std::uint32_t frames) noexcept {
    for (std::uint32_t i = 0; i < frames; ++i)
        line[i] = damped[i] - spread[i] + input[i] * sign;
}
} // namespace

void ReverbNode::process(const RenderCycle&, AudioBus& bus) noexcept {
    VT_ASSERT_RENDERING();
    if (m_resetRequested.exchange(false))
        clear();
    if (bypass() || !m_prepared || bus.channels < 1 || bus.frames > m_input.size())
        return;
    const bool inputSilent = bus.silent;
    if (inputSilent && m_tailQuiet)
        return;
    m_tailQuiet = false;
    bus.silent = false;
    tune();
    const float mix = std::clamp(m_wetDry.load(std::memory_order_relaxed), 0.0f, 100.0f) / 100.0f;
    const float damping = std::clamp(m_damping.load(std::memory_order_relaxed), 0.0f, 0.95f);
    float* left = bus.channel[0];
    float* right = bus.channels > 1 ? bus.channel[1] : bus.channel[0];
    const std::uint32_t frames = bus.frames;

    // Mono input, pre-delayed and diffused. The rings and where they are read are held in
    // locals, so that no store into a ring makes the next frame read them again.
    const std::size_t preLength = m_preDelay.size();
    float* const pre = m_preDelay.data();
    std::size_t preAt = m_preDelayAt;
    static_assert(std::tuple_size_v<decltype(m_diffusers)> == 2);
    float* const firstLine = m_diffusers[0].line.data();
    float* const secondLine = m_diffusers[1].line.data();
    const std::size_t firstSize = m_diffusers[0].line.size(), secondSize = m_diffusers[1].line.size();
    std::size_t firstAt = m_diffusers[0].at, secondAt = m_diffusers[1].at;
    float* const diffused = m_input.data();
    const bool stereo = bus.channels > 1;
    const auto diffuse = [](float* line, std::size_t& at, std::size_t size, float x) {
        const float held = line[at];
        const float v = x + held * reverbtuning::diffusion;
        line[at] = v;
        if (++at == size)
            at = 0;
        return held - v * reverbtuning::diffusion;
    };
    constexpr std::size_t lineRoom = 2048;
    if (frames <= preLength && std::max(firstSize, secondSize) + frames <= lineRoom) {
        // A block at a time: the pre-delay is longer than the block, so its output is what the
        // ring held; each all-pass reads back what it wrote a whole line ago, so a stretch of
        // one line's length at a time has every value it reads. The same operations on every
        // sample as the frame-by-frame loop below.
        float mono[renderQuantumLimit], delayed[renderQuantumLimit], once[renderQuantumLimit];
        if (stereo)
            for (std::uint32_t i = 0; i < frames; ++i)
                mono[i] = 0.5f * (left[i] + right[i]);
        else
            std::copy(left, left + frames, mono);
        limiter::unroll(pre, preLength, preAt, delayed, frames);
        limiter::roll(mono, frames, pre, preLength, preAt);
        preAt = (preAt + frames) % preLength;
        float line[lineRoom];
        const auto allPass = [&line, frames](float* ring, std::size_t size, std::size_t& at, const float* x, float* out) {
            // In time order: the ring's line, then what this block writes.
            limiter::unroll(ring, size, at, line, size);
            for (std::size_t from = 0; from < frames; from += size)
                audionodes::allPassRun(line + from, line + size + from, x + from, out + from,
                                       std::min<std::size_t>(size, frames - from), reverbtuning::diffusion);
            limiter::roll(line + frames, ring, size, at + frames);
            at = (at + frames) % size;
        };
        allPass(firstLine, firstSize, firstAt, delayed, once);
        allPass(secondLine, secondSize, secondAt, once, diffused);
    } else {
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float in = stereo ? 0.5f * (left[i] + right[i]) : left[i];
            float x = pre[preAt];
            pre[preAt] = in;
            if (++preAt == preLength)
                preAt = 0;
            x = diffuse(firstLine, firstAt, firstSize, x);
            diffused[i] = diffuse(secondLine, secondAt, secondSize, x);
        }
    }
    m_preDelayAt = preAt;
    m_diffusers[0].at = std::uint32_t(firstAt);
    m_diffusers[1].at = std::uint32_t(secondAt);

    // Work on local copies: the compiler then keeps the eight lines' state in registers and
    // steps them side by side instead of reloading it around every store into the lines.
    float wet[2][renderQuantumLimit];
    float* const base = m_lines.data();
    const auto offset = m_offset;
    const auto length = m_length;
    const auto mask = m_mask;
    const auto gain = m_gain;
    auto lowPass = m_lowPass;
    std::uint32_t write = m_write;
    if (frames <= *std::min_element(length.begin(), length.end())) {
        // No frame of the block reads what the block writes (every line is longer than it), so
        // each line's damping runs across the block on its own, and then the sums over the
        // lines are taken a few frames at a time: every frame adds the same values in the same
        // order as the frame-by-frame loop below.
        alignas(16) float damped[lines][renderQuantumLimit];
        alignas(16) float sum[renderQuantumLimit];
        for (std::size_t k = 0; k < lines; ++k) {
            const float* line = base + offset[k];
            const std::uint32_t from = (write - length[k]) & mask[k];
            const std::uint32_t first = std::min(frames, mask[k] + 1 - from);
            std::copy(line + from, line + from + first, damped[k]);
            std::copy(line, line + (frames - first), damped[k] + first);
        }
        dampLines(damped, gain, damping, lowPass, frames);
        // All eight lines in one pass, the three sums held in registers; the signs are ±1, so
        // their products are exact and fold into additions and subtractions.
        for (std::uint32_t i = 0; i < frames; ++i) {
            float all = 0.0f, toLeft = 0.0f, toRight = 0.0f;
            for (std::size_t k = 0; k < std::size_t(lines); ++k) {
                const float d = damped[k][i];
                all += d;
                toLeft += d * reverbtuning::leftSigns[k];
                toRight += d * reverbtuning::rightSigns[k];
            }
            // Householder feedback: each line gets itself minus a quarter of the sum of all.
            sum[i] = all * (2.0f / float(lines));
            wet[0][i] = toLeft * reverbtuning::outputGain;
            wet[1][i] = toRight * reverbtuning::outputGain;
        }
        const float* const input = m_input.data();
        for (std::size_t k = 0; k < lines; ++k) {
            const float sign = reverbtuning::inputSigns[k];
            // The block's stretch of the line, in at most two runs (it wraps once at most).
            const std::uint32_t at = write & mask[k];
            const std::uint32_t first = std::min(frames, mask[k] + 1 - at);
            feedLine(base + offset[k] + at, damped[k], sum, input, sign, first);
            feedLine(base + offset[k], damped[k] + first, sum + first, input + first, sign, frames - first);
        }
        write += frames;
    } else {
        for (std::uint32_t i = 0; i < frames; ++i) {
            std::array<float, lines> x;
            for (std::size_t k = 0; k < lines; ++k)
                x[k] = base[offset[k] + ((write - length[k]) & mask[k])];
            for (std::size_t k = 0; k < lines; ++k) {
                const float decayed = x[k] * gain[k];
                lowPass[k] = decayed + damping * (lowPass[k] - decayed);
            }
            float sum = 0.0f, outL = 0.0f, outR = 0.0f;
            for (std::size_t k = 0; k < lines; ++k) {
                sum += lowPass[k];
                outL += lowPass[k] * reverbtuning::leftSigns[k];
                outR += lowPass[k] * reverbtuning::rightSigns[k];
            }
            // Householder feedback: each line gets itself minus a quarter of the sum of all.
            const float spread = sum * (2.0f / float(lines));
            const float in = m_input[i];
            std::array<float, lines> y;
            for (std::size_t k = 0; k < lines; ++k)
                y[k] = lowPass[k] - spread + in * reverbtuning::inputSigns[k];
            for (std::size_t k = 0; k < lines; ++k)
                base[offset[k] + (write & mask[k])] = y[k];
            ++write;
            wet[0][i] = outL * reverbtuning::outputGain;
            wet[1][i] = outR * reverbtuning::outputGain;
        }
    }
    m_lowPass = lowPass;
    m_write = write;

    // Once the input has stopped long enough for every line to have sounded, and the tail is
    // below −120 dB, the hall is cleared and rests.
    m_silentFrames = inputSilent ? m_silentFrames + frames : 0;
    if (m_silentFrames > std::uint64_t(0.25 * m_rate)) {
        float loudest = 0.0f;
        for (std::uint32_t i = 0; i < frames; ++i)
            loudest = std::max(loudest, std::max(std::fabs(wet[0][i]), std::fabs(wet[1][i])));
        if (loudest < 1e-6f) {
            clear();
            m_tailQuiet = true;
        }
    }
    if (bus.channels > 1) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] = left[i] * (1.0f - mix) + wet[0][i] * mix;
            right[i] = right[i] * (1.0f - mix) + wet[1][i] * mix;
        }
    } else {
        for (std::uint32_t i = 0; i < frames; ++i)
            left[i] = left[i] * (1.0f - mix) + 0.5f * (wet[0][i] + wet[1][i]) * mix;
    }
}

} // namespace audio
