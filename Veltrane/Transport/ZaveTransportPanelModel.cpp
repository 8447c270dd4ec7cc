/*
 * Serves a transport panel: play and stop, the status text, and a loop over a range of measures.
 * The loop lives in the session's transport as the ids of its first and last measure; it is read
 * from there on each call and written through setLoop(). The range setters compare positions in
 * the timeline's measure order, so that the range does not run backwards. Signals from the
 * session, its audio and the engine come back to the view as changed().
 */
#include "ZaveTransportPanelModel.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Session/SessionAudio.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

QObject* ZaveTransportPanelModel::sessionObject() const { return m_session; }

void ZaveTransportPanelModel::setSession(QObject* session) {
    auto* typed = qobject_cast<ZaveSession*>(session);
    if (typed == m_session)
        return;
    // Each of the three senders holds its own connections to this model, so each is disconnected
    // before the pointer is replaced.
    if (m_session) {
        m_session->disconnect(this);
        m_session->audio()->disconnect(this);
        if (auto* engine = m_session->audio()->engine())
            engine->disconnect(this);
    }
    m_session = typed;
    if (typed) {
        connect(typed, &ZaveSession::coreChanged, this, &ZaveTransportPanelModel::changed);
        connect(typed, &ZaveSession::timelineChanged, this, &ZaveTransportPanelModel::changed);
        connect(typed->audio(), &SessionAudio::changed, this, &ZaveTransportPanelModel::changed);
        if (auto* engine = typed->audio()->engine()) {
            connect(engine, &ZaveAudioEngine::isTransportRunningChanged, this, &ZaveTransportPanelModel::changed);
            connect(engine, &ZaveAudioEngine::messageChanged, this, &ZaveTransportPanelModel::changed);
        }
    }
    emit sessionChanged();
    emit changed();
}

bool ZaveTransportPanelModel::running() const { return m_session && m_session->audio()->isTransportRunning(); }

QString ZaveTransportPanelModel::statusLabel() const {
    if (!m_session)
        return {};
    if (const ZaveAudioEngine* engine = m_session->audio()->engine())
        return engine->statusLabel();
    // Without an engine the text comes from the running flag alone.
    return running() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QString ZaveTransportPanelModel::loopLabel() const { return m_session ? m_session->loopLabel() : QString(); }

bool ZaveTransportPanelModel::looping() const { return m_session && m_session->core().transport.loop.has_value(); }

void ZaveTransportPanelModel::setLooping(bool loop) {
    if (!m_session)
        return;
    const auto& measures = m_session->timeline().measures;
    // Switching on loops the whole timeline, first measure to last. An empty timeline has no ids
    // to give, so the loop is cleared instead.
    if (loop && !measures.empty())
        m_session->setLoop(measures.front().id, measures.back().id);
    else
        m_session->setLoop(std::nullopt, std::nullopt);
}

QStringList ZaveTransportPanelModel::measureIds() const {
    QStringList ids;
    if (m_session)
        for (const VTMeasure& measure : m_session->timeline().measures)
            ids.push_back(measure.id);
    return ids;
}

QString ZaveTransportPanelModel::firstMeasure() const {
    // looping() has checked both the session and the loop, which the dereference relies on.
    return looping() ? m_session->core().transport.loop->firstMeasureID : QString();
}

QString ZaveTransportPanelModel::lastMeasure() const {
    return looping() ? m_session->core().transport.loop->lastMeasureID : QString();
}

void ZaveTransportPanelModel::setFirstMeasure(const QString& id) {
    const QStringList ids = measureIds();
    if (ids.isEmpty())
        return;
    const qsizetype i = std::max<qsizetype>(ids.indexOf(id), 0);
    const qsizetype found = ids.indexOf(lastMeasure());
    // With no loop set there is no other end to keep, so the loop becomes the chosen measure
    // alone.
    const qsizetype j = found < 0 ? i : found;
    // A first measure past the end pulls the end along: with m1 to m4 and a loop of m2 to m3,
    // choosing m4 gives i = 3, j = 2, and the loop m4 to m4.
    m_session->setLoop(id, ids[std::max(i, j)]);
}

void ZaveTransportPanelModel::setLastMeasure(const QString& id) {
    const QStringList ids = measureIds();
    if (ids.isEmpty())
        return;
    const qsizetype i = std::max<qsizetype>(ids.indexOf(id), 0);
    const qsizetype found = ids.indexOf(firstMeasure());
    const qsizetype j = found < 0 ? i : found;
    // The mirror case: with the loop m2 to m3, choosing m1 as the last gives i = 0, j = 1, and the
    // loop m1 to m1.
    m_session->setLoop(ids[std::min(i, j)], id);
}

void ZaveTransportPanelModel::playOrStop() {
    if (!m_session)
        return;
    if (running())
        m_session->stop();
    else
        m_session->play(false);
}

void ZaveTransportPanelModel::stopAll() {
    if (m_session)
        m_session->stop();
}
