// Whole-groove changes: style generation, a new, library or shortened groove (each kept first
// as a saved setup, the only undo they have), and adding a measure.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sessiongrooves {

// Variation numbers run from 1 to this value and then start over; 0 stands for no variation asked
// for.
constexpr qint64 maximumVariation = 1000000;
constexpr qint64 maximumMeasures = 32;

QString newMeasureID() { return common::uuids::upper(common::uuids::make()); }

} // namespace sessiongrooves

void ZaveSession::generateGroove(std::optional<ZaveGrooveStyle> style, std::optional<double> detail, bool newVariation,
                                 bool backup, const std::optional<std::vector<QString>>& targetMeasureIDs) {
    // A set, so an id given twice counts once. The size comparison below relies on that.
    std::set<QString> targets;
    if (targetMeasureIDs)
        targets.insert(targetMeasureIDs->begin(), targetMeasureIDs->end());
    else
        for (const VTMeasure& m : m_timeline.measures)
            targets.insert(m.id);
    std::vector<VTMeasure> toFill;
    for (const VTMeasure& m : m_timeline.measures)
        if (targets.count(m.id))
            toFill.push_back(m);
    // An id that is not in the timeline leaves toFill shorter than targets, and the whole request
    // is dropped rather than filled in part. An empty target list does nothing either.
    if (!documentEditable() || targets.empty() || toFill.size() != targets.size())
        return;

    const ZaveGrooveStyle chosenStyle = style.value_or(m_composition.grooveStyle.value_or(ZaveGrooveStyle::straight));
    double chosenDetail = detail.value_or(m_composition.grooveDetail.value_or(45.0));
    // NaN would pass through std::clamp, so it becomes 0 first. Other values are limited, for
    // example 130 to 100.
    chosenDetail = std::isnan(chosenDetail) ? 0.0 : std::clamp(chosenDetail, 0.0, 100.0);
    qint64 variation = 0;
    // A stored 5 becomes 6, and 1000000 wraps to 1; with none stored the first is 1. Without a new
    // variation the stored one is kept only if no style was passed, so naming a style goes back to
    // 0.
    if (newVariation)
        variation = m_composition.grooveVariation ? (*m_composition.grooveVariation % sessiongrooves::maximumVariation) + 1 : 1;
    else if (!style)
        variation = m_composition.grooveVariation.value_or(0);

    // All patterns are made before the backup and before any change to the session.
    std::map<QString, ZaveGrooveMeasure> generated;
    for (const VTMeasure& m : toFill)
        generated.emplace(m.id, groovestyles::measure(chosenStyle, m.id, m.meter, chosenDetail, variation));

    // Taken after the checks and before the first change, so the setup holds the old pattern.
    if (backup)
        saveSetup(QStringLiteral("Before changing drum pattern"));

    // Only drum events of the target measures match; everything else in those measures stays.
    const auto inTarget = [&](const VTTimelineEvent& e) {
        return e.consumer == VTTimelineConsumer::drums && targets.count(e.position.measureID) > 0;
    };
    if (m_groove) {
        editGroove([&](ZaveGroove& groove) {
            for (ZaveGrooveMeasure& m : groove.measures)
                if (const auto it = generated.find(m.id); it != generated.end())
                    m = it->second;
            // Extra events are stored apart from the cells, so the old drum hits among them would
            // otherwise sound along with the new pattern.
            std::erase_if(groove.extraEvents, inTarget);
        });
    } else {
        // Without a groove each measure is converted on its own and the session stays without one.
        std::vector<VTMeasure> measures = m_timeline.measures;
        std::vector<VTTimelineEvent> converted;
        bool failed = false;
        for (const VTMeasure& m : toFill) {
            // A groove has one meter for all its measures. Using a groove of one measure each time
            // lets every measure keep its own.
            ZaveGroove single;
            single.id = common::uuids::make();
            single.title = groovestyles::name(chosenStyle);
            single.tempo = m_core.transport.tempoBPM;
            single.swingPercent = 50;
            single.meter = m.meter;
            single.measures = {generated.at(m.id)};
            try {
                VTMusicalTimeline piece = single.timeline();
                for (VTMeasure& existing : measures)
                    if (existing.id == m.id)
                        existing = piece.measures.front();
                converted.insert(converted.end(), piece.events.begin(), piece.events.end());
            } catch (const std::exception& e) {
                setErrorMessage(common::failedChangeSentence(e));
                // One failed conversion discards them all, so the timeline is not left partly
                // changed.
                failed = true;
                break;
            }
        }
        if (!failed) {
            VTMusicalTimeline timeline;
            timeline.measures = std::move(measures);
            // Events outside the target are carried over first, then the new hits are added.
            for (const VTTimelineEvent& e : m_timeline.events)
                if (!inTarget(e))
                    timeline.events.push_back(e);
            timeline.events.insert(timeline.events.end(), converted.begin(), converted.end());
            editTimelineOnly(std::move(timeline));
        }
    }

    // Remembers the values used, so a later call without a style or detail continues from them.
    editComposition([&](ZaveComposition& c) {
        c.grooveStyle = chosenStyle;
        c.grooveDetail = chosenDetail;
        c.grooveVariation = variation;
    });
    setSelectedCellTick(0);
}

// Replaces the session's groove and timeline. The timeline is built first, so a groove that cannot
// give one is refused before a backup is saved or playback stops.
void ZaveSession::installGroove(const ZaveGroove& groove, const QString& backupTitle) {
    if (!documentEditable())
        return;
    VTMusicalTimeline timeline;
    try {
        timeline = groove.timeline();
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    saveSetup(backupTitle);
    stop();

    // A workspace made only to obtain a matching core from restoredCore. Tempo and measures come
    // from the new groove; mixer, destination, keyboard and composition are those of the session.
    ZaveWorkspace workspace;
    workspace.timeline = timeline;
    workspace.selectedMeasureID = timeline.measures.front().id;
    workspace.tempoBPM = groove.tempo;
    // The loop spans the whole groove and the first measure is selected. Both need at least one
    // measure.
    workspace.loop = VTMeasureLoop{timeline.measures.front().id, timeline.measures.back().id};
    workspace.mixer = m_core.mixer;
    workspace.destination = m_core.destination;
    workspace.keyboardOctave = m_core.keyboard.octave;
    workspace.chordTonePitchClasses = m_core.keyboard.chordTonePitchClasses;
    workspace.rootPitchClass = m_core.keyboard.rootPitchClass;
    workspace.groove = groove;
    workspace.composition = m_composition;
    const std::optional<VTSessionCore> core = restoredCore(workspace);
    if (!core)
        return;
    // No composition is passed, so the current one stays as it is.
    applyRestored(groove, std::move(timeline), std::nullopt, *core);
}

void ZaveSession::newGroove(const VTMeter& meter) {
    ZaveGroove groove;
    groove.id = common::uuids::make();
    groove.title = QStringLiteral("Groove");
    groove.tempo = m_core.transport.tempoBPM;
    groove.swingPercent = 50;
    groove.meter = meter;
    groove.measures = {ZaveGrooveMeasure::blank(sessiongrooves::newMeasureID(), meter)};
    installGroove(groove, QStringLiteral("Before new %1/%2 groove").arg(meter.numerator).arg(meter.denominator));
}

void ZaveSession::useGroove(const QUuid& id) {
    const auto it = std::find_if(m_grooveLibrary.begin(), m_grooveLibrary.end(),
                                 [&](const ZaveGroove& g) { return g.id == id; });
    if (it == m_grooveLibrary.end())
        return;
    // A copy, so the groove and its title do not depend on the library list while the session is
    // replaced.
    const ZaveGroove groove = *it;
    installGroove(groove, QStringLiteral("Before opening ") + groove.title);
}

void ZaveSession::addGrooveMeasure() {
    if (!documentEditable() || static_cast<qint64>(m_timeline.measures.size()) >= sessiongrooves::maximumMeasures)
        return;
    const size_t count = m_timeline.measures.size();
    const std::optional<VTMeasureLoop>& loop = m_core.transport.loop;
    // Has to be worked out before the edit, because afterwards back() is the new measure.
    const bool loopEndsOnLast = (!loop && m_timeline.measures.empty())
                                || (loop && !m_timeline.measures.empty() && loop->lastMeasureID == m_timeline.measures.back().id);
    const QString id = sessiongrooves::newMeasureID();
    editGroove([&](ZaveGroove& groove) { groove.measures.push_back(ZaveGrooveMeasure::blank(id, groove.meter)); });
    // editGroove may have refused the change. The number of measures shows whether the new one
    // arrived, and the loop and selection are touched only then.
    if (m_timeline.measures.size() != count + 1)
        return;

    VTSessionCore core = m_core;
    // A loop that ended on the last measure grows with the groove: measures 1 to 4 become 1 to 5.
    // A loop over 1 to 2 stays.
    if (loopEndsOnLast && core.transport.loop) {
        core.transport.loop->lastMeasureID = id;
        setCore(core);
    }
    core = m_core;
    const bool found = std::any_of(m_timeline.measures.begin(), m_timeline.measures.end(),
                                   [&](const VTMeasure& m) { return m.id == id; });
    if (found) {
        core.selection.selectedMeasureID = id;
        core.selection.followsPlayback = false;
        setCore(std::move(core));
    } else {
        setCore(std::move(core));
        setErrorMessage(common::failedChangeSentence(VTFidelityError::unknownMeasure(id)));
    }
    setSelectedCellTick(0);
    schedulePersistence();
    syncAudioConfiguration();
}

void ZaveSession::removeLastGrooveMeasure() {
    // At least one measure has to remain, since installGroove reads the first and last.
    if (!documentEditable() || m_timeline.measures.size() < 2)
        return;
    ZaveGroove groove;
    try {
        groove = m_groove ? *m_groove : ZaveGroove::preserving(m_timeline, m_core.transport.tempoBPM);
    } catch (const std::exception& e) {
        setErrorMessage(common::failedChangeSentence(e));
        return;
    }
    groove.tempo = m_core.transport.tempoBPM;
    // The id is noted before pop_back, as it is needed to drop the extra events that would point
    // to a missing measure.
    const QString removed = groove.measures.back().id;
    groove.measures.pop_back();
    std::erase_if(groove.extraEvents, [&](const VTTimelineEvent& e) { return e.position.measureID == removed; });
    // Works on a local groove and installs it, rather than using editGroove, so the longer version
    // is kept as a setup. This also resets the loop to the whole groove and the selection to the
    // first measure.
    installGroove(groove, QStringLiteral("Before removing last measure"));
}
