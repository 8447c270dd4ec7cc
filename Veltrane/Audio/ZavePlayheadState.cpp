/*
 * Merges the engine's two change signals into one and asks the engine afresh at each read, so
 * nothing is cached here; without an engine nothing is connected and the answers are stopped and
 * idle.
 */
#include "Veltrane/Audio/ZavePlayheadState.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"

ZavePlayheadState::ZavePlayheadState(const ZaveAudioEngine* engine, QObject* parent)
    : QObject(parent), m_engine(engine) {
    if (m_engine) {
        connect(m_engine, &ZaveAudioEngine::rhythmVisualChanged, this, &ZavePlayheadState::changed);
        connect(m_engine, &ZaveAudioEngine::isTransportRunningChanged, this, &ZavePlayheadState::changed);
    }
}

bool ZavePlayheadState::isTransportRunning() const { return m_engine && m_engine->isTransportRunning(); }

ZaveRhythmVisualState ZavePlayheadState::rhythmVisual() const {
    return m_engine ? m_engine->rhythmVisual() : ZaveRhythmVisualState::idle();
}
