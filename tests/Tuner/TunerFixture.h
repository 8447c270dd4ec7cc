#pragma once

// A tuner on virtual time, listening to the null backend's microphone fed from a generated
// recording: the tones are written to WAV files and played through the file input.

#include "support/TestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Clock.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace tunertest {

using namespace std::chrono_literals;

// A recording: `silence` seconds of room noise, then the tone for `seconds`.
struct Tone {
    const char* name;
    double frequency;
    // Harmonic amplitudes above the fundamental (a voice-like tone has several).
    std::vector<double> harmonics;
    double noise = 0;       // white noise, peak
    double vibratoCents = 0; // depth of a 5 Hz vibrato
    double amplitude = 0.4;
};

inline std::vector<float> render(const Tone& tone, double silence, double seconds, double rate = 48000) {
    std::mt19937 random(47);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const auto start = std::size_t(silence * rate);
    std::vector<float> samples(start + std::size_t(seconds * rate));
    double phase = 0;
    double norm = 1;
    for (double h : tone.harmonics)
        norm += h;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double value = tone.noise * noise(random);
        if (i >= start) {
            const double t = double(i - start) / rate;
            const double f = tone.frequency * std::pow(2.0, tone.vibratoCents * std::sin(2 * std::numbers::pi * 5 * t) / 1200);
            phase += f / rate;
            double v = std::sin(2 * std::numbers::pi * phase);
            for (std::size_t h = 0; h < tone.harmonics.size(); ++h)
                v += tone.harmonics[h] * std::sin(2 * std::numbers::pi * phase * double(h + 2));
            // A 10 ms attack, as a plucked or sung note has.
            value += tone.amplitude * std::min(1.0, t / 0.01) * v / norm;
        }
        samples[i] = float(value);
    }
    return samples;
}

// Writes samples as a WAV file in `dir`; returns its path.
inline QString writeWav(const QTemporaryDir& dir, const QString& name, const std::vector<float>& samples,
                        double rate = 48000) {
    batterlo::SourceAudio audio;
    audio.sampleRate = rate;
    audio.channels = {samples};
    const QString path = dir.filePath(name + QStringLiteral(".wav"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(audio.wav());
    return path;
}

class TunerTest : public ::testing::Test {
protected:
    TunerTest() { common::Clock::install(&clock); }
    ~TunerTest() override {
        tuner.reset();
        common::Clock::install(nullptr);
    }

    void makeTuner() {
        tuner = std::make_unique<ZaveTuner>(session, clock);
        tuner->beforeInput = [this] {
            ++claims;
            return sessionAgrees;
        };
        tuner->afterInput = [this] { ++releases; };
        tuner->borrowLessonInput = [this] { return lessonRecording; };
    }

    void feed(const std::vector<float>& samples, double rate = 48000) {
        backend->setInput(platform::NullAudioBackend::fileInput(writeWav(dir, QStringLiteral("input"), samples, rate)));
    }

    // Moves virtual time on in 5 ms steps; after each, the worker finishes what it was given
    // and its readings are published. `onReading` sees each step's time and reading.
    template <class F>
    void listen(std::chrono::milliseconds d, F&& onStep) {
        for (auto t = 0ms; t < d; t += 5ms) {
            clock.advance(5ms);
            tuner->drainInput();
            QCoreApplication::processEvents();
            onStep(clock.uptime());
        }
    }
    void listen(std::chrono::milliseconds d) {
        listen(d, [](common::Clock::Duration) {});
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession session{std::unique_ptr<platform::AudioBackend>(backend), clock};
    std::unique_ptr<ZaveTuner> tuner;
    bool sessionAgrees = true;
    bool lessonRecording = false;
    int claims = 0;
    int releases = 0;
};

} // namespace tunertest
