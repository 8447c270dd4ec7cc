/*
 * Translates between the tempo tool's controls and the session: state becomes text and flags, and
 * choices become session operations. follow() joins the session's signals into one changed signal,
 * after which the view reads the values afresh. A tapped tempo ends in the same session operation
 * as one set directly, so both obey the same limits.
 */
#include "ZaveTempoModel.h"

#include "Common/Clock.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <cmath>

using Sound = ZaveSession::StandaloneSound;

void ZaveTempoModel::follow(ZaveSession* session) {
    if (session) {
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
        // The loop works because these signals have the same type; one with other parameters would
        // break the deduction of the list and needs its own connect.
        for (auto signal : {&ZaveSession::practiceBackingChanged,
                            &ZaveSession::standaloneSoundChanged, &ZaveSession::practiceBackingVolumeChanged})
            connect(session, signal, this, &ZaveTempoModel::changed);
        // The transport's running flag, as the session re-announces its engines' changes.
        connect(session, &ZaveSession::enginesChanged, this, &ZaveTempoModel::changed);
    }
    emit changed();
}

bool ZaveTempoModel::running() const { return session() && session()->isTransportRunning(); }

double ZaveTempoModel::tempo() const { return session() ? session()->core().transport.tempoBPM : 0.0; }

void ZaveTempoModel::setTempo(double bpm) {
    if (session())
        session()->setTempo(bpm);
}

QString ZaveTempoModel::tempoText() const {
    // The fraction is dropped, not rounded: 119.8 shows as "119 BPM".
    return QString::number(static_cast<long long>(tempo())) + QStringLiteral(" BPM");
}

QString ZaveTempoModel::sourceLabel() const { return session() ? session()->playbackSourceLabel() : QString(); }

QString ZaveTempoModel::backing() const {
    if (!session() || !session()->practiceBacking())
        return {};
    // These names must stay the ones chooseBacking() accepts, since the view uses the same strings
    // both ways. Any other sound reads as empty, just as no backing does.
    switch (*session()->practiceBacking()) {
    case Sound::click: return QStringLiteral("click");
    case Sound::basicRock: return QStringLiteral("basicRock");
    default: return {};
    }
}

bool ZaveTempoModel::fullMixActive() const {
    // Both must be absent: a standalone sound rules out the full mix even when no practice backing
    // is chosen.
    return session() && !session()->practiceBacking() && !session()->standaloneSound();
}

double ZaveTempoModel::backingVolume() const { return session() ? session()->practiceBackingVolume() : 0.0; }

void ZaveTempoModel::setBackingVolume(double volume) {
    if (session())
        session()->setPracticeBackingVolume(volume);
}

void ZaveTempoModel::chooseFullMix() {
    if (session())
        session()->chooseFullMix();
}

void ZaveTempoModel::chooseBacking(const QString& sound) {
    if (!session())
        return;
    Sound chosen;
    if (sound == QLatin1String("click"))
        chosen = Sound::click;
    else if (sound == QLatin1String("basicRock"))
        chosen = Sound::basicRock;
    else
        return;
    session()->setPracticeBacking(chosen);
    if (running())
        session()->playStandalone(chosen);
}

void ZaveTempoModel::tap() {
    const auto now = common::Clock::shared().continuous();
    // Only the gap since the latest tap counts, and exactly 2 s still continues the series. The
    // slowest pulse that can be tapped is therefore 60 / 2 = 30 BPM.
    if (!m_taps.empty() && now - m_taps.back() > std::chrono::seconds(2))
        m_taps.clear();
    m_taps.push_back(now);
    while (m_taps.size() > 5)
        m_taps.pop_front();
    if (m_taps.size() < 2 || !session())
        return;
    // The intervals add up to the last time minus the first, so no loop is needed: taps at 0, 0.5,
    // 1.0 and 1.5 s give 1.5 / 3 = 0.5 s, hence 120 BPM.
    const double interval = std::chrono::duration<double>(now - m_taps.front()).count() / double(m_taps.size() - 1);
    // Taps with equal times give an interval of 0, which would divide by zero; the tempo then
    // stays as it is.
    if (interval > 0)
        session()->setTempo(std::round(60.0 / interval));
}

void ZaveTempoModel::editGroove() {
    if (!session())
        return;
    session()->setPresentedTool(std::nullopt);
    session()->navigate(VTDestination::rhythm);
}
