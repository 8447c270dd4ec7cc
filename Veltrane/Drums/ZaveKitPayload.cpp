/*
 * Reads a drum kit file into its inspected kit, a variation mode, decoded audio samples and
 * per-role sound shapes. Inspection comes first and its issue ends the read; the same bytes are
 * then parsed again for the parts a player needs. Optional fields fall back to defaults when
 * absent, but a present field with a wrong type, name or range is refused instead of being
 * adjusted.
 */
#include "Veltrane/Drums/ZaveKitPayload.h"

#include "Veltrane/Drums/DrumPayloadReading.h"
#include "Common/Base64.h"

#include <cmath>

namespace cj = common::json;

namespace {

using drumpayload::member;
using drumpayload::refuse;

// Ties a JSON key to the member it fills and to its accepted range, both ends included. The table
// drives the check for unknown keys as well as the reading, so a new shape field needs an entry
// here.
struct ShapeField {
    const char* key;
    double ZaveKitShape::*field;
    double lower;
    double upper;
};

constexpr ShapeField kShapeFields[] = {
    {"length", &ZaveKitShape::length, 0.05, 1}, {"tune", &ZaveKitShape::tune, -24, 24},
    {"level", &ZaveKitShape::level, 0, 1.5},    {"drive", &ZaveKitShape::drive, 0, 1},
    {"tone", &ZaveKitShape::tone, -1, 1},       {"filter", &ZaveKitShape::filter, -1, 1},
    {"reverb", &ZaveKitShape::reverb, 0, 1},
};

} // namespace

// Needs an object, which the kit parser checks before calling. Unknown keys are refused before any
// value is read, and an absent key leaves the member's default.
ZaveKitShape ZaveKitShape::parse(const cj::Value& object) {
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        const bool known = std::any_of(std::begin(kShapeFields), std::end(kShapeFields),
                                       [&](const ShapeField& f) { return key == f.key; });
        if (!known)
            refuse("An imported kit shape uses unsupported fields; original retained");
    }
    ZaveKitShape shape;
    for (const ShapeField& f : kShapeFields) {
        const cj::Value* value = member(object, f.key);
        if (!value)
            continue;
        // A non-number becomes NaN so that one test covers it. The finite check is needed because
        // NaN passes both range comparisons.
        const double x = value->is_number() ? value->get<double>() : std::nan("");
        if (!std::isfinite(x) || x < f.lower || x > f.upper)
            refuse(QStringLiteral("Unsupported kit shape value: ") + QString::fromLatin1(f.key));
        shape.*f.field = x;
    }
    return shape;
}

// The first entry is also the default for kits that name no mode, so its position matters.
const std::array<QString, 4>& ZaveKitPayload::variationModes() {
    static const std::array<QString, 4> modes{"no-immediate-repeat", "round-robin", "random", "first"};
    return modes;
}

ZaveKitPayload ZaveKitPayload::parse(const QByteArray& bytes, const QUuid& assetID) {
    ZaveKitPayload payload;
    payload.kit = ZaveDrumKit::inspect(bytes, assetID);
    if (payload.kit.issue)
        refuse(*payload.kit.issue);

    const cj::Value top = cj::parse(bytes);
    if (!top.is_object())
        refuse("Kit cannot be opened");
    // Read the same object inspection checked: the envelope's kit only when there is an
    // envelope, so samples never come from an object whose limits were not checked.
    const cj::Value* kit = &top;
    // With a contract key, the kit is the object at resource, then data. If either step is missing
    // or not an object, the top level is read.
    if (member(top, "contract"))
        if (const cj::Value* resource = member(top, "resource"); resource && resource->is_object())
            if (const cj::Value* data = member(*resource, "data"); data && data->is_object())
                kit = data;

    const cj::Value* mode = member(*kit, "variationMode");
    const cj::Value* shapes = member(*kit, "shapes");
    if ((mode && !mode->is_string()) || (shapes && !shapes->is_object()))
        refuse("Invalid kit variation or shape fields; original retained");
    payload.variation = mode ? QString::fromStdString(mode->get<std::string>()) : variationModes()[0];
    const auto& modes = variationModes();
    // Matching is exact, so a different spelling or letter case is refused.
    if (std::find(modes.begin(), modes.end(), payload.variation) == modes.end())
        refuse("Unsupported kit variation mode; original retained");

    const cj::Value* assets = member(*kit, "assets");
    if (!assets || !assets->is_array())
        refuse("Missing kit samples");
    // Each entry is checked before any is decoded, so the loop below looks up members only on
    // objects.
    for (const auto& asset : *assets)
        if (!asset.is_object())
            refuse("Missing kit samples");
    for (const auto& asset : *assets) {
        const cj::Value* data = member(asset, "data");
        // Stays empty for a missing or non-string data field as well as for failed decoding, so
        // all three end in the same refusal. The dereference below relies on refuse not returning.
        std::optional<QByteArray> audio;
        if (data && data->is_string())
            audio = common::base64::decode(QByteArray::fromStdString(data->get<std::string>()));
        if (!audio)
            refuse("Invalid embedded sample");
        payload.samples.push_back(std::move(*audio));
    }

    // A kit without shapes leaves the map empty. Otherwise each role's shape goes through the
    // strict parse above, and one bad shape refuses the whole kit.
    if (shapes)
        for (const auto& [role, value] : shapes->items()) {
            if (!value.is_object())
                refuse("Invalid kit shape");
            payload.shapes[QString::fromStdString(role)] = ZaveKitShape::parse(value);
        }
    return payload;
}
