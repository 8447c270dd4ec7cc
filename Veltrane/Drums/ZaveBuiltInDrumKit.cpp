/*
 * Names the built-in kits and chooses sample indexes hit by hit. Kit ids go through the enum table
 * in both directions, while titles are separate display text. Each pick reads the role's last
 * index, chooses under the mode and remembers the result, so successive picks for a role depend on
 * each other until the memory is cleared.
 */
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"

#include <QRandomGenerator>

namespace cj = common::json;

namespace builtinkits {

QString rawValue(ZaveBuiltInDrumKit kit) { return cj::rawValue(kit); }
std::optional<ZaveBuiltInDrumKit> fromRawValue(const QString& raw) { return cj::fromRawValue<ZaveBuiltInDrumKit>(raw); }

QString title(ZaveBuiltInDrumKit kit) {
    switch (kit) {
    case ZaveBuiltInDrumKit::dry: return QStringLiteral("Dry");
    case ZaveBuiltInDrumKit::warm: return QStringLiteral("Warm");
    case ZaveBuiltInDrumKit::synth: return QStringLiteral("Synth");
    case ZaveBuiltInDrumKit::wood: return QStringLiteral("Wood Kit");
    case ZaveBuiltInDrumKit::studio: return QStringLiteral("Dry Studio");
    case ZaveBuiltInDrumKit::analog808: return QStringLiteral("Analog 808-style");
    case ZaveBuiltInDrumKit::rhythm78: return QStringLiteral("Vintage Rhythm Box");
    case ZaveBuiltInDrumKit::earlyDigital: return QStringLiteral("Early '80s Digital");
    }
    return {};
}

} // namespace builtinkits

ZaveKitVariants::ZaveKitVariants()
    : ZaveKitVariants([](quint32 bound) { return QRandomGenerator::global()->bounded(bound); }) {}

ZaveKitVariants::ZaveKitVariants(RandomSource random) : m_random(std::move(random)) {
    m_last.reserve(16);
}

std::optional<int> ZaveKitVariants::last(const QString& role) const {
    for (const auto& [name, choice] : m_last)
        if (name == role)
            return choice;
    return std::nullopt;
}

void ZaveKitVariants::remember(const QString& role, int choice) {
    for (auto& [name, picked] : m_last) {
        if (name == role) {
            picked = choice;
            return;
        }
    }
    m_last.emplace_back(role, choice);
}

int ZaveKitVariants::pick(const QString& role, int count, const QString& mode) {
    const std::optional<int> last = this->last(role);
    int choice = 0;
    // count below 1 never reaches here from a decoded kit; treating it as 1 keeps the draw in range.
    if (count <= 1 || mode == QLatin1String("first")) {
        choice = 0;
    } else if (mode == QLatin1String("round-robin")) {
        // With 3 samples, 2 is followed by 0. The modulo also brings an index remembered from a
        // larger set back into range: 7 with 3 samples gives 2.
        choice = last ? (*last + 1) % count : 0;
    } else if (mode == QLatin1String("random") || !last) {
        choice = int(m_random(quint32(count)));
    } else {
        // Draws from one value fewer and steps over the last index: with 4 samples and last 1,
        // draws 0, 1, 2 become 0, 2, 3, so no redraw is needed.
        const int r = int(m_random(quint32(count - 1)));
        choice = r < *last ? r : r + 1;
    }
    // Stored in every mode, even for a single sample, so a change of mode continues from the index
    // used last.
    remember(role, choice);
    return choice;
}
