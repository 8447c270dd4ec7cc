/*
 * Checks, compares and converts the mixer's layers. VTMixer::validate() throws at the first broken
 * rule, going from identities to each layer's values and source, and last to conflicts between
 * layers. The JSON functions delegate to the shared field helpers and do not call validate()
 * themselves.
 */
#include "Veltrane/Model/VTMixer.h"
#include "Common/Json.h"

#include <cmath>
#include <set>

namespace cj = common::json;

namespace {
using vtfidelity::invalid;

// Both ends are allowed; NaN and the infinities fail.
bool inUnitRange(double x) { return std::isfinite(x) && x >= 0.0 && x <= 1.0; }
} // namespace

void VTSourceReference::validate() const {
    if (sourceNamespace.isEmpty() || sourceID.isEmpty() || revisionID.isEmpty() || originalAssetKey.isEmpty()
        || mediaType.isEmpty())
        invalid("Incomplete original source identity");
}

VTSourceReference VTSourceReference::fromJson(const cj::Value& v) { return common::json::decodeFields<VTSourceReference>(v); }

cj::Value VTSourceReference::toJson() const { return common::json::encodeFields(*this); }

size_t qHash(const VTSourceReference& ref, size_t seed) {
    // Hashes the five fields that equality covers, as equal references must give equal hashes.
    return qHashMulti(seed, ref.sourceNamespace, ref.sourceID, ref.revisionID, ref.originalAssetKey, ref.mediaType);
}

VTAudioLayer VTAudioLayer::fromJson(const cj::Value& v) { return common::json::decodeFields<VTAudioLayer>(v); }

cj::Value VTAudioLayer::toJson() const { return common::json::encodeFields(*this); }

void VTMixer::validate() const {
    // Runs before the check for empty ids, so two layers without an id are reported as duplicates.
    std::set<QString> ids;
    for (const auto& layer : layers)
        if (!ids.insert(layer.id).second)
            invalid("Duplicate channel identity");
    if (layers.empty())
        return;
    for (const auto& layer : layers) {
        if (layer.id.isEmpty())
            invalid("Missing channel identity");
        if (!inUnitRange(layer.level))
            invalid("Invalid level");
        if (!inUnitRange(layer.tone))
            invalid("Invalid tone");
        // These two kinds play existing material and need a complete source. For other kinds
        // `original` may be set or absent and is not looked at.
        if (layer.kind == VTLayerKind::originalAudio || layer.kind == VTLayerKind::stem) {
            if (!layer.original)
                invalid("Missing source");
            layer.original->validate();
        }
    }
    // An enabled original and an enabled stem of the same source may not coexist. Disabling either
    // one resolves the clash; muting does not, because `muted` is not consulted.
    for (const auto& a : layers) {
        if (!a.enabled || a.kind != VTLayerKind::originalAudio)
            continue;
        for (const auto& b : layers)
            if (b.enabled && b.kind == VTLayerKind::stem && a.original == b.original)
                invalid("Choose original reference or its stem mix");
    }
}

VTMixer VTMixer::defaultMixer() {
    // Level and tone keep the struct's defaults, 0.7 and 0.5.
    auto layer = [](const char* id, VTLayerKind kind, bool enabled) {
        VTAudioLayer l;
        l.id = QString::fromUtf8(id);
        l.kind = kind;
        l.enabled = enabled;
        return l;
    };
    return {{layer("Drums", VTLayerKind::drums, true), layer("Click", VTLayerKind::click, true),
             layer("Drone", VTLayerKind::drone, false), layer("Progression", VTLayerKind::progression, true),
             layer("Strum", VTLayerKind::strum, false), layer("Keyboard", VTLayerKind::keyboard, true)}};
}

VTMixer VTMixer::fromJson(const cj::Value& v) { return common::json::decodeFields<VTMixer>(v); }

cj::Value VTMixer::toJson() const { return common::json::encodeFields(*this); }
