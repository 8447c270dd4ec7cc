/*
 * Maps the engine's position to a chain entry and a sixteenth slot, computed afresh on each read.
 * Playhead moves and chain changes emit positionChanged, and slot() depends on sounding(), so both
 * go blank together.
 */
#include "Veltrane/Guitar/screens/ZavePatternPlayhead.h"

#include "Veltrane/Audio/ZavePlayheadState.h"

#include <cmath>

QObject* ZavePatternPlayhead::playheadObject() const { return m_playhead.data(); }

void ZavePatternPlayhead::setPlayhead(QObject* playhead) {
    auto* typed = qobject_cast<ZavePlayheadState*>(playhead);
    // An object of another type casts to null and so detaches the playhead.
    if (typed == m_playhead)
        return;
    if (m_playhead)
        disconnect(m_playhead, nullptr, this, nullptr);
    m_playhead = typed;
    if (m_playhead)
        connect(m_playhead, &ZavePlayheadState::changed, this, &ZavePatternPlayhead::positionChanged);
    emit playheadChanged();
    emit positionChanged();
}

void ZavePatternPlayhead::setChain(const QStringList& chain) {
    if (chain == m_chain)
        return;
    m_chain = chain;
    emit chainChanged();
    emit positionChanged();
}

QString ZavePatternPlayhead::entry(const QStringList& chain, double bar) {
    if (chain.isEmpty() || !std::isfinite(bar))
        return {};
    const auto whole = static_cast<qint64>(std::floor(std::max(0.0, bar)));
    // Negative bars count as 0 and the chain repeats: with A, A, B, bar 5.2 gives 5 % 3 = 2, hence
    // B.
    return chain.at(static_cast<qsizetype>(whole % chain.size()));
}

QString ZavePatternPlayhead::sounding() const {
    if (!m_playhead || !m_playhead->isTransportRunning())
        return {};
    return entry(m_chain, m_playhead->rhythmVisual().bar);
}

int ZavePatternPlayhead::slot() const {
    if (sounding().isEmpty())
        return -1;
    const double phase = m_playhead->rhythmVisual().masterPhase;
    if (!std::isfinite(phase))
        return -1;
    const auto step = static_cast<qint64>(std::floor(phase));
    // The second modulo keeps negative steps in range: −1 becomes 15.
    return int(((step % 16) + 16) % 16);
}
