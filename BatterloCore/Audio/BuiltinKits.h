#pragma once

// The factory of the five built-in drum kits: the Wood Kit assembled from the library's
// resource pieces, and four kits synthesised from layer recipes at 48000 Hz.

#include "BatterloCore/Kit.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace batterlo::BuiltinKits {

struct Choice {
    QString id;
    QString name;
    bool operator==(const Choice&) const = default;
};

// "studio", "wood", "analog808", "rhythm78", "earlyDigital", in this order.
const std::vector<Choice>& choices();

// The Wood Kit's kick shape: length 1, tune 0, level 0.63, everything else 0.
const KitShape& woodKickShape();

// SHA-256 (lower-case hex) of the earlier factory kick sample of the Wood Kit.
QString earlierWoodKickDigest();

// A resource of the bundle by name and extension; none when the bundle has no such file.
using ResourceReader = std::function<std::optional<QByteArray>(const QString& name, const QString& extension)>;

// The library's own bundle "BatterloCore_BatterloCore.bundle" (compiled in).
ResourceReader bundledResources();

// The kit with that identifier (no app prefix). Throws KitError "Unknown built-in kit.",
// "The built-in Wood Kit is missing." or the kit reader's errors.
PortableKit make(const QString& id);
PortableKit make(const QString& id, const ResourceReader& resources);

// A Wood Kit whose every kick still carries the earlier factory sample gets the tight
// kick; any other kit comes back unchanged.
PortableKit updatingFactorySamples(PortableKit kit);
PortableKit updatingFactorySamples(PortableKit kit, const ResourceReader& resources);

} // namespace batterlo::BuiltinKits
