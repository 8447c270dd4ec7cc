// The touch keyboard's voices: 16 players in the graph, each sounding one held note from a
// ready buffer (an attack, then for the electric piano a loop until the note is let go), heard
// only while the progression layer is heard.

#include "Veltrane/Audio/ZaveAudioEngine.h"

#include "Common/Worker.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveElectricPianoNotes.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZaveSchedulerMath.h"

#include <QPointer>

#include <chrono>
#include <cmath>

namespace keyboardvoices {

// Beyond this many cached notes the cache is cut back: an electric-piano note holds about
// 2.4 s of sound.
constexpr std::size_t kCachedNotes = 32;

} // namespace keyboardvoices

void ZaveAudioEngine::prepareKeyboard(int octave, std::optional<QUuid> owner) {
    if (owner)
        m_keyboardOwners.insert(*owner);
    if (m_microphoneActive)
        return;
    // Opening a keyboard (a page being made) never decodes or renders instruments here: it
    // waits for the worker's, and before the audio system is open it only notes the register.
    if (!m_graph && !instrumentsReady()) {
        m_keyboardWaiting = octave;
        if (m_audioOpened)
            readyInstruments();
        return;
    }
    try {
        Graph& graph = ensureGraph();
        const int low = octave * 12 + 12;
        if (graph.keys.size() > keyboardvoices::kCachedNotes)
            std::erase_if(graph.keys, [low](const auto& entry) { return entry.first < low || entry.first > low + 12; });
        std::vector<int> missing;
        for (int note = low; note <= low + 12 && note <= 127; ++note)
            if (!graph.keys.contains(note))
                missing.push_back(note);
        if (!missing.empty())
            makeKeysAhead(std::move(missing), m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano),
                          graph.format, m_graphGeneration);
    } catch (const std::exception& e) {
        setMessage(common::errorSentence(e));
    }
}

ZavePCMVoices::KeyboardBuffers ZaveAudioEngine::keyBuffers(int midi, const ZaveAudioFormat& format,
                                                           ZaveKeyboardTone tone) {
    // The electric piano's keys are the shared store's, made once for every player of them.
    if (tone == ZaveKeyboardTone::electricPiano)
        return electricpianonotes::key(midi, format.sampleRate);
    return ZavePCMVoices::keyboard(midi, format, tone);
}

// Opening the keyboard must not hold the interface: the octave's keys are made on a worker and
// taken into the graph's cache when they are ready. A key pressed before then is made (or
// waited for) by the press itself.
QCoro::Task<> ZaveAudioEngine::makeKeysAhead(std::vector<int> notes, ZaveKeyboardTone tone, ZaveAudioFormat format,
                                             quint64 graphGeneration) {
    const QPointer<ZaveAudioEngine> self(this);
    using Made = std::vector<std::pair<int, ZavePCMVoices::KeyboardBuffers>>;
    auto work = [notes, tone, format]() -> Made {
        Made made;
        for (int note : notes)
            made.emplace_back(note, keyBuffers(note, format, tone));
        return made;
    };
    Made made;
    std::optional<QString> failure;
    try {
        made = co_await common::runOn(&m_keyWorkers, std::move(work));
    } catch (const std::exception& e) {
        failure = common::errorSentence(e);
    }
    if (!self || !m_graph || m_graphGeneration != graphGeneration ||
        m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano) != tone)
        co_return; // made for a graph or a sound that is gone
    if (failure) {
        setMessage(failure);
        co_return;
    }
    for (auto& [note, buffers] : made)
        m_graph->keys.try_emplace(note, std::move(buffers));
}

void ZaveAudioEngine::setHeldNotes(const std::set<int>& notes) {
    if (m_microphoneActive) {
        m_heldNotes.clear();
        stopKeyboardImmediately();
        return;
    }
    m_heldNotes.clear();
    for (int note : notes)
        if (note >= 0 && note <= 127)
            m_heldNotes.insert(note);
    reconcileKeyboard();
}

bool ZaveAudioEngine::keyboardAudible() const {
    // The keyboard is heard exactly while the scheduler would let the progression layer sound.
    return !m_microphoneActive && schedulermath::audible(m_mixer, VTLayerKind::progression);
}

void ZaveAudioEngine::reconcileKeyboard() {
    const std::set<int> wanted = keyboardAudible() ? m_heldNotes : std::set<int>{};
    try {
        if (wanted.empty() && !m_graph) {
            setSoundingKeyboardNotes({});
            return;
        }
        if (!m_graph && !instrumentsFit(m_session->sampleRate(), compositionKit())) {
            // The notes stay held and sound when the instruments arrive, made off this thread.
            setSoundingKeyboardNotes({});
            readyInstruments();
            return;
        }
        Graph& graph = wanted.empty() ? *m_graph : ensureGraph();
        auto& voices = graph.keyboardSlots;

        // Let go: a held note never restarts, the others fade.
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (voices[i].note && !wanted.contains(*voices[i].note))
                releaseKeyboardVoice(i);

        const float gain = wanted.empty() ? 1.0f : 0.74f / std::sqrt(float(wanted.size()));
        const ZaveKeyboardTone tone = m_composition.keyboardTone.value_or(ZaveKeyboardTone::warmPiano);
        for (int note : wanted) {
            const bool sounding =
                std::any_of(voices.begin(), voices.end(), [note](const auto& slot) { return slot.note == note; });
            if (sounding)
                continue;
            const auto free = std::find_if(voices.begin(), voices.end(), [](const auto& slot) { return !slot.note; });
            if (free == voices.end())
                continue; // sixteen voices sound already: this note stays silent
            auto found = graph.keys.find(note);
            if (found == graph.keys.end())
                found = graph.keys.emplace(note, keyBuffers(note, graph.format, tone)).first;
            const Graph::KeyBuffers buffers = found->second;
            if (graph.keys.size() > keyboardvoices::kCachedNotes)
                graph.keys = {{note, buffers}};
            free->token = QUuid::createUuid();
            free->node->stop();
            free->node->setVolume(gain);
            free->note = note;
            free->node->scheduleBuffer(buffers.attack);
            if (buffers.loop)
                free->node->scheduleBuffer(buffers.loop, std::nullopt, true);
            free->node->play();
        }

        std::set<int> sounding;
        for (auto& slot : voices) {
            if (slot.note) {
                sounding.insert(*slot.note);
                slot.node->setVolume(gain); // voices held before follow the new count
            }
        }
        setSoundingKeyboardNotes(std::move(sounding));
        if (!wanted.empty())
            setMessage(std::nullopt);
        pauseWhenIdle();
    } catch (const std::exception& e) {
        // Whatever started before the failure is stopped with everything else.
        stopAll(common::errorSentence(e));
    }
}

void ZaveAudioEngine::releaseKeyboardVoice(std::size_t slot) {
    auto& voice = m_graph->keyboardSlots[slot];
    voice.token = QUuid::createUuid();
    voice.note.reset();
    fadeKeyboardVoice(slot, voice.token, m_graphGeneration);
}

// Twelve steps of 5 ms down to silence, then the player stops; a voice that has been given
// to another note meanwhile (a new token) is left to it.
QCoro::Task<> ZaveAudioEngine::fadeKeyboardVoice(std::size_t slot, QUuid token, quint64 graphGeneration) {
    const QPointer<ZaveAudioEngine> self(this);
    const auto voice = [&]() -> ZaveAudioGraph::KeyboardSlot* {
        if (!self || !m_graph || m_graphGeneration != graphGeneration)
            return nullptr;
        auto& v = m_graph->keyboardSlots[slot];
        return v.token == token ? &v : nullptr;
    };
    auto* v = voice();
    if (!v)
        co_return;
    const float start = v->node->volume();
    for (int k = 11; k >= 0; --k) {
        v->node->setVolume(start * float(k) / 12);
        co_await m_clock.sleep(std::chrono::milliseconds(5));
        if (!(v = voice()))
            co_return;
    }
    v->node->stop();
}

void ZaveAudioEngine::stopKeyboardImmediately() {
    if (m_graph) {
        for (auto& voice : m_graph->keyboardSlots) {
            voice.token = QUuid::createUuid();
            voice.node->stop();
            voice.note.reset();
        }
    }
    setSoundingKeyboardNotes({});
}
