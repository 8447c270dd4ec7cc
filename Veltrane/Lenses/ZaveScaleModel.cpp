/*
 * Supplies the pitch arithmetic behind the scale lens: mode intervals, family pitch classes,
 * degree names and keyboard note sequences. Modes are derived by rotating a parent scale, so the
 * name tables and enum order must follow the parent's degree order. Results are either semitones
 * above a tonic, pitch classes, or MIDI notes, and callers must keep these apart. The guitar
 * generators take their scales from pitchClasses and their pattern labels from degree.
 */
#include "ZaveScaleModel.h"

#include <algorithm>
#include <set>

using vtpitch::pitchClass;

namespace {

const std::vector<int> majorScale{0, 2, 4, 5, 7, 9, 11};
const std::vector<int> naturalMinorScale{0, 2, 3, 5, 7, 8, 10};

// Measures the parent from the chosen degree and folds negatives up an octave, which leaves them
// at the front until sorted. Major at index 1 has base 2: {-2, 0, 2, 3, 5, 7, 9} becomes {0, 2, 3,
// 5, 7, 9, 10}, Dorian.
std::vector<int> modeOf(const std::vector<int>& parent, int modeIndex) {
    if (modeIndex < 0 || modeIndex >= int(parent.size()))
        return {};
    const int base = parent[size_t(modeIndex)];
    std::vector<int> out;
    for (int x : parent)
        out.push_back(pitchClass(x - base));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

QString scalecollection::rawValue(ZaveScaleCollection c) { return common::json::rawValue(c); }
std::optional<ZaveScaleCollection> scalecollection::fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZaveScaleCollection>(raw);
}

std::vector<int> scalecollection::steps(ZaveScaleCollection c) {
    switch (c) {
    case ZaveScaleCollection::major: return majorScale;
    case ZaveScaleCollection::melodicMinor: return {0, 2, 3, 5, 7, 9, 11};
    case ZaveScaleCollection::harmonicMinor: return {0, 2, 3, 5, 7, 8, 11};
    }
    return {};
}

// Names are listed by the parent degree on which the mode starts, matching intervals at the same
// index. The major names are the stored raw values of ZaveScaleMode, so rewording them for display
// would also change stored data.
QString scalecollection::name(ZaveScaleCollection c, int modeIndex) {
    if (modeIndex < 0 || modeIndex > 6)
        return {};
    switch (c) {
    case ZaveScaleCollection::major: return scalemode::rawValue(scalemode::allCases[size_t(modeIndex)]);
    case ZaveScaleCollection::melodicMinor: {
        static const std::array<const char*, 7> names{"Melodic minor", "Dorian ♭2",  "Lydian augmented", "Lydian dominant",
                                                      "Mixolydian ♭6", "Locrian ♮2", "Altered"};
        return QString::fromUtf8(names[size_t(modeIndex)]);
    }
    case ZaveScaleCollection::harmonicMinor: {
        static const std::array<const char*, 7> names{"Harmonic minor",    "Locrian ♮6", "Ionian ♯5",   "Dorian ♯4",
                                                      "Phrygian dominant", "Lydian ♯2",  "Ultralocrian"};
        return QString::fromUtf8(names[size_t(modeIndex)]);
    }
    }
    return {};
}

std::vector<int> scalecollection::intervals(ZaveScaleCollection c, int modeIndex) {
    return modeOf(steps(c), modeIndex);
}

QString scalemode::rawValue(ZaveScaleMode m) { return common::json::rawValue(m); }
std::optional<ZaveScaleMode> scalemode::fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZaveScaleMode>(raw);
}
// The place in allCases doubles as the degree index in majorScale, so reordering allCases would
// give modes the wrong intervals and parentDegree the wrong offset. Dorian is 1, and its
// parentDegree is 2.
int scalemode::index(ZaveScaleMode m) {
    return int(std::find(allCases.begin(), allCases.end(), m) - allCases.begin());
}
std::vector<int> scalemode::intervals(ZaveScaleMode m) { return modeOf(majorScale, index(m)); }
int scalemode::parentDegree(ZaveScaleMode m) { return majorScale[size_t(index(m))]; }

QString scalelensfamily::rawValue(ZaveScaleLensFamily f) { return common::json::rawValue(f); }
std::optional<ZaveScaleLensFamily> scalelensfamily::fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZaveScaleLensFamily>(raw);
}

// Major pentatonic leaves out the fourth and seventh, giving 0, 2, 4, 7, 9; minor leaves out the
// second and sixth, giving 0, 3, 5, 7, 10.
std::vector<int> scalelensfamily::scaleIndices(ZaveScaleLensFamily f, bool minor) {
    if (f == ZaveScaleLensFamily::pentatonic)
        return minor ? std::vector<int>{0, 2, 3, 4, 6} : std::vector<int>{0, 1, 2, 4, 5};
    return {0, 1, 2, 3, 4, 5, 6};
}

std::vector<int> scalelensfamily::pitchClasses(ZaveScaleLensFamily f, int tonic, bool minor) {
    const int t = pitchClass(tonic);
    const std::vector<int>& scale = minor ? naturalMinorScale : majorScale;
    std::vector<int> out;
    // The order follows the scale, not the numbers: A minor gives 9, 11, 0, 2, 4, 5, 7.
    for (int i : scaleIndices(f, minor))
        out.push_back(pitchClass(t + scale[size_t(i)]));
    return out;
}

QString scalelensfamily::degree(int note, int tonic, const std::optional<std::vector<int>>& pitchClasses) {
    static const std::array<const char*, 12> chromatic{"1", "♭2", "2", "♭3", "3", "4", "♯4", "5", "♭6", "6", "♭7", "7"};
    const int t = pitchClass(tonic);
    const int c = pitchClass(note - t);
    const QString chromaticName = QString::fromUtf8(chromatic[size_t(c)]);
    if (!pitchClasses)
        return chromaticName;
    std::set<int> intervalSet;
    for (int p : *pitchClasses)
        intervalSet.insert(pitchClass(p - t));
    const std::vector<int> m(intervalSet.begin(), intervalSet.end());
    // Spelling by step needs seven degrees, the tonic among them and the note in the scale.
    // Otherwise the fixed chromatic name stands, where six semitones is "♯4".
    if (m.size() != 7 || m.front() != 0 || !intervalSet.count(c))
        return chromaticName;
    const int d = int(std::find(m.begin(), m.end(), c) - m.begin());
    // The accidental is the distance from the major scale's note on the same step. Six semitones
    // is the fifth step in Locrian, 6 - 7 = -1, so "♭5"; in Lydian it is the fourth, 6 - 5 = 1, so
    // "♯4". Zero repeats the sign no times, and -2 gives a double flat.
    const int f = c - majorScale[size_t(d)];
    const QString sign = f < 0 ? QStringLiteral("♭") : QStringLiteral("♯");
    return sign.repeated(std::abs(f)) + QString::number(d + 1);
}

std::vector<int> ZaveScaleLensPosition::notes(const std::vector<int>& pitchClasses, int tonic, int position, int octave) {
    const int t = pitchClass(tonic);
    std::set<int> relative;
    for (int p : pitchClasses)
        relative.insert(pitchClass(p - t));
    const std::vector<int> degrees(relative.begin(), relative.end());
    const int n = int(degrees.size());
    // An empty scale would make the clamp bounds cross and the modulo below divide by zero.
    if (n == 0)
        return {};
    // Octave 4 puts C at MIDI 60. With the octave held to 2…6, the highest possible note is 95 +
    // 11 + 12 = 118, inside the MIDI range.
    const int base = t + 12 * (std::clamp(octave, 2, 6) + 1);
    const int start = std::clamp(position, 0, n - 1);
    std::vector<int> out;
    // Runs n + 1 times so the start degree returns an octave higher; k / n adds that octave after
    // the wrap. C major at position 1, octave 4 gives 62, 64, 65, 67, 69, 71, 72, 74.
    for (int j = 0; j <= n; ++j) {
        const int k = start + j;
        out.push_back(degrees[size_t(k % n)] + base + 12 * (k / n));
    }
    return out;
}

// Input may be unsorted or hold duplicates; without a tonic in it the result is empty. The turning
// notes are not repeated: 57, 59, 60, 62, 64 with tonic C gives 60, 62, 64, 62, 60, 59, 57, 59,
// 60.
std::vector<int> ZaveScaleLensPosition::circuit(const std::vector<int>& available, int tonic) {
    const std::set<int> unique(available.begin(), available.end());
    const std::vector<int> s(unique.begin(), unique.end());
    const int t = pitchClass(tonic);
    const auto first = std::find_if(s.begin(), s.end(), [t](int note) { return pitchClass(note) == t; });
    if (first == s.end())
        return {};
    const int i = int(first - s.begin());
    const int last = int(s.size()) - 1;
    std::vector<int> out;
    for (int k = i; k <= last; ++k) // up to the top
        out.push_back(s[size_t(k)]);
    for (int k = last - 1; k >= 0; --k) // down to the bottom
        out.push_back(s[size_t(k)]);
    // Back up to the tonic; empty when the tonic is the lowest note.
    for (int k = 1; k <= i; ++k)
        out.push_back(s[size_t(k)]);
    return out;
}

bool ZaveScaleLensPosition::isBlack(int note) {
    switch (pitchClass(note)) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}
