/*
 * Decides whether a sustained layer sounds at a given moment of a sixteen-step bar, and edits,
 * checks and serialises the settings behind that. Playback picks pattern A or B from the chain by
 * bar, while editing follows the separate selected pattern.
 */
#include "Veltrane/Guitar/ZaveRhythmGate.h"

#include "Common/Json.h"
#include "Veltrane/Drums/ZaveGrooveError.h"

#include <algorithm>
#include <cmath>

namespace cj = common::json;

namespace {

bool isPatternName(const QString& s) { return s == QLatin1String("A") || s == QLatin1String("B"); }

bool selectsB(const std::optional<QString>& selected) { return selected && *selected == QLatin1String("B"); }

} // namespace

namespace gatetarget {
QString title(ZaveGateTarget target) {
    switch (target) {
    case ZaveGateTarget::drone: return QStringLiteral("Drone");
    case ZaveGateTarget::progression: return QStringLiteral("Keys");
    case ZaveGateTarget::both: return QStringLiteral("Both");
    }
    return {};
}
} // namespace gatetarget

const std::vector<int>& ZaveRhythmGate::editingPattern() const {
    return selectsB(selectedPattern) && patternB ? *patternB : pattern;
}

// Copying A before the write means that a first edit of A leaves B with the old steps.
void ZaveRhythmGate::setEditingPattern(const std::vector<int>& steps) {
    if (!patternB)
        patternB = pattern;
    if (selectsB(selectedPattern))
        patternB = steps;
    else
        pattern = steps;
}

// The chain repeats: with A, B the bar 5 gives 5 % 2 = 1, so B.
QString ZaveRhythmGate::patternName(qint64 barIndex) const noexcept {
    if (!patternChain)
        return QStringLiteral("A");
    // An empty chain never passes validation; read it as the default.
    if (patternChain->empty())
        return QStringLiteral("A");
    const qint64 bar = std::max<qint64>(barIndex, 0);
    return (*patternChain)[size_t(bar % qint64(patternChain->size()))];
}

bool ZaveRhythmGate::applies(VTLayerKind kind) const noexcept {
    if (!enabled)
        return false;
    switch (target) {
    case ZaveGateTarget::drone: return kind == VTLayerKind::drone;
    case ZaveGateTarget::progression: return kind == VTLayerKind::progression || kind == VTLayerKind::keyboard;
    case ZaveGateTarget::both:
        return kind == VTLayerKind::drone || kind == VTLayerKind::progression || kind == VTLayerKind::keyboard;
    }
    return false;
}

// Splits the position into a whole step, which picks the pattern entry, and a fraction, compared
// with the open share. A disabled gate is fully open.
double ZaveRhythmGate::gain(double masterPhase, double stepSeconds, std::optional<qint64> barIndex) const noexcept {
    if (!enabled)
        return 1;
    // The upper bound is 2^63; converting a larger value to qint64 would be undefined.
    if (!std::isfinite(masterPhase) || masterPhase < 0 || masterPhase >= 9223372036854775808.0)
        return 0;
    const double whole = std::floor(masterPhase);
    const qint64 step = qint64(whole);
    const double fraction = masterPhase - whole;
    // Without a bar index, the bar is the position divided by 16.
    const qint64 bar = barIndex ? *barIndex : qint64(std::floor(masterPhase * 0.0625));
    const bool useB = patternB && patternName(bar) == QLatin1String("B");
    const std::vector<int>& steps = useB ? *patternB : pattern;
    const size_t index = size_t(step % 16);
    // A short pattern never passes validation; its missing steps stay closed.
    if (index >= steps.size() || steps[index] != 1)
        return 0;
    double openShare = 1;
    // Length 50 gives the factor 0.54, so a step of 0.125 s stays open for 0.0675 s, a share of
    // 0.54. The 0.008 s floor keeps very short gates from vanishing, and the share is capped at a
    // full step.
    if (!(length >= 99.5)) {
        const double factor = length / 100 * 0.92 + 0.08;
        const double openSeconds = std::max(factor * std::max(stepSeconds, 0.02), 0.008);
        openShare = std::min(openSeconds / std::max(stepSeconds, 0.001), 1.0);
    }
    return fraction < openShare ? 1 : 0;
}

// Absent optional fields pass; a chain, if present, needs exactly two entries.
void ZaveRhythmGate::validate() const {
    const auto stepsOK = [](const std::vector<int>& steps) {
        return steps.size() == 16 && std::all_of(steps.begin(), steps.end(), [](int v) { return v == 0 || v == 1; });
    };
    const auto inRange = [](double v) { return std::isfinite(v) && v >= 0 && v <= 100; };
    bool ok = stepsOK(pattern) && (!patternB || stepsOK(*patternB))
        && isPatternName(selectedPattern.value_or(QStringLiteral("A")));
    if (patternChain)
        ok = ok && patternChain->size() == 2 && std::all_of(patternChain->begin(), patternChain->end(), isPatternName);
    ok = ok && inRange(attack) && inRange(length);
    if (!ok)
        throw ZaveGrooveError::invalid(QStringLiteral("Invalid rhythmic gate"));
}

ZaveRhythmGate ZaveRhythmGate::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveRhythmGate>(v); }

cj::Value ZaveRhythmGate::toJson() const { return common::json::encodeFields(*this); }
