// Drum grid editing: the one mutation path of the groove, measure selection and following,
// painting and reading cells, subdivisions, swing, title and note. A session without a groove
// edits its timeline's drum events directly until the first groove edit makes it a groove.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"

#include <algorithm>
#include <cmath>

namespace sessiongrid {

// Each lane has a role of its own, which lets hitLane go back from a role's key to exactly one
// lane. The hat lane is the one whose role has a different name, cym.
ZaveDrumRole grooveRole(DrumLane lane) {
    switch (lane) {
    case DrumLane::kick: return ZaveDrumRole::kick;
    case DrumLane::snare: return ZaveDrumRole::snare;
    case DrumLane::hat: return ZaveDrumRole::cym;
    case DrumLane::rack: return ZaveDrumRole::rack;
    case DrumLane::floor: return ZaveDrumRole::floor;
    case DrumLane::stick: return ZaveDrumRole::stick;
    }
    // Reached only when lane holds a value outside the six cases above.
    return ZaveDrumRole::kick;
}

// The lane a drum hit's reference names: "native-editor.drums.perc.hit" (the first-start
// timeline's references) or "pwa-groove.<lane key>.<articulation>". Built once: the grid
// reads every hit of a measure on each redraw.
std::optional<DrumLane> hitLane(const QString& reference) {
    struct References {
        // Both arrays are indexed by a lane's position in drumlanes::allCases, so their size has
        // to grow with that list.
        QString plain[6];
        QString groove[6];
    };
    static const References references = [] {
        References r;
        for (size_t i = 0; i < drumlanes::allCases.size(); ++i) {
            const DrumLane lane = drumlanes::allCases[i];
            r.plain[i] = QStringLiteral("native-editor.drums.") + drumlanes::rawValue(lane).toLower() + QStringLiteral(".hit");
            // The closing dot belongs to the prefix: it stops one role key from matching a longer
            // key that begins with the same letters.
            r.groove[i] = QStringLiteral("pwa-groove.") + grooveroles::rawValue(grooveRole(lane)) + QLatin1Char('.');
        }
        return r;
    }();
    // The first form must match in full, the groove form only up to the dot after the lane key, so
    // a hit is found whatever its articulation.
    for (size_t i = 0; i < drumlanes::allCases.size(); ++i)
        if (reference == references.plain[i] || reference.startsWith(references.groove[i]))
            return drumlanes::allCases[i];
    return std::nullopt;
}

// A drum hit of the lane in the measure, at any tick.
bool isLaneHit(const VTTimelineEvent& event, DrumLane lane, const QString& measureID) {
    // The consumer and measure are compared first, which spares most other events the string
    // search in hitLane. A reference that names no lane gives an empty optional, which equals no
    // lane.
    return event.consumer == VTTimelineConsumer::drums && event.position.measureID == measureID
           && hitLane(event.contentReference) == lane;
}

// The text after the last "." read as an articulation; anything else is a normal hit.
ZaveArticulation hitArticulation(const VTTimelineEvent& event) {
    // Without a dot lastIndexOf gives -1, so mid(0) takes the whole reference.
    const qsizetype dot = event.contentReference.lastIndexOf(QLatin1Char('.'));
    return articulations::fromRawValue(event.contentReference.mid(dot + 1)).value_or(ZaveArticulation::normal);
}

} // namespace sessiongrid

// A pair counts as supported when percussionvoice::groove has a voice for it; paintCell asks this
// before it places a hit.
bool ZaveSession::supports(DrumLane lane, ZaveArticulation articulation) {
    return percussionvoice::groove(sessiongrid::grooveRole(lane), articulation).has_value();
}

// Changes a copy of the groove and rebuilds the whole timeline from it. Both are stored only when
// the change and the rebuild have succeeded; an exception from either becomes an error message and
// false. Once a groove exists its timeline is derived from it, so a hit written to the timeline
// alone would be lost at the next groove edit.
bool ZaveSession::editGroove(const std::function<void(ZaveGroove&)>& change) {
    if (!documentEditable())
        return false;
    ZaveGroove working;
    VTMusicalTimeline rebuilt;
    try {
        // On the first edit of a session without a groove, its timeline is converted into one, and
        // that groove is what gets stored.
        working = m_groove ? *m_groove : ZaveGroove::preserving(m_timeline, m_core.transport.tempoBPM);
        // The transport's tempo always replaces the groove's stored one.
        working.tempo = m_core.transport.tempoBPM;
        change(working);
        rebuilt = working.timeline();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return false;
    }
    // Written together: the timeline's own handler neither saves nor reconfigures meanwhile.
    m_isRestoring = true;
    setGroove(std::move(working));
    setTimeline(std::move(rebuilt));
    m_isRestoring = false;
    // The flag is down again here, so the groove and its timeline share one save and one audio
    // update.
    schedulePersistence();
    scheduleAudioConfiguration();
    return true;
}

// Leaves m_groove as it is and does not ask whether the document may be edited; its callers do
// that and use it only when there is no groove. m_isRestoring is not raised, so the timeline's own
// handler runs for this change.
bool ZaveSession::editTimelineOnly(VTMusicalTimeline timeline) {
    try {
        timeline.validate();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return false;
    }
    setTimeline(std::move(timeline));
    return true;
}

// ---- Selection and following ----

void ZaveSession::selectMeasure(const QString& measureID) {
    // The lookup below is made only for its exception: an unknown id ends in an error message with
    // the selection unchanged.
    VTSessionCore core = m_core;
    try {
        (void)m_timeline.measure(measureID);
    } catch (const std::exception& e) {
        setCore(std::move(core));
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    core.selection.selectedMeasureID = measureID;
    // Picking a measure by hand ends following, so that playback does not carry the selection away
    // again.
    core.selection.followsPlayback = false;
    setCore(std::move(core));
    // The old tick may not start a cell in the new measure, while tick 0 is its beginning.
    setSelectedCellTick(0);
}

void ZaveSession::followPlayback() {
    VTSessionCore core = m_core;
    core.selection.followsPlayback = true;
    // Jumps at once to the sounding measure. When nothing sounds the selection stays where it is.
    if (core.selection.soundingPosition)
        core.selection.selectedMeasureID = core.selection.soundingPosition->measureID;
    setCore(std::move(core));
}

void ZaveSession::toggleFollowPlayback() {
    if (!m_core.selection.followsPlayback) {
        followPlayback();
        return;
    }
    // Following is switched off only if the selected measure is in the timeline; the selection
    // itself does not move.
    VTSessionCore core = m_core;
    try {
        (void)m_timeline.measure(core.selection.selectedMeasureID);
    } catch (const std::exception& e) {
        setCore(std::move(core));
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    core.selection.followsPlayback = false;
    setCore(std::move(core));
}

// ---- Cells ----

std::optional<ZaveArticulation> ZaveSession::articulation(DrumLane lane, qint64 tick) const {
    // Returns the first matching hit at exactly this tick, and nothing for an empty cell. Hits
    // between cell starts are counted by hitsInside instead.
    const QString& measureID = m_core.selection.selectedMeasureID;
    for (const VTTimelineEvent& event : m_timeline.events)
        if (event.position.tick == tick && sessiongrid::isLaneHit(event, lane, measureID))
            return sessiongrid::hitArticulation(event);
    return std::nullopt;
}

// Collects the hits of all lanes in one pass over the events, where calling articulation() for
// each cell would walk them again every time. Drum events whose reference names no lane are left
// out.
std::vector<ZaveSession::LaneHit> ZaveSession::selectedMeasureHits() const {
    const QString& measureID = m_core.selection.selectedMeasureID;
    std::vector<LaneHit> hits;
    for (const VTTimelineEvent& event : m_timeline.events) {
        if (event.consumer != VTTimelineConsumer::drums || event.position.measureID != measureID)
            continue;
        if (const std::optional<DrumLane> lane = sessiongrid::hitLane(event.contentReference))
            hits.push_back({*lane, event.position.tick, sessiongrid::hitArticulation(event)});
    }
    return hits;
}

int ZaveSession::hitsInside(DrumLane lane, const VTMeasureCell& cell) const {
    const QString& measureID = m_core.selection.selectedMeasureID;
    return static_cast<int>(std::count_if(m_timeline.events.begin(), m_timeline.events.end(), [&](const VTTimelineEvent& e) {
        // Both bounds are strict. For a cell from 0 to 480 a hit at 240 counts, one at 0 is the
        // cell's own, and one at 480 belongs to the next cell.
        return e.position.tick > cell.startTick && e.position.tick < cell.endTick && sessiongrid::isLaneHit(e, lane, measureID);
    }));
}

// Looks at the whole timeline, not just the selected measure. Only references of exactly three
// parts with a known role and articulation are judged; others are not counted.
int ZaveSession::unsupportedGrooveHits() const {
    int count = 0;
    for (const VTTimelineEvent& event : m_timeline.events) {
        const QStringList parts = event.contentReference.split(QLatin1Char('.'));
        if (parts.size() != 3 || parts[0] != QLatin1String("pwa-groove"))
            continue;
        const auto role = grooveroles::fromRawValue(parts[1]);
        const auto articulation = articulations::fromRawValue(parts[2]);
        if (role && articulation && !percussionvoice::groove(*role, *articulation))
            ++count;
    }
    return count;
}

void ZaveSession::paintCell(const VTMeasureCell& cell, DrumLane lane) {
    if (!documentEditable())
        return;
    // Lane and tick are stored first because setArticulation takes its target from them. They stay
    // selected even if the articulation is then refused.
    setSelectedLane(lane);
    setSelectedCellTick(static_cast<int>(cell.startTick));
    const std::optional<ZaveArticulation> current = articulation(lane, cell.startTick);
    const ZaveArticulation tool = m_rhythmArticulationTool;
    // Painting with the articulation already in the cell erases it, and any other tool replaces
    // it. This comes before the support check, so an unsupported hit can still be erased with its
    // own tool.
    if (current == tool) {
        setArticulation(std::nullopt);
        return;
    }
    if (!supports(lane, tool)) {
        const QString name = tool == ZaveArticulation::cross ? QStringLiteral("cross-stick") : articulations::rawValue(tool);
        setErrorMessage(QStringLiteral("This instrument does not support ") + name
                        + QStringLiteral(". Choose a supported articulation or another lane."));
        return;
    }
    setArticulation(tool);
}

// Writes to the selected lane and cell; an empty value erases. If the selected tick is not the
// start of a cell in the current grid, nothing happens.
void ZaveSession::setArticulation(std::optional<ZaveArticulation> value) {
    if (!documentEditable())
        return;
    const std::optional<VTWholeMeasure> grid = wholeMeasure();
    if (!grid)
        return;
    const auto cell = std::find_if(grid->cells.begin(), grid->cells.end(),
                                   [&](const VTMeasureCell& c) { return c.startTick == m_selectedCellTick; });
    if (cell == grid->cells.end())
        return;
    const QString measureID = m_core.selection.selectedMeasureID;
    const DrumLane lane = m_selectedLane;
    const QString laneKey = grooveroles::rawValue(sessiongrid::grooveRole(lane));

    // With a groove the cell is addressed by pulse and subdivision and the timeline is rebuilt
    // from it. Without one the event is changed directly, by tick.
    if (m_groove) {
        const VTMeasureCell target = *cell;
        editGroove([&](ZaveGroove& groove) {
            const auto measure = std::find_if(groove.measures.begin(), groove.measures.end(),
                                              [&](const ZaveGrooveMeasure& m) { return m.id == measureID; });
            if (measure == groove.measures.end())
                return;
            ZaveLaneCells& cells = measure->data[laneKey];
            // The cell comes from the timeline's grid and the stored rows may be shorter, so a
            // position beyond them is skipped.
            if (target.pulse < static_cast<qint64>(cells.size())
                && target.subdivision < static_cast<qint64>(cells[target.pulse].size()))
                cells[target.pulse][target.subdivision] = value;
        });
        return;
    }

    VTMusicalTimeline timeline = m_timeline;
    // The old hits go first, so a cell never holds two hits of one lane after an edit. With an
    // empty value this is the whole change.
    std::erase_if(timeline.events, [&](const VTTimelineEvent& e) {
        return e.position.tick == cell->startTick && sessiongrid::isLaneHit(e, lane, measureID);
    });
    if (value) {
        VTTimelineEvent hit;
        hit.id = common::uuids::upper(common::uuids::make());
        hit.consumer = VTTimelineConsumer::drums;
        hit.position = VTMusicalPosition{measureID, cell->startTick};
        hit.durationTicks = 0;
        // Written in the form that hitLane and hitArticulation read back; a change here has to be
        // made there too.
        hit.contentReference = QStringLiteral("pwa-groove.") + laneKey + QLatin1Char('.') + articulations::rawValue(*value);
        timeline.events.push_back(std::move(hit));
    }
    editTimelineOnly(std::move(timeline));
}

// ---- Subdivisions, swing, title and note ----

bool ZaveSession::editSubdivisions(const VTMeasure& selected,
                                   const std::function<void(std::vector<qint64>&, qint64)>& change) {
    // Gives the change function the subdivision list and the number of pulses, from the groove if
    // there is one and otherwise from a copy of the measure. In the second case a grid that is
    // refused shows an error and returns false.
    if (m_groove) {
        const QString id = selected.id;
        editGroove([&](ZaveGroove& groove) {
            for (ZaveGrooveMeasure& m : groove.measures)
                if (m.id == id) {
                    change(m.subdivisions, groove.meter.numerator);
                    break;
                }
        });
        return true;
    }
    VTMeasure measure = selected;
    change(measure.subdivisionsPerPulse, measure.meter.numerator);
    try {
        setTimeline(m_timeline.replacingEditingGrid(measure));
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return false;
    }
    return true;
}

void ZaveSession::setSubdivisions(qint64 count) {
    if (!documentEditable())
        return;
    const std::optional<VTMeasure> selected = selectedMeasure();
    if (!selected)
        return;
    // The groove's cells stay: a pulse given fewer cells keeps its later ones for later.
    const bool changed = editSubdivisions(*selected, [&](std::vector<qint64>& subdivisions, qint64 numerator) {
        // Sets every pulse alike: in 4/4 a count of 3 gives 3, 3, 3, 3. The lower bound of 0 keeps
        // a negative numerator from turning into a huge size.
        subdivisions.assign(static_cast<size_t>(std::max<qint64>(0, numerator)), count);
    });
    if (changed)
        setSelectedCellTick(0);
}

void ZaveSession::setBeatSubdivisions(qint64 count, qint64 pulse) {
    // One beat takes 2, 3 or 4 cells; other counts are ignored without a message.
    if (count < 2 || count > 4 || !documentEditable())
        return;
    const std::optional<VTMeasure> selected = selectedMeasure();
    if (!selected || pulse < 0 || pulse >= static_cast<qint64>(selected->subdivisionsPerPulse.size()))
        return;
    editSubdivisions(*selected, [&](std::vector<qint64>& subdivisions, qint64) {
        // Checked again because with a groove this is the groove's own list, whose length may
        // differ from the one tested above.
        if (pulse < static_cast<qint64>(subdivisions.size()))
            subdivisions[static_cast<size_t>(pulse)] = count;
    });
    const qint64 denominator = selected->meter.denominator > 0 ? selected->meter.denominator : 4;
    // Selects the first cell of the changed pulse. In 6/8 a pulse is an eighth of a whole note, so
    // pulse 3 starts three eighths in.
    setSelectedCellTick(static_cast<int>(pulse * (kTicksPerWholeNote / denominator)));
}

void ZaveSession::setSwing(double percent) {
    // std::clamp would let NaN through, so it is stopped here. Finite values are limited instead:
    // 80 becomes 75.
    if (!std::isfinite(percent))
        return;
    editGroove([&](ZaveGroove& groove) { groove.swingPercent = std::clamp(percent, 50.0, 75.0); });
}

// Goes through editGroove as well, so giving a title to a session without a groove converts it
// into one.
void ZaveSession::setGrooveTitle(const QString& title) {
    editGroove([&](ZaveGroove& groove) { groove.title = title; });
}

void ZaveSession::setGrooveNote(const QString& note) {
    editGroove([&](ZaveGroove& groove) { groove.note = note; });
}
