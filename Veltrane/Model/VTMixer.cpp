#include "Veltrane/Model/VTMixer.h"
#include "Common/Json.h"

#include <cmath>
#include <set>

namespace cj = common::json;

namespace {
using vtfidelity::invalid;

bool inUnitRange(double x) { return std::isfinite(x) && x >= 0.0 && x <= 1.0; }
} // namespace

void VTSourceReference::validate() const {
    if (sourceNamespace.isEmpty() || sourceID.isEmpty() || revisionID.isEmpty() || originalAssetKey.isEmpty()
        || mediaType.isEmpty())
        invalid("Incomplete original source identity");
}

VTSourceReference VTSourceReference::fromJson(const cj::Value& v) {
    return {cj::required<QString>(v, "namespace"), cj::required<QString>(v, "sourceID"),
            cj::required<QString>(v, "revisionID"), cj::required<QString>(v, "originalAssetKey"),
            cj::required<QString>(v, "mediaType")};
}

cj::Value VTSourceReference::toJson() const {
    return {{"namespace", sourceNamespace.toStdString()},
            {"sourceID", sourceID.toStdString()},
            {"revisionID", revisionID.toStdString()},
            {"originalAssetKey", originalAssetKey.toStdString()},
            {"mediaType", mediaType.toStdString()}};
}

size_t qHash(const VTSourceReference& ref, size_t seed) {
    return qHashMulti(seed, ref.sourceNamespace, ref.sourceID, ref.revisionID, ref.originalAssetKey, ref.mediaType);
}

VTAudioLayer VTAudioLayer::fromJson(const cj::Value& v) {
    VTAudioLayer layer;
    layer.id = cj::required<QString>(v, "id");
    layer.kind = cj::required<VTLayerKind>(v, "kind");
    layer.original = cj::optional<VTSourceReference>(v, "original");
    layer.enabled = cj::required<bool>(v, "enabled");
    layer.muted = cj::required<bool>(v, "muted");
    layer.soloed = cj::required<bool>(v, "soloed");
    layer.level = cj::required<double>(v, "level");
    layer.tone = cj::required<double>(v, "tone");
    return layer;
}

cj::Value VTAudioLayer::toJson() const {
    cj::Value v = {{"id", id.toStdString()}, {"kind", cj::encode(kind)}, {"enabled", enabled},
                   {"muted", muted},         {"soloed", soloed},         {"level", level},
                   {"tone", tone}};
    cj::putOptional(v, "original", original);
    return v;
}

void VTMixer::validate() const {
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
        if (layer.kind == VTLayerKind::originalAudio || layer.kind == VTLayerKind::stem) {
            if (!layer.original)
                invalid("Missing source");
            layer.original->validate();
        }
    }
    for (const auto& a : layers) {
        if (!a.enabled || a.kind != VTLayerKind::originalAudio)
            continue;
        for (const auto& b : layers)
            if (b.enabled && b.kind == VTLayerKind::stem && a.original == b.original)
                invalid("Choose original reference or its stem mix");
    }
}

VTMixer VTMixer::defaultMixer() {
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

VTMixer VTMixer::fromJson(const cj::Value& v) { return {cj::required<std::vector<VTAudioLayer>>(v, "layers")}; }

cj::Value VTMixer::toJson() const { return {{"layers", cj::encode(layers)}}; }
