#include "Veltrane/Audio/ZaveCompositionAudio.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/AudioLibrary/ZaveGuitarSample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace compositionaudio {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Frames summed at a time: a block is mixed in chunks of this many.
constexpr size_t kMixChunk = 2048;
// Room for the limits plus one event's worth of new voices (a chord has at most 13 notes),
// so handling an event never grows the lists before the limit is checked.
constexpr size_t kSustainRoom = ZaveCompositionAudio::sustainLimit + 16;
constexpr size_t kPluckRoom = ZaveCompositionAudio::pluckLimit + 16;
constexpr double kWarmPianoGain = 0.095;
constexpr double kElectricPianoGain = 0.17992424242424243;
constexpr double kNylonGain = 0.095;
constexpr double kReleaseSeconds = 0.02;

// Frames of one drone span: the slow modulations are drawn as lines across it.
constexpr qint64 kDroneSpan = 64;

ZaveCompositionAudio::Source sourceOf(const std::shared_ptr<const ZaveKitPCM>& pcm) {
    if (!pcm || pcm->samples.empty() || !(pcm->sampleRate > 0))
        throw ZaveAudioError::buffer();
    return {pcm->samples.data(), qint64(pcm->samples.size()), pcm->sampleRate, pcm};
}

ZaveCompositionAudio::Source sourceOf(const audio::SharedAudioBuffer& buffer) {
    if (!buffer || buffer->frameLength() == 0)
        throw ZaveAudioError::buffer();
    return {buffer->channel(0), qint64(buffer->frameLength()), buffer->format().sampleRate, buffer};
}

ZaveCompositionAudio::PianoNote fetchPiano(const ZaveCompositionAudio::PianoSource& piano, int midi, double rate) {
    auto [root, pcm] = piano(midi, rate);
    return {root, sourceOf(pcm)};
}

ZaveCompositionAudio::ElectricKey fetchElectric(const ZaveCompositionAudio::ElectricSource& electric, int midi,
                                                double rate) {
    const ZavePCMVoices::KeyboardBuffers key = electric(midi, zavepcm::mono(rate));
    ZaveCompositionAudio::ElectricKey entry{sourceOf(key.attack), std::nullopt};
    if (key.loop)
        entry.loop = sourceOf(key.loop);
    return entry;
}

// Every note the progression's steps sound, and `extra`, each once, lowest first.
std::vector<int> keyboardNotes(const ZaveHarmony& harmony, std::span<const int> extra) {
    std::vector<int> notes(extra.begin(), extra.end());
    for (size_t i = 0; i < harmony.progressionSteps.size(); ++i) {
        // Named: the span points into the chord's own array, which a temporary would take along.
        const ZaveChordNotes chord = harmony.stepChordNotes(int(i));
        for (int note : chord.notes())
            notes.push_back(note);
    }
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

// The first frame in (from, to) for which `same` no longer holds, or `to`, given that it
// holds at `from` and, once broken, stays broken: musical time only moves forward, so this
// finds where a grid step or a gate step ends with a few probes instead of one per frame.
template <class Same>
qint64 firstChange(qint64 from, qint64 to, const Same& same) {
    qint64 holds = from;
    qint64 broken = to;
    for (qint64 stride = 32; holds + stride < broken; stride *= 2) {
        const qint64 probe = holds + stride;
        if (same(probe)) {
            holds = probe;
        } else {
            broken = probe;
            break;
        }
    }
    while (broken - holds > 1) {
        const qint64 middle = holds + (broken - holds) / 2;
        if (same(middle))
            holds = middle;
        else
            broken = middle;
    }
    return broken;
}

[[noreturn]] void overVoiceLimit() {
    throw ZaveAudioError::unavailable(QStringLiteral("Harmony stopped: the pattern exceeds the local voice limit."));
}

// Linear interpolation at a read position inside the samples (single precision).
inline float interpolated(const float* s, qint64 count, double p) {
    const auto n = qint64(p);
    const float f = float(p - double(n));
    return (1 - f) * s[n] + f * s[std::min(n + 1, count - 1)];
}

// A unit phasor (cos, sin) turned by a fixed angle each frame: the oscillators' slow phases
// without a sine per frame. Each render starts it from the exact angle.
struct Rotor {
    double c = 1, s = 0;   // the current angle
    double dc = 1, ds = 0; // the turn per frame
    Rotor() = default;
    Rotor(double angle, double turn) : c(std::cos(angle)), s(std::sin(angle)), dc(std::cos(turn)), ds(std::sin(turn)) {}
    void advance() {
        const double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
    }
};

} // namespace compositionaudio

namespace ca = compositionaudio;

struct ZaveCompositionAudio::Frame {
    VTLayerKind kind;
    const ZaveComposition& composition;
    const ZaveGuitarRecordings& recordings;
    const ZaveNylonNotes& nylon;
    const ZavePlaybackPlan& plan;
    const ZaveTransport& clock;
    double origin;
    qint64 firstFrame;
    double rate;
    double feel;  // seconds events come late by (where the feel applies)
    double total; // bars of the progression
    bool gated;

    double hostSeconds(qint64 index) const { return double(firstFrame + index) / rate + origin; }
};

ZaveCompositionAudio::PianoSource ZaveCompositionAudio::bankPiano() {
    return [](int midi, double rate) { return std::pair(midi, ZaveSampleBank::shared().note(midi, false, rate)); };
}

ZaveCompositionAudio::ElectricSource ZaveCompositionAudio::synthesisedElectricPiano() {
    // Asked for in mono (fetchElectric), as the shared keys are made.
    return [](int midi, const ZaveAudioFormat& format) { return electricpianonotes::key(midi, format.sampleRate); };
}

ZaveCompositionAudio::ZaveCompositionAudio() : ZaveCompositionAudio(bankPiano(), synthesisedElectricPiano()) {}

ZaveCompositionAudio::ZaveCompositionAudio(PianoSource piano, ElectricSource electric)
    : m_piano(std::move(piano)), m_electric(std::move(electric)) {
    m_sustained.reserve(ca::kSustainRoom);
    m_plucks.reserve(ca::kPluckRoom);
    m_guitarVoices.reserve(guitarVoiceLimit + 1);
    m_mix.resize(ca::kMixChunk);
}

ZaveCompositionAudio::~ZaveCompositionAudio() = default;

void ZaveCompositionAudio::reset() {
    m_sustained.clear();
    m_guitarVoices.clear();
    m_plucks.clear();
    m_lastGrid.reset();
    m_lastChord.reset();
    m_lastStep.reset();
    m_lastCycle.reset();
    m_latch.reset();
    m_gateLevel = 1;
}

// ---- Keyboard sounds ----

bool ZaveCompositionAudio::KeyboardSounds::serves(const ZaveComposition& composition, double rate) const {
    return harmony && *harmony == composition.harmony &&
           tone == composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) && sampleRate == rate;
}

ZaveCompositionAudio::KeyboardSounds ZaveCompositionAudio::fetchKeyboardSounds(const ZaveComposition& composition,
                                                                               double sampleRate,
                                                                               const KeyboardSounds* reuse,
                                                                               std::span<const int> extra,
                                                                               const PianoSource& piano,
                                                                               const ElectricSource& electric) {
    KeyboardSounds sounds;
    sounds.harmony = composition.harmony;
    sounds.tone = composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);
    sounds.sampleRate = sampleRate;
    const std::vector<int> notes = ca::keyboardNotes(composition.harmony, extra);
    const bool sameRate = reuse && reuse->sampleRate == sampleRate;
    for (int note : notes) {
        if (sounds.tone == ZaveKeyboardTone::warmPiano) {
            const auto found = sameRate ? reuse->piano.find(note) : sounds.piano.end();
            sounds.piano.emplace(note, sameRate && found != reuse->piano.end() ? found->second
                                                                               : ca::fetchPiano(piano, note, sampleRate));
        } else {
            const auto found = sameRate ? reuse->electric.find(note) : sounds.electric.end();
            sounds.electric.emplace(note, sameRate && found != reuse->electric.end()
                                              ? found->second
                                              : ca::fetchElectric(electric, note, sampleRate));
        }
    }
    return sounds;
}

void ZaveCompositionAudio::prefetchElectricPiano(const ZaveComposition& composition, double sampleRate) {
    // Another sound: the plan needs no electric-piano key any more, so the store may let them go.
    if (composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) != ZaveKeyboardTone::electricPiano)
        electricpianonotes::prefetch({}, sampleRate);
    else if (std::isfinite(sampleRate) && sampleRate > 0)
        electricpianonotes::prefetch(ca::keyboardNotes(composition.harmony, {}), sampleRate);
}

void ZaveCompositionAudio::install(KeyboardSounds sounds) {
    m_formerSounds = std::move(m_sounds);
    m_sounds = std::move(sounds);
}

void ZaveCompositionAudio::prepare(VTLayerKind kind, const ZaveComposition& composition, double sampleRate) {
    if (kind != VTLayerKind::progression || m_sounds.serves(composition, sampleRate))
        return;
    // Only what this composition (and the chord now latched) can sound is prepared, taken from
    // the sets now and before where they hold it; ringing voices keep their own samples.
    KeyboardSounds known = m_sounds;
    if (m_formerSounds.sampleRate == known.sampleRate) {
        known.piano.insert(m_formerSounds.piano.begin(), m_formerSounds.piano.end());
        known.electric.insert(m_formerSounds.electric.begin(), m_formerSounds.electric.end());
    }
    install(fetchKeyboardSounds(composition, sampleRate, &known, m_latch.sounding, m_piano, m_electric));
}

// The piano sample of a note: prepared, or fetched now (a note prepare() did not foresee).
const ZaveCompositionAudio::PianoNote& ZaveCompositionAudio::pianoNote(int midi, double rate) {
    if (m_sounds.sampleRate == rate)
        if (const auto found = m_sounds.piano.find(midi); found != m_sounds.piano.end())
            return found->second;
    return m_sounds.piano.insert_or_assign(midi, ca::fetchPiano(m_piano, midi, rate)).first->second;
}

const ZaveCompositionAudio::ElectricKey& ZaveCompositionAudio::electricKey(int midi, double rate) {
    if (m_sounds.sampleRate == rate)
        if (const auto found = m_sounds.electric.find(midi); found != m_sounds.electric.end())
            return found->second;
    return m_sounds.electric.insert_or_assign(midi, ca::fetchElectric(m_electric, midi, rate)).first->second;
}

// ---- Rendering ----

audio::SharedAudioBuffer ZaveCompositionAudio::render(VTLayerKind kind, const ZaveComposition& composition,
                                                      const ZaveGuitarRecordings& guitarSamples,
                                                      const ZaveNylonNotes& sampledGuitar, const ZavePlaybackPlan& plan,
                                                      const ZaveTransport& clock, double origin, qint64 firstFrame,
                                                      quint32 frames, const ZaveAudioFormat& format) {
    const auto buffer = zavepcm::make(format, frames);
    render(kind, composition, guitarSamples, sampledGuitar, plan, clock, origin, firstFrame,
           std::span<float>(buffer->channel(0), buffer->frameLength()), format.sampleRate);
    return buffer;
}

void ZaveCompositionAudio::render(VTLayerKind kind, const ZaveComposition& composition,
                                  const ZaveGuitarRecordings& guitarSamples, const ZaveNylonNotes& sampledGuitar,
                                  const ZavePlaybackPlan& plan, const ZaveTransport& clock, double origin,
                                  qint64 firstFrame, std::span<float> out, double sampleRate) {
    const ZaveHarmony& harmony = composition.harmony;
    double total = 0;
    for (const auto& step : harmony.progressionSteps)
        total += step.duration;
    if (harmony.progressionSteps.empty() || !(total > 0) || !(sampleRate > 0)) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    prepare(kind, composition, sampleRate);
    if (!composition.usesGuitarRecordings.value_or(false))
        m_guitarVoices.clear();

    const bool feelApplies = kind != VTLayerKind::drone || harmony.droneFollowsProgression.value_or(false);
    const Frame f{kind,
                  composition,
                  guitarSamples,
                  sampledGuitar,
                  plan,
                  clock,
                  origin,
                  firstFrame,
                  sampleRate,
                  feelApplies ? composition.harmonyFeelMilliseconds.value_or(0) / 1000 : 0.0,
                  total,
                  composition.gate.applies(kind)};

    // Frames that share one grid step, progression step and cycle are one run: the event is
    // handled at its first frame, then every voice is mixed across the run.
    const auto n = qint64(out.size());
    qint64 i = 0;
    while (i < n) {
        const Moment moment = momentAt(f, i);
        const qint64 end = endOfRun(f, i, n, moment);
        if (!moment.present) {
            std::fill(out.begin() + i, out.begin() + end, 0.0f);
            i = end;
            continue;
        }
        const bool repeat = i > 0 && m_lastGrid == moment.gridStep && m_lastStep == moment.step &&
                            m_lastCycle == moment.cycle;
        if (!repeat)
            handleEvent(f, moment, firstFrame + i);
        for (qint64 chunk = i; chunk < end;) {
            const qint64 frames = std::min<qint64>(end - chunk, qint64(ca::kMixChunk));
            double* mix = m_mix.data();
            std::fill(mix, mix + frames, 0.0);
            mixGuitar(mix, frames, sampleRate);
            mixPlucks(mix, frames, sampleRate);
            mixDrone(mix, frames, firstFrame + chunk, sampleRate, f.gated);
            if (f.gated)
                applyGate(f, mix, chunk, frames, moment);
            else
                m_gateLevel = 1;
            for (qint64 k = 0; k < frames; ++k)
                out[size_t(chunk + k)] = float(mix[k]);
            chunk += frames;
        }
        i = end;
    }
    std::erase_if(m_sustained, [](const Sustain& s) { return s.target == 0 && s.level < 0.0001; });
}

ZaveCompositionAudio::Moment ZaveCompositionAudio::momentAt(const Frame& f, qint64 index) const {
    Moment m;
    const auto position = f.plan.harmonyPosition(f.clock.tick(f.hostSeconds(index) - f.feel));
    if (!position)
        return m;
    const ZaveHarmony& harmony = f.composition.harmony;
    const int step = harmony.stepIndex(position->bar);
    if (step < 0 || size_t(step) >= harmony.progressionSteps.size())
        return m;
    m.present = true;
    m.bar = position->bar;
    m.grid = position->grid;
    m.gridIndex = position->gridIndex;
    m.gridCount = position->gridCount;
    m.step = step;
    m.cycle = qint64(position->bar / f.total);
    m.gridStep = qint64(std::floor(position->grid));
    return m;
}

// The first frame in (from, to) that belongs to another event than `start`, or `to`.
qint64 ZaveCompositionAudio::endOfRun(const Frame& f, qint64 from, qint64 to, const Moment& start) const {
    return ca::firstChange(from, to, [&](qint64 frame) { return momentAt(f, frame).sameEvent(start); });
}

void ZaveCompositionAudio::handleEvent(const Frame& f, const Moment& at, qint64 frame) {
    const ZaveComposition& composition = f.composition;
    const ZaveHarmony& harmony = composition.harmony;
    const ZaveChordNotes requested = harmony.stepChordNotes(at.step);
    const std::vector<int>& sounding =
        m_latch.resolve(harmony.progressionSteps[size_t(at.step)].id, at.cycle, requested.notes());
    const ZaveKeyboardTone tone = composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);

    ChordKey key{at.cycle, at.step, {}, harmony.progressionSound, tone};
    for (int note : sounding)
        key.sounding.push(note);

    // Drone: the wanted notes glide in, the others out.
    ZaveChordNotes wanted;
    if (f.kind == VTLayerKind::drone)
        wanted = harmony.droneFollowsProgression.value_or(false) ? key.sounding : harmony.droneChordNotes();
    const auto isWanted = [&](int midi) {
        const auto notes = wanted.notes();
        return std::find(notes.begin(), notes.end(), midi) != notes.end();
    };
    for (Sustain& s : m_sustained)
        s.target = isWanted(s.midi) ? 1 : 0;
    for (int midi : wanted.notes()) {
        const bool held = std::any_of(m_sustained.begin(), m_sustained.end(), [&](const Sustain& s) { return s.midi == midi; });
        if (!held)
            m_sustained.push_back({midi, 440 * std::pow(2.0, (midi - 69) / 12.0), 0, 0, 1});
    }

    if (f.kind == VTLayerKind::strum && m_lastGrid != at.gridStep) {
        const ZaveStrumPattern& strum = composition.strum;
        const auto bar = qint64(std::floor(at.bar));
        const ZaveStrumContact contact = strum.contact(at.gridIndex, at.gridCount, bar);
        if (contact.on && !strum.chain.empty()) {
            const QString articulation =
                strum.articulation(contact.slot, strum.chain[size_t(bar % qint64(strum.chain.size()))]);
            const double damping = articulation == QLatin1String("muted") ? 90
                                   : articulation == QLatin1String("palm") ? 22
                                                                           : 0;
            const ZaveDecodedGuitarSample* recording = nullptr;
            if (composition.usesGuitarRecordings.value_or(false) && f.recordings)
                recording = guitarSample(*f.recordings, sounding, contact.up, false);
            if (recording) {
                if (m_guitarVoices.size() >= guitarVoiceLimit)
                    m_guitarVoices.erase(m_guitarVoices.begin());
                const ZaveKitPCM& pcm = recording->pcm;
                m_guitarVoices.push_back({Source{pcm.samples.data(), qint64(pcm.samples.size()), pcm.sampleRate,
                                                 std::shared_ptr<const void>(f.recordings, &pcm)},
                                          0, damping});
            } else {
                ZaveChordNotes strummed = key.sounding;
                if (contact.up)
                    std::reverse(strummed.values.begin(), strummed.values.begin() + std::ptrdiff_t(strummed.count));
                appendSampledStrum(strummed, f.nylon, f.rate, damping);
            }
            if (onStrumContact)
                onStrumContact(frame, contact.up);
        }
    }

    if (f.kind == VTLayerKind::progression && m_lastChord != key)
        appendKeys(sounding, tone, f.rate, composition.progressionPluckIsStrummed.value_or(false) ? 0.028 : 0.002);

    m_lastGrid = at.gridStep;
    m_lastChord = key;
    m_lastStep = at.step;
    m_lastCycle = at.cycle;

    if (m_plucks.size() > pluckLimit || m_sustained.size() > sustainLimit)
        ca::overVoiceLimit();
}

void ZaveCompositionAudio::appendKeys(const std::vector<int>& notes, ZaveKeyboardTone tone, double rate,
                                      double spacing) {
    for (SampledPluck& p : m_plucks)
        if (!p.release)
            p.release = ca::kReleaseSeconds;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (m_plucks.size() >= ca::kPluckRoom)
            ca::overVoiceLimit(); // never grow the list on this thread
        const int note = notes[i];
        if (tone == ZaveKeyboardTone::electricPiano) {
            const ElectricKey& key = electricKey(note, rate);
            // Whole frames apart, so a voice at the output's rate reads its samples exactly.
            m_plucks.push_back({note, key.attack, 1, -std::round(double(i) * spacing * rate), std::nullopt,
                                ca::kElectricPianoGain, 0, 0, key.loop});
        } else {
            const PianoNote& piano = pianoNote(note, rate);
            const double ratio = std::pow(2.0, (note - piano.root) / 12.0);
            const double step = piano.pcm.rate / rate * ratio;
            m_plucks.push_back({note, piano.pcm, step, -std::round(double(i) * spacing * rate) * step, std::nullopt,
                                ca::kWarmPianoGain, 0, 0, std::nullopt});
        }
    }
}

void ZaveCompositionAudio::appendSampledStrum(const ZaveChordNotes& notes, const ZaveNylonNotes& bank, double rate,
                                              double damping) {
    for (SampledPluck& p : m_plucks)
        if (!p.release)
            p.release = ca::kReleaseSeconds;
    for (size_t i = 0; i < notes.count; ++i) {
        const int note = notes.values[i];
        auto found = bank.find(note);
        const int key = found != bank.end() ? note : std::clamp(note, 40, 83);
        if (found == bank.end())
            found = bank.find(key);
        if (found == bank.end() || !found->second || found->second->samples.empty())
            throw ZaveAudioError::unavailable(QStringLiteral("The bundled nylon guitar note is missing."));
        if (m_plucks.size() >= ca::kPluckRoom)
            ca::overVoiceLimit();
        const ZaveKitPCM& pcm = *found->second;
        const double step = std::pow(2.0, (note - key) / 12.0) * pcm.sampleRate / rate;
        m_plucks.push_back({note, Source{pcm.samples.data(), qint64(pcm.samples.size()), pcm.sampleRate, found->second},
                            step, -std::round(0.012 * double(i) * rate) * step, std::nullopt, ca::kNylonGain, damping, 0,
                            std::nullopt});
    }
}

// ---- Voices ----

void ZaveCompositionAudio::mixGuitar(double* mix, qint64 frames, double rate) {
    for (GuitarVoice& v : m_guitarVoices) {
        const Source& pcm = v.pcm;
        const double advance = pcm.rate / rate;
        // e^(−damping × position / pcm rate), stepped by its constant ratio per frame.
        double decay = std::exp(-v.damping * v.position / pcm.rate);
        const double decayStep = std::exp(-v.damping * advance / pcm.rate);
        for (qint64 k = 0; k < frames; ++k) {
            if (v.position >= double(pcm.count))
                break; // past its end: silent and no longer advancing
            mix[k] += 0.55 * decay * double(ca::interpolated(pcm.data, pcm.count, v.position));
            v.position += advance;
            decay *= decayStep;
        }
    }
    std::erase_if(m_guitarVoices, [](const GuitarVoice& v) { return v.position >= double(v.pcm.count); });
}

void ZaveCompositionAudio::mixPlucks(double* mix, qint64 frames, double rate) {
    const double tick = 1 / rate;
    for (SampledPluck& v : m_plucks) {
        qint64 k = 0;
        // Not started yet: only the read position (and a release) moves.
        for (; k < frames && v.position < 0; ++k) {
            v.position += v.step;
            if (v.release)
                *v.release -= tick;
        }
        // Sounding its samples without a release: the common case, kept tight.
        if (!v.release && k < frames) {
            const Source& pcm = v.pcm;
            const double count = double(pcm.count);
            const double fall = std::exp(-v.damping * tick);
            double decay = v.gain * std::exp(-v.damping * (v.age + tick));
            // Held in locals: the mix cannot alias them, so they stay in registers.
            double position = v.position;
            const double step = v.step;
            const qint64 start = k;
            if (step == 1 && position == std::floor(position)) {
                // Whole frames at the samples' own rate (the keys and the strum at the output's
                // rate): each frame reads one sample, the interpolation's other share being
                // zero, so the frames are mixed in pairs. The decay is stepped first, frame by
                // frame as below, into a span of its own.
                constexpr qint64 span = 64;
                double gains[span];
                const float* samples = pcm.data + qint64(position);
                const qint64 end = k + std::min(frames - k, pcm.count - qint64(position));
                while (k < end) {
                    const qint64 n = std::min(span, end - k);
                    for (qint64 i = 0; i < n; ++i) {
                        gains[i] = decay;
                        decay *= fall;
                    }
                    for (qint64 i = 0; i < n; ++i)
                        mix[k + i] += double(samples[i]) * gains[i];
                    samples += n;
                    k += n;
                }
                position += double(k - start);
            }
            for (; k < frames && position < count; ++k) {
                mix[k] += double(ca::interpolated(pcm.data, pcm.count, position)) * decay;
                position += step;
                decay *= fall;
            }
            v.position = position;
            v.age += double(k - start) * tick;
        }
        // Everything else: the loop after the attack, a release, the end of the samples.
        for (; k < frames; ++k) {
            double p = v.position;
            v.position = p + v.step;
            if (p >= 0)
                v.age += tick;
            if (v.release)
                *v.release -= tick;
            if (p < 0)
                continue;
            const Source* source = &v.pcm;
            if (p >= double(v.pcm.count) && v.loop) {
                p = std::fmod(p - double(v.pcm.count), double(v.loop->count));
                source = &*v.loop;
            }
            if (p >= double(source->count))
                continue;
            const double x = double(ca::interpolated(source->data, source->count, p));
            const double r = v.release ? std::clamp(*v.release / ca::kReleaseSeconds, 0.0, 1.0) : 1.0;
            mix[k] += v.gain * x * r * (v.damping != 0 ? std::exp(-v.damping * v.age) : 1.0);
        }
    }
    std::erase_if(m_plucks, [](const SampledPluck& v) {
        return (!v.loop && v.position >= double(v.pcm.count)) || (v.release && *v.release <= 0);
    });
}

void ZaveCompositionAudio::mixDrone(double* mix, qint64 frames, qint64 firstFrame, double rate, bool gated) {
    if (m_sustained.empty())
        return;
    using namespace ZaveHarmonyTimbre;
    const double limit = 0.45 * rate;
    const double a = std::exp(-1 / (0.04 * rate));
    const double loudness = gated ? 0.032 : 0.042;
    constexpr qint64 span = ca::kDroneSpan;
    // One span's oscillator, its sound and how far the level has glided (a^(i + 1)); local
    // arrays, so the compiler knows nothing else writes them and works on several frames at once.
    double sine[span], cosine[span], sum[span], glide[span], ramp[span];
    glide[0] = a;
    for (qint64 i = 1; i < span; ++i)
        glide[i] = glide[i - 1] * a;
    // The frame's place in its span as a double read from memory: a 64-bit count converted
    // each frame has no packed instruction, and kept the frame loop from working on pairs.
    for (qint64 i = 0; i < span; ++i)
        ramp[i] = double(i);

    for (Sustain& v : m_sustained) {
        const double f = v.frequency;
        const double mid = 0.37 * v.midi;
        const double w = ca::kTwoPi * f / rate;
        const double allowed = f; // a partial k sounds while k × f < limit
        const auto amplitude = [&](int k, double value) { return k * allowed < limit ? value : 0.0; };
        // Fixed partials (zero above the limit), then the breathing ones' depths.
        const double a4 = amplitude(4, 0.055), a7 = amplitude(7, -0.02), a9 = amplitude(9, 0.065),
                     a11 = amplitude(11, -0.045), a13 = amplitude(13, 0.03);
        const double fixed2 = amplitude(2, 0.16), fixed3 = amplitude(3, -0.11), fixed5 = amplitude(5, 0.04);
        const double depth2 = amplitude(2, droneColors[0].depth), depth3 = amplitude(3, droneColors[1].depth),
                     depth5 = amplitude(5, droneColors[2].depth);
        static_assert(droneColors[0].harmonic == 2 && droneColors[1].harmonic == 3 && droneColors[2].harmonic == 5);
        const bool chorus = 2 * f * droneWidthUp < limit;

        // The slow parts (chorus, breathing, tremolo) move by far less than a sample's worth
        // within a span: they are taken exactly at each span's edges and drawn as a line
        // between. Their time counts from the run's start.
        const double up = (droneWidthUp - 1) * ca::kTwoPi * f / rate;
        const double down = (droneWidthDown - 1) * ca::kTwoPi * f / rate;
        const double breathe[3] = {ca::kTwoPi * droneColors[0].rateHz / rate, ca::kTwoPi * droneColors[1].rateHz / rate,
                                   ca::kTwoPi * droneColors[2].rateHz / rate};
        const double sway = ca::kTwoPi * 0.065 / rate;
        struct Slow {
            double inPhase, quadrature, breath2, breath3, breath5, tremolo;
        };
        // The angles at a frame, turned a whole span at a time.
        const auto rotorsAt = [&](double frame) {
            return std::array<ca::Rotor, 6>{
                ca::Rotor(up * frame, up * double(span)),
                ca::Rotor(down * frame, down * double(span)),
                ca::Rotor(breathe[0] * frame + mid, breathe[0] * double(span)),
                ca::Rotor(breathe[1] * frame + mid, breathe[1] * double(span)),
                ca::Rotor(breathe[2] * frame + mid, breathe[2] * double(span)),
                ca::Rotor(sway * frame + mid, sway * double(span))};
        };
        const auto slowOf = [&](const std::array<ca::Rotor, 6>& r) {
            Slow x{1, 0, 0, 0, 0, 1};
            if (chorus) {
                x.inPhase = 0.6 + 0.2 * r[0].c + 0.2 * r[1].c;
                x.quadrature = 0.2 * r[0].s + 0.2 * r[1].s;
            }
            x.breath2 = fixed2 + depth2 * (0.5 + 0.5 * r[2].s);
            x.breath3 = fixed3 + depth3 * (0.5 + 0.5 * r[3].s);
            x.breath5 = fixed5 + depth5 * (0.5 + 0.5 * r[4].s);
            if (!gated)
                x.tremolo = 0.88 + 0.12 * r[5].s;
            return x;
        };

        double level = v.level;
        // Four interleaved turns of the oscillator keep its steps independent of each other.
        ca::Rotor turn[4];
        for (int j = 0; j < 4; ++j)
            turn[j] = ca::Rotor(v.phase + double(j + 1) * w, 4 * w);
        auto edge = rotorsAt(double(firstFrame));
        Slow from = slowOf(edge);
        for (qint64 done = 0; done < frames; done += span) {
            const qint64 n = std::min(span, frames - done);
            if (n == span) {
                for (ca::Rotor& r : edge)
                    r.advance();
            } else {
                edge = rotorsAt(double(firstFrame + done + n));
            }
            const Slow to = slowOf(edge);
            for (qint64 i = 0; i < n; i += 4) {
                for (int j = 0; j < 4; ++j) {
                    sine[i + j] = turn[j].s;
                    cosine[i + j] = turn[j].c;
                    turn[j].advance();
                }
            }
            const double slope = 1 / double(n);
            const double dIn = (to.inPhase - from.inPhase) * slope, dQuad = (to.quadrature - from.quadrature) * slope;
            const double d2 = (to.breath2 - from.breath2) * slope, d3 = (to.breath3 - from.breath3) * slope,
                         d5 = (to.breath5 - from.breath5) * slope;
            const double dTremolo = (to.tremolo - from.tremolo) * slope;
            for (qint64 i = 0; i < n; ++i) {
                const double x = ramp[i];
                const double s1 = sine[i], c2 = 2 * cosine[i];
                // sin kφ by the Chebyshev recurrence.
                const double s2 = c2 * s1, s3 = c2 * s2 - s1, s4 = c2 * s3 - s2, s5 = c2 * s4 - s3, s6 = c2 * s5 - s4,
                             s7 = c2 * s6 - s5, s8 = c2 * s7 - s6, s9 = c2 * s8 - s7, s10 = c2 * s9 - s8,
                             s11 = c2 * s10 - s9, s12 = c2 * s11 - s10, s13 = c2 * s12 - s11;
                double value = s1 * (from.inPhase + dIn * x) + cosine[i] * (from.quadrature + dQuad * x);
                value += (from.breath2 + d2 * x) * s2 + (from.breath3 + d3 * x) * s3 + a4 * s4 +
                         (from.breath5 + d5 * x) * s5 + a7 * s7 + a9 * s9 + a11 * s11 + a13 * s13;
                sum[i] = value * (from.tremolo + dTremolo * x);
            }
            // level += (target − level)(1 − a) each frame, in closed form.
            const double gap = level - v.target;
            for (qint64 i = 0; i < n; ++i)
                mix[done + i] += sum[i] * (v.target + gap * glide[i]) * loudness;
            level = v.target + gap * glide[n - 1];
            from = to;
        }
        v.level = level;
        v.phase = std::fmod(v.phase + double(frames) * w, ca::kTwoPi);
    }
}

void ZaveCompositionAudio::applyGate(const Frame& f, double* mix, qint64 first, qint64 frames, const Moment& run) {
    const ZaveRhythmGate& gate = f.composition.gate;
    const double opening = 0.0025 + gate.attack / 100 * 0.085;
    const double openingStep = std::exp(-1 / (opening * f.rate));
    const double closingStep = std::exp(-1 / (0.0025 * f.rate));
    // The gate's step and whether it is open at a frame: from the heard position (no feel),
    // or the feel-shifted one where the heard position has already left a one-shot plan.
    struct Step {
        qint64 cell = 0;
        bool open = false;
        bool operator==(const Step&) const = default;
    };
    const auto stepAt = [&](qint64 index) {
        const double t = f.hostSeconds(index);
        double grid = run.grid;
        double bar = run.bar;
        if (const auto heard = f.plan.harmonyPosition(f.clock.tick(t))) {
            grid = heard->grid;
            bar = heard->bar;
        } else {
            const Moment shifted = momentAt(f, index);
            grid = shifted.grid;
            bar = shifted.bar;
        }
        const double bpm = f.clock.bpm(t).value_or(92);
        const double g = gate.gain(grid, 60 / bpm * 0.25, qint64(std::floor(bar)));
        return Step{qint64(std::floor(grid)), g > 0};
    };
    for (qint64 k = 0; k < frames;) {
        const Step step = stepAt(first + k);
        const qint64 end =
            ca::firstChange(first + k, first + frames, [&](qint64 index) { return stepAt(index) == step; }) - first;
        const double target = step.open ? 1 : 0.0001;
        const double factor = step.open ? openingStep : closingStep;
        // level += (target − level)(1 − factor) each frame, in closed form: frame i of the run
        // has target + gap·factor^(i + 1). Four interleaved powers keep the frames independent,
        // so they are worked on together rather than one after another.
        const double gap = m_gateLevel - target;
        double power[4] = {factor, factor * factor, 0, 0};
        power[2] = power[1] * factor;
        power[3] = power[1] * power[1];
        const double turn = power[3];
        const qint64 count = end - k;
        qint64 i = 0;
        for (; i + 4 <= count; i += 4)
            for (int j = 0; j < 4; ++j) {
                mix[k + i + j] *= target + gap * power[j];
                power[j] *= turn;
            }
        for (int j = 0; i < count; ++i, ++j)
            mix[k + i] *= target + gap * power[j];
        // The level after the run's last frame: factor^count.
        if (count > 0) {
            const int last = int((count - 1) % 4);
            const double reached = count % 4 == 0 ? power[3] / turn : power[last];
            m_gateLevel = target + gap * reached;
        }
        k = end;
    }
}
