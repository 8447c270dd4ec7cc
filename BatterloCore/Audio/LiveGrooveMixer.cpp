/*
 * Turns a groove into audio block by block on a clock counted in quarter notes. render() collects
 * the note strokes and clicks that fall inside the block as triggers, sorts them by frame, then
 * walks the frames, where start() turns due triggers into voices and the voices are mixed. Playing
 * voices, the clock, the last asset per role and pending flam choices carry over, so sounds
 * continue across block borders. The event list covers the latest block alone. Nothing here locks,
 * so the public fields must not be changed while render() runs.
 */
#include "BatterloCore/Audio/LiveGrooveMixer.h"

#include "BatterloCore/GrooveVariation.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace batterlo {

namespace {

constexpr double kFramesPerMinute = 2880000; // 60 × 48000
// A malformed groove (a huge denominator) could make a block span millions of cycles;
// no musical groove comes near this many per block.
constexpr std::int64_t kMaxCyclesPerBlock = 1 << 16;

// A square wave, taken from the sign of a sine, under an exponential decay. 1680 frames are 35 ms,
// by which time the level has fallen to about 0.002. The three buffers are built once and shared
// by the voices.
std::shared_ptr<const SourceAudio> clickBuffer(int pitch) {
    auto make = [](int hz) {
        std::vector<float> ch(1680);
        for (size_t x = 0; x < ch.size(); ++x) {
            const double sign = std::sin(2 * std::numbers::pi * hz * double(x) / 48000) >= 0 ? 1.0 : -1.0;
            ch[x] = float(sign * std::exp(-180.0 * double(x) / 48000));
        }
        return std::make_shared<const SourceAudio>(SourceAudio{{std::move(ch)}, 48000});
    };
    static const auto high = make(1180), mid = make(920), low = make(720);
    return pitch == 1180 ? high : pitch == 920 ? mid : low;
}

} // namespace

LiveGrooveMixer::Sample::Sample(int asset, SourceAudio dry, std::optional<SourceAudio> wet)
    : m_asset(asset), m_dry(std::make_shared<const SourceAudio>(std::move(dry))) {
    setWet(std::move(wet));
}

// Installs a new buffer instead of altering the old one, so voices already playing keep their
// shared pointer and finish with the old audio.
void LiveGrooveMixer::Sample::setDry(SourceAudio dry) {
    m_dry = std::make_shared<const SourceAudio>(std::move(dry));
}

void LiveGrooveMixer::Sample::setWet(std::optional<SourceAudio> wet) {
    m_wet = wet ? std::make_shared<const SourceAudio>(std::move(*wet)) : nullptr;
}

LiveGrooveMixer::LiveGrooveMixer()
    : m_random([] { return QRandomGenerator::system()->generate64(); }) {}

// The first channel sets the length. A choke count of 0 also ends the voice, while an unset choke
// means it plays to its end.
bool LiveGrooveMixer::Voice::finished() const {
    return !sample || sample->channels.empty() || cursor >= std::int64_t(sample->channels[0].size()) ||
           (choke && *choke == 0);
}

size_t LiveGrooveMixer::pick(size_t count) {
    // Uniform without modulo bias.
    const std::uint64_t n = count;
    // The largest multiple of n within the range; draws at or above it are repeated. If the
    // maximum were 10 and n were 3, the limit would be 9, so 0 to 8 give each remainder three
    // times. The count must be at least 1, which the callers check.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    for (;;) {
        const std::uint64_t r = m_random();
        if (r < limit)
            return size_t(r % n);
    }
}

void LiveGrooveMixer::start(const Trigger& trigger, std::int64_t m) {
    // Clicks carry no role and record no event, so they neither affect hat choking nor appear in
    // events().
    if (trigger.click) {
        m_voices.push_back(Voice{clickBuffer(*trigger.click), 0, trigger.gain, std::nullopt, std::nullopt});
        return;
    }
    if (!trigger.note)
        return;
    const GrooveNote& note = *trigger.note;
    const DrumRole role = note.role;

    // A closed hat cuts open hats that still sound, with a fade of 96 frames (2 ms) instead of a
    // hard stop that would click. This happens even if no closed-hat sample is found.
    if (role == DrumRole::hatClosed)
        for (auto& voice : m_voices)
            if (voice.role == DrumRole::hatOpen && !voice.finished())
                voice.choke = 96;

    std::vector<const Sample*> candidates;
    const std::vector<Sample>* list = nullptr;
    // Candidates stored for this particular note take precedence over the role's general samples.
    if (role == DrumRole::hatOpen) {
        if (auto it = gatedHats.find(note.id); it != gatedHats.end())
            list = &it->second;
    }
    if (!list) {
        if (auto it = samples.find(role); it != samples.end())
            list = &it->second;
    }
    if (list)
        for (const auto& s : *list)
            candidates.push_back(&s);
    // Avoids an immediate repeat: with assets 4 and 7, a 4 is followed by 7 and then by 4 again. A
    // single candidate is kept, since dropping it would silence the role.
    if (candidates.size() >= 2) {
        if (auto prev = m_previous.find(role); prev != m_previous.end())
            std::erase_if(candidates, [&](const Sample* s) { return s->m_asset == prev->second; });
    }

    std::optional<Sample> chosen;
    // The grace stroke of a flam stores its choice under the note id, and the main stroke takes it
    // out again, so both use the same sample even when a block border lies between them.
    if (trigger.grace) {
        if (!candidates.empty()) {
            chosen = *candidates[pick(candidates.size())];
            m_flamSamples.insert_or_assign(note.id, *chosen);
        }
    } else if (auto flam = m_flamSamples.find(note.id); flam != m_flamSamples.end()) {
        chosen = flam->second;
        m_flamSamples.erase(flam);
    } else if (!candidates.empty()) {
        chosen = *candidates[pick(candidates.size())];
    }
    // Bounds the entries whose main stroke never arrives, for instance because the note was
    // removed after its grace stroke.
    if (m_flamSamples.size() > 512)
        m_flamSamples.clear();
    if (!chosen)
        return;

    m_previous[role] = chosen->m_asset;
    m_voices.push_back(Voice{chosen->m_dry, 0, trigger.gain, role, std::nullopt});
    // The wet voice has no role, so a closed hat chokes the dry sound and lets the wet one ring
    // on.
    if (chosen->m_wet)
        m_voices.push_back(Voice{chosen->m_wet, 0, trigger.gain, std::nullopt, std::nullopt});
    // m_frame still holds the start of the block here, as render() advances it at the end; adding
    // m gives the absolute frame.
    m_events.push_back(Event{m_frame + m, role, chosen->m_asset});
}

SourceAudio LiveGrooveMixer::render(std::int64_t frames) {
    frames = std::max<std::int64_t>(0, frames);
    const double tempo = std::isfinite(groove.tempo) ? std::clamp(groove.tempo, Groove::minimumTempo, Groove::maximumTempo) : 82.0;
    // Quarter notes per output frame: at tempo 120 this is 1/24000. The block covers s to e on
    // that scale.
    const double q = tempo / kFramesPerMinute;
    const double s = m_quarter;
    const double e = s + double(frames) * q;
    m_events.clear();

    // A denominator below 2 counts as 1, for the cycle and for every position in it.
    const double denominator = groove.denominator < 2 ? 1.0 : double(groove.denominator);
    const double beatQuarters = 4.0 / denominator;
    const double cells = double(groove.bars) * double(groove.beats);
    // Length of the whole groove in quarters: 2 bars of 4 beats with denominator 4 give 8. Fewer
    // than one cell counts as one, which keeps the divisor used below above zero.
    const double cycle = 4.0 * (cells < 1 ? 1.0 : cells) / denominator;

    auto offsetOf = [&](double t) {
        // The small addition stops a position that rounding puts just under a whole frame from
        // landing one frame early.
        return std::max<std::int64_t>(0, std::int64_t(std::floor((t - s) / q + 1e-7)));
    };

    std::vector<Trigger> triggers;
    // Triggers point into this vector, so it must outlive the mixing loop and stay unchanged once
    // they are made.
    std::vector<GrooveNote> active;
    if (grooveEnabled && frames > 0) {
        active = groove.activeNotes();
        const auto c0 = std::int64_t(std::max(0.0, std::floor(s / cycle)));
        // Looks 30 ms ahead because a flam's grace stroke sounds 28 ms before its note: the one
        // for the first note of the next cycle may belong to this block.
        auto c1 = std::int64_t(std::max(0.0, std::floor((e + 0.03 * tempo / 60) / cycle)));
        c1 = std::min(c1, c0 + kMaxCyclesPerBlock);
        const std::uint64_t seed = groove.variationSeed.value_or(1);
        for (std::int64_t c = c0; c <= c1; ++c) {
            for (const GrooveNote& note : active) {
                if (!GrooveVariation::shouldPlay(note, c, seed))
                    continue;
                const auto index = groove.flatBeatIndex(note.bar, note.beat);
                if (!index)
                    continue;
                const qint64 n = groove.subdivisions[*index];
                double f = double(note.step) / double(n);
                // Swing moves the exact middle of a beat (step 1 of 2, or 2 of 4) to swing
                // percent: 62 puts it at 0.62. Triplets and other denominators stay straight.
                if (groove.denominator == 4 && n != 3 && f == 0.5)
                    f = groove.swing / 100;
                // In quarters from the start: with a cycle of 4, cycle 2, beat index 1 and f = 0.5
                // at denominator 4 give 8 + 1.5 = 9.5.
                const double p = double(c) * cycle + (double(*index) + f) * beatQuarters;

                float gain = 0.3375f;
                if (note.articulation == QLatin1String("ghost"))
                    gain = 0.1575f;
                else if (note.articulation == QLatin1String("accent"))
                    gain = 0.45f;
                // Start and end are shifted by the same tiny margin, so a stroke on the border of
                // two blocks plays in one of them, not both. Each stroke is tested by itself, and
                // p > t marks the grace stroke.
                auto stroke = [&](double t, float g) {
                    if (s - 1e-9 <= t && t < e - 1e-9)
                        triggers.push_back(Trigger{offsetOf(t), &note, g, std::nullopt, p > t});
                };
                if (note.articulation == QLatin1String("flam"))
                    stroke(p - 0.028 * tempo / 60, gain * 0.55f);
                stroke(p, gain);
            }
        }
    }

    if (clickEnabled && frames > 0) {
        const int k = std::clamp(subdivision, 1, 4);
        const double bar = double(groove.beats) * beatQuarters;
        // Numbers the clicks from the start of the clock: with k = 2, a block from quarter 0 to 1
        // holds clicks 0 and 1, and click 2 belongs to the next block.
        const auto first = std::int64_t(std::ceil(s * k - 1e-9));
        const auto end = std::int64_t(std::ceil(e * k - 1e-9));
        for (std::int64_t j = first; j < end; ++j) {
            const double t = double(j) / k;
            const bool onQuarter = j % k == 0;
            // The high pitch marks a bar start that falls on a click. With 7 beats at denominator
            // 8 a bar lasts 3.5 quarters, so one click per quarter hits it at 0, 7, 14.
            const int pitch = std::fabs(std::fmod(t, bar)) < 1e-7 ? 1180 : onQuarter ? 920 : 720;
            triggers.push_back(Trigger{offsetOf(t), nullptr, onQuarter ? 0.055f : 0.028f, pitch, false});
        }
    }

    // Triggers were gathered by cycle and note, not by time. A stable sort keeps that order within
    // one frame, where it matters: a closed hat chokes an open hat started before it.
    std::stable_sort(triggers.begin(), triggers.end(),
                     [](const Trigger& a, const Trigger& b) { return a.offset < b.offset; });

    SourceAudio out{{std::vector<float>(size_t(frames), 0.0f), std::vector<float>(size_t(frames), 0.0f)}, 48000};
    float* left = out.channels[0].data();
    float* right = out.channels[1].data();
    size_t next = 0;
    // Due triggers start before the voices are mixed, so a sound begins on its own frame and the
    // voice list does not grow during the inner loop.
    for (std::int64_t m = 0; m < frames; ++m) {
        while (next < triggers.size() && triggers[next].offset <= m)
            start(triggers[next++], m);
        for (auto& voice : m_voices) {
            if (voice.finished())
                continue;
            const float level = voice.choke ? float(*voice.choke) / 96.0f : 1.0f;
            const auto& chans = voice.sample->channels;
            const auto& l = chans[0];
            // A mono sample feeds both sides; a right channel shorter than the left is silent past
            // its end.
            const auto& r = chans.size() >= 2 ? chans[1] : chans[0];
            const auto i = size_t(voice.cursor);
            left[m] += l[i] * voice.gain * level;
            if (i < r.size())
                right[m] += r[i] * voice.gain * level;
            ++voice.cursor;
            if (voice.choke)
                voice.choke = std::max(0, *voice.choke - 1);
        }
        // Finished voices are skipped anyway, so removing them every 64 frames just saves work.
        if (m % 64 == 0)
            std::erase_if(m_voices, [](const Voice& v) { return v.finished(); });
    }

    m_frame += frames;
    // The next block starts at exactly this value, which leaves no gap or overlap between the two
    // trigger windows. The clock advances even when groove and click are both off.
    m_quarter = e;
    return out;
}

} // namespace batterlo
