/*
 * Builds the starting drum timeline and the session core that refers to it. The timeline is built
 * once and shared, while core() assembles a new core on each call and passes it through
 * VTSessionCore::make(), whose checks can throw. The selection, position and loop name measures by
 * id, so those ids must match the ones in buildTimeline().
 */
#include "Veltrane/Model/ZaveFixture.h"

#include "Veltrane/Model/DrumLane.h"

namespace ZaveFixture {

namespace {

VTMusicalTimeline buildTimeline() {
    VTMusicalTimeline t;
    const VTMeter fourFour{4, 4, {1, 1, 1, 1}};
    t.measures = {{QStringLiteral("measure-1"), fourFour, {4, 4, 4, 4}},
                  {QStringLiteral("measure-2"), fourFour, {4, 4, 4, 4}},
                  {QStringLiteral("measure-3"), fourFour, {2, 3, 4, 2}}};
    // Ticks count from the start of the measure, 960 to a quarter note: kick on beats 1 and 3,
    // snare on 2 and 4, hat on each eighth.
    const std::pair<DrumLane, std::vector<qint64>> lanes[] = {
        {DrumLane::kick, {0, 1920}},
        {DrumLane::snare, {960, 2880}},
        {DrumLane::hat, {0, 480, 960, 1440, 1920, 2400, 2880, 3360}},
    };
    for (const auto& m : t.measures) {
        for (const auto& [lane, ticks] : lanes) {
            const QString name = drumlanes::rawValue(lane);
            for (qint64 tick : ticks) {
                // Measure id, lane name and tick together keep the id unique, as no lane lists a
                // tick twice.
                t.events.push_back({m.id + QLatin1Char('-') + name + QLatin1Char('-') + QString::number(tick),
                                    VTTimelineConsumer::drums,
                                    {m.id, tick},
                                    0,
                                    QStringLiteral("native-editor.drums.") + name.toLower() + QStringLiteral(".hit")});
            }
        }
    }
    return t;
}

} // namespace

const VTMusicalTimeline& timeline() {
    static const VTMusicalTimeline shared = buildTimeline();
    return shared;
}

VTSessionCore core() {
    const VTMusicalTimeline& t = timeline();
    t.validate();
    (void)t.measure(QStringLiteral("measure-1"));
    VTMeasureSelection selection{QStringLiteral("measure-1"), std::nullopt, true};
    VTTransportState transport{false, 92, {QStringLiteral("measure-1"), 0},
                               VTMeasureLoop{QStringLiteral("measure-1"), QStringLiteral("measure-3")}};
    return VTSessionCore::make(selection, transport, VTMixer::defaultMixer(), t);
}

} // namespace ZaveFixture
