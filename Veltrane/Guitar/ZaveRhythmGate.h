#pragma once

// The rhythmic gate: opens and closes the sustained harmony layers on a sixteen-step pattern
// (or two alternating by a two-bar chain). gain() and applies() run on the audio scheduler's
// copy and neither allocate nor lock.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/VTMixer.h"

#include <QString>

#include <optional>
#include <vector>

enum class ZaveGateTarget { drone, progression, both };

template <>
struct common::json::EnumTable<ZaveGateTarget> {
    static constexpr EnumEntry<ZaveGateTarget> entries[] = {{ZaveGateTarget::drone, "drone"},
                                                            {ZaveGateTarget::progression, "progression"},
                                                            {ZaveGateTarget::both, "both"}};
};

namespace gatetarget {
// "Drone", "Keys", "Both".
QString title(ZaveGateTarget target);
} // namespace gatetarget

struct ZaveRhythmGate {
    bool enabled = false;
    std::vector<int> pattern{1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0};
    std::optional<std::vector<int>> patternB;
    std::optional<QString> selectedPattern;
    std::optional<std::vector<QString>> patternChain;
    double attack = 18;
    double length = 100;
    ZaveGateTarget target = ZaveGateTarget::drone;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("enabled", &ZaveRhythmGate::enabled),
                          field("pattern", &ZaveRhythmGate::pattern),
                          field("patternB", &ZaveRhythmGate::patternB),
                          field("selectedPattern", &ZaveRhythmGate::selectedPattern),
                          field("patternChain", &ZaveRhythmGate::patternChain),
                          field("attack", &ZaveRhythmGate::attack),
                          field("length", &ZaveRhythmGate::length),
                          field("target", &ZaveRhythmGate::target)};
    }
    bool operator==(const ZaveRhythmGate& other) const { return common::json::equalFields(*this, other); }

    // The pattern the editor shows: B when "B" is selected (and exists), else A.
    const std::vector<int>& editingPattern() const;
    // Writing creates pattern B as a copy of A first when it is still absent.
    void setEditingPattern(const std::vector<int>& steps);

    // "A" or "B": the chain entry for a bar (negative bars count as 0).
    QString patternName(qint64 barIndex) const noexcept;
    bool applies(VTLayerKind kind) const noexcept;
    // 1 (open) or 0 (closed) at a position counted in sixteenth steps.
    double gain(double masterPhase, double stepSeconds, std::optional<qint64> barIndex) const noexcept;

    // Throws ZaveGrooveError "Invalid rhythmic gate".
    void validate() const;

    static ZaveRhythmGate fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
