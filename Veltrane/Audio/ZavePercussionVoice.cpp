/*
 * Translates a groove's lane and articulation into a voice and a level, and a voice into the key
 * used to look it up in a sample kit. The voice and level together select a buffer in the
 * percussion bank.
 */
#include "Veltrane/Audio/ZavePercussionVoice.h"

#include "Veltrane/Drums/ZaveGroove.h"

namespace cj = common::json;

namespace percussionvoice {

QString rawValue(ZavePercussionVoice voice) { return cj::rawValue(voice); }

std::optional<ZavePercussionVoice> fromRawValue(const QString& raw) {
    return cj::fromRawValue<ZavePercussionVoice>(raw);
}

std::optional<ZavePercussionVoice> groove(ZaveDrumRole role, ZaveArticulation articulation) noexcept {
    using A = ZaveArticulation;
    using V = ZavePercussionVoice;
    switch (articulation) {
    case A::ghost:
    case A::normal:
    case A::accent:
    // These four share a voice per lane; ghost and accent differ from normal only through gain(),
    // and a flam not at all.
    case A::flam:
        switch (role) {
        case ZaveDrumRole::cym: return V::hat;
        case ZaveDrumRole::rack: return V::rack;
        case ZaveDrumRole::floor: return V::floor;
        case ZaveDrumRole::snare: return V::snare;
        case ZaveDrumRole::kick: return V::kick;
        case ZaveDrumRole::stick: return V::cross;
        }
        return std::nullopt;
    case A::cross:
        if (role == ZaveDrumRole::snare || role == ZaveDrumRole::stick)
            return V::cross;
        return std::nullopt;
    case A::open:
        // The explicit optional gives both arms a common type, which a bare voice and nullopt
        // lack.
        return role == ZaveDrumRole::cym ? std::optional(V::openHat) : std::nullopt;
    case A::ride:
    case A::accentRide:
        return role == ZaveDrumRole::cym ? std::optional(V::ride) : std::nullopt;
    case A::crash:
    case A::accentCrash:
        return role == ZaveDrumRole::cym ? std::optional(V::crash) : std::nullopt;
    }
    return std::nullopt;
}

// Table lookups match the gain exactly, so each value returned here must also stand in
// ZavePercussionBank::gains, or the fallback finds no buffer and the hit stays silent.
double gain(ZaveArticulation articulation) noexcept {
    switch (articulation) {
    case ZaveArticulation::ghost: return 0.38;
    case ZaveArticulation::accent:
    case ZaveArticulation::accentRide:
    case ZaveArticulation::accentCrash: return 1.18;
    default: return 1.0;
    }
}

const QString& roleName(ZavePercussionVoice voice) {
    // Indexed by the enum's value, so the order must follow its declaration: openHat is 6 and
    // yields "hatOpen".
    static const std::array<QString, 11> names{
        QStringLiteral("kick"),  QStringLiteral("snare"),   QStringLiteral("hatClosed"),
        QStringLiteral("rack"),  QStringLiteral("floor"),   QStringLiteral("cross"),
        QStringLiteral("hatOpen"), QStringLiteral("ride"),  QStringLiteral("crash"),
        QStringLiteral("click"), QStringLiteral("accentedClick")};
    return names[size_t(voice)];
}

} // namespace percussionvoice
