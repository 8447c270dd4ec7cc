#pragma once

// Stem projects made of generated tones, played on virtual time through an output that keeps
// everything it is given, so the tests can look at what was heard, frame by frame.

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Audio/ZaveStemRenderer.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace stemtest {

using namespace std::chrono_literals;

// The output as heard: every frame the device played, with the host time of the first.
struct Heard {
    std::vector<float> left;
    std::vector<float> right;
    double firstHost = -1;
    double lastHost = -1; // the host time of the last block played
    double rate = 48000;
    // While set, the card keeps running but plays no more blocks: an output that stalled.
    std::atomic<bool> frozen = false;
    // While frozen: the blocks not played, and how many more of the next ones still play.
    std::atomic<std::int64_t> held = 0;
    std::atomic<int> thaw = 0;

    // Frame index of a host time.
    std::int64_t frameAt(double host) const { return std::llround((host - firstHost) * rate); }
    // One channel (the left unless told) between two host times.
    std::vector<float> span(double fromHost, double toHost, int channel = 0) const {
        const std::vector<float>& side = channel == 0 ? left : right;
        const auto a = std::clamp<std::int64_t>(frameAt(fromHost), 0, std::int64_t(side.size()));
        const auto b = std::clamp<std::int64_t>(frameAt(toHost), a, std::int64_t(side.size()));
        return {side.begin() + a, side.begin() + b};
    }
};

// A sound card that plays on the test's clock and keeps what it plays.
class RecordingCard final : public platform::AudioDevice, private platform::AudioIOCallback {
public:
    RecordingCard(const platform::AudioStreamFormat& format, common::Clock& clock, Heard& heard)
        : m_inner(format, clock), m_heard(heard) {
        m_heard.rate = format.sampleRate;
    }
    QString name() const override { return QStringLiteral("Recording card"); }
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return m_inner.format(); }
    void start(platform::AudioIOCallback* callback) override {
        m_callback = callback;
        m_inner.start(this);
    }
    void stop() override { m_inner.stop(); }
    bool isRunning() const override { return m_inner.isRunning(); }

private:
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int outputChannels, int frames) noexcept override {
        if (m_heard.frozen.load()) {
            if (m_heard.thaw.load() > 0) {
                --m_heard.thaw;
            } else {
                ++m_heard.held;
                return;
            }
        }
        m_callback->process(time, input, inputChannels, output, outputChannels, frames);
        if (m_heard.firstHost < 0)
            m_heard.firstHost = time.hostSeconds;
        m_heard.lastHost = time.hostSeconds;
        // Gaps (a stopped stream) are kept as silence so frame positions stay host times.
        const std::int64_t at = m_heard.frameAt(time.hostSeconds);
        if (at > std::int64_t(m_heard.left.size())) {
            m_heard.left.resize(std::size_t(at), 0.0f);
            m_heard.right.resize(std::size_t(at), 0.0f);
        }
        m_heard.left.resize(std::size_t(at));
        m_heard.right.resize(std::size_t(at));
        m_heard.left.insert(m_heard.left.end(), output[0], output[0] + frames);
        m_heard.right.insert(m_heard.right.end(), output[outputChannels > 1 ? 1 : 0],
                             output[outputChannels > 1 ? 1 : 0] + frames);
    }

    platform::NullAudioDevice m_inner;
    Heard& m_heard;
    platform::AudioIOCallback* m_callback = nullptr;
};

class RecordingBackend final : public platform::AudioBackend {
public:
    RecordingBackend(double rate, common::Clock& clock, Heard& heard) : m_rate(rate), m_clock(clock), m_heard(heard) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Recording card");
        route.sampleRate = m_rate;
        route.isNull = false;
        route.device = 0;
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        return std::make_unique<RecordingCard>(format, m_clock, m_heard);
    }
    bool isAvailable() const override { return true; }

private:
    double m_rate;
    common::Clock& m_clock;
    Heard& m_heard;
};

// An output that starts but never plays a frame, so it never gives a render time.
class SilentCard final : public platform::AudioDevice {
public:
    explicit SilentCard(platform::AudioStreamFormat f) : m_format(f) {}
    QString name() const override { return QStringLiteral("Silent"); }
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return m_format; }
    void start(platform::AudioIOCallback*) override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    platform::AudioStreamFormat m_format;
    bool m_running = false;
};
class SilentBackend final : public platform::AudioBackend {
public:
    platform::AudioOutputRoute defaultOutput(bool) override {
        return {QStringLiteral("Silent"), 48000, 2, false, 0, QString()};
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& f) override {
        return std::make_unique<SilentCard>(f);
    }
    bool isAvailable() const override { return true; }
};

// One generated file: channels of samples at a rate.
struct Tone {
    double rate = 48000;
    std::int64_t frames = 0;
    int channels = 1;
    std::function<float(std::int64_t frame, int channel)> sample;
};

inline Tone sine(double hz, double amplitude, double seconds, double rate = 48000, int channels = 1) {
    return {rate, std::llround(seconds * rate), channels, [=](std::int64_t n, int) {
                return float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / rate));
            }};
}

// Sample n is (n + 1) / 2^20: a file whose every frame can be told from what is heard.
inline Tone ramp(double seconds, double rate = 48000) {
    return {rate, std::llround(seconds * rate), 1, [](std::int64_t n, int) { return float(double(n + 1) / 1048576.0); }};
}

inline std::int64_t rampFrame(float heard) { return std::llround(double(heard) * 1048576.0) - 1; }

// A library of generated recordings in a store-like asset folder, and projects over them.
class Library {
public:
    Library() : folder(dir.path() + QStringLiteral("/Assets")) { QDir().mkpath(folder); }

    // Writes the tone as a WAV file and returns its library item.
    ZaveAudioItem add(const Tone& tone) {
        batterlo::SourceAudio audio;
        audio.sampleRate = tone.rate;
        audio.channels.assign(std::size_t(tone.channels), std::vector<float>(std::size_t(tone.frames)));
        for (int c = 0; c < tone.channels; ++c)
            for (std::int64_t n = 0; n < tone.frames; ++n)
                audio.channels[std::size_t(c)][std::size_t(n)] = tone.sample(n, c);
        ZaveAudioItem item;
        item.id = QUuid::createUuid();
        item.assetID = QUuid::createUuid();
        item.title = QStringLiteral("Tone");
        item.info = ZaveAudioInfo{tone.rate, tone.frames, tone.channels};
        const QString path = folder + QLatin1Char('/') + item.assetID.toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(audio.wav());
        file.close();
        items.push_back(item);
        urls.insert(item.id, path);
        return item;
    }

    const QString& path(const ZaveAudioItem& item) const { return urls.find(item.id).value(); }

    // A project whose tracks play whole items from time 0, at full level.
    ZaveStemProject project(const std::vector<ZaveAudioItem>& of, bool loop = false) const {
        ZaveStemProject p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Tones");
        p.mode = ZaveStemProject::Mode::stems;
        p.masterLevel = 1.0;
        p.loop = loop;
        for (std::size_t i = 0; i < of.size(); ++i) {
            ZaveStemTrack t;
            t.id = QUuid::createUuid();
            t.audioID = of[i].id;
            t.name = QStringLiteral("Track %1").arg(i + 1);
            t.role = i < 4 ? stemrole::separated[i] : ZaveStemRole::custom;
            t.sourceEnd = of[i].info->length();
            t.level = 1.0;
            p.tracks.push_back(t);
        }
        return p;
    }

    QTemporaryDir dir;
    QString folder;
    std::vector<ZaveAudioItem> items;
    ZaveStemRenderer::URLs urls;
};

// A player on virtual time whose output is recorded.
struct PlayerRig {
    explicit PlayerRig(double outputRate = 48000) {
        clock.advance(1s);
        session = std::make_unique<platform::AudioSession>(
            std::make_unique<RecordingBackend>(outputRate, clock, heard), clock);
        player = std::make_unique<ZaveStemPlayer>(ZaveStemRenderer::Options{library.folder, session.get(), &clock});
    }
    ~PlayerRig() { player.reset(); }

    double now() const { return std::chrono::duration<double>(clock.uptime()).count(); }

    // Plays and returns the host time at which the project's first frame is heard.
    double play(const ZaveStemProject& project, const std::optional<QUuid>& audition = std::nullopt) {
        const double origin = now() + ZaveStemRenderer::startLatency;
        player->play(project, library.items, library.urls, audition);
        return origin;
    }

    // Moves virtual time in device-sized steps; the player takes the renderer's reports.
    void run(double seconds) {
        const auto end = clock.uptime() + std::chrono::duration_cast<common::Clock::Duration>(
                                              std::chrono::duration<double>(seconds));
        while (clock.uptime() < end) {
            clock.advance(std::min<common::Clock::Duration>(5ms, end - clock.uptime()));
            QCoreApplication::processEvents();
        }
    }

    Library library;
    Heard heard;
    common::VirtualClock clock;
    std::unique_ptr<platform::AudioSession> session;
    std::unique_ptr<ZaveStemPlayer> player;
};

// The amplitude of a sine at `hz` in a stretch of samples (a Hann-windowed single-bin DFT).
inline double amplitudeAt(const std::vector<float>& x, double hz, double rate) {
    if (x.size() < 2)
        return 0;
    const double step = 2 * std::numbers::pi * hz / rate;
    const double c = std::cos(step), s = std::sin(step);
    const double n = double(x.size());
    const double wstep = 2 * std::numbers::pi / (n - 1);
    const double wc = std::cos(wstep), ws = std::sin(wstep);
    double re = 0, im = 0, windowSum = 0;
    double pr = 1, pi = 0; // e^{-i phase}
    double qr = 1, qi = 0; // e^{i window phase}
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * qr;
        re += w * x[i] * pr;
        im += w * x[i] * pi;
        windowSum += w;
        const double nr = pr * c + pi * s;
        pi = pi * c - pr * s;
        pr = nr;
        const double mr = qr * wc - qi * ws;
        qi = qi * wc + qr * ws;
        qr = mr;
    }
    return 2 * std::sqrt(re * re + im * im) / windowSum;
}

// The frequency of the strongest sine within ±60 cents of `near`, to a twentieth of a cent.
inline double frequencyNear(const std::vector<float>& x, double near, double rate) {
    auto best = [&](double from, double to, double step) {
        double bestCents = from, bestAmplitude = -1;
        for (double c = from; c <= to + 1e-9; c += step) {
            const double a = amplitudeAt(x, near * std::pow(2.0, c / 1200.0), rate);
            if (a > bestAmplitude) {
                bestAmplitude = a;
                bestCents = c;
            }
        }
        return bestCents;
    };
    const double coarse = best(-60, 60, 1);
    return near * std::pow(2.0, best(coarse - 1, coarse + 1, 0.05) / 1200.0);
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// Where a hit begins among frames [from, to) (from ≥ 1): the first frame whose difference from
// the one before reaches a quarter of the largest there. A low held note hardly counts.
inline std::size_t hitStart(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float largest = 0;
    for (std::size_t n = from; n < to; ++n)
        largest = std::max(largest, std::fabs(x[n] - x[n - 1]));
    std::size_t first = from;
    while (first < to && std::fabs(x[first] - x[first - 1]) < 0.25f * largest)
        ++first;
    return first;
}

} // namespace stemtest
