/*
 * Shows the transport's state and edits its loop through the session. The loop names its ends by
 * measure id, while their order is known only from the timeline, so the setters turn ids into
 * positions before comparing them. Changes of the timeline, the engines and the core all reach the
 * view through one changed signal.
 */
#include "ZaveTransportPanelModel.h"

#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

void ZaveTransportPanelModel::follow(ZaveSession* session) {
    if (session) {
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
        connect(session, &ZaveSession::timelineChanged, this, &ZaveTransportPanelModel::changed);
        // The running flag and the engine's message, as the session re-announces them.
        connect(session, &ZaveSession::enginesChanged, this, &ZaveTransportPanelModel::changed);
    }
    emit changed();
}

bool ZaveTransportPanelModel::running() const { return session() && session()->isTransportRunning(); }

QString ZaveTransportPanelModel::statusLabel() const {
    return session() ? session()->audioStatusLabel() : QString();
}

QString ZaveTransportPanelModel::loopLabel() const { return session() ? session()->loopLabel() : QString(); }

bool ZaveTransportPanelModel::looping() const { return session() && session()->core().transport.loop.has_value(); }

void ZaveTransportPanelModel::setLooping(bool loop) {
    if (!session())
        return;
    const auto& measures = session()->timeline().measures;
    // An empty timeline has no front or back to read, so switching the loop on there clears it
    // instead.
    if (loop && !measures.empty())
        session()->setLoop(measures.front().id, measures.back().id);
    else
        session()->setLoop(std::nullopt, std::nullopt);
}

QStringList ZaveTransportPanelModel::measureIds() const {
    QStringList ids;
    if (session())
        for (const VTMeasure& measure : session()->timeline().measures)
            ids.push_back(measure.id);
    return ids;
}

QString ZaveTransportPanelModel::firstMeasure() const {
    // looping() has already checked both the session and the optional loop, so both can be
    // dereferenced here.
    return looping() ? session()->core().transport.loop->firstMeasureID : QString();
}

QString ZaveTransportPanelModel::lastMeasure() const {
    return looping() ? session()->core().transport.loop->lastMeasureID : QString();
}

void ZaveTransportPanelModel::setFirstMeasure(const QString& id) {
    const QStringList ids = measureIds();
    if (ids.isEmpty())
        return;
    // indexOf() gives -1 for an id outside the list; raising it to 0 keeps the index used below
    // valid.
    const qsizetype i = std::max<qsizetype>(ids.indexOf(id), 0);
    const qsizetype found = ids.indexOf(lastMeasure());
    // With no last measure to be found, the chosen measure serves as both ends.
    const qsizetype j = found < 0 ? i : found;
    // With a loop over positions 1 to 3, choosing 5 gives max(5, 3) = 5, a loop of one measure;
    // choosing 0 leaves the last at 3.
    session()->setLoop(id, ids[std::max(i, j)]);
}

void ZaveTransportPanelModel::setLastMeasure(const QString& id) {
    const QStringList ids = measureIds();
    if (ids.isEmpty())
        return;
    const qsizetype i = std::max<qsizetype>(ids.indexOf(id), 0);
    const qsizetype found = ids.indexOf(firstMeasure());
    const qsizetype j = found < 0 ? i : found;
    // The mirror of setFirstMeasure(): with a loop over positions 2 to 4, choosing 1 gives min(1,
    // 2) = 1, and choosing 6 leaves the first at 2.
    session()->setLoop(ids[std::min(i, j)], id);
}

void ZaveTransportPanelModel::playOrStop() {
    if (!session())
        return;
    if (running())
        session()->stop();
    else
        session()->play(false);
}

void ZaveTransportPanelModel::stopAll() {
    // The running flag is not consulted, so this also reaches the session when the transport
    // itself is already stopped.
    if (session())
        session()->stop();
}
