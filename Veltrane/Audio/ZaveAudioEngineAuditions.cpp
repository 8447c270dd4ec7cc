// The engine's auditions: chords, chord sequences and scales heard once on the eight audition
// players. Every audition carries a token; a newer audition, a stop or stopAll takes a new one,
// and every step of an older audition that would touch the players or the published state
// finds a foreign token and gives up.

#include "Veltrane/Audio/ZaveAudioEngine.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveAuditions.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePCMVoices.h"

#include <QPointer>

#include <array>
#include <chrono>

namespace engineauditions {

// Turns fractional seconds into the clock's own ticks; the cast truncates, so any part smaller
// than one tick is dropped.
common::Clock::Duration seconds(double s) {
    return std::chrono::duration_cast<common::Clock::Duration>(std::chrono::duration<double>(s));
}

} // namespace engineauditions

// The new token is what cancels the audition before it. The auditioning flag goes up here too,
// before the old sound has faded or a buffer exists, so callers must have turned down unplayable
// input already.
QUuid ZaveAudioEngine::beginAudition() {
    m_auditionToken = QUuid::createUuid();
    setAuditioning(true);
    return m_auditionToken;
}

void ZaveAudioEngine::clearScalePreview() {
    // Raising the request number ends the loop in runScalePreview at its next check, even while
    // the audition token stays the same.
    ++m_scalePreviewRequest;
    setScalePreviewSpot(std::nullopt);
    setScalePreviewNote(std::nullopt);
    setScalePreview(false);
}

void ZaveAudioEngine::stopAuditionPlayers() {
    if (!m_graph)
        return;
    for (auto* node : m_graph->auditionNodes) {
        node->stop();
        // A finished fade leaves the players at volume 0, so the level goes back to full here for
        // the next audition.
        node->setVolume(1.0f);
    }
}

void ZaveAudioEngine::audition(const std::vector<int>& notes, bool sequential, bool nylon) {
    clearScalePreview();
    auto kept = auditions::playable(notes, sequential ? auditions::chordNotesInTurn : auditions::chordNotesTogether);
    // Returning before beginAudition leaves the current token valid, so a chord that is already
    // sounding plays to its end.
    if (m_microphoneActive || kept.empty())
        return;
    runChordAudition(beginAudition(), std::move(kept), sequential, nylon);
}

void ZaveAudioEngine::auditionChords(const std::vector<std::vector<int>>& chords) {
    clearScalePreview();
    auto kept = auditions::playableChords(chords);
    if (m_microphoneActive || kept.empty())
        return;
    runChordSequence(beginAudition(), std::move(kept));
}

void ZaveAudioEngine::auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm,
                                   double beatsPerNote, bool nylon) {
    // Checked before anything is cleared, unlike in the chord auditions: a refused scale leaves a
    // running preview and its highlight untouched.
    if (m_microphoneActive || !auditions::scaleAccepted(notes, std::size_t(spots.size()), bpm, beatsPerNote))
        return;
    clearScalePreview();
    const QUuid token = beginAudition();
    setScalePreview(true);
    // The step is seconds per note: at 120 bpm with half a beat per note, 60 / 120 * 0.5 = 0.25 s.
    // The request number is read after clearScalePreview has raised it.
    runScalePreview(token, m_scalePreviewRequest, notes, spots, 60.0 / bpm * beatsPerNote, nylon);
}

void ZaveAudioEngine::stopPreview() {
    clearScalePreview();
    m_auditionToken = QUuid::createUuid();
    setAuditioning(false);
    // The engine and token are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while this temporary lambda is gone after the statement. The
    // engine is paused only if the fade finished under this stop's own token.
    [](QPointer<ZaveAudioEngine> self, QUuid token) -> QCoro::Task<> {
        const bool retired = co_await self->retirePreview(token);
        if (retired && self)
            self->pauseWhenIdle();
    }(QPointer<ZaveAudioEngine>(this), m_auditionToken);
}

// Returns true when the players are silent and the token is still current, false when a newer
// audition or stop has taken over or the engine is gone. With no graph there is nothing to fade.
QCoro::Task<bool> ZaveAudioEngine::retirePreview(QUuid token) {
    const QPointer<ZaveAudioEngine> self(this);
    if (token != m_auditionToken)
        co_return false;
    if (!m_graph)
        co_return true;
    // Each player fades from its present level. If a newer audition interrupts a fade, its own
    // fade goes on from the lowered volumes instead of jumping back up.
    std::array<float, auditions::players> volumes{};
    bool anyPlaying = false;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        volumes[i] = m_graph->auditionNodes[i]->volume();
        anyPlaying = anyPlaying || m_graph->auditionNodes[i]->isPlaying();
    }
    if (!anyPlaying) {
        stopAuditionPlayers();
        co_return token == m_auditionToken;
    }
    // Eight steps of 3 ms: a new audition never cuts the old one with a click.
    for (int k = 7; k >= 0; --k) {
        if (token != m_auditionToken)
            co_return false;
        // The graph can be dropped during a sleep, so it is looked up again at every step. A
        // player at 0.8 goes to 0.7 at k = 7, 0.3 at k = 3 and 0 at k = 0.
        if (m_graph)
            for (std::size_t i = 0; i < volumes.size(); ++i)
                m_graph->auditionNodes[i]->setVolume(volumes[i] * float(k) / 8.0f);
        co_await m_clock.sleep(std::chrono::milliseconds(3));
        // The engine may have been destroyed during the sleep, so this test must come before any
        // member is read again.
        if (!self)
            co_return false;
    }
    if (token != m_auditionToken)
        co_return false;
    stopAuditionPlayers();
    co_return true;
}

QCoro::Task<bool> ZaveAudioEngine::readyForAudition(QUuid token) {
    const QPointer<ZaveAudioEngine> self(this);
    try {
        ensureGraph();
    } catch (const std::exception& error) {
        // stopAll also replaces the audition token and lowers the auditioning flag, so the caller
        // only has to return.
        stopAll(common::errorSentence(error));
        co_return false;
    }
    const bool retired = co_await retirePreview(token);
    // The microphone is tested again because it may have been switched on during the fade. The
    // pointer test stands before it, as reading the member needs a living engine.
    co_return retired && self && !m_microphoneActive;
}

// Must run after retirePreview, on silent players. It builds and schedules the plan, then starts
// the first playersToStart players. An empty result means stopAll has already dealt with the
// failure, or there was no graph.
std::optional<ZaveAudioEngine::AuditionStart>
ZaveAudioEngine::playAudition(const std::function<auditions::Plan(const Graph&)>& makePlan,
                              std::optional<double> startDelay) {
    if (!m_graph)
        return std::nullopt;
    Graph& graph = *m_graph;
    auditions::Plan plan;
    try {
        // Every buffer is made before anything is scheduled, so nothing is computed while
        // the audition sounds.
        plan = makePlan(graph);
        for (const auto& note : plan.notes)
            graph.auditionNodes[std::size_t(note.player)]->scheduleBuffer(note.buffer, note.at);
    } catch (const std::exception& error) {
        stopAll(common::errorSentence(error));
        return std::nullopt;
    }
    AuditionStart started{plan.duration, 0};
    if (startDelay) {
        // One start time ahead of now is shared by all players, so they begin together, and it is
        // handed back for following the notes. Without a delay hostSeconds stays 0 and must not be
        // used.
        started.hostSeconds = hostSeconds() + *startDelay;
        for (int i = 0; i < plan.playersToStart; ++i)
            graph.auditionNodes[std::size_t(i)]->play(started.hostSeconds);
    } else {
        startPreviewNodes(QList<audio::PlayerNode*>(graph.auditionNodes.begin(),
                                                    graph.auditionNodes.begin() + plan.playersToStart),
                          graph);
    }
    setPreviewSource(plan.source);
    setMessage(std::nullopt);
    return started;
}

// The parameter hides the helper of the same name, hence the qualified call. If the token changed
// during the wait, the flag and the pause belong to whoever took the new one.
QCoro::Task<> ZaveAudioEngine::endAuditionAfter(QUuid token, double seconds) {
    const QPointer<ZaveAudioEngine> self(this);
    co_await m_clock.sleep(engineauditions::seconds(seconds));
    if (!self || token != m_auditionToken)
        co_return;
    setAuditioning(false);
    pauseWhenIdle();
}

QCoro::Task<> ZaveAudioEngine::runChordAudition(QUuid token, std::vector<int> notes, bool sequential, bool nylon) {
    const QPointer<ZaveAudioEngine> self(this);
    const bool ready = co_await readyForAudition(token);
    if (!ready || !self)
        co_return;
    // Read after the wait, so a keyboard tone changed during the fade is the one heard.
    const ZaveKeyboardTone tone = m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);
    // Recordings serve only chords struck together; notes played in turn are always synthesized.
    const bool useRecording = !sequential && m_composition.usesGuitarRecordings.value_or(false);
    const auto started = playAudition(
        [&](const Graph& graph) {
            if (useRecording) {
                const auto* found = guitarSample(*m_guitarSamples, notes, false, true);
                // A second, different lookup is tried only when the first finds nothing. If both
                // fail, the chord is synthesized below.
                if (!found)
                    found = guitarSample(*m_guitarSamples, notes, true, true);
                if (found)
                    return auditions::recording(ZavePCMVoices::guitar(found->pcm, graph.format));
            }
            return auditions::chord(notes, sequential, nylon, tone, graph.sampleRate(),
                                    auditions::noteMaker(tone, graph.sampleRate()));
        },
        std::nullopt);
    if (!started)
        co_return;
    setAuditioning(true);
    co_await endAuditionAfter(token, started->duration);
}

QCoro::Task<> ZaveAudioEngine::runChordSequence(QUuid token, std::vector<std::vector<int>> chords) {
    const QPointer<ZaveAudioEngine> self(this);
    const bool ready = co_await readyForAudition(token);
    if (!ready || !self)
        co_return;
    const ZaveKeyboardTone tone = m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);
    const auto started = playAudition(
        [&](const Graph& graph) {
            return auditions::sequence(chords, tone, graph.sampleRate(), auditions::noteMaker(tone, graph.sampleRate()));
        },
        std::nullopt);
    if (!started)
        co_return;
    setAuditioning(true);
    co_await endAuditionAfter(token, started->duration);
}

QCoro::Task<> ZaveAudioEngine::runScalePreview(QUuid token, quint64 request, std::vector<int> notes, QStringList spots,
                                               double step, bool nylon) {
    const QPointer<ZaveAudioEngine> self(this);
    // The engine pointer is tested first, so the members are not read once the engine is gone.
    // Both numbers must match: clearScalePreview changes only the request, a new chord or a stop
    // the token as well.
    auto current = [&] { return self && request == m_scalePreviewRequest && token == m_auditionToken; };
    const bool ready = co_await readyForAudition(token);
    if (!ready || !current())
        co_return;
    const ZaveKeyboardTone tone = m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);
    const auto started = playAudition(
        [&](const Graph& graph) {
            return auditions::scale(notes, step, nylon, tone, graph.sampleRate(),
                                    auditions::noteMaker(tone, graph.sampleRate()));
        },
        0.05);
    if (!started)
        co_return;
    const double start = started->hostSeconds;
    // Follow the sounding note from the clock; the lens views light it up.
    const auto last = int(notes.size()) - 1;
    while (current()) {
        const double elapsed = hostSeconds() - start;
        if (elapsed >= started->duration)
            break;
        // Elapsed time is negative during the 0.05 s lead-in, and nothing is lit until the first
        // note is due.
        if (elapsed >= 0) {
            // With a step of 0.25 s, 0.6 s elapsed gives index 2, the third note. The clamp holds
            // the last note lit while the sound outlasts the final step, and keeps the index
            // inside both lists, which must be equally long.
            const int k = std::min(int(elapsed / step), last);
            setScalePreviewSpot(spots[k]);
            setScalePreviewNote(notes[std::size_t(k)]);
        }
        co_await m_clock.sleep(std::chrono::milliseconds(16));
    }
    // The loop also ends when the preview is superseded; the published state then belongs to
    // something newer and is left alone.
    if (!current())
        co_return;
    setScalePreviewSpot(std::nullopt);
    setScalePreviewNote(std::nullopt);
    setScalePreview(false);
    setAuditioning(false);
    pauseWhenIdle();
}
