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

namespace nullengine {

inline common::Clock::Duration seconds(double s) {
    return std::chrono::duration_cast<common::Clock::Duration>(std::chrono::duration<double>(s));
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
    // Moves time on in small steps, so main-thread work follows the reports as it would live.
    void run(double s, double step = 0.005) {
        for (double done = 0; done < s - 1e-12; done += step)
            advance(std::min(step, s - done));
    }

    common::VirtualClock clock;
    std::unique_ptr<platform::AudioSession> session;
    std::unique_ptr<ZaveAudioEngine> engine;
};

// When a node's sound first leaves the output: the host time of its first sample above the
// threshold, from a tap on the node.
class OnsetProbe {
public:
    OnsetProbe(audio::AudioGraphEngine& engine, audio::AudioNode& node, float threshold = 1e-6f)
        : m_engine(engine), m_node(node) {
        engine.installTap(node, 64, [this, threshold](const audio::AudioBuffer& buffer, const audio::AudioTime& time) {
            if (m_onset)
                return;
            for (std::uint32_t i = 0; i < buffer.frameLength(); ++i)
                if (std::fabs(buffer.channel(0)[i]) > threshold) {
                    m_onset = *time.hostSeconds + double(i) / buffer.format().sampleRate;
                    return;
                }
        });
    }
    ~OnsetProbe() { m_engine.removeTap(m_node); }
    OnsetProbe(const OnsetProbe&) = delete;
    OnsetProbe& operator=(const OnsetProbe&) = delete;

    std::optional<double> onset() const { return m_onset; }

private:
    audio::AudioGraphEngine& m_engine;
    audio::AudioNode& m_node;
    std::optional<double> m_onset;
};

} // namespace nullengine
