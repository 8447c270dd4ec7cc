#pragma once

// The session's mixer: an ordered list of audio layers.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/VTFidelityError.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

enum class VTLayerKind { drums, click, drone, progression, strum, originalAudio, stem, keyboard };

template <>
struct common::json::EnumTable<VTLayerKind> {
    static constexpr EnumEntry<VTLayerKind> entries[] = {
        {VTLayerKind::drums, "drums"},         {VTLayerKind::click, "click"},
        {VTLayerKind::drone, "drone"},         {VTLayerKind::progression, "progression"},
        {VTLayerKind::strum, "strum"},         {VTLayerKind::originalAudio, "originalAudio"},
        {VTLayerKind::stem, "stem"},           {VTLayerKind::keyboard, "keyboard"},
    };
};

// Identity of one revision of an original audio source; opaque strings, all required.
struct VTSourceReference {
    QString sourceNamespace; // JSON key "namespace"
    QString sourceID;
    QString revisionID;
    QString originalAssetKey;
    QString mediaType;

    bool operator==(const VTSourceReference&) const = default;

    void validate() const;

    static VTSourceReference fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

size_t qHash(const VTSourceReference& ref, size_t seed = 0);

struct VTAudioLayer {
    QString id;
    VTLayerKind kind = VTLayerKind::drums;
    std::optional<VTSourceReference> original;
    bool enabled = true;
    bool muted = false;
    bool soloed = false;
    double level = 0.7;
    double tone = 0.5;

    bool operator==(const VTAudioLayer&) const = default;

    static VTAudioLayer fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct VTMixer {
    std::vector<VTAudioLayer> layers;

    bool operator==(const VTMixer&) const = default;

    void validate() const;

    // The six layers of a new session: Drums, Click, Drone, Progression, Strum, Keyboard.
    static VTMixer defaultMixer();

    static VTMixer fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
