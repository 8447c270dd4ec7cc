#pragma once

// An audio engine on the null device and a virtual clock: advancing the clock renders every
// output block that falls due and fires every timer, in order, on the test's thread. Taps on
// players tell when their sound leaves the output.

#include "support/TestSupport.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace nullengine {

inline common::Clock::Duration seconds(double s) {
    return std::chrono::round<common::Clock::Duration>(std::chrono::duration<double>(s));
}

struct Fixture : testing::Test {
    Fixture() {
        clock.advance(std::chrono::seconds(1));
        session = std::make_unique<platform::AudioSession>(std::make_unique<platform::NullAudioBackend>(48000, clock),
                                                           clock);
        engine = std::make_unique<ZaveAudioEngine>(session.get(), clock);
    }
    ~Fixture() override { engine.reset(); }

    double now() const { return audio::hostSeconds(clock); }
    // Moves time on and lets the main thread take what the engine's threads posted to it.
    void advance(double s) {
        clock.advance(seconds(s));
        QCoreApplication::processEvents();
    }
    // As the app does once its first frame is up: opens the audio system and waits until the
    // instruments made on a worker have arrived, so that keys sound at once.
    void warmUp() {
        engine->warmUp();
        ASSERT_TRUE(testsupport::waitUntil([&] { return engine->instruments() != nullptr; }));
    }
    // Moves time on in small steps, so main-thread work follows the reports as it would live.
    void run(double s, double step = 0.005) {
        for (double done = 0; done < s - 1e-12; done += step)
            advance(std::min(step, s - done));
    }

    common::VirtualClock clock;
    std::unique_ptr<platform::AudioSession> session;
    std::unique_ptr<ZaveAudioEngine> engine;
};

// What a node plays, from a tap on it: every sample above the threshold with the host time
// at which it leaves the output.
class NodeRecorder {
public:
    struct Sample {
        double host = 0;
        float value = 0;
    };

    NodeRecorder(audio::AudioGraphEngine& engine, audio::AudioNode& node, float threshold = 1e-6f)
        : m_engine(engine), m_node(node) {
        engine.installTap(node, 64, [this, threshold](const audio::AudioBuffer& buffer, const audio::AudioTime& time) {
            ++m_blocks;
            for (std::uint32_t i = 0; i < buffer.frameLength(); ++i)
                if (std::fabs(buffer.channel(0)[i]) > threshold)
                    m_samples.push_back({*time.hostSeconds + double(i) / buffer.format().sampleRate,
                                         buffer.channel(0)[i]});
        });
    }
    ~NodeRecorder() { m_engine.removeTap(m_node); }
    NodeRecorder(const NodeRecorder&) = delete;
    NodeRecorder& operator=(const NodeRecorder&) = delete;

    const std::vector<Sample>& samples() const { return m_samples; }
    // When the node's sound first left the output.
    std::optional<double> onset() const {
        return m_samples.empty() ? std::nullopt : std::optional<double>(m_samples.front().host);
    }
    void clear() { m_samples.clear(); }
    // Taps delivered so far (64 frames each).
    int blocks() const { return m_blocks; }

private:
    audio::AudioGraphEngine& m_engine;
    audio::AudioNode& m_node;
    std::vector<Sample> m_samples;
    int m_blocks = 0;
};

} // namespace nullengine
