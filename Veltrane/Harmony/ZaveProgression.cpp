/*
 * Turns a preset into concrete steps in the harmony's current key, and decides when the playback
 * latch takes new notes and whether a tried step still fits its harmony. A preset passes from
 * chords(), which gives offsets that do not depend on the key, to apply(), which adds keyPc and
 * stores each result as a step's color. The latch carries state from one call to the next, while
 * the preview check only reads.
 */
#include "Veltrane/Harmony/ZaveProgression.h"

#include "Common/UuidText.h"

namespace progressionpreset {

QString id(ZaveProgressionPreset preset) { return common::json::rawValue(preset); }

std::optional<ZaveProgressionPreset> fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZaveProgressionPreset>(raw);
}

std::vector<std::pair<int, ZaveProgressionQuality>> chords(ZaveProgressionPreset preset) {
    using Q = ZaveProgressionQuality;
    switch (preset) {
    case ZaveProgressionPreset::majorBlues:
        return {{0, Q::dominant7}, {0, Q::dominant7}, {0, Q::dominant7}, {0, Q::dominant7},
                {5, Q::dominant7}, {5, Q::dominant7}, {0, Q::dominant7}, {0, Q::dominant7},
                {7, Q::dominant7}, {5, Q::dominant7}, {0, Q::dominant7}, {7, Q::dominant7}};
    case ZaveProgressionPreset::minorBlues:
        return {{0, Q::m7}, {0, Q::m7}, {0, Q::m7}, {0, Q::m7}, {5, Q::m7},        {5, Q::m7},
                {0, Q::m7}, {0, Q::m7}, {8, Q::dominant7}, {7, Q::dominant7}, {0, Q::m7}, {7, Q::dominant7}};
    case ZaveProgressionPreset::jazz: return {{2, Q::m7}, {7, Q::dominant7}, {0, Q::maj7}, {9, Q::m7}};
    case ZaveProgressionPreset::minorJazz: return {{2, Q::halfDim}, {7, Q::dominant7}, {0, Q::m7}, {8, Q::maj7}};
    case ZaveProgressionPreset::dooWop: return {{0, Q::major}, {9, Q::minor}, {5, Q::major}, {7, Q::major}};
    case ZaveProgressionPreset::pop: return {{0, Q::major}, {7, Q::major}, {9, Q::minor}, {5, Q::major}};
    }
    // Each listed preset returns above, so only a value outside the enum gets here; apply() would
    // then store an empty progression.
    return {};
}

void apply(ZaveProgressionPreset preset, ZaveHarmony& harmony) {
    harmony.view = QStringLiteral("progression");
    // The minor presets are named here one by one, so a new minor preset must be added or it gets
    // the major palette.
    const bool minor = preset == ZaveProgressionPreset::minorBlues || preset == ZaveProgressionPreset::minorJazz;
    harmony.palette = minor ? ZaveHarmonyPalette::minor : ZaveHarmonyPalette::major;
    std::vector<ZaveProgressionStep> steps;
    for (const auto& [offset, quality] : chords(preset)) {
        const int root = vtpitch::pitchClass(offset + harmony.keyPc);
        ZaveProgressionStep step = ZaveProgressionStep::make(0);
        // A quality with no identical chord quality is stored as major. The context below still
        // carries its own suffix and its notes, worked out from its intervals.
        step.color = ZaveChord{root, progressionquality::identicalChordQuality(quality).value_or(ZaveChordQuality::major)};
        ZaveLensContext context{progressionquality::suffix(quality), {}};
        for (int i : progressionquality::intervals(quality))
            context.pcs.push_back(vtpitch::pitchClass(root + i));
        step.colorContext = context;
        step.colorAnchorKey = harmony.keyPc;
        step.colorOrigin = id(preset);
        steps.push_back(std::move(step));
    }
    harmony.progressionSteps = std::move(steps);
    // The former selection may lie past the end of the new list, so it returns to the first step.
    harmony.selectedStep = 0;
}

} // namespace progressionpreset

const std::vector<int>& ZaveProgressionLatch::resolve(const QUuid& stepID, qint64 passCycle,
                                                      std::span<const int> requested) {
    // Within one step and pass, the kept notes win over the request: if {0, 4, 7} sounds and {0,
    // 3, 7} is requested, {0, 4, 7} is returned until the id or the pass changes. An empty latch
    // takes the request at once.
    if (id && *id == stepID && cycle && *cycle == passCycle)
        return sounding;
    id = stepID;
    cycle = passCycle;
    sounding.assign(requested.begin(), requested.end());
    return sounding;
}

void ZaveProgressionLatch::reset() noexcept {
    id.reset();
    cycle.reset();
    sounding.clear();
}

bool ZaveProgressionPreview::isApplicable(const ZaveHarmony& harmony) const {
    if (harmony.view != QLatin1String("progression"))
        return false;
    if (harmony.keyPc != key || harmony.palette != palette)
        return false;
    if (harmony.progressionSteps != original)
        return false;
    // Must precede the indexing below; the sign is tested first because a negative index cast to
    // size_t would become huge.
    if (harmony.selectedStep < 0 || size_t(harmony.selectedStep) >= harmony.progressionSteps.size())
        return false;
    return harmony.progressionSteps[size_t(harmony.selectedStep)].id == replacement.id;
}
