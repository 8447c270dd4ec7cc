/*
 * Presents the composition's rhythm gate to the editor and turns its gestures into edits of the
 * stored composition. The gate's getters read gate(), which copies the stored gate and, while
 * following a running transport, lays the playing pattern's name over that copy. Changes go
 * through editGate(), which works on the stored gate and so does not see the overlay. Playhead
 * moves reach playbackMoved(), which notes the playing pattern in m_followedPattern and emits
 * gateChanged when the shown result may differ.
 */
#include "Veltrane/Guitar/screens/ZaveGateEditorModel.h"

#include "Veltrane/Audio/ZavePlayheadState.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QRandomGenerator>
#include <QSettings>

#include <cmath>

namespace {

QList<int> gateListOf(const std::vector<int>& values) { return QList<int>(values.begin(), values.end()); }

qint64 playingBar(const ZavePlayheadState& engine) {
    // A position of 3.7 gives bar 3. The finite test guards the cast, because converting NaN or
    // infinity to an integer is undefined.
    const double bar = engine.rhythmVisual().bar;
    return std::isfinite(bar) ? static_cast<qint64>(std::floor(bar)) : 0;
}

} // namespace

ZaveGateEditorModel::ZaveGateEditorModel(QObject* parent) : SessionViewModel(parent) {
    m_followsPlayback = QSettings().value(QLatin1String(followKey), true).toBool();
}

void ZaveGateEditorModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::compositionChanged, this, &ZaveGateEditorModel::gateChanged);
        watch(s->playheadState(), &ZavePlayheadState::changed, &ZaveGateEditorModel::playbackMoved);
    }
    // Emitted for a null session too, so bindings drop the old session's values and read the
    // defaults.
    emit gateChanged();
}

QObject* ZaveGateEditorModel::playhead() const { return session() ? session()->playheadState() : nullptr; }

ZaveRhythmGate ZaveGateEditorModel::gate() const {
    ZaveSession* s = session();
    if (!s)
        return {};
    ZaveRhythmGate shownGate = s->composition().gate;
    const ZavePlayheadState* e = s->playheadState();
    // The overlay touches the copy alone. Until playbackMoved() has noted a pattern, as right
    // after toggleFollow() clears it, the name is worked out here from the playing bar.
    if (m_followsPlayback && e && e->isTransportRunning())
        shownGate.selectedPattern = m_followedPattern ? *m_followedPattern : shownGate.patternName(playingBar(*e));
    return shownGate;
}

void ZaveGateEditorModel::playbackMoved() {
    ZaveSession* s = session();
    const ZavePlayheadState* e = s ? s->playheadState() : nullptr;
    if (!e)
        return;
    // A start or stop counts as a change by itself, since gate() then switches between the stored
    // and the playing pattern.
    bool changed = std::exchange(m_wasRunning, e->isTransportRunning()) != e->isTransportRunning();
    if (m_followsPlayback && e->isTransportRunning()) {
        const QString name = s->composition().gate.patternName(playingBar(*e));
        // An empty optional differs from any name, so the first move after a reset is noted; later
        // moves within the same pattern emit nothing.
        if (m_followedPattern != name) {
            m_followedPattern = name;
            changed = true;
        }
    }
    if (changed)
        emit gateChanged();
}

QList<int> ZaveGateEditorModel::patternA() const { return gateListOf(gate().pattern); }

QList<int> ZaveGateEditorModel::patternB() const {
    const ZaveRhythmGate g = gate();
    // A gate without its own B shows A's steps for both.
    return gateListOf(g.patternB.value_or(g.pattern));
}

QStringList ZaveGateEditorModel::chain() const {
    const ZaveRhythmGate g = gate();
    if (!g.patternChain)
        return {QStringLiteral("A"), QStringLiteral("A")};
    return QStringList(g.patternChain->begin(), g.patternChain->end());
}

QVariantMap ZaveGateEditorModel::strumPattern() const {
    QVariantMap map;
    ZaveSession* s = session();
    if (!s)
        return map;
    const ZaveStrumPattern& p = s->composition().strum;
    map[QStringLiteral("title")] = p.title;
    map[QStringLiteral("A")] = QVariant::fromValue(gateListOf(p.A));
    map[QStringLiteral("B")] = QVariant::fromValue(gateListOf(p.B));
    // Taken from the gate, so the drawing marks the pattern this editor shows, whatever the strum
    // itself has selected.
    map[QStringLiteral("current")] = shown();
    map[QStringLiteral("subdivision")] = p.subdivision;
    if (p.articulationA)
        map[QStringLiteral("articulationA")] = QStringList(p.articulationA->begin(), p.articulationA->end());
    if (p.articulationB)
        map[QStringLiteral("articulationB")] = QStringList(p.articulationB->begin(), p.articulationB->end());
    return map;
}

QString ZaveGateEditorModel::percent(double value) {
    return QString::number(std::isfinite(value) ? static_cast<qint64>(std::trunc(value)) : 0) + QLatin1Char('%');
}

void ZaveGateEditorModel::editGate(const std::function<void(ZaveRhythmGate&)>& change) {
    if (ZaveSession* s = session())
        s->editComposition([&](ZaveComposition& c) { change(c.gate); });
}

void ZaveGateEditorModel::setFollowsPlayback(bool follows) {
    if (follows == m_followsPlayback)
        return;
    m_followsPlayback = follows;
    QSettings().setValue(QLatin1String(followKey), follows);
    emit followChanged();
    emit gateChanged();
}

void ZaveGateEditorModel::chooseTarget(int index) {
    if (index < 0 || index > 2)
        return;
    editGate([&](ZaveRhythmGate& g) { g.target = ZaveGateTarget(index); });
}

void ZaveGateEditorModel::toggleEnabled() {
    editGate([](ZaveRhythmGate& g) { g.enabled = !g.enabled; });
}

void ZaveGateEditorModel::generateGatePattern() {
    const ZaveRhythmGate shownGate = gate();
    const QString name = shown();
    const std::vector<int> old = shownGate.editingPattern();
    std::vector<int> steps(16, 0);
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 0) {
            steps[size_t(i)] = 1;
            continue;
        }
        const double u = QRandomGenerator::system()->generateDouble();
        // Odd steps sound with a chance of 27%, the even ones between beats with 38%: a draw of
        // 0.7 sets step 2 but leaves step 3 silent.
        steps[size_t(i)] = u > (i % 2 ? 0.73 : 0.62) ? 1 : 0;
    }
    // The key always changes something.
    if (steps == old)
        steps[2] = steps[2] ? 0 : 1;
    editGate([&](ZaveRhythmGate& g) {
        // The selection is pointed at the shown pattern just for the write, then put back, so
        // generating while B plays does not replace a stored choice of A.
        const QString remembered = g.selectedPattern.value_or(QStringLiteral("A"));
        g.selectedPattern = name;
        g.setEditingPattern(steps);
        g.selectedPattern = remembered;
    });
}

void ZaveGateEditorModel::choosePattern(const QString& letter) {
    // Following ends first; otherwise gate() would cover the chosen letter with the playing one
    // while the transport runs.
    setFollowsPlayback(false);
    editGate([&](ZaveRhythmGate& g) { g.selectedPattern = letter; });
}

void ZaveGateEditorModel::chooseChain(const QString& letters) {
    std::vector<QString> chain;
    for (QChar c : letters)
        chain.emplace_back(c);
    editGate([&](ZaveRhythmGate& g) { g.patternChain = chain; });
}

void ZaveGateEditorModel::toggleFollow() {
    // Read before the flag flips, while gate() still includes the playing pattern. With A stored
    // and B playing, switching off stores B and the display stays where it was. The old note is
    // cleared before setFollowsPlayback(), whose signal makes views read gate() again.
    const QString noted = shown();
    const bool follows = !m_followsPlayback;
    m_followedPattern.reset();
    setFollowsPlayback(follows);
    if (!follows)
        editGate([&](ZaveRhythmGate& g) { g.selectedPattern = noted; });
}

void ZaveGateEditorModel::toggle(const QString& bar, int slot) {
    if (slot < 0 || slot > 15)
        return;
    setFollowsPlayback(false);
    editGate([&](ZaveRhythmGate& g) {
        // Selected first so that the editing pattern read and written below is that of the tapped
        // bar.
        g.selectedPattern = bar;
        const std::vector<int>& source = bar == QLatin1String("B") && g.patternB ? *g.patternB : g.pattern;
        // A slot beyond the end of a short pattern counts as silent. Any nonzero step is switched
        // to 0, and 0 to 1.
        const int old = size_t(slot) < source.size() ? source[size_t(slot)] : 0;
        std::vector<int> steps = g.editingPattern();
        if (size_t(slot) < steps.size())
            steps[size_t(slot)] = old == 0 ? 1 : 0;
        g.setEditingPattern(steps);
    });
}

void ZaveGateEditorModel::setAttack(double value) {
    editGate([&](ZaveRhythmGate& g) { g.attack = value; });
}

void ZaveGateEditorModel::setLength(double value) {
    editGate([&](ZaveRhythmGate& g) { g.length = value; });
}

