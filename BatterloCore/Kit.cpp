/*
 * Reads, checks and writes portable drum kits, and picks which sample variant a role plays next.
 * Reading has two stages: the fromJson functions demand the right keys and types, then validate
 * checks the values, so a kit taken straight from fromJson is still unchecked. PortableKit::read
 * joins both stages for a bare kit and for one inside a hand-off envelope, and encoded runs the
 * same checks before writing. The picker works on a kit's mapping and remembers its last choice
 * per role between calls.
 */
#include "BatterloCore/Kit.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Common/Clock.h"
#include "Common/Dates.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace batterlo {

namespace json = common::json;

namespace {

// Kit files write a whole number without a fraction ("length": 1); the JSON writer keeps
// doubles as doubles, so whole values go out as integers.
json::Value number(double d) {
    // The finite and size tests must come before the cast, because converting a double outside the
    // 64-bit range is undefined; the bound lies a little below 2^63. So 1.0 is written as 1, while
    // 0.5 stays a double.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e18)
        return std::int64_t(d);
    return d;
}

// Written as two positive comparisons because a NaN makes both false and so counts as outside; a
// negated test such as !(x < lo) would let it in.
bool within(double x, double lo, double hi) { return x >= lo && x <= hi; }

QByteArray decodeBase64(const json::Value& object, const char* key) {
    const std::string text = json::required<std::string>(object, key);
    auto data = common::base64::decode(QByteArray(text.data(), qsizetype(text.size())));
    if (!data)
        json::fail(std::string(key) + ": invalid Base64");
    return *data;
}

} // namespace

// ---- KitShape ----

bool KitShape::isInRange() const {
    return within(length, 0.001, 1) && within(tune, -24, 24) && within(level, 0, 1.5) && within(drive, 0, 1) &&
           within(tone, -1, 1) && within(filter, -1, 1) && within(reverb, 0, 1);
}

KitShape KitShape::fromJson(const json::Value& v) {
    KitShape s;
    s.length = json::required<double>(v, "length");
    s.tune = json::required<double>(v, "tune");
    s.level = json::required<double>(v, "level");
    s.drive = json::required<double>(v, "drive");
    s.tone = json::required<double>(v, "tone");
    s.filter = json::required<double>(v, "filter");
    s.reverb = json::required<double>(v, "reverb");
    return s;
}

json::Value KitShape::toJson() const {
    json::Value v = json::Value::object();
    v["length"] = number(length);
    v["tune"] = number(tune);
    v["level"] = number(level);
    v["drive"] = number(drive);
    v["tone"] = number(tone);
    v["filter"] = number(filter);
    v["reverb"] = number(reverb);
    return v;
}

// ---- KitAsset ----

KitAsset KitAsset::fromJson(const json::Value& v) {
    KitAsset a;
    a.name = json::required<QString>(v, "name");
    a.type = json::required<QString>(v, "type");
    a.data = decodeBase64(v, "data");
    return a;
}

json::Value KitAsset::toJson() const {
    json::Value v = json::Value::object();
    v["name"] = json::encode(name);
    v["type"] = json::encode(type);
    v["data"] = common::base64::encode(data).toStdString();
    return v;
}

// ---- PortableKit ----

PortableKit::PortableKit() : createdAt(double(common::Clock::shared().now().toMSecsSinceEpoch())) {}

// The first broken rule ends the check, so the order decides which sentence the user sees. Format,
// version and engine come first, so a kit of another kind is reported as such and not by some
// detail inside it.
void PortableKit::validate() const {
    if (format != QLatin1String(kFormat) || version != 3 || !portable)
        throw KitError::invalid(QStringLiteral("This beta reads portable Zto v3 kits."));
    if (shapeEngine != QLatin1String(kShapeEngine))
        throw KitError::invalid(QStringLiteral("Unsupported kit shaping engine."));
    if (variationMode != QLatin1String(kVariationMode))
        throw KitError::invalid(QStringLiteral("Unsupported sample variation mode."));
    // Converted to a signed count so that a negative position compares correctly. With three
    // assets, positions 0 to 2 pass and 3 or -1 fails. An empty position list also passes, and the
    // picker then finds no variant for that role.
    const qint64 assetCount = qint64(assets.size());
    for (const auto& [role, positions] : mapping) {
        const bool known = drumroles::fromRawValue(role).has_value();
        const bool inRange = std::all_of(positions.begin(), positions.end(),
                                         [&](qint64 p) { return p >= 0 && p < assetCount; });
        if (!known || !inRange)
            throw KitError::invalid(QStringLiteral("The kit has an invalid role or sample reference."));
    }
    for (const auto& [key, shape] : shapes)
        if (!shape.isInRange())
            throw KitError::invalid(QStringLiteral("Invalid Shape Kit settings."));
    for (const auto& asset : assets)
        if (asset.data.isEmpty())
            throw KitError::invalid(QStringLiteral("An audio asset is empty."));
}

QByteArray PortableKit::encoded() const {
    // Throws before anything is written, so a kit that breaks a rule yields no bytes that read
    // would later refuse.
    validate();
    return json::writeBytes(toJson(), {.pretty = false, .escapeSlashes = true});
}

PortableKit PortableKit::fromJson(const json::Value& v) {
    // Starts from the defaults, but each field is overwritten below or the read fails, so no
    // default, not even the creation time, reaches the result.
    PortableKit k;
    k.format = json::required<QString>(v, "format");
    k.version = json::required<qint64>(v, "version");
    k.portable = json::required<bool>(v, "portable");
    k.name = json::required<QString>(v, "name");
    k.sourceFormat = json::required<QString>(v, "sourceFormat");
    const json::Value& mapping = json::requireKey(v, "mapping");
    json::requireObject(mapping);
    k.mapping.clear();
    for (auto it = mapping.begin(); it != mapping.end(); ++it)
        k.mapping[QString::fromStdString(it.key())] = json::required<std::vector<qint64>>(mapping, it.key());
    k.variationMode = json::required<QString>(v, "variationMode");
    k.source = json::required<QString>(v, "source");
    k.createdAt = json::required<double>(v, "createdAt");
    k.shapeEngine = json::required<QString>(v, "shapeEngine");
    const json::Value& shapes = json::requireKey(v, "shapes");
    json::requireObject(shapes);
    k.shapes.clear();
    for (auto it = shapes.begin(); it != shapes.end(); ++it)
        k.shapes[QString::fromStdString(it.key())] = json::required<KitShape>(shapes, it.key());
    k.assets = json::required<std::vector<KitAsset>>(v, "assets");
    return k;
}

json::Value PortableKit::toJson() const {
    json::Value v = json::Value::object();
    v["format"] = json::encode(format);
    v["version"] = version;
    v["portable"] = portable;
    v["name"] = json::encode(name);
    v["sourceFormat"] = json::encode(sourceFormat);
    json::Value map = json::Value::object();
    for (const auto& [role, positions] : mapping)
        map[role.toStdString()] = json::encode(positions);
    v["mapping"] = std::move(map);
    v["variationMode"] = json::encode(variationMode);
    v["source"] = json::encode(source);
    // Goes through number so that a whole count of milliseconds is written as an integer; a
    // fractional one keeps its fraction.
    v["createdAt"] = number(createdAt);
    v["shapeEngine"] = json::encode(shapeEngine);
    json::Value shapeMap = json::Value::object();
    for (const auto& [key, shape] : shapes)
        shapeMap[key.toStdString()] = shape.toJson();
    v["shapes"] = std::move(shapeMap);
    v["assets"] = json::encode(assets);
    return v;
}

// Tries the envelope first and falls back to a bare kit. Only a decoding error leads to the
// fallback; an envelope that decodes but has the wrong contract, kind or format is refused
// outright.
PortableKit PortableKit::read(const QByteArray& bytes) {
    std::optional<KitHandoff> envelope;
    try {
        envelope = KitHandoff::fromJson(json::parse(bytes));
    } catch (const common::DecodingError&) {
        // Not an envelope: the bytes may still be a bare kit, whose error is the one reported.
    }
    PortableKit candidate;
    if (envelope) {
        // The envelope repeats the kit's format beside the kit, and the two must agree. The source
        // and target names are not compared with anything.
        if (envelope->contract != QLatin1String("zto-zave-handoff-v1") || envelope->kind != QLatin1String("drum-kit") ||
            envelope->resource.format != envelope->resource.data.format)
            throw KitError::invalid(QStringLiteral("Unsupported zave handoff."));
        candidate = std::move(envelope->resource.data);
    } else {
        candidate = PortableKit::fromJson(json::parse(bytes));
    }
    // Both paths meet here, so no kit is returned without passing the rules.
    candidate.validate();
    return candidate;
}

// ---- KitHandoff ----

KitHandoff::KitHandoff() : KitHandoff(PortableKit()) {}

// The outer format is copied from the same kit that is wrapped, which keeps the two equal as read
// requires.
KitHandoff::KitHandoff(const PortableKit& kit)
    : createdAt(common::dates::formatISO8601(common::Clock::shared().now())), resource{kit.format, kit} {}

KitHandoff::Resource KitHandoff::Resource::fromJson(const json::Value& v) {
    return {json::required<QString>(v, "format"), json::required<PortableKit>(v, "data")};
}

json::Value KitHandoff::Resource::toJson() const {
    json::Value v = json::Value::object();
    v["format"] = json::encode(format);
    v["data"] = data.toJson();
    return v;
}

KitHandoff KitHandoff::fromJson(const json::Value& v) {
    KitHandoff h;
    h.contract = json::required<QString>(v, "contract");
    h.kind = json::required<QString>(v, "kind");
    h.sourceZave = json::required<QString>(v, "sourceZave");
    h.targetZave = json::required<QString>(v, "targetZave");
    h.createdAt = json::required<QString>(v, "createdAt");
    h.resource = json::required<Resource>(v, "resource");
    return h;
}

json::Value KitHandoff::toJson() const {
    json::Value v = json::Value::object();
    v["contract"] = json::encode(contract);
    v["kind"] = json::encode(kind);
    v["sourceZave"] = json::encode(sourceZave);
    v["targetZave"] = json::encode(targetZave);
    v["createdAt"] = json::encode(createdAt);
    v["resource"] = resource.toJson();
    return v;
}

// ---- VariantPicker ----

VariantPicker::VariantPicker() : VariantPicker([] { return QRandomGenerator::system()->generate64(); }) {}

// The source must hold a callable: an empty std::function throws when the first draw is made.
VariantPicker::VariantPicker(RandomSource random) : m_random(std::move(random)) {}

// Removes the role's previous choice and the excluded position from its variants, then draws
// evenly from what remains. A return without a choice leaves the memory as it was.
std::optional<qint64> VariantPicker::next(DrumRole role, const PortableKit& kit, std::optional<qint64> excluding) {
    const QString key = drumroles::rawValue(role);
    const auto found = kit.mapping.find(key);
    if (found == kit.mapping.end() || found->second.empty())
        return std::nullopt;
    // The set drops repeated positions, so 2, 2, 5 gives 2 and 5 equal odds, and 4, 4 counts as a
    // single variant. It also sorts them, so their order in the mapping has no effect on the pick.
    const std::set<qint64> distinct(found->second.begin(), found->second.end());
    qint64 chosen;
    // A lone variant is returned even if it was played last or is excluded; otherwise a role with
    // one sample would fall silent after its first hit.
    if (distinct.size() == 1) {
        chosen = *distinct.begin();
    } else {
        std::vector<qint64> remaining;
        const auto previous = m_previous.find(key);
        for (qint64 p : distinct) {
            if (previous != m_previous.end() && previous->second == p)
                continue;
            if (excluding && *excluding == p)
                continue;
            remaining.push_back(p);
        }
        // Possible with two variants: if 0 was played last and 1 is excluded, nothing is left. The
        // check also protects the size minus one below, which would wrap around on an empty list.
        if (remaining.empty())
            return std::nullopt;
        // The standard distribution needs a generator type with result_type, min and max, which
        // std::function does not offer. This adapter only borrows the member source for the length
        // of the call.
        struct Source {
            using result_type = std::uint64_t;
            RandomSource* random;
            static constexpr result_type min() { return 0; }
            static constexpr result_type max() { return ~result_type(0); }
            result_type operator()() { return (*random)(); }
        } source{&m_random};
        chosen = remaining[std::uniform_int_distribution<size_t>(0, remaining.size() - 1)(source)];
    }
    // Recorded for the lone variant too, so if the role later has more variants, the next pick
    // still avoids a repeat.
    m_previous[key] = chosen;
    return chosen;
}

} // namespace batterlo
