/*
 * Translates the chord and arpeggio qualities into stored names and semitone offsets, and checks
 * and serialises the small harmony records. Interval lists are the common ground:
 * identicalChordQuality compares them to find out whether a progression quality can be held as a
 * plain chord quality. When it cannot, callers keep the suffix and tones in a ZaveLensContext,
 * whose limits validate enforces. Nothing here holds state, so the functions can be called in any
 * order.
 */
#include "Veltrane/Harmony/ZaveHarmonyTypes.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Harmony/HarmonyInvalid.h"

#include <set>

namespace cj = common::json;

namespace progressionquality {

QString rawValue(ZaveProgressionQuality q) { return cj::rawValue(q); }
std::optional<ZaveProgressionQuality> fromRawValue(const QString& raw) {
    return cj::fromRawValue<ZaveProgressionQuality>(raw);
}

// The order within each list is significant, because identicalChordQuality compares element by
// element: sorting add9 from 0, 4, 7, 2 to 0, 2, 4, 7 could change what it matches.
std::vector<int> intervals(ZaveProgressionQuality q) {
    using Q = ZaveProgressionQuality;
    switch (q) {
    case Q::major: return {0, 4, 7};
    case Q::minor: return {0, 3, 7};
    case Q::maj7: return {0, 4, 7, 11};
    case Q::m7: return {0, 3, 7, 10};
    case Q::dominant7: return {0, 4, 7, 10};
    case Q::sus2: return {0, 2, 7};
    case Q::sus4: return {0, 5, 7};
    case Q::add9: return {0, 4, 7, 2};
    case Q::minorAdd9: return {0, 3, 7, 2};
    case Q::sixth: return {0, 4, 7, 9};
    case Q::minorSixth: return {0, 3, 7, 9};
    case Q::sixNine: return {0, 4, 7, 9, 2};
    case Q::maj9: return {0, 4, 7, 11, 2};
    case Q::minor9: return {0, 3, 7, 10, 2};
    case Q::ninth: return {0, 4, 7, 10, 2};
    case Q::eleventh: return {0, 3, 7, 10, 2, 5};
    case Q::thirteen: return {0, 4, 7, 10, 2, 9};
    case Q::diminished: return {0, 3, 6};
    case Q::halfDim: return {0, 3, 6, 10};
    case Q::diminished7: return {0, 3, 6, 9};
    }
    return {};
}

QString suffix(ZaveProgressionQuality q) {
    // Major and minor are stored as whole words, which would not read as chord symbols after a
    // root name: C would become CMajor.
    if (q == ZaveProgressionQuality::major)
        return {};
    if (q == ZaveProgressionQuality::minor)
        return QStringLiteral("m");
    return rawValue(q);
}

// A nullopt result tells independentStep to keep the suffix and tones in a context.
std::optional<ZaveChordQuality> identicalChordQuality(ZaveProgressionQuality q) {
    const auto wanted = intervals(q);
    for (auto cq : chordquality::allCases)
        if (chordquality::intervals(cq) == wanted)
            return cq;
    return std::nullopt;
}

} // namespace progressionquality

namespace arpeggio {

QString rawValue(ZaveArpeggio a) { return cj::rawValue(a); }
std::optional<ZaveArpeggio> fromRawValue(const QString& raw) { return cj::fromRawValue<ZaveArpeggio>(raw); }

// Offsets are semitones above the root, so a caller adds its own root and wraps: minor7 on root 9
// gives 9, 0, 4, 7.
std::vector<int> intervals(ZaveArpeggio a) {
    switch (a) {
    case ZaveArpeggio::major: return {0, 4, 7};
    case ZaveArpeggio::minor: return {0, 3, 7};
    case ZaveArpeggio::diminished: return {0, 3, 6};
    case ZaveArpeggio::augmented: return {0, 4, 8};
    case ZaveArpeggio::maj7: return {0, 4, 7, 11};
    case ZaveArpeggio::dominant7: return {0, 4, 7, 10};
    case ZaveArpeggio::minor7: return {0, 3, 7, 10};
    case ZaveArpeggio::halfDim: return {0, 3, 6, 10};
    }
    return {};
}

} // namespace arpeggio

void ZaveLensContext::validate() const {
    // Together these checks demand one to twelve distinct tones, each from 0 to 11. Twelve is the
    // most that can be distinct in that range.
    if (pcs.empty() || pcs.size() > 12)
        harmonyInvalid("Invalid lens chord tones");
    if (std::set<int>(pcs.begin(), pcs.end()).size() != pcs.size())
        harmonyInvalid("Invalid lens chord tones");
    for (int p : pcs)
        if (p < 0 || p > 11)
            harmonyInvalid("Invalid lens chord tones");
    if (common::text::characterCount(suffix) > 40)
        harmonyInvalid("Invalid lens chord tones");
}

ZaveLensContext ZaveLensContext::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveLensContext>(v); }

cj::Value ZaveLensContext::toJson() const { return common::json::encodeFields(*this); }

ZaveEarPractice ZaveEarPractice::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveEarPractice>(v); }

cj::Value ZaveEarPractice::toJson() const { return common::json::encodeFields(*this); }
