/*
 * Builds a session core in two steps: checks that throw before anything is assembled, then plain
 * copying, so no partly filled core reaches a caller.
 */
#include "Veltrane/Model/VTSessionCore.h"

#include <cmath>

VTSessionCore VTSessionCore::make(const VTMeasureSelection& selection, const VTTransportState& transport,
                                  const VTMixer& mixer, const VTMusicalTimeline& timeline) {
    timeline.validate();
    const VTMeasure& selected = timeline.measure(selection.selectedMeasureID);
    (void)selected.wholeMeasure();
    timeline.validate(transport.position);
    // NaN fails the comparison and so is refused by the negation; isfinite() is there for positive
    // infinity, which would pass it.
    if (!(transport.tempoBPM > 0) || !std::isfinite(transport.tempoBPM))
        throw VTFidelityError::invalid(QStringLiteral("Invalid tempo"));
    if (transport.loop)
        (void)transport.loop->tickRange(timeline);
    mixer.validate();

    VTSessionCore core;
    core.destination = VTDestination::practice;
    core.activeTool.reset();
    core.selection = selection;
    core.transport = transport;
    core.mixer = mixer;
    core.keyboard = VTKeyboardState{};
    core.microphoneActive = false;
    return core;
}
