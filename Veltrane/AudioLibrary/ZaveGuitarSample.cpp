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
        auto mine = notes;
        auto theirs = requested;
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        return mine == theirs;
    }
    unsigned chord = 0;
    if (chordPitchClasses) {
        for (int pc : *chordPitchClasses) {
            if (pc < 0 || pc > 11)
                return false; // never equal to the pitch classes of any notes
            chord |= 1u << pc;
        }
    } else {
        chord = pitchClassMask(notes);
    }
    return pitchClassMask(requested) == chord;
}

ZaveGuitarSample ZaveGuitarSample::fromJson(const cj::Value& v) {
    ZaveGuitarSample s;
    s.id = cj::required<QUuid>(v, "id");
    s.audioID = cj::required<QUuid>(v, "audioID");
    s.name = cj::required<QString>(v, "name");
    s.start = cj::required<double>(v, "start");
    s.end = cj::required<double>(v, "end");
    s.notes = cj::required<std::vector<int>>(v, "notes");
    s.chordPitchClasses = cj::optional<std::vector<int>>(v, "chordPitchClasses");
    s.stroke = cj::required<ZaveGuitarStroke>(v, "stroke");
    s.removedAt = cj::optional<QDateTime>(v, "removedAt");
    return s;
}

cj::Value ZaveGuitarSample::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},   {"audioID", cj::encode(audioID)}, {"name", cj::encode(name)},
                   {"start", start},         {"end", end},                     {"notes", cj::encode(notes)},
                   {"stroke", cj::encode(stroke)}};
    cj::putOptional(v, "chordPitchClasses", chordPitchClasses);
    cj::putOptional(v, "removedAt", removedAt);
    return v;
}
