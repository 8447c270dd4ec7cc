#include "Veltrane/Guitar/screens/ZavePatternPlayhead.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"

#include <cmath>

QObject* ZavePatternPlayhead::engineObject() const { return m_engine.data(); }

void ZavePatternPlayhead::setEngine(QObject* engine) {
    auto* typed = qobject_cast<ZaveAudioEngine*>(engine);
    if (typed == m_engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = typed;
    if (m_engine) {
        connect(m_engine, &ZaveAudioEngine::rhythmVisualChanged, this, &ZavePatternPlayhead::positionChanged);
        connect(m_engine, &ZaveAudioEngine::isTransportRunningChanged, this, &ZavePatternPlayhead::positionChanged);
    }
    emit engineChanged();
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
    return chain.at(static_cast<qsizetype>(whole % chain.size()));
}

QString ZavePatternPlayhead::sounding() const {
    if (!m_engine || !m_engine->isTransportRunning())
        return {};
    return entry(m_chain, m_engine->rhythmVisual().bar);
}

int ZavePatternPlayhead::slot() const {
    if (sounding().isEmpty())
        return -1;
    const double phase = m_engine->rhythmVisual().masterPhase;
    if (!std::isfinite(phase))
        return -1;
    const auto step = static_cast<qint64>(std::floor(phase));
    return int(((step % 16) + 16) % 16);
}
