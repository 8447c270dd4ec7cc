#pragma once

// The output that plays to nowhere: it calls back block by block at the pace of the
// injectable clock, exactly as a sound card would, so the whole graph runs where no hardware
// exists (CI, servers) and tests run it on virtual time.
//
// On the system clock it renders on its own real-time thread. On any other clock (a test's
// virtual clock) it renders on the thread that started it, from the clock's own sleeps, so
// advancing the clock renders every block that falls due, in order.

#include "Common/Clock.h"
#include "Veltrane/Platform/AudioDevice.h"

#include <memory>

namespace platform {

class NullAudioDevice final : public AudioDevice {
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

    struct Run; // one start-to-stop run; internal

private:
    void runThread(std::shared_ptr<Run> run);

    AudioStreamFormat m_format;
    common::Clock& m_clock;
    const bool m_ownThread;
    std::shared_ptr<Run> m_run;
};

} // namespace platform
