#pragma once

// The clock of everything the app plays in time. On its own serial queue (a dedicated
// thread) it renders the five timed layers of one output graph 0.3 s ahead of the output
// from a feeding timer every 40 ms, schedules one buffer per layer per step on the layers'
// players (all at one sample time, all of one length), reports the heard position and the
// rhythm visual state, stops with a message when the output stalls or the feed falls
// behind, and drives the keyboard gate from a second timer every 5 ms. Every report carries
// the run's token, so the engine can drop reports of an older run.
//
// The engine owns one scheduler per graph: configure, installPercussion and start are
// queued (and return at once); stop waits until the queue has stopped the run. On a test's
// virtual clock the queued work runs when the clock next moves or at the next waiting call,
// so the clock's thread stays the only one that moves it.

#include "Common/Clock.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveRhythmVisualState.h"
#include "Veltrane/Audio/ZaveStepRenderer.h"
#include "Veltrane/Audio/ZaveTransport.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ZaveAudioGraph;
namespace platform {
class SerialQueue;
}

class ZaveAudioScheduler {
public:
    // Called on the queue: the run's token, whether it still runs, the position heard, the
    // progression step heard, the visual state, and the reason it stopped (if it did).
    using Report = std::function<void(const QUuid& token, bool running, const std::optional<VTMusicalPosition>& position,
                                      std::optional<int> step, const ZaveRhythmVisualState& visual,
                                      const std::optional<QString>& message)>;
    using Content = ZaveStepRenderer::Content;

    static constexpr double initialTempo = 92;

    ZaveAudioScheduler(ZaveAudioGraph& graph, Report report, common::Clock& clock = common::Clock::shared());
    // Stops the run and ends the queue.
    ~ZaveAudioScheduler();
    ZaveAudioScheduler(const ZaveAudioScheduler&) = delete;
    ZaveAudioScheduler& operator=(const ZaveAudioScheduler&) = delete;

    // Replaces what plays. A tempo that differs from the last one takes effect on a running
    // clock from the first frame not yet scheduled, so queued audio keeps its tempo and the
    // musical position runs on without a jump.
    void configure(Content content, double tempo);
    // Puts a percussion bank's sounds and sample kit into the graph between two steps.
    void installPercussion(ZavePercussionBank bank);
    // Stops any run and starts one from the plan's range start: 0.3 s rendered at once,
    // every player starting 80 ms later. Without a plan nothing happens.
    void start(const QUuid& token);
    // Stops the run (not reported) and returns once no step runs any more.
    void stop();

    // What the queue holds now (waits for it).
    struct Snapshot {
        bool running = false;
        double origin = 0;
        double scheduledUntil = 0;
        std::int64_t frame = 0;
        std::optional<ZaveTransport> clock;
        double tempo = initialTempo;
        double keyboardGateLevel = 1;
    };
    Snapshot snapshot() const;

    platform::SerialQueue& queue();

    struct State; // the queue's side; internal

private:
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::shared_ptr<State> m_state;
};
