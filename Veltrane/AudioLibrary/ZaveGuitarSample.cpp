/*
 * Checks a mapping from a span of a recording to a guitar chord, and decides whether that
 * recording can stand in for requested notes. Validation compares notes with the stated chord
 * through a set, loose matching through bit masks.
 */
#include "Veltrane/AudioLibrary/ZaveGuitarSample.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Model/PitchClass.h"
#include "Veltrane/Model/RecordChecks.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <algorithm>

namespace cj = common::json;

namespace {

using recordcheck::invalid;

using vtpitch::pitchClass;

// The set of pitch classes as twelve bits, so the audio scheduler can compare chords
// without allocating.
unsigned pitchClassMask(const std::vector<int>& notes) {
    // Notes 60, 64 and 67 give bits 0, 4 and 7, so the mask is 145. Adding 72 changes nothing,
    // since it shares bit 0 with 60.
    unsigned mask = 0;
    for (int n : notes)
        mask |= 1u << pitchClass(n);
    return mask;
}

} // namespace

void ZaveGuitarSample::validate(const std::vector<ZaveAudioItem>& items) const {
    const ZaveAudioItem* item = nullptr;
    for (const auto& i : items)
        if (i.id == audioID) {
            item = &i;
            break;
        }
    if (!item || !item->info)
        invalid("Invalid guitar recording mapping or missing original");
    const double length = item->info->length();
    if (common::text::trimmed(name).isEmpty() || common::text::characterCount(name) > maximumNameCharacters)
        invalid("Invalid guitar recording mapping or missing original");
    if (notes.empty() || notes.size() > 8)
        invalid("Invalid guitar recording mapping or missing original");
    for (int n : notes)
        if (n < 0 || n > 127)
            invalid("Invalid guitar recording mapping or missing original");
    // The negated form also refuses a NaN span. Reversed bounds give a negative span that passes
    // here and is caught by the next check.
    if (!(end - start <= maximumSpan))
        invalid("Invalid guitar recording mapping or missing original");
    if (!zaveAudioSpanFits(start, end, length))
        invalid("Invalid audio region");
    if (!chordPitchClasses)
        return;
    const auto& chord = *chordPitchClasses;
    const std::set<int> chordSet(chord.begin(), chord.end());
    bool fits = !chord.empty() && chord.size() <= 8 && chordSet.size() == chord.size()
        && std::all_of(chord.begin(), chord.end(), [](int pc) { return pc >= 0 && pc <= 11; });
    // The chord may name more than was played: notes 60, 64, 67 fit the chord 0, 4, 7, 10, but not
    // the chord 0, 4.
    for (int n : notes)
        fits = fits && chordSet.count(pitchClass(n)) == 1;
    if (!fits)
        invalid("The recorded notes do not belong to the mapped chord");
}

bool ZaveGuitarSample::matches(const std::vector<int>& requested, bool up, bool exactVoicing) const {
    if (removedAt)
        return false;
    if ((stroke == ZaveGuitarStroke::down && up) || (stroke == ZaveGuitarStroke::up && !up))
        return false;
    if (exactVoicing) {
        // Sorted copies make order irrelevant but keep octaves and repeats: 60, 64 matches neither
        // 60, 60, 64 nor 64, 72.
        auto mine = notes;
        auto theirs = requested;
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        return mine == theirs;
    }
    // A stated chord replaces the played notes: a sample stating 0, 4, 7, 10 answers a request for
    // those four classes, not one for 0, 4, 7 alone.
    unsigned chord = 0;
    if (chordPitchClasses) {
        for (int pc : *chordPitchClasses) {
            // The bound also keeps the shift below defined, as a negative count would not be.
            if (pc < 0 || pc > 11)
                return false; // never equal to the pitch classes of any notes
            chord |= 1u << pc;
        }
    } else {
        chord = pitchClassMask(notes);
    }
    return pitchClassMask(requested) == chord;
}

ZaveGuitarSample ZaveGuitarSample::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveGuitarSample>(v); }

common::json::Value ZaveGuitarSample::toJson() const { return common::json::encodeFields(*this); }
