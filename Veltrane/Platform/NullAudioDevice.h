#pragma once

// The output that plays to nowhere: it calls back block by block at the pace of the
// injectable clock, exactly as a sound card would, so the whole graph runs where no hardware
// exists (CI, servers) and tests run it on virtual time.
//
// On the system clock (or the process session's installed clock while that is the system's)
// it renders on its own real-time thread. On any other clock (a test's
// virtual clock) it renders on the thread that started it, from the clock's own sleeps, so
// advancing the clock renders every block that falls due, in order.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <functional>
#include <memory>

namespace platform {

class NullAudioDevice : public AudioDevice {
public:
    enum class Drive { automatic, thread, clockSleeps };

    explicit NullAudioDevice(AudioStreamFormat format, common::Clock& clock = common::Clock::shared(),
                             Drive drive = Drive::automatic);
    ~NullAudioDevice() override;

    QString name() const override;
    bool isNull() const override { return true; }
    AudioStreamFormat format() const override { return m_format; }
    void start(AudioIOCallback* callback) override;
    void stop() override;
    bool isRunning() const override;

    // How far ahead of its output time a block is rendered: two blocks, as a sound card
    // with double buffering would.
    double outputLatencySeconds() const;

    // Stops calling back and reports `reason` as a failure of the running stream, as a device
    // that vanishes does.
    void fail(const QString& reason);

    // What the input channels carry (silence when unset): called on the rendering thread with
    // the stream position of the block's first frame; it must not allocate, lock or wait.
    // Set before start().
    using InputSignal = std::function<void(std::int64_t firstFrame, float* const* channels, int channelCount,
                                           int frames)>;
    void setInputSignal(InputSignal signal) { m_inputSignal = std::move(signal); }

    struct Run; // one start-to-stop run; internal

private:
    void runThread(std::shared_ptr<Run> run);

    AudioStreamFormat m_format;
    common::Clock& m_clock;
    const bool m_ownThread;
    InputSignal m_inputSignal;
    std::shared_ptr<Run> m_run;
};

} // namespace platform
