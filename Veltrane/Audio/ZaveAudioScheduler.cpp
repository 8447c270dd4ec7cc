/*
 * Keeps the five layer players fed with rendered audio a little ahead of what is heard, and
 * reports the playing position. The public methods hand their work to one serial queue, where
 * State is used, so playback state needs no lock. start renders a first stretch, fixes the host
 * time of frame 0 and starts two timers: feed watches the output, reports and renders on, while
 * updateKeyboardGate moves the keyboard's gate. Runs end in stopOnQueue, whether through stop, an
 * error, a stall or the end of a one-shot plan. Content must be configured before start can play.
 */
#include "Veltrane/Audio/ZaveAudioScheduler.h"

#include "Common/ThreadCheck.h"

#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"
#include "Veltrane/Platform/SerialQueue.h"

#include <array>
#include <chrono>
#include <cmath>

// Each side's thread is checked (Common/ThreadCheck.h): the queue's side runs on the queue, the
// engine's calls come from elsewhere (a call from the queue would wait on itself).
#define VT_ASSERT_ON_QUEUE() VT_CHECK_THREAD(queue.isCurrent(), "runs on the scheduler's queue only")
#define VT_ASSERT_OFF_QUEUE() VT_CHECK_THREAD(!m_queue->isCurrent(), "never called from the scheduler's queue")

namespace audioscheduler {

using namespace schedulermath;

const QString underrunMessage = QStringLiteral("Audio could not keep up. Press Play to restart.");
const QString stalledMessage = QStringLiteral("Audio output stopped. Press Play to restart.");

common::Clock::Duration duration(double seconds) {
    return std::chrono::duration_cast<common::Clock::Duration>(std::chrono::duration<double>(seconds));
}

// Strum contacts rendered but not yet heard, oldest first; the oldest go beyond 128.
class StrumContacts {
public:
    struct Contact {
        std::int64_t frame = 0;
        bool up = false;
    };
    static constexpr std::size_t capacity = 128;

    // When full, the head moves on first: head 0 and count 128 become head 1 and count 127, and
    // the new contact goes to (1 + 127) % 128 = 0, the slot just freed. The fixed array needs no
    // allocation while the strum layer renders.
    void push(Contact contact) noexcept {
        if (m_count == capacity) {
            m_head = (m_head + 1) % capacity;
            --m_count;
        }
        m_items[(m_head + m_count) % capacity] = contact;
        ++m_count;
    }
    bool empty() const noexcept { return m_count == 0; }
    const Contact& front() const noexcept { return m_items[m_head]; }
    // Must not be called when empty: the unsigned count would wrap round to a huge value.
    void pop() noexcept {
        m_head = (m_head + 1) % capacity;
        --m_count;
    }
    void clear() noexcept { m_head = m_count = 0; }

private:
    std::array<Contact, capacity> m_items{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace audioscheduler

struct ZaveAudioScheduler::State {
    using Contacts = audioscheduler::StrumContacts;

    // The graph, clock and queue are held by reference and must outlive their use here. The node
    // order has to match the buffers the step renderer returns, as render pairs the two by index.
    State(ZaveAudioGraph& graph, Report report, common::Clock& clock, platform::SerialQueue& queue)
        : graph(graph), report(std::move(report)), clock(clock), queue(queue), renderer(graph),
          nodes{graph.kitNode, graph.clickNode, graph.compositionNodes[0], graph.compositionNodes[1],
                graph.compositionNodes[2]} {}

    double now() const { return audio::hostSeconds(clock); }
    double rate() const { return graph.sampleRate(); }

    void send(bool isRunning, const std::optional<VTMusicalPosition>& position, std::optional<int> step,
              const ZaveRhythmVisualState& visual, const std::optional<QString>& message) {
        VT_ASSERT_ON_QUEUE();
        if (report)
            report(token, isRunning, position, step, visual, message);
    }

    // Stops and says why; every return to idle the scheduler decides itself is reported once.
    void stopWith(const std::optional<QString>& message) {
        VT_ASSERT_ON_QUEUE();
        // Stopping first means the receiver is told once players and timers are down. The token is
        // left alone, so the report still names the run that ended.
        stopOnQueue();
        send(false, std::nullopt, std::nullopt, ZaveRhythmVisualState::idle(), message);
    }

    void configure(Content next, double nextTempo) {
        VT_ASSERT_ON_QUEUE();
        // Audio up to scheduledUntil is already rendered at the old tempo, so the new one is given
        // from there on.
        if (nextTempo != tempo && transport)
            transport->setTempo(nextTempo, scheduledUntil);
        content = std::move(next);
        tempo = nextTempo;
        try {
            // The keyboard sounds are fetched now rather than inside a step.
            renderer.prepare(*content);
        } catch (const std::exception&) {
            // The step that needs the sound fails with the same error and stops with it.
        }
    }

    // The first stretch is rendered on a provisional timeline with origin 0, before the real start
    // time is chosen, so a slow render cannot eat into the start delay. Buffers are placed by
    // frames from the origin and stay valid when it moves; only the transport is made anew, with
    // the same first tick and tempo.
    void start(const QUuid& nextToken, const std::weak_ptr<State>& self) {
        VT_ASSERT_ON_QUEUE();
        stopOnQueue();
        // Without content the old run is stopped all the same, but nothing is reported and the
        // token stays as it was.
        if (!content)
            return;
        token = nextToken;
        origin = 0;
        scheduledUntil = 0;
        frame = 0;
        const double first = double(content->plan.range.lower);
        transport = ZaveTransport::make(0, first, tempo);
        try {
            render(audioscheduler::lookAhead);
        } catch (const std::exception& error) {
            stopWith(common::errorSentence(error));
            return;
        }
        // The pre-rendered audio begins at the origin, a moment from now.
        const double started = now();
        origin = started + audioscheduler::startDelay;
        scheduledUntil = origin + audioscheduler::lookAhead;
        transport = ZaveTransport::make(origin, first, tempo);
        // One shared host time starts the players together; they already hold their first buffers.
        for (auto* node : nodes)
            node->play(origin);
        running = true;
        lastReport = 0;
        // State owns both timers, so their callbacks hold it weakly; a strong pointer would make a
        // cycle that keeps it alive.
        feeder = queue.startTimer(audioscheduler::duration(audioscheduler::feedInterval),
                                  audioscheduler::duration(audioscheduler::feedInterval), [self] {
                                      if (auto state = self.lock())
                                          state->feed();
                                  });
        gateTimer = queue.startTimer(common::Clock::Duration::zero(),
                                     audioscheduler::duration(audioscheduler::gateInterval), [self] {
                                         if (auto state = self.lock())
                                             state->updateKeyboardGate();
                                     });
    }

    void feed() {
        VT_ASSERT_ON_QUEUE();
        if (!running || !transport || !content)
            return;
        const double at = now();
        // Tested before rendering: once less than the margin is left, new buffers might come too
        // late to follow without a gap. The negated comparison also stops on a time that is not a
        // number.
        if (!graph.engine->isRunning() || !(at < scheduledUntil - audioscheduler::underrunMargin)) {
            stopWith(audioscheduler::underrunMessage);
            return;
        }
        const auto rendered = graph.engine->lastRenderTime();
        // A hardware stream judges its own start and pauses (with a grace while it starts and
        // one reopen after a loss); only an output that cannot is called stalled here.
        const bool judged = !graph.engine->outputWatchesItself();
        // Having no render time can be normal just after the start, so it counts as a stall only
        // once stallLimit has passed since the origin.
        if (!rendered) {
            if (judged && at > origin + audioscheduler::stallLimit) {
                stopWith(audioscheduler::stalledMessage);
                return;
            }
        } else {
            const double heard = rendered->hostSeconds;
            hearStrumContacts(heard);
            // A false return means the transport has been dropped, so going on to render would
            // throw.
            if (heard >= origin && at - lastReport >= audioscheduler::reportInterval && !reportPosition(heard, at))
                return; // a one-shot plan has ended
            if (judged && at > origin + audioscheduler::stallLimit && at - heard > audioscheduler::stallLimit) {
                stopWith(audioscheduler::stalledMessage);
                return;
            }
        }
        try {
            // The target is counted from now, not from the last target, so a late feed makes up
            // the missing time with a longer stretch.
            render(at + audioscheduler::lookAhead);
        } catch (const std::exception& error) {
            stopWith(common::errorSentence(error));
            return;
        }
        transport->prune(at - 1);
    }

    void hearStrumContacts(double heard) {
        VT_ASSERT_ON_QUEUE();
        const bool audible = audioscheduler::audible(content->mixer, VTLayerKind::strum);
        // Contacts are taken off even while the strum is silent, so they do not show up late once
        // it is audible again. If several are due, the last one wins.
        while (!strumContacts.empty()) {
            const auto& contact = strumContacts.front();
            // Frames count from the origin: at 48000 Hz with the origin at 100 s, frame 24000 is
            // heard at 100.5 s.
            const double seconds = double(contact.frame) / rate() + origin;
            if (heard < seconds)
                break;
            if (audible)
                lastStrumContact = audioscheduler::StrumContact{seconds, contact.up};
            strumContacts.pop();
        }
        if (!audible)
            lastStrumContact.reset();
    }

    // False when the heard tick lies past the end of a one-shot plan: the run is over.
    bool reportPosition(double heard, double at) {
        VT_ASSERT_ON_QUEUE();
        const double tick = transport->tick(heard);
        const auto position = content->plan.position(tick);
        if (!position) {
            stopWith(std::nullopt);
            return false;
        }
        const auto harmony = content->plan.harmonyPosition(tick);
        std::optional<int> step;
        if (harmony)
            step = content->composition.harmony.stepIndex(harmony->bar);
        // Asked for the heard time, since a tempo just configured may not have reached the ear
        // yet.
        const double bpm = transport->bpm(heard).value_or(tempo);
        send(true, position, step, audioscheduler::visualState(heard, harmony, bpm, lastStrumContact), std::nullopt);
        lastReport = at;
        return true;
    }

    // Renders and schedules every layer up to host time `until`.
    void render(double until) {
        VT_ASSERT_ON_QUEUE();
        if (!transport || !content)
            throw ZaveAudioError::buffer();
        const double r = rate();
        // Worked out from the origin each time rather than summed from durations, so rounding does
        // not build up. With frame at 19200 and target at 24000, 4800 frames are rendered.
        const std::int64_t target = audioscheduler::frameAt(r, origin, until);
        const std::int64_t count = target - frame;
        if (count < 1)
            return;
        // More than one second in one go, such as over 48000 frames at 48000 Hz, is treated as
        // having fallen behind.
        if (count > std::int64_t(r))
            throw ZaveAudioError::unavailable(audioscheduler::underrunMessage);
        // All layers are rendered before any is scheduled, and frame and scheduledUntil move only
        // afterwards, so a failing render leaves no half-scheduled step.
        const auto buffers = renderer.render(*content, *transport, origin, frame, std::uint32_t(count),
                                             transport->tick(scheduledUntil), transport->tick(until));
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->scheduleBuffer(buffers[i], frame);
        frame = target;
        scheduledUntil = until;
    }

    void updateKeyboardGate() {
        VT_ASSERT_ON_QUEUE();
        const double at = now();
        std::optional<ZavePlaybackPlan::HarmonyPosition> harmony;
        const ZaveRhythmGate* gate = content ? &content->composition.gate : nullptr;
        // The keyboard follows the gate where it pulses the progression.
        if (running && transport && content && at >= origin && gate->applies(VTLayerKind::keyboard))
            harmony = content->plan.harmonyPosition(transport->tick(at));
        // Where the gate does not apply, the keyboard goes to full volume at once. The time is
        // still noted, so the next gated tick measures from here.
        if (!harmony) {
            keyboardGateLevel = 1;
            graph.keyboardGate->setOutputVolume(1.0f);
            keyboardGateTime = at;
            return;
        }
        const double bpm = transport->bpm(at).value_or(tempo);
        // The second argument is a quarter of a beat in seconds: 0.125 at 120 bpm.
        const double g = gate->gain(harmony->grid, 60.0 / bpm * 0.25, qint64(std::floor(harmony->bar)));
        const double dt = keyboardGateTime ? at - *keyboardGateTime : 0.0;
        // Only whether the gain is above zero is passed on, with the gate's attack and the time
        // since the last tick; the gain's size does not set the volume.
        keyboardGateLevel = audioscheduler::gateLevel(keyboardGateLevel, g > 0, gate->attack, dt);
        graph.keyboardGate->setOutputVolume(float(keyboardGateLevel));
        keyboardGateTime = at;
    }

    // Can run when already idle, as start may do, and from inside feed's own timer callback.
    // Content, tempo and token are kept; origin, scheduledUntil and frame hold their last values
    // until start sets them.
    void stopOnQueue() {
        VT_ASSERT_ON_QUEUE();
        if (gateTimer) {
            gateTimer->cancel();
            gateTimer.reset();
        }
        keyboardGateTime.reset();
        keyboardGateLevel = 1;
        graph.keyboardGate->setOutputVolume(1.0f);
        if (feeder) {
            feeder->cancel();
            feeder.reset();
        }
        for (auto* node : nodes)
            node->stop();
        renderer.clear();
        // No reverb tail of the old run rings into the next one.
        graph.droneAmbience->resetTail();
        // Left-over contacts count frames from the old origin and would be misread against the
        // next one.
        strumContacts.clear();
        lastStrumContact.reset();
        running = false;
        transport.reset();
    }

    ZaveAudioGraph& graph;
    Report report;
    common::Clock& clock;
    platform::SerialQueue& queue;
    ZaveStepRenderer renderer;
    const std::array<audio::PlayerNode*, ZaveStepRenderer::layerCount> nodes;

    std::optional<Content> content; // absent until the first configuration
    std::optional<ZaveTransport> transport; // present only while running
    double tempo = initialTempo;
    QUuid token;
    std::shared_ptr<platform::SerialQueue::Timer> feeder;
    std::shared_ptr<platform::SerialQueue::Timer> gateTimer;
    double keyboardGateLevel = 1;
    std::optional<double> keyboardGateTime;
    bool running = false;
    double origin = 0;         // host seconds at which frame 0 sounds
    double scheduledUntil = 0; // host seconds up to which audio is scheduled
    std::int64_t frame = 0;    // frames scheduled since the origin
    double lastReport = 0;
    Contacts strumContacts;
    std::optional<audioscheduler::StrumContact> lastStrumContact;
};

// The graph must outlive the scheduler: the state refers to it, and the destructor still stops its
// nodes.
ZaveAudioScheduler::ZaveAudioScheduler(ZaveAudioGraph& graph, Report report, common::Clock& clock)
    : m_queue(std::make_unique<platform::SerialQueue>(QStringLiteral("com.zentorra.veltrane.audio"), clock)),
      m_state(std::make_shared<State>(graph, std::move(report), clock, *m_queue)) {
    // The feed keeps 0.3 s ahead of the output: its thread comes before the app's others.
    m_queue->raisePriority();
    // Strum contacts are told while the strum layer renders, on the queue.
    graph.compositionRenderers[2].onStrumContact = [weak = std::weak_ptr<State>(m_state)](qint64 frame, bool up) {
        if (auto state = weak.lock())
            state->strumContacts.push({frame, up});
    };
}

ZaveAudioScheduler::~ZaveAudioScheduler() {
    VT_ASSERT_OFF_QUEUE();
    // Waits until the queue has stopped the run. The strum callback is removed because it sits in
    // the graph, which lives on.
    m_queue->sync([state = m_state.get()] {
        state->report = {};
        state->stopOnQueue();
        state->graph.compositionRenderers[2].onStrumContact = {};
    });
    m_queue.reset();
}

void ZaveAudioScheduler::configure(Content content, double tempo) {
    VT_ASSERT_OFF_QUEUE();
    // The queue keeps the order of calls, so configure followed by start plays the new content.
    m_queue->async([state = m_state, content = std::move(content), tempo]() mutable { state->configure(std::move(content), tempo); });
}

void ZaveAudioScheduler::installPercussion(ZavePercussionBank bank) {
    VT_ASSERT_OFF_QUEUE();
    // Done on the queue, so the table is not replaced in the middle of a render.
    m_queue->async([state = m_state, bank = std::move(bank)]() mutable { state->graph.installPercussion(std::move(bank)); });
}

void ZaveAudioScheduler::start(const QUuid& token) {
    VT_ASSERT_OFF_QUEUE();
    m_queue->async([state = m_state, token] { state->start(token, state); });
}

void ZaveAudioScheduler::stop() {
    VT_ASSERT_OFF_QUEUE();
    // Waits, so the players have been told to stop and the timers are cancelled on return. The raw
    // pointer is enough for that reason. No report is sent.
    m_queue->sync([state = m_state.get()] { state->stopOnQueue(); });
}

ZaveAudioScheduler::Snapshot ZaveAudioScheduler::snapshot() const {
    VT_ASSERT_OFF_QUEUE();
    Snapshot s;
    // One visit to the queue reads all values between two steps, so they belong together; it may
    // have to wait for a render to finish.
    m_queue->sync([&] {
        const State& state = *m_state;
        s.running = state.running;
        s.origin = state.origin;
        s.scheduledUntil = state.scheduledUntil;
        s.frame = state.frame;
        s.clock = state.transport;
        s.tempo = state.tempo;
        s.keyboardGateLevel = state.keyboardGateLevel;
    });
    return s;
}

// Work put here shares the queue with feed, so a long task eats into the audio rendered ahead.
platform::SerialQueue& ZaveAudioScheduler::queue() { return *m_queue; }
