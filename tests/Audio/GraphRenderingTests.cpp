// The graph renders blocks with shortcuts (players adding themselves into a sum, the limiter's
// envelope a block at a time, the tone filter two frames a turn); each must give exactly the
// samples of the plain frame-by-frame definition.

#include "support/TestSupport.h"

#include "AudioTestSupport.h"

#include "Veltrane/AudioGraph/AudioGraphEngine.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

using namespace audiotest;
using audio::AudioGraphEngine;

namespace {

// Device blocks of every awkward size: one frame, odd sizes, one quantum, and more than one.
constexpr std::uint32_t blockSizes[] = {240, 1, 37, 512, 1000, 241, 2, 480};

// Compares bit patterns, not values: two NaNs with the same bits count as equal, while 0.0 and
// -0.0 count as different. Unequal lengths return the longer length, which is above zero, so a
// missing tail can't pass for a match.
std::size_t differing(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return n;
}

audio::SharedAudioBuffer stereo(double rate, std::uint32_t frames, const std::function<float(std::uint32_t, int)>& f) {
    auto b = audio::AudioBuffer::make({rate, 2}, frames);
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            b->channel(c)[i] = f(i, c);
    return b;
}

// The app's graph with every player busy in its own way: loops, timed pieces with gaps that end
// inside blocks, stereo buffers folded to mono, samples that are not numbers, volumes ramping,
// tones at both extremes and flat, players stopped and started again, the limiter engaged.
std::vector<float> renderBusyGraph(bool tapEveryPlayer) {
    // The player list is built in a fixed order, because the index i picks each player's material,
    // pitch and volume. Two calls therefore play the same thing and differ only in whether taps
    // are installed.
    OfflineGraph o;
    auto& g = o.graph;
    const double rate = o.rate();
    std::vector<audio::PlayerNode*> players{g.kitNode, g.clickNode};
    players.insert(players.end(), g.compositionNodes.begin(), g.compositionNodes.end());
    players.insert(players.end(), g.auditionNodes.begin(), g.auditionNodes.end());
    for (auto& slot : g.keyboardSlots)
        players.push_back(slot.node);
    // What the taps collect is thrown away. They are installed for their effect on how a player is
    // rendered, and the caller compares only the mixed output.
    std::vector<float> tapped;
    if (tapEveryPlayer)
        for (auto* p : players)
            g.engine->installTap(*p, 64, [&tapped](const audio::AudioBuffer& b, const audio::AudioTime&) {
                tapped.push_back(b.channel(0)[0]);
            });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < players.size(); ++i) {
        const double hz = 80.0 + 47.0 * double(i);
        switch (i % 5) {
        case 0: players[i]->scheduleBuffer(sine(rate, 48000, hz, 0.2), std::nullopt, true); break;
        case 1:
            // Pieces start 9973 frames apart and last 3001 + 17i, so they leave gaps. For i = 1
            // the first covers frames 13 to 3030 and the next starts at 9986. The start and length
            // vary with i, so the edges of different players fall at different places within a
            // block.
            for (int k = 0; k < 6; ++k)
                players[i]->scheduleBuffer(sine(rate, 3001 + 17 * std::uint32_t(i), hz, 0.3),
                                           std::int64_t(k) * 9973 + 13 * std::int64_t(i));
            break;
        case 2:
            players[i]->scheduleBuffer(
                stereo(rate, 24000, [&](std::uint32_t f, int c) { return float((c ? 0.15 : 0.25) * std::sin(hz * (1 + c) * f / rate)); }),
                std::nullopt, true);
            break;
        case 3:
            // The NaN test comes first, so it also wins inside the loud stretch: frame 5 is NaN
            // although frames 0 to 29 are otherwise 0.9.
            players[i]->scheduleBuffer(signal(rate, 96000, [&](std::uint32_t f) { return f % 997 == 5 ? nan : (f % 4800) < 30 ? 0.9f : 0.01f; }));
            break;
        default: players[i]->scheduleBuffer(sine(rate, 40000, hz, 0.35)); break;
        }
        players[i]->play(0.0);
    }
    std::vector<float> out;
    // Holds 1000 frames, the largest entry of blockSizes; a larger entry there needs a larger
    // buffer here.
    auto buffer = audio::AudioBuffer::make({rate, 2}, 1000);
    // The eight sizes add up to 2513 frames, so 500 steps render 62 * 2513 + 790 = 156596 frames
    // per channel. The stop at step 300 comes after 93771 frames, before the 96000-frame pieces
    // have run out.
    for (int step = 0; step < 500; ++step) {
        if (step % 40 == 0) {
            const int s = step / 40;
            VTMixer mixer;
            // Tones and levels are both picked by (s + k) % 5. With five layers each mix uses all
            // five tones, and each change of mix moves every layer on to the next one. At s = 0
            // the drums get tone 0.0 and level 0.4, at s = 1 tone 0.5 and level 0.55.
            const double tones[] = {0.0, 0.5, 1.0, 0.2, 0.9};
            int k = 0;
            for (auto kind : {VTLayerKind::drums, VTLayerKind::click, VTLayerKind::drone, VTLayerKind::progression,
                              VTLayerKind::strum}) {
                VTAudioLayer layer;
                layer.id = QString::number(k);
                layer.kind = kind;
                layer.level = 0.4 + 0.15 * double((s + k) % 5);
                layer.tone = tones[(s + k) % 5];
                mixer.layers.push_back(layer);
                ++k;
            }
            g.applyMixer(mixer, s % 5 == 3);
            // Volumes stay within 0 to 1, and i shifts the phase so that the players don't all
            // move together.
            for (std::size_t i = 0; i < players.size(); ++i)
                players[i]->setVolume(float(0.5 + 0.5 * std::sin(double(s) + double(i))));
        }
        if (step == 300)
            for (std::size_t i = 0; i < players.size(); i += 3)
                players[i]->stop();
        if (step == 360)
            for (std::size_t i = 0; i < players.size(); i += 3) {
                // The new buffer is placed at position 100, not 0, so this restart also covers a
                // piece that doesn't begin with the timeline.
                players[i]->scheduleBuffer(sine(o.rate(), 5000, 300.0 + double(i), 0.4), 100);
                players[i]->play();
            }
        const std::uint32_t n = blockSizes[std::size_t(step) % std::size(blockSizes)];
        g.engine->renderOffline(n, *buffer);
        // Each block is appended as n left samples and then n right ones, so the layout depends on
        // the block sizes. Two results can be compared only if they were rendered with the same
        // sequence of blocks.
        for (int c = 0; c < 2; ++c)
            out.insert(out.end(), buffer->channel(c), buffer->channel(c) + n);
    }
    return out;
}

} // namespace

// A tapped player renders its own bus, which is then mixed in; an untapped one that is not the
// first to sound into its sum adds itself in directly. Both must give the same samples.
TEST(GraphRendering, PlayersAddedIntoASumSoundExactlyAsTheirOwnBusesMixedIn) {
    const auto direct = renderBusyGraph(false);
    const auto ownBuses = renderBusyGraph(true);
    // Two silent renders would also be identical, so the comparison means something only once
    // there is real signal.
    ASSERT_GT(rms(direct), 0.05);
    EXPECT_GT(peak(direct), 0.85f); // the limiter works
    EXPECT_EQ(differing(direct, ownBuses), 0u);
}

namespace {

// The limiter frame by frame: the smallest gain the look-ahead window requires, a release
// towards 1, the window mean of that, applied to the input of window − 1 frames before. A block
// in which nothing can change is passed through as the node does.
class ReferenceLimiter {
public:
    // The other members are sized from m_window, so it has to stay declared before them. The
    // smoothed gains all start at 1.0, which makes their sum exactly the window length.
    ReferenceLimiter(double rate, int channels)
        : m_window(std::size_t(std::lround(audio::PeakLimiterNode::lookAheadSeconds * rate)) + 1),
          m_release(1.0 - std::exp(-1.0 / (audio::PeakLimiterNode::releaseSeconds * rate))),
          m_delay(std::size_t(channels), std::vector<float>(m_window, 0.0f)), m_smooth(m_window, 1.0),
          m_sum(double(m_window)) {}

    // One render quantum, in place; `silent` when nothing sounded into it.
    void block(std::vector<std::vector<float>>& x, std::size_t from, std::size_t n, bool silent, float ceiling, bool limits) {
        const auto W = m_window;
        // After W frames of zeros the delay line holds nothing but zeros, so the output would be
        // silence anyway. Returning here leaves the slot and the frame count where they were,
        // which also decides when the sum is next rebuilt.
        if (silent && m_quiet >= std::int64_t(W) && m_released == 1.0)
            return;
        float blockPeak = 0;
        for (auto& ch : x)
            for (std::size_t i = from; i < from + n; ++i) {
                // Samples that are not finite are zeroed in place before anything reads them, so
                // neither the peak nor the delay line ever holds a NaN or an infinity.
                if (!std::isfinite(ch[i]))
                    ch[i] = 0;
                blockPeak = std::max(blockPeak, std::fabs(ch[i]));
            }
        // The exact comparisons are intended. The shortcut holds only if the gain is 1 for the
        // whole block, so a sum that is off by one rounding error still takes the full path.
        const bool plain = blockPeak <= ceiling && m_released == 1.0 && m_sum == double(W);
        for (std::size_t i = from; i < from + n; ++i) {
            float peakNow = 0;
            // The peak is taken over all channels, so they share one gain and the balance between
            // left and right is kept while limiting.
            for (auto& ch : x)
                peakNow = std::max(peakNow, std::fabs(ch[i]));
            float gain = 1.0f;
            if (!plain) {
                // A peak of 3.0 under a ceiling of 1.0 asks for a gain of a third; a peak of 4.0
                // under 0.5 asks for 0.125. The list is never trimmed, and the loop below looks
                // only at its last W entries.
                m_required.push_back(peakNow > ceiling ? ceiling / peakNow : 1.0f);
                float minimum = 1.0f;
                for (std::size_t k = m_required.size() > W ? m_required.size() - W : 0; k < m_required.size(); ++k)
                    minimum = std::min(minimum, m_required[k]);
                // The gain falls at once to the window's minimum but rises by only a fraction of
                // its distance to 1 per frame. From 0.5 with a minimum of 0.25 it goes straight to
                // 0.25.
                m_released = std::min(double(minimum), m_released + (1.0 - m_released) * m_release);
                m_recovered = m_released == 1.0 ? m_recovered + 1 : 0;
                // The slot still holds the gain from W frames ago, so it must be subtracted before
                // the next line overwrites it. A peak leaves the delay W − 1 frames after it came
                // in, and by then the mean covers just the W gains that this peak has held down.
                m_sum += m_released - m_smooth[m_slot];
                m_smooth[m_slot] = m_released;
                // Bypass changes only the gain that is applied. The envelope and the delay keep
                // running, so the latency stays the same and limiting resumes from an up-to-date
                // state.
                gain = limits ? float(std::min(1.0, m_sum / double(W))) : 1.0f;
                m_quiet = peakNow == 0.0f ? m_quiet + 1 : 0;
            } else {
                // Plain frames still get an entry, so that the last W entries always stand for the
                // last W frames processed.
                m_required.push_back(1.0f);
            }
            // The slot after the one being written is the oldest. With W = 4 and slot 3, next is
            // 0, which was written three frames earlier.
            const std::size_t next = (m_slot + 1) % W;
            for (std::size_t c = 0; c < x.size(); ++c) {
                m_delay[c][m_slot] = x[c][i];
                const float y = m_delay[c][next] * gain;
                // The clamp catches what the gain can't: rounding, and a peak measured under a
                // higher ceiling that comes out after the ceiling has been lowered.
                x[c][i] = limits && !plain ? std::clamp(y, -ceiling, ceiling) : (plain ? m_delay[c][next] : y);
            }
            m_slot = next;
            ++m_frame;
        }
        if (plain) {
            m_quiet = blockPeak == 0.0f ? m_quiet + std::int64_t(n) : 0;
            return;
        }
        // Once W gains in a row were exactly 1.0, every entry is 1.0 and the sum can be set
        // without rounding error. Otherwise the sum is added up afresh in the block that reaches
        // or crosses a multiple of 65536 frames: a block of 100 ending at frame 65600 leaves 64,
        // which is below 100. Adding in another order could round differently and break the exact
        // match.
        if (m_recovered >= std::int64_t(W)) {
            m_sum = double(W);
        } else if ((m_frame & 0xFFFF) < std::int64_t(n)) {
            m_sum = 0;
            for (double v : m_smooth)
                m_sum += v;
        }
    }

private:
    std::size_t m_window;
    double m_release;
    std::vector<std::vector<float>> m_delay;
    std::vector<double> m_smooth;
    std::vector<float> m_required;
    std::size_t m_slot = 0;
    std::int64_t m_frame = 0, m_quiet = 0, m_recovered = 0;
    double m_released = 1.0, m_sum;
};

} // namespace

// Hot bursts, sudden peaks, quiet stretches, full silence, a lower ceiling and bypass, in mono
// and stereo, at two rates, in blocks of every awkward size.
TEST(GraphRendering, LimiterGivesItsFrameByFrameDefinitionExactly) {
    for (const double rate : {48000.0, 44100.0})
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
            AudioGraphEngine engine(rate);
            auto& player = engine.attach<audio::PlayerNode>();
            auto& limiter = engine.attach<audio::PeakLimiterNode>();
            engine.connect(player, limiter, audio::AudioFormat{rate, channels});
            engine.connect(limiter, engine.outputNode(), std::nullopt);
            engine.enableOfflineRendering(channels, 0.0);
            engine.start();

            // The player's timeline: pieces with silence between them.
            const std::size_t total = std::size_t(rate * 1.6);
            // The pieces end at frame 64000 and the shorter total, at 44100 Hz, is 70560, so each
            // fits and the run ends in silence. Longer or later pieces would write past these
            // vectors.
            std::vector<std::vector<float>> input(std::size_t(channels), std::vector<float>(total, 0.0f));
            // Marks where a buffer is scheduled, whatever its samples are. A block of zeros inside
            // a piece is not silent in this sense, and the reference treats the two differently.
            std::vector<bool> covered(total, false);
            const auto piece = [&](std::size_t at, std::uint32_t frames, auto value) {
                auto b = audio::AudioBuffer::make({rate, channels}, frames);
                for (int c = 0; c < channels; ++c)
                    for (std::uint32_t i = 0; i < frames; ++i) {
                        b->channel(c)[i] = value(i, c);
                        input[std::size_t(c)][at + i] = b->channel(c)[i];
                        covered[at + i] = true;
                    }
                player.scheduleBuffer(b, std::int64_t(at));
            };
            const double twoPi = 2.0 * std::numbers::pi;
            piece(0, 20000, [&](std::uint32_t i, int c) { return float((i < 9000 ? 3.0 : 0.5) * std::sin(twoPi * (220.0 + 110 * c) * i / rate)); });
            piece(20000, 15000, [&](std::uint32_t i, int c) { return i % 4800 < 7 ? (c ? -2.5f : 4.0f) : 0.02f; });
            piece(40000, 9000, [&](std::uint32_t i, int) { return float(0.3 * std::sin(twoPi * 440.0 * i / rate)); });
            piece(52000, 12000, [&](std::uint32_t i, int c) {
                return i % 1013 == 3 ? std::numeric_limits<float>::infinity() : float((1.5 - c) * std::sin(twoPi * 97.0 * i / rate));
            });
            player.play();

            ReferenceLimiter reference(rate, channels);
            std::vector<std::vector<float>> expected = input;
            std::vector<std::vector<float>> rendered{std::size_t(channels)};
            auto buffer = audio::AudioBuffer::make({rate, channels}, 1000);
            std::size_t done = 0;
            for (int step = 0; done < total; ++step) {
                float ceiling = 1.0f;
                bool limits = true;
                // Both settings are chosen from the block's first frame and hold for the whole
                // block, so the limiter and the reference change over on the same frame.
                if (done > 30000 && done < 45000)
                    ceiling = 0.5f;
                if (done > 55000 && done < 60000)
                    limits = false;
                limiter.setCeiling(ceiling);
                limiter.setBypass(!limits);
                const auto n = std::uint32_t(std::min<std::size_t>(blockSizes[std::size_t(step) % std::size(blockSizes)], total - done));
                engine.renderOffline(n, *buffer);
                for (int c = 0; c < channels; ++c)
                    rendered[std::size_t(c)].insert(rendered[std::size_t(c)].end(), buffer->channel(c), buffer->channel(c) + n);
                // The reference decides on silence, the plain path and the rebuilt sum once per
                // block. It therefore has to be fed pieces of at most renderQuantumLimit frames,
                // counted from the start of each device block.
                for (std::size_t q = done; q < done + n; q += audio::renderQuantumLimit) {
                    const std::size_t count = std::min<std::size_t>(audio::renderQuantumLimit, done + n - q);
                    const bool silent = std::none_of(covered.begin() + std::ptrdiff_t(q), covered.begin() + std::ptrdiff_t(q + count), [](bool b) { return b; });
                    reference.block(expected, q, count, silent, ceiling, limits);
                }
                done += n;
            }
            for (int c = 0; c < channels; ++c) {
                EXPECT_GT(peak(rendered[std::size_t(c)]), 0.45f);
                EXPECT_EQ(differing(rendered[std::size_t(c)], expected[std::size_t(c)]), 0u) << "channel " << c;
            }
        }
}

namespace {

// A second-order Butterworth band, direct form I in double precision, with the node's
// one-block cross-fade when it is switched in.
struct ReferenceBand {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float wet = 0;

    ReferenceBand(bool lowPass, float hz, double rate) {
        const double w0 = 2.0 * std::numbers::pi * std::clamp(double(hz), 10.0, 0.49 * rate) / rate;
        // Dividing the sine by the square root of 2 gives a Q of 1/√2, the Butterworth response.
        // The coefficients below are divided by a0, so the recursion needs no division.
        const double cosw = std::cos(w0), alpha = std::sin(w0) / std::numbers::sqrt2, a0 = 1.0 + alpha;
        b0 = (lowPass ? 1.0 - cosw : 1.0 + cosw) / 2.0 / a0;
        b1 = (lowPass ? 1.0 - cosw : -(1.0 + cosw)) / a0;
        b2 = b0;
        a1 = -2.0 * cosw / a0;
        a2 = (1.0 - alpha) / a0;
    }

    void block(float* x, std::size_t n) {
        const bool steady = wet == 1.0f;
        // The first block fades from dry to filtered: with 240 frames each adds 1/240. The max
        // keeps an empty block from dividing by zero.
        const float step = (1.0f - wet) / float(std::max<std::size_t>(n, 1));
        float w = wet;
        for (std::size_t i = 0; i < n; ++i) {
            const double in = x[i];
            // The grouping of the terms matters, since floating-point sums round differently in
            // another order and the test allows no differing bit.
            const double y = (b0 * in + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
            if (steady) {
                x[i] = float(y);
            } else {
                w += step;
                x[i] = float(in + (y - in) * double(w));
            }
        }
        // Set outright, because the steps added up may miss 1.0 slightly and the test for steady
        // is exact.
        wet = 1.0f;
    }
};

} // namespace

// Both bands on, in series, across blocks of every awkward size (odd frames left over, single
// frames, whole quanta), at two rates.
TEST(GraphRendering, ToneFilterGivesItsFrameByFrameDefinitionExactly) {
    for (const double rate : {48000.0, 44100.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        AudioGraphEngine engine(rate);
        auto& player = engine.attach<audio::PlayerNode>();
        auto& tone = engine.attach<audio::EqualizerNode>(2);
        engine.connect(player, tone, audio::AudioFormat{rate, 1});
        engine.connect(tone, engine.outputNode(), std::nullopt);
        engine.enableOfflineRendering(1, 0.0);
        tone.band(0).setFilterType(audio::EqualizerNode::FilterType::lowPass);
        tone.band(0).setFrequency(900.0f);
        tone.band(1).setFilterType(audio::EqualizerNode::FilterType::highPass);
        tone.band(1).setFrequency(140.0f);
        engine.start();
        // The loop length is no multiple of any block size above one frame, so the seam falls at
        // changing places within the blocks. The 60 Hz sine lies below the high-pass corner and
        // the 3000 Hz one above the low-pass corner, which gives both bands something to remove.
        const std::uint32_t length = 7919;
        const auto source = signal(rate, length, [&](std::uint32_t i) {
            return float(0.4 * std::sin(2.0 * std::numbers::pi * 60.0 * i / rate) + 0.3 * std::sin(2.0 * std::numbers::pi * 3000.0 * i / rate) +
                         (i % 331 == 0 ? 0.5 : 0.0));
        });
        player.scheduleBuffer(source, std::nullopt, true);
        player.play();

        ReferenceBand low(true, 900.0f, rate), high(false, 140.0f, rate);
        std::vector<float> rendered, expected;
        auto buffer = audio::AudioBuffer::make({rate, 1}, 1000);
        std::size_t done = 0;
        for (int step = 0; step < 300; ++step) {
            const std::uint32_t n = blockSizes[std::size_t(step) % std::size(blockSizes)];
            engine.renderOffline(n, *buffer);
            rendered.insert(rendered.end(), buffer->channel(0), buffer->channel(0) + n);
            for (std::size_t q = done; q < done + n; q += audio::renderQuantumLimit) {
                const std::size_t count = std::min<std::size_t>(audio::renderQuantumLimit, done + n - q);
                std::vector<float> x(count);
                // The modulo mirrors the looping player: frame 7920 of the output is frame 1 of
                // the source.
                for (std::size_t i = 0; i < count; ++i)
                    x[i] = source->channel(0)[(q + i) % length];
                low.block(x.data(), count);
                high.block(x.data(), count);
                expected.insert(expected.end(), x.begin(), x.end());
            }
            done += n;
        }
        EXPECT_GT(rms(rendered), 0.05);
        EXPECT_EQ(differing(rendered, expected), 0u);
    }
}

// At 8 kHz the hall's pre-delay (160 frames) and lines (282 frames and longer) are shorter than
// a quantum: blocks up to those lengths take the block-at-a-time paths, larger ones go frame by
// frame. Both must give the same hall.
TEST(GraphRendering, HallSoundsTheSameInBlocksOfAnySize) {
    const double rate = 8000;
    const auto render = [&](std::initializer_list<std::uint32_t> sizes) {
        AudioGraphEngine engine(rate);
        auto& player = engine.attach<audio::PlayerNode>();
        auto& hall = engine.attach<audio::ReverbNode>();
        engine.connect(player, hall, audio::AudioFormat{rate, 2});
        engine.connect(hall, engine.outputNode(), std::nullopt);
        engine.enableOfflineRendering(2, 0.0);
        hall.loadFactoryPreset(audio::ReverbNode::Preset::largeHall);
        hall.setWetDryMix(40.0f);
        engine.start();
        player.scheduleBuffer(stereo(rate, 6000, [&](std::uint32_t i, int c) {
                                  return float((c ? 0.3 : 0.5) * std::sin(2.0 * std::numbers::pi * (110.0 + 70 * c) * i / rate)) *
                                         (i % 1500 < 400 ? 1.0f : 0.1f);
                              }),
                              std::nullopt, true);
        player.play();
        std::vector<float> out;
        auto buffer = audio::AudioBuffer::make({rate, 2}, 512);
        std::size_t step = 0;
        // Samples are interleaved here, so the result doesn't depend on how it was cut into
        // blocks. The last block may overshoot: 47 blocks of 512 give 24064 frames, and the resize
        // drops the extra 64.
        while (out.size() < 2 * 24000) {
            const std::uint32_t n = std::data(sizes)[step++ % sizes.size()];
            engine.renderOffline(n, *buffer);
            for (std::uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                    out.push_back(buffer->channel(c)[i]);
        }
        out.resize(2 * 24000);
        return out;
    };
    // These sizes stay within the pre-delay and include its exact length of 160, while the single
    // size of 512 below is longer than both the pre-delay and the shortest line.
    const auto small = render({100, 37, 160, 1, 141});
    const auto whole = render({512});
    ASSERT_GT(rms(whole), 0.05);
    EXPECT_EQ(differing(small, whole), 0u);
}
