/*
 * Defines the mixer's layers, their kinds and the source a layer may refer to, all as plain
 * values. Each struct lists its members once in jsonFields(), and the JSON conversion and equality
 * work from that list. Values can be filled in freely, so a mixer has to pass validate() before
 * its ids, ranges and sources can be relied on.
 */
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
    // These strings are the JSON form of the kinds; changing one breaks the reading of documents
    // that already hold it.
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

    // A new member must be added here to take part in JSON and equality, and in qHash() as well if
    // it is to affect the hash.
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("namespace", &VTSourceReference::sourceNamespace),
                          field("sourceID", &VTSourceReference::sourceID),
                          field("revisionID", &VTSourceReference::revisionID),
                          field("originalAssetKey", &VTSourceReference::originalAssetKey),
                          field("mediaType", &VTSourceReference::mediaType)};
    }
    bool operator==(const VTSourceReference& other) const { return common::json::equalFields(*this, other); }

    // Throws VTFidelityError if one of the five strings is empty; their format is not checked.
    void validate() const;

    static VTSourceReference fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

size_t qHash(const VTSourceReference& ref, size_t seed = 0);

struct VTAudioLayer {
    // Must be non-empty and unique within the mixer.
    QString id;
    VTLayerKind kind = VTLayerKind::drums;
    // Required for originalAudio and stem layers, where it must also pass its own validate().
    std::optional<VTSourceReference> original;
    // Decides whether the layer counts in the check of an original against its stems.
    bool enabled = true;
    bool muted = false;
    bool soloed = false;
    // Level and tone must both lie from 0 to 1, ends included.
    double level = 0.7;
    double tone = 0.5;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &VTAudioLayer::id),
                          field("kind", &VTAudioLayer::kind),
                          field("original", &VTAudioLayer::original),
                          field("enabled", &VTAudioLayer::enabled),
                          field("muted", &VTAudioLayer::muted),
                          field("soloed", &VTAudioLayer::soloed),
                          field("level", &VTAudioLayer::level),
                          field("tone", &VTAudioLayer::tone)};
    }
    bool operator==(const VTAudioLayer& other) const { return common::json::equalFields(*this, other); }

    static VTAudioLayer fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct VTMixer {
    // The order is part of the value: the same layers in another order make a different mixer. An
    // empty list is valid.
    std::vector<VTAudioLayer> layers;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("layers", &VTMixer::layers)};
    }
    bool operator==(const VTMixer& other) const { return common::json::equalFields(*this, other); }

    void validate() const;

    // The six layers of a new session: Drums, Click, Drone, Progression, Strum, Keyboard.
    static VTMixer defaultMixer();

    static VTMixer fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
