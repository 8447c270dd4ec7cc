// The recipe-synthesised drum voices of the built-in kits.

#include "Veltrane/Audio/ZavePCMVoices.h"

#include "Common/Json.h"
#include "BatterloCore/Audio/SynthParts.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveBundle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace cj = common::json;

namespace ZavePCMVoices {

namespace {

// Oscillator phase is kept in radians, so one cycle runs from 0 up to this value.
constexpr double kTwoPi = 2 * std::numbers::pi;

// A biquad of the recipe filters at `frequency`, capped at 0.49 × the rate.
batterlo::synth::Biquad recipeFilter(char kind, double frequency, double q, double rate) {
    // The cap keeps w below π, where sin(w) and so alpha stay positive. At 44100 Hz a 30000 Hz
    // cutoff becomes 21609 Hz.
    const double f = std::min(frequency, 0.49 * rate);
    const double w = kTwoPi * f / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    using batterlo::synth::Biquad;
    // 'h' gives a high-pass and 'l' a low-pass; any other letter gives a band-pass that passes its
    // centre frequency at unity gain.
    switch (kind) {
    case 'h':
        return Biquad::normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    case 'l':
        return Biquad::normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    default:
        return Biquad::normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
}

// How far along a sweep of `span` seconds the time t is: 0…1, and 1 at once for no span.
double progress(double t, double span) {
    return span > 0 ? std::min(t / span, 1.0) : 1.0;
}

double layerLength(const Recipe& r) {
    // Negative lengths are treated as no length at all.
    return std::max(0.0, r.dur.value_or(r.kind == QLatin1String("osc") ? 0.12 : 0.08));
}

// The phase must already be wrapped to one cycle, as the square compares it with half a cycle. A
// type that is neither square nor triangle, an empty one included, sounds as a sine.
double oscillator(const QString& type, double phase, double f, double rate) {
    if (type == QLatin1String("square")) {
        const double p = phase / kTwoPi;
        // The share of a cycle covered by one sample, 0.01 for 441 Hz at 44100 Hz. It sets how
        // wide the smoothing is at the two jumps: the rise at p = 0, and the fall at p = 0.5,
        // which the half-cycle shift brings to 0.
        const double dt = std::min(f / rate, 0.49);
        return (p < 0.5 ? 1.0 : -1.0) + batterlo::synth::polyBlep(p, dt) -
               batterlo::synth::polyBlep(std::fmod(p + 0.5, 1.0), dt);
    }
    if (type == QLatin1String("triangle")) {
        // Keeps the partials at or below half the rate, and at most the 15th. At 44100 Hz, 5000 Hz
        // allows 4, so partials 1 and 3 sound; a pitch above half the rate allows none and is
        // silent.
        const int harmonics = int(std::min(std::floor(rate / (2 * f)), 15.0));
        double sum = 0;
        for (int k = 1; k <= harmonics; k += 2)
            sum += (k % 4 == 1 ? 1.0 : -1.0) * std::sin(k * phase) / double(k * k);
        return 0.8105694691387022 * sum;
    }
    return std::sin(phase);
}

} // namespace

// Absent optional fields stay empty here, because synthesize() picks their defaults, some of them
// from other fields of the same layer.
Recipe Recipe::fromJson(const cj::Value& v) {
    cj::requireObject(v);
    Recipe r;
    r.kind = cj::required<QString>(v, "kind");
    r.from = cj::optional<double>(v, "from");
    r.to = cj::optional<double>(v, "to");
    r.type = cj::optional<QString>(v, "type");
    r.dur = cj::optional<double>(v, "dur");
    r.level = cj::required<double>(v, "level");
    r.hp = cj::optional<double>(v, "hp");
    r.lp = cj::optional<double>(v, "lp");
    r.bandpass = cj::optional<double>(v, "bandpass");
    r.q = cj::optional<double>(v, "q");
    r.quant = cj::optional<int>(v, "quant");
    r.frequencyDuration = cj::optional<double>(v, "frequencyDuration");
    r.envelopeDuration = cj::optional<double>(v, "envelopeDuration");
    r.endLevel = cj::optional<double>(v, "endLevel");
    return r;
}

// The bank is nested by kit, voice and gain text, down to a list of layers. It is all or nothing:
// one layer that fails to decode rejects the whole bank.
std::optional<RecipeBank> readRecipeBank(const QByteArray& bytes) {
    try {
        const cj::Value root = cj::parse(bytes);
        RecipeBank bank;
        bank.version = cj::required<int>(root, "version");
        const cj::Value& kits = cj::requireKey(root, "recipes");
        cj::requireObject(kits);
        for (const auto& [kit, voices] : kits.items()) {
            cj::requireObject(voices);
            auto& kitOut = bank.recipes[QString::fromStdString(kit)];
            for (const auto& [voice, gains] : voices.items()) {
                cj::requireObject(gains);
                auto& voiceOut = kitOut[QString::fromStdString(voice)];
                for (const auto& [gain, layers] : gains.items())
                    voiceOut[QString::fromStdString(gain)] = cj::decode<std::vector<Recipe>>(layers);
            }
        }
        if (bank.version != 1)
            return std::nullopt;
        return bank;
    } catch (const common::DecodingError&) {
        return std::nullopt;
    }
}

// Read once, on first use, and shared from then on. A missing or unreadable resource is remembered
// as well, so it is not tried again.
const std::optional<RecipeBank>& recipeBank() {
    static const std::optional<RecipeBank> bank = []() -> std::optional<RecipeBank> {
        const auto bytes = zavebundle::main()(QStringLiteral("PWAFidelity"), QStringLiteral("drum-voice-recipes.json"));
        if (!bytes)
            return std::nullopt;
        return readRecipeBank(*bytes);
    }();
    return bank;
}

// Six significant digits absorb rounding noise: 0.1 + 0.2 gives "0.3", and 1.0 gives "1". The
// bank's gain keys must be spelt the same way, since "0.80" would not match.
QString gainKey(double gain) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, gain, std::chars_format::general, 6);
    return QString::fromLatin1(text, int(result.ptr - text));
}

// The gain must match a key of the bank; there is no fallback to a neighbouring level. An absent
// kit, voice or gain and an empty layer list all end in the same error.
audio::SharedAudioBuffer pwaDrum(const std::optional<RecipeBank>& bank, ZavePercussionVoice voice, double gain,
                                 const ZaveAudioFormat& format, ZaveBuiltInDrumKit kit) {
    const std::vector<Recipe>* layers = nullptr;
    if (bank) {
        if (auto k = bank->recipes.find(builtinkits::rawValue(kit)); k != bank->recipes.end())
            if (auto v = k->second.find(percussionvoice::rawValue(voice)); v != k->second.end())
                if (auto g = v->second.find(gainKey(gain)); g != v->second.end())
                    layers = &g->second;
    }
    if (!layers || layers->empty())
        throw ZaveAudioError::unavailable(QStringLiteral("The bundled ") + builtinkits::title(kit) +
                                          QStringLiteral(" drum voice is missing"));
    return synthesize(*layers, format);
}

// Renders the layers one after another and adds them into channel 0, so their levels sum without a
// limit here.
audio::SharedAudioBuffer synthesize(const std::vector<Recipe>& layers, const ZaveAudioFormat& format) {
    const double rate = format.sampleRate;
    double total = 0;
    for (const auto& layer : layers)
        total = std::max(total, layerLength(layer));
    // The longest layer sets the length: 0.25 s at 44100 Hz makes 11025 frames. No layers still
    // give one frame, and a non-finite length is passed on as -1 because it cannot be cast to an
    // integer.
    const double frames = std::ceil(total * rate);
    const auto buffer = zavepcm::make(format, std::isfinite(frames) ? std::max<qint64>(1, qint64(frames)) : -1);
    float* out = buffer->channel(0);
    const qint64 N = buffer->frameLength();

    for (size_t m = 0; m < layers.size(); ++m) {
        const Recipe& layer = layers[m];
        const double d = layerLength(layer);
        const qint64 n = std::min(N, qint64(rate * d));
        const double envelope = layer.envelopeDuration.value_or(d);
        // Kept above zero because the envelope divides by it.
        const double start = std::max(layer.level, 0.0001);
        const double end = layer.endLevel.value_or(0.0001);
        // The floor keeps recipeFilter() from dividing by zero.
        const double q = std::max(layer.q.value_or(1), 0.05);

        // The sections run in series and keep their state for the whole layer. They share one q,
        // and a frequency of zero or less leaves its section out.
        std::vector<batterlo::synth::Biquad> chain;
        if (layer.hp && *layer.hp > 0)
            chain.push_back(recipeFilter('h', *layer.hp, q, rate));
        if (layer.lp && *layer.lp > 0)
            chain.push_back(recipeFilter('l', *layer.lp, q, rate));
        if (layer.bandpass && *layer.bandpass > 0)
            chain.push_back(recipeFilter('b', *layer.bandpass, q, rate));

        const bool isNoise = layer.kind == QLatin1String("noise");
        // Seeded by the layer's position, so a recipe renders the same on every call while its
        // noise layers differ from each other. Reordering layers changes their noise.
        batterlo::synth::NoiseGenerator noise{quint32(5066562u + 173u * quint32(m))};
        const int quant = std::max(1, layer.quant.value_or(1));
        double held = 0;

        const double f0 = std::max(layer.from.value_or(440), 1.0);
        // Without a target the pitch stays at f0. Both ends are at least 1 Hz, which keeps the
        // sweep's ratio positive.
        const double f1 = std::max(layer.to.value_or(f0), 1.0);
        const double sweep = layer.frequencyDuration.value_or(d);
        const QString type = layer.type.value_or(QString());
        double phase = 0;

        for (qint64 i = 0; i < n; ++i) {
            const double t = double(i) / rate;
            double x;
            if (isNoise) {
                // With quant 4 a new value is drawn at frames 0, 4, 8 and held between, rounded to
                // eighths: 0.30 becomes 0.25. With quant 1 every frame gets an unrounded draw.
                if (i % quant == 0) {
                    held = noise.draw();
                    if (quant >= 2)
                        held = std::round(held * 8) / 8;
                }
                x = held;
            } else {
                // The sweep is geometric: from 400 to 100 Hz it passes 200 Hz halfway, then stays
                // at the target once its time is over.
                const double f = f0 * std::pow(f1 / f0, progress(t, sweep));
                x = oscillator(type, phase, f, rate);
                // Summing the phase step by step keeps the wave continuous while the pitch moves.
                phase = std::fmod(phase + kTwoPi * f / rate, kTwoPi);
            }
            for (auto& section : chain)
                x = section.process(x);
            // Decays by equal ratios: from 1 to 0.0001 it stands at 0.01 halfway. An envelope
            // shorter than the layer holds its end level.
            const double a = start * std::pow(end / start, progress(t, envelope));
            // A linear fade over the last millisecond, 48 frames at 48000 Hz, reaches zero on the
            // layer's last frame, so a layer that ends loud does not click.
            const double g = std::min(double(n - 1 - i) / (0.001 * rate), 1.0);
            out[i] += float(x * a * g);
        }
    }
    return buffer;
}

} // namespace ZavePCMVoices
