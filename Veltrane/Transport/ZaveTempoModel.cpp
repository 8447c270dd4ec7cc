/*
 * Gives a view the session's tempo, backing sound and click state, and turns the view's input into
 * session calls. The values stay in the session and are read again on each getter call; the recent
 * taps are held here. Signals from the session, its audio and the audio engine all lead to
 * changed(), which tells the view to read again. Without a session the getters give zero, false or
 * empty text, and no playback or tempo call is made.
 */
#include "ZaveTempoModel.h"

#include "Common/Clock.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Session/SessionAudio.h"
#include "Veltrane/Session/ZaveSession.h"

#include <cmath>

using Sound = ZaveSession::StandaloneSound;

QObject* ZaveTempoModel::sessionObject() const { return m_session; }

void ZaveTempoModel::setSession(QObject* session) {
    // Null, or an object of another type, casts to null and so detaches the model.
    auto* typed = qobject_cast<ZaveSession*>(session);
    if (typed == m_session)
        return;
    // The audio and the engine are senders of their own: disconnecting the session alone would
    // leave the old ones driving changed(). The engine may be null.
    if (m_session) {
        m_session->disconnect(this);
        m_session->audio()->disconnect(this);
        if (auto* engine = m_session->audio()->engine())
            engine->disconnect(this);
    }
    m_session = typed;
    if (typed) {
        for (auto signal : {&ZaveSession::coreChanged, &ZaveSession::practiceBackingChanged,
                            &ZaveSession::standaloneSoundChanged, &ZaveSession::practiceBackingVolumeChanged})
            connect(typed, signal, this, &ZaveTempoModel::changed);
        connect(typed->audio(), &SessionAudio::changed, this, &ZaveTempoModel::changed);
        if (auto* engine = typed->audio()->engine())
            connect(engine, &ZaveAudioEngine::isTransportRunningChanged, this, &ZaveTempoModel::changed);
    }
    emit sessionChanged();
    emit changed();
}

bool ZaveTempoModel::running() const { return m_session && m_session->audio()->isTransportRunning(); }

double ZaveTempoModel::tempo() const { return m_session ? m_session->core().transport.tempoBPM : 0.0; }

void ZaveTempoModel::setTempo(double bpm) {
    if (m_session)
        m_session->setTempo(bpm);
}

QString ZaveTempoModel::tempoText() const {
    // The cast drops the fraction, so 119.9 shows as "119 BPM".
    return QString::number(static_cast<long long>(tempo())) + QStringLiteral(" BPM");
}

QString ZaveTempoModel::sourceLabel() const { return m_session ? m_session->playbackSourceLabel() : QString(); }

QString ZaveTempoModel::backing() const {
    if (!m_session || !m_session->practiceBacking())
        return {};
    switch (*m_session->practiceBacking()) {
    case Sound::click: return QStringLiteral("click");
    case Sound::basicRock: return QStringLiteral("basicRock");
    default: return {};
    }
}

bool ZaveTempoModel::fullMixActive() const {
    return m_session && !m_session->practiceBacking() && !m_session->standaloneSound();
}

double ZaveTempoModel::backingVolume() const { return m_session ? m_session->practiceBackingVolume() : 0.0; }

void ZaveTempoModel::setBackingVolume(double volume) {
    if (m_session)
        m_session->setPracticeBackingVolume(volume);
}

bool ZaveTempoModel::clickLit() const {
    // An enabled click layer is not lit while the transport stands still.
    if (!m_session || !running())
        return false;
    for (const VTAudioLayer& layer : m_session->core().mixer.layers)
        if (layer.id == QLatin1String("Click"))
            return layer.enabled;
    return false;
}

void ZaveTempoModel::chooseFullMix() {
    if (m_session)
        m_session->chooseFullMix();
}

void ZaveTempoModel::chooseBacking(const QString& sound) {
    if (!m_session)
        return;
    Sound chosen;
    if (sound == QLatin1String("click"))
        chosen = Sound::click;
    else if (sound == QLatin1String("basicRock"))
        chosen = Sound::basicRock;
    else
        return;
    m_session->setPracticeBacking(chosen);
    // With the transport stopped, the choice is passed on but no playback is asked for here.
    if (running())
        m_session->playStandalone(chosen);
}

void ZaveTempoModel::tap() {
    const auto now = common::Clock::shared().continuous();
    // A pause of more than two seconds begins a new count, so it does not stretch the average.
    if (!m_taps.empty() && now - m_taps.back() > std::chrono::seconds(2))
        m_taps.clear();
    m_taps.push_back(now);
    // At most five taps are kept, so the average spans up to four gaps and follows a change of
    // pace.
    while (m_taps.size() > 5)
        m_taps.pop_front();
    if (m_taps.size() < 2 || !m_session)
        return;
    // First to last tap, divided by the number of gaps: taps at 0, 0.5, 1.0 and 1.5 s give 1.5 / 3
    // = 0.5 s, hence 120 BPM.
    const double interval = std::chrono::duration<double>(now - m_taps.front()).count() / double(m_taps.size() - 1);
    // Taps with the same clock reading would otherwise divide by zero.
    if (interval > 0)
        m_session->setTempo(std::round(60.0 / interval));
}

void ZaveTempoModel::pressClick() {
    if (!m_session)
        return;
    if (clickLit()) {
        m_session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
        return;
    }
    // Here the layer is off or the transport is stopped. A toggle would switch off a click that is
    // enabled but silent, so the layer is enabled outright.
    m_session->enableLayer(QStringLiteral("Click"));
    if (!running())
        m_session->play(false);
}

void ZaveTempoModel::editGroove() {
    if (!m_session)
        return;
    m_session->setPresentedTool(std::nullopt);
    m_session->navigate(VTDestination::rhythm);
}
