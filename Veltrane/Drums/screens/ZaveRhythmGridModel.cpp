/*
 * Lays out the selected measure as a grid of steps, lane by lane, and turns taps, drags, keys and
 * menu choices into session edits. refresh() rebuilds lanes, cells, beat counts and step rows from
 * the session, then recomputes the sounding position and the cursor, which also depend on the
 * cells. Edits write to the session and leave the grid alone until a session signal brings
 * refresh() back. A step number is lane index × cell count + cell index, so it is valid only for
 * the current layout.
 */
#include "Veltrane/Drums/screens/ZaveRhythmGridModel.h"

#include "Veltrane/Session/ZaveSession.h"

#include <algorithm>

namespace {

// "accentRide" → "Accentride": the raw value with only its first letter in upper case.
QString capitalised(const QString& raw) { return raw.left(1).toUpper() + raw.mid(1).toLower(); }

bool showsLaneAlways(DrumLane lane) { return lane != DrumLane::floor && lane != DrumLane::stick; }

} // namespace

// data() matches values to these names by position, so the rows pushed in refresh() must follow
// this order.
ZaveRhythmGridModel::ZaveRhythmGridModel(QObject* parent)
    : SessionViewModel(parent),
      m_steps(new DrumRowsModel({"laneIndex", "laneID", "cellIndex", "pulse", "subdivision", "startTick", "endTick",
                                 "beginsBeat", "beginsGroup", "articulation", "symbol", "offGrid", "selected", "label",
                                 "value"},
                                this)) {}

void ZaveRhythmGridModel::setShowsExtraLanes(bool shows) {
    if (shows == m_showsExtraLanes)
        return;
    m_showsExtraLanes = shows;
    emit showsExtraLanesChanged();
    refresh();
}

QStringList ZaveRhythmGridModel::laneIDs() const {
    QStringList ids;
    for (DrumLane lane : m_lanes)
        ids.push_back(drumlanes::rawValue(lane));
    return ids;
}

QStringList ZaveRhythmGridModel::laneTitles() const {
    QStringList titles;
    for (DrumLane lane : m_lanes)
        titles.push_back(drumlanes::title(lane));
    return titles;
}

QString ZaveRhythmGridModel::tool() const {
    const ZaveSession* s = session();
    return articulations::rawValue(s ? s->rhythmArticulationTool() : ZaveArticulation::normal);
}

// The first cell of a beat shows the beat number, later ones a syllable: pulse 1 with four cells
// reads 2, e, &, a. Counts other than 2 and 3 share the sixteenth syllables, clamped, so with six
// cells subdivisions 3 to 5 all read "a".
QString ZaveRhythmGridModel::countSyllable(qint64 subdivision, qint64 cellsInBeat, qint64 pulse) {
    if (subdivision == 0)
        return QString::number(pulse + 1);
    if (cellsInBeat == 2)
        return QStringLiteral("&");
    if (cellsInBeat == 3)
        return subdivision == 1 ? QStringLiteral("trip") : QStringLiteral("let");
    static const QString sixteenths[] = {QStringLiteral("e"), QStringLiteral("&"), QStringLiteral("a")};
    return sixteenths[std::clamp<qint64>(subdivision - 1, 0, 2)];
}

QString ZaveRhythmGridModel::menuTitle(ZaveArticulation articulation) {
    return articulations::symbol(articulation) + QLatin1Char(' ') + capitalised(articulations::rawValue(articulation));
}

void ZaveRhythmGridModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::timelineChanged, &ZaveSession::selectedCellTickChanged,
                            &ZaveSession::selectedLaneChanged})
            connect(s, signal, this, &ZaveRhythmGridModel::refresh);
        // The selection (which measure the grid shows) and the sounding position live in the core.
        connect(s, &ZaveSession::coreChanged, this, [this] {
            // Position changes arrive through coreChanged as well, so the full rebuild is kept for
            // a new measure; otherwise only the sounding step is recomputed.
            const ZaveSession* session = this->session();
            if (session && session->core().selection.selectedMeasureID != m_measureID)
                refresh();
            else
                refreshSounding();
        });
        connect(s, &ZaveSession::rhythmArticulationToolChanged, this, &ZaveRhythmGridModel::toolChanged);
        connect(s, &ZaveSession::engineStateChanged, this, &ZaveRhythmGridModel::refreshSounding);
    }
    emit toolChanged();
    refresh();
}

void ZaveRhythmGridModel::refresh() {
    const ZaveSession* s = session();
    const std::optional<VTWholeMeasure> whole = s ? s->wholeMeasure() : std::nullopt;
    const std::optional<VTMeasure> measure = s ? s->selectedMeasure() : std::nullopt;

    // Floor and stick only when asked for or when some event anywhere uses them.
    std::vector<DrumLane> lanes;
    // Indexed by the lane's enum value; only the floor and stick slots are ever set. With the
    // extra lanes switched on the scan is skipped, as both are shown anyway.
    bool used[6] = {};
    // Any measure, any consumer.
    if (s && !m_showsExtraLanes)
        for (const VTTimelineEvent& event : s->timeline().events) {
            const QString& ref = event.contentReference;
            if (ref == QLatin1String("native-editor.drums.floor.hit") || ref.startsWith(QLatin1String("pwa-groove.floor.")))
                used[static_cast<int>(DrumLane::floor)] = true;
            if (ref == QLatin1String("native-editor.drums.stick.hit") || ref.startsWith(QLatin1String("pwa-groove.stick.")))
                used[static_cast<int>(DrumLane::stick)] = true;
        }
    for (DrumLane lane : drumlanes::allCases)
        if (showsLaneAlways(lane) || m_showsExtraLanes || used[static_cast<int>(lane)])
            lanes.push_back(lane);

    // Compared before the members are overwritten below; afterwards the old layout would be gone
    // and the comparison would find no change.
    const bool layoutMoved = lanes != m_lanes || (whole ? whole->cells : std::vector<VTMeasureCell>{}) != m_cells
                             || whole.has_value() != m_available
                             || (whole ? whole->measureID : QString()) != m_measureID;
    m_lanes = std::move(lanes);
    // Cells are shown only when both the whole measure and the selected measure exist, because the
    // beat counts need the second one's subdivisions.
    m_available = whole.has_value() && measure.has_value();
    m_cells = m_available ? whole->cells : std::vector<VTMeasureCell>{};
    m_durationTicks = m_available ? static_cast<int>(whole->durationTicks) : 0;
    m_measureID = m_available ? whole->measureID : QString();

    m_beats.clear();
    m_counts.clear();
    if (m_available) {
        for (qint64 n : measure->subdivisionsPerPulse)
            m_beats.push_back(QVariant::fromValue(n));
        for (const VTMeasureCell& cell : m_cells) {
            const qint64 inBeat =
                cell.pulse < static_cast<qint64>(measure->subdivisionsPerPulse.size()) ? measure->subdivisionsPerPulse[cell.pulse] : 4;
            m_counts.push_back(countSyllable(cell.subdivision, inBeat, cell.pulse));
        }
    }
    m_accessibleName = QStringLiteral("Complete measure %1, %2 time cells")
                           .arg(s ? s->selectedMeasureNumber() : 1)
                           .arg(m_cells.size());

    // Every hit of the measure, read once.
    const std::vector<ZaveSession::LaneHit> hits = (s && m_available) ? s->selectedMeasureHits() : std::vector<ZaveSession::LaneHit>{};
    // Filled lane by lane, each with all its cells, so a row's index equals the step number that
    // cellOf() and laneOf() take apart.
    std::vector<QVariantList> rows;
    rows.reserve(m_lanes.size() * m_cells.size());
    const DrumLane selectedLane = s ? s->selectedLane() : DrumLane::kick;
    const int selectedTick = s ? s->selectedCellTick() : 0;
    for (size_t l = 0; l < m_lanes.size(); ++l) {
        const DrumLane lane = m_lanes[l];
        const QString laneID = drumlanes::rawValue(lane);
        const QString title = drumlanes::title(lane);
        for (size_t c = 0; c < m_cells.size(); ++c) {
            const VTMeasureCell& cell = m_cells[c];
            std::optional<ZaveArticulation> articulation;
            int offGrid = 0;
            for (const ZaveSession::LaneHit& hit : hits) {
                if (hit.lane != lane)
                    continue;
                // The first hit on the start tick gives the step its articulation. For a cell [0,
                // 240), a hit at 0 sets the articulation, one at 60 counts as off-grid, and one at
                // 240 falls outside. A second hit at 0 changes neither result.
                if (hit.tick == cell.startTick && !articulation)
                    articulation = hit.articulation;
                else if (hit.tick > cell.startTick && hit.tick < cell.endTick)
                    ++offGrid;
            }
            const QString raw = articulation ? articulations::rawValue(*articulation) : QString();
            // A normal hit has an empty symbol, yet its articulation is still filled, which tells
            // it from an empty step.
            const QString symbol =
                articulation && *articulation != ZaveArticulation::normal ? articulations::symbol(*articulation) : QString();
            QString value = articulation ? raw : QStringLiteral("Empty");
            if (offGrid > 0)
                value += QStringLiteral(", %1 off-grid hits preserved inside this cell").arg(offGrid);
            const QString label = QStringLiteral("%1, beat %2, subdivision %3").arg(title).arg(cell.pulse + 1).arg(cell.subdivision + 1);
            const bool selected = lane == selectedLane && cell.startTick == selectedTick;
            rows.push_back({static_cast<int>(l), laneID, static_cast<int>(c), static_cast<int>(cell.pulse),
                            static_cast<int>(cell.subdivision), static_cast<int>(cell.startTick),
                            static_cast<int>(cell.endTick), cell.subdivision == 0, cell.beginsGroup, raw, symbol, offGrid,
                            selected, label, value});
        }
    }
    // A moved layout takes replace(), and layoutChanged follows once the lanes, cells and rows are
    // in place. Otherwise update() announces just the steps that differ, so an edit or a new
    // selection need not redraw the whole grid.
    if (layoutMoved) {
        m_steps->replace(std::move(rows));
        emit layoutChanged();
    } else {
        m_steps->update(std::move(rows));
    }
    refreshSounding();
    refreshCursor();
}

void ZaveRhythmGridModel::refreshSounding() {
    // −1 for both means nothing sounds in the shown measure: the transport is stopped, the
    // position is in another measure, or no cell holds its tick.
    int tick = -1;
    int pulse = -1;
    const ZaveSession* s = session();
    if (s && m_available && s->isTransportRunning()) {
        const VTSessionCore& core = s->core();
        const std::optional<VTMusicalPosition>& position = core.selection.soundingPosition;
        if (position && position->measureID == m_measureID) {
            // Cells are half-open, so a tick on a border belongs to the cell that starts there.
            const auto cell = std::find_if(m_cells.begin(), m_cells.end(), [&](const VTMeasureCell& c) {
                return position->tick >= c.startTick && position->tick < c.endTick;
            });
            if (cell != m_cells.end()) {
                tick = static_cast<int>(cell->startTick);
                pulse = static_cast<int>(cell->pulse);
            }
        }
    }
    if (tick == m_soundingTick && pulse == m_soundingPulse)
        return;
    m_soundingTick = tick;
    m_soundingPulse = pulse;
    emit soundingChanged();
}

void ZaveRhythmGridModel::refreshCursor() {
    // Stays −1 when the selected lane is hidden or the selected tick is no cell's start.
    // Otherwise, with 16 cells per lane, lane index 2 and cell 3 give step 2 × 16 + 3 = 35.
    int cursor = -1;
    const ZaveSession* s = session();
    if (s && m_available) {
        const auto lane = std::find(m_lanes.begin(), m_lanes.end(), s->selectedLane());
        const auto cell = std::find_if(m_cells.begin(), m_cells.end(),
                                       [&](const VTMeasureCell& c) { return c.startTick == s->selectedCellTick(); });
        if (lane != m_lanes.end() && cell != m_cells.end())
            cursor = static_cast<int>((lane - m_lanes.begin()) * m_cells.size() + (cell - m_cells.begin()));
    }
    if (cursor != m_cursor) {
        m_cursor = cursor;
        emit cursorChanged();
    }
}

std::optional<VTMeasureCell> ZaveRhythmGridModel::cellOf(int step) const {
    if (step < 0 || m_cells.empty() || step >= static_cast<int>(m_cells.size() * m_lanes.size()))
        return std::nullopt;
    // Undoes the step formula: with 16 cells, step 35 gives cell 35 % 16 = 3, and laneOf() gets
    // lane index 35 / 16 = 2.
    return m_cells[static_cast<size_t>(step) % m_cells.size()];
}

std::optional<DrumLane> ZaveRhythmGridModel::laneOf(int step) const {
    if (step < 0 || m_cells.empty() || step >= static_cast<int>(m_cells.size() * m_lanes.size()))
        return std::nullopt;
    return m_lanes[static_cast<size_t>(step) / m_cells.size()];
}

void ZaveRhythmGridModel::paint(int step) {
    const auto cell = cellOf(step);
    const auto lane = laneOf(step);
    if (ZaveSession* s = session(); s && cell && lane)
        s->paintCell(*cell, *lane);
}

bool ZaveRhythmGridModel::holdsTool(int step) const {
    const ZaveSession* s = session();
    const auto cell = cellOf(step);
    const auto lane = laneOf(step);
    return s && cell && lane && s->articulation(*lane, cell->startTick) == s->rhythmArticulationTool();
}

// With erase false a step that lacks the tool is painted and one that has it is left alone; erase
// true turns this round. A step outside the grid holds nothing, but paint() drops it as well.
void ZaveRhythmGridModel::dragPaint(int step, bool erase) {
    // A tap toggles; a drag only moves a step toward what its first step became.
    if (holdsTool(step) == erase)
        paint(step);
}

QVariantList ZaveRhythmGridModel::menuItems(int step) const {
    QVariantList items;
    const auto lane = laneOf(step);
    if (!lane)
        return items;
    for (ZaveArticulation articulation : articulations::allCases)
        if (ZaveSession::supports(*lane, articulation))
            items.push_back(QVariantMap{{QStringLiteral("title"), menuTitle(articulation)},
                                        {QStringLiteral("articulation"), articulations::rawValue(articulation)}});
    // Clear step carries an empty articulation, which applyMenu() accepts as the wish to clear.
    items.push_back(QVariantMap{{QStringLiteral("title"), QStringLiteral("Clear step")},
                                {QStringLiteral("articulation"), QString()}});
    return items;
}

void ZaveRhythmGridModel::applyMenu(int step, const QString& articulation) {
    const auto cell = cellOf(step);
    const auto lane = laneOf(step);
    ZaveSession* s = session();
    if (!s || !cell || !lane)
        return;
    const std::optional<ZaveArticulation> chosen = articulations::fromRawValue(articulation);
    // Unknown text must not reach setArticulation() as an empty choice, which is how clearing is
    // passed on; only truly empty text may.
    if (!chosen && !articulation.isEmpty())
        return;
    // setArticulation() is given no lane or tick, so the selection has to point at the step first.
    s->setSelectedLane(*lane);
    s->setSelectedCellTick(static_cast<int>(cell->startTick));
    s->setArticulation(chosen);
}

void ZaveRhythmGridModel::setBeatSubdivisions(int pulse, int count) {
    // The session takes the count first and the pulse second, the reverse of this method.
    if (ZaveSession* s = session())
        s->setBeatSubdivisions(count, pulse);
}

void ZaveRhythmGridModel::selectStep(int step) {
    const auto cell = cellOf(step);
    const auto lane = laneOf(step);
    if (ZaveSession* s = session(); s && cell && lane) {
        s->setSelectedLane(*lane);
        s->setSelectedCellTick(static_cast<int>(cell->startTick));
    }
}

void ZaveRhythmGridModel::moveCursor(int lanes, int cells) {
    if (!m_available || m_lanes.empty() || m_cells.empty())
        return;
    const int laneCount = static_cast<int>(m_lanes.size());
    const int cellCount = static_cast<int>(m_cells.size());
    // Without a shown selected step the keys start from the first step.
    const int from = m_cursor < 0 ? 0 : m_cursor;
    // Both directions stop at the edges instead of wrapping: from step 35 with 16 cells and five
    // lanes, lanes = 1 leads to lane 3, cell 3, step 51, and lanes = 9 stops at lane 4.
    const int lane = m_cursor < 0 ? 0 : std::clamp(from / cellCount + lanes, 0, laneCount - 1);
    const int cell = m_cursor < 0 ? 0 : std::clamp(from % cellCount + cells, 0, cellCount - 1);
    // m_cursor is not set here; it follows when the session's selection signals run refresh().
    selectStep(lane * cellCount + cell);
}

void ZaveRhythmGridModel::chooseTool(const QString& articulation) {
    if (ZaveSession* s = session())
        if (const auto chosen = articulations::fromRawValue(articulation))
            s->setRhythmArticulationTool(*chosen);
}

void ZaveRhythmGridModel::chooseToolNumber(const QStringList& tools, int number) {
    // Numbers start at 1: 1 picks tools[0], and 0 or a number past the list does nothing.
    if (number >= 1 && number <= tools.size())
        chooseTool(tools[number - 1]);
}
