/*
 * Builds a built-in kit from its identifier, which must be in the table of choices. The Wood Kit
 * is joined from three resource pieces and parsed, while the other kits are rendered role by role
 * into WAV assets. Resources are read through a ResourceReader function, so a caller can pass its
 * own; the overloads without one use the compiled-in bundle. The Wood Kit then goes through
 * updatingFactorySamples, which swaps the earlier factory kick for the tight one and can also be
 * called on a kit that was not built here.
 */
#include "BatterloCore/Audio/BuiltinKits.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Audio/internal/DrumSynth.h"
#include "Common/Digest.h"

#include <QFile>

// Resources of a static library must be registered by hand; outside any namespace.
static void initBatterloResources() {
    Q_INIT_RESOURCE(BatterloCore);
}

namespace batterlo::BuiltinKits {

namespace {

// Used for comparison: updatingFactorySamples replaces a kick shape that equals this one exactly,
// so a shape with any other value is kept.
const KitShape kEarlierWoodKickShape{0.031, -0.1, 0.63, 0, -1, -1, 0};

// Digest of the kick inside the shipped Wood Kit pieces (tools/make-wood-kit).
constexpr const char* kEarlierWoodKickDigest = "bf3e3107ba8b5eb7fe9d3d018f7cf48892726979017e65a04dc503acff5cddc1";

} // namespace

const std::vector<Choice>& choices() {
    static const std::vector<Choice> table = {
        {"studio", "Dry Studio"},
        {"wood", "Wood Kit"},
        {"analog808", "Analog 808-style"},
        {"rhythm78", "Vintage Rhythm Box"},
        {"earlyDigital", "Early '80s Digital"},
    };
    return table;
}

const KitShape& woodKickShape() {
    static const KitShape shape{1, 0, 0.63, 0, 0, 0, 0};
    return shape;
}

QString earlierWoodKickDigest() {
    return QString::fromLatin1(kEarlierWoodKickDigest);
}

ResourceReader bundledResources() {
    return [](const QString& name, const QString& extension) -> std::optional<QByteArray> {
        // The static makes registration run once, on the first read through this lambda; the comma
        // expression only supplies a value to initialise it with.
        static const bool registered = (initBatterloResources(), true);
        (void)registered;
        QFile file(QStringLiteral(":/BatterloCore_BatterloCore.bundle/") + name + "." + extension);
        // A missing file is an ordinary answer that the caller judges; a file that exists but will
        // not open is an error.
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw common::UserFacingError(QStringLiteral("A built-in resource could not be read."));
        return file.readAll();
    };
}

PortableKit make(const QString& id) {
    return make(id, bundledResources());
}

PortableKit make(const QString& id, const ResourceReader& resources) {
    const Choice* choice = nullptr;
    for (const auto& c : choices()) {
        if (c.id == id) {
            choice = &c;
            break;
        }
    }
    if (!choice)
        throw KitError::invalid(QStringLiteral("Unknown built-in kit."));

    if (id == QLatin1String("wood")) {
        QByteArray bytes;
        // The pieces are slices of one file, so they must be joined in the order 0, 1, 2 before
        // the reader can parse them.
        for (int n = 0; n < 3; ++n) {
            const auto piece = resources(QStringLiteral("wood-kit-%1").arg(n), QStringLiteral("ztopart"));
            if (!piece)
                throw KitError::invalid(QStringLiteral("The built-in Wood Kit is missing."));
            bytes += *piece;
        }
        PortableKit kit = PortableKit::read(bytes);
        kit.name = choice->name;
        // Must be set before the call below, which returns a kit with any other source unchanged.
        kit.source = QStringLiteral("builtin:wood");
        kit = updatingFactorySamples(std::move(kit), resources);
        kit.shapes[QStringLiteral("kick")] = woodKickShape();
        return kit;
    }

    PortableKit kit;
    kit.name = choice->name;
    kit.source = QStringLiteral("builtin:") + id;
    for (DrumRole role : drumroles::allCases) {
        const QString raw = drumroles::rawValue(role);
        // Recipes are looked up per kit and role, as in "studio:kick". A role without a recipe of
        // its own falls back to one chosen by role alone, though its length still comes from this
        // key.
        const QString key = id + ":" + raw;
        auto layers = drumsynth::recipe(key);
        if (layers.empty())
            layers = drumsynth::auxiliaryRecipe(role);
        const SourceAudio voice{{drumsynth::renderLayers(layers, drumsynth::recipeLength(key))}, 48000};
        const QByteArray wav = voice.wav();
        // The size before push_back is the index the new asset will get: 0 for the first role, 1
        // for the second.
        kit.mapping[raw] = {qint64(kit.assets.size())};
        kit.assets.push_back(KitAsset{raw + ".wav", QStringLiteral("audio/wav"), wav});
    }
    return kit;
}

PortableKit updatingFactorySamples(PortableKit kit) {
    return updatingFactorySamples(std::move(kit), bundledResources());
}

PortableKit updatingFactorySamples(PortableKit kit, const ResourceReader& resources) {
    if (kit.source != QLatin1String("builtin:wood"))
        return kit;
    const auto kick = kit.mapping.find(QStringLiteral("kick"));
    if (kick == kit.mapping.end() || kick->second.empty())
        return kit;
    // All positions are checked before the next loop uses them as indices, because a kit passed in
    // may carry a mapping that points outside its assets.
    const auto count = qint64(kit.assets.size());
    for (qint64 position : kick->second)
        if (position < 0 || position >= count)
            return kit;
    // One kick with a different digest leaves the whole kit as it was, so a replaced or added kick
    // sample is not overwritten.
    for (qint64 position : kick->second)
        if (common::digest::sha256Hex(kit.assets[size_t(position)].data) != earlierWoodKickDigest())
            return kit;

    // Read only once the swap is certain, so a missing resource cannot fail a kit that needs no
    // update.
    const auto tight = resources(QStringLiteral("wood-kick-tight"), QStringLiteral("wav"));
    if (!tight)
        throw KitError::invalid(QStringLiteral("The Wood Kit kick sample is missing."));
    // Assets are replaced in place, which keeps every index in the mapping valid.
    for (qint64 position : kick->second)
        kit.assets[size_t(position)] =
            KitAsset{QStringLiteral("Wood-Kick-Tight.wav"), QStringLiteral("audio/wav"), *tight};
    if (auto shape = kit.shapes.find(QStringLiteral("kick")); shape != kit.shapes.end() &&
                                                               shape->second == kEarlierWoodKickShape)
        shape->second = woodKickShape();
    return kit;
}

} // namespace batterlo::BuiltinKits
