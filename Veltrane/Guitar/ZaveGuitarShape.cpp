/*
 * Turns a root and a set of pitch classes into an ordered list of six-string grips, and describes
 * one grip by its notes, missing degrees, label and diagram start. Table rows are stored at a home
 * root and moved along the neck by the distance to the wanted root. The search pools the moved
 * rows, keeps those sounding the right degrees, sorts them, mutes awkward strings and appends the
 * open G forms. Results are cached behind a mutex by root and pitch-class set, so the search must
 * depend on nothing else. Some rules select grips by exact name, so renaming a row can change
 * results.
 */
#include "ZaveGuitarShape.h"

#include "Veltrane/Model/PitchClass.h"
#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {

using vtpitch::pitchClass;

// The frets are written for homeRoot, a pitch class with C as 0. A chord on another root adds the
// upward distance to each played string: the E-shape (home 4) for G (7) moves by 3 and becomes 3 5
// 5 4 3 3.
struct FamilyRow {
    ZaveChordQuality quality;
    const char* name;
    int homeRoot;
    std::array<int, 6> frets;
};

// Family grips per quality, in playing order within each quality.
const FamilyRow familyRows[] = {
    {ZaveChordQuality::major, "E-shape", 4, {0, 2, 2, 1, 0, 0}},
    {ZaveChordQuality::major, "A-shape", 9, {-1, 0, 2, 2, 2, 0}},
    {ZaveChordQuality::major, "D-shape", 2, {-1, -1, 0, 2, 3, 2}},
    {ZaveChordQuality::major, "C-shape", 0, {-1, 3, 2, 0, 1, 0}},
    {ZaveChordQuality::minor, "Em-shape", 4, {0, 2, 2, 0, 0, 0}},
    {ZaveChordQuality::minor, "Am-shape", 9, {-1, 0, 2, 2, 1, 0}},
    {ZaveChordQuality::minor, "Dm-shape", 2, {-1, -1, 0, 2, 3, 1}},
    {ZaveChordQuality::dominant7, "E7-shape", 4, {0, 2, 0, 1, 0, 0}},
    {ZaveChordQuality::dominant7, "A7-shape", 9, {-1, 0, 2, 0, 2, 0}},
    {ZaveChordQuality::dominant7, "D7-shape", 2, {-1, -1, 0, 2, 1, 2}},
    {ZaveChordQuality::dominant7, "C7-shape", 0, {-1, 3, 2, 3, 1, 0}},
    {ZaveChordQuality::maj7, "Emaj7-shape", 4, {0, 2, 1, 1, 0, 0}},
    {ZaveChordQuality::maj7, "Amaj7-shape", 9, {-1, 0, 2, 1, 2, 0}},
    {ZaveChordQuality::maj7, "Dmaj7-shape", 2, {-1, -1, 0, 2, 2, 2}},
    {ZaveChordQuality::maj7, "Cmaj7-shape", 0, {-1, 3, 2, 0, 0, 0}},
    {ZaveChordQuality::m7, "Em7-shape", 4, {0, 2, 0, 0, 0, 0}},
    {ZaveChordQuality::m7, "Am7-shape", 9, {-1, 0, 2, 0, 1, 0}},
    {ZaveChordQuality::m7, "Dm7-shape", 2, {-1, -1, 0, 2, 1, 1}},
    {ZaveChordQuality::dim, "D diminished shape", 2, {-1, -1, 0, 1, 3, 1}},
    {ZaveChordQuality::dim, "6th-string diminished shape", 7, {3, 4, 5, 3, -1, -1}},
    {ZaveChordQuality::dim, "5th-string diminished shape", 9, {-1, 0, 1, 2, 1, -1}},
    {ZaveChordQuality::dim7, "D diminished seventh shape", 2, {-1, -1, 0, 1, 0, 1}},
    {ZaveChordQuality::dim7, "6th-string diminished seventh shape", 7, {3, -1, 2, 3, 2, -1}},
    {ZaveChordQuality::dim7, "5th-string diminished seventh shape", 9, {-1, 0, 1, 2, 1, 2}},
    {ZaveChordQuality::m7b5, "A half-diminished shape", 9, {-1, 0, 1, 0, 1, -1}},
    {ZaveChordQuality::m7b5, "6th-string half-diminished shape", 7, {3, -1, 3, 3, 2, -1}},
    {ZaveChordQuality::m7b5, "Top four · half-diminished shape", 2, {-1, -1, 0, 1, 1, 1}},
};

// Rows carry no chord quality. Which chords a row serves is decided in gripsOfChord from the notes
// it sounds, so one row may answer several chords.
struct CatalogueRow {
    const char* name;
    int homeRoot;
    std::array<int, 6> frets;
};

// Named colour-chord grips at their home roots. The order decides which of two grips with
// equal frets keeps its name, so it must not be rearranged.
const CatalogueRow catalogueRows[] = {
    {"Open B7 form", 11, {-1, 2, 1, 2, 0, 2}},
    {"5th-string m7(♭9) · omit fifth", 0, {-1, 3, 1, 3, 2, -1}},
    {"Open Em7(♭9) form", 4, {0, -1, 0, 0, 0, 1}},
    {"5th-string 6sus2", 0, {-1, 3, 5, 5, 3, 5}},
    {"6sus2 shell · omit fifth", 0, {-1, 3, -1, 2, 3, 5}},
    {"5th-string maj7sus2", 0, {-1, 3, 5, 4, 3, -1}},
    {"6th-string maj7sus2 shell", 0, {8, -1, 9, 7, -1, -1}},
    {"Open Am(add11) form", 9, {-1, 0, 0, 2, 1, 0}},
    {"Open Em(add11) form", 4, {0, 0, 2, 0, 0, 0}},
    {"5th-string half-diminished add11", 0, {-1, 3, 4, 3, 4, 1}},
    {"5th-string 7sus4", 9, {-1, 0, 2, 0, 3, 0}},
    {"6th-string 7sus4", 4, {0, 2, 0, 2, 0, 0}},
    {"5th-string 9sus4 · barre", 0, {-1, 3, 3, 3, 3, 3}},
    {"6th-string 9sus4", 4, {0, 0, 0, 2, 0, 2}},
    {"6th-string maj9(♯11) · omit fifth", 0, {8, 9, 9, 9, -1, 10}},
    {"5th-string m(maj7)", 9, {-1, 0, 2, 1, 1, 0}},
    {"6th-string m(maj7)", 4, {0, 2, 1, 0, 0, 0}},
    {"Open A augmented form", 9, {-1, 0, 3, 2, 2, 1}},
    {"Open E augmented form", 4, {0, 3, 2, 1, 1, 0}},
    {"5th-string 7(♭9)", 0, {-1, 3, 2, 3, 2, -1}},
    {"Open A7(♭9) form", 9, {-1, 0, 2, 3, 2, 3}},
    {"5th-string 7(♯9)", 0, {-1, 3, 2, 3, 4, -1}},
    {"Open E7(♯9) form", 4, {0, 2, 0, 1, 3, 3}},
    {"5th-string 7(♭5)", 9, {-1, 0, 1, 0, 2, -1}},
    {"6th-string 7(♭5)", 4, {0, 1, 0, 1, -1, -1}},
    {"5th-string 7(♯5)", 9, {-1, 0, 3, 0, 2, 1}},
    {"6th-string 7(♯5) · skip A", 4, {0, -1, 0, 1, 1, 0}},
    {"5th-string maj7(♯5)", 9, {-1, 0, 3, 1, 2, -1}},
    {"Open Cmaj7(♯5) form", 0, {-1, 3, 2, 1, 0, 0}},
    {"6th-string maj7 · skip A", 4, {0, -1, 1, 1, 0, -1}},
    {"6th-string 7 · skip A", 4, {0, -1, 0, 1, 0, -1}},
    {"6th-string m7 · skip A", 4, {0, -1, 0, 0, 0, -1}},
    {"Top four · root on G string", 7, {-1, -1, 0, 0, 0, 2}},
    {"Top four · maj7 root on D string", 7, {-1, -1, 5, 4, 3, 2}},
    {"Top four · 7 root on G string", 7, {-1, -1, 0, 0, 0, 1}},
    {"Open sus2 form", 9, {-1, 0, 2, 2, 0, 0}},
    {"Open sus4 form", 9, {-1, 0, 2, 2, 3, 0}},
    {"Open add9 form", 0, {-1, 3, 2, 0, 3, 0}},
    {"Open m(add9) form", 4, {0, 2, 4, 0, 0, 0}},
    {"6th-string 6 · skip A", 4, {0, -1, 2, 1, 2, -1}},
    {"6th-string m6 · skip A", 4, {0, -1, 2, 0, 2, -1}},
    {"6/9 form", 0, {-1, 3, 2, 2, 3, 3}},
    {"maj9 form", 0, {-1, 3, 2, 4, 3, -1}},
    {"Open m9 form", 4, {0, 2, 0, 0, 0, 2}},
    {"m9 form", 9, {-1, 0, 2, 4, 1, 3}},
    {"9 form", 0, {-1, 3, 2, 3, 3, -1}},
    {"Open m11 form", 4, {0, 0, 0, 0, 0, 0}},
    {"m11 · skip A", 4, {0, -1, 0, 0, 3, 5}},
    {"m11 form", 9, {-1, 0, 0, 0, 1, 0}},
    {"Top four · m11", 2, {-1, -1, 0, 0, 1, 1}},
    {"13 · skip A", 4, {0, -1, 0, 1, 2, 2}},
    {"maj7(♯11) · skip A", 7, {3, -1, 4, 4, 2, -1}},
    {"6th-string sus2 form", 4, {0, 2, 4, 4, 0, 0}},
    {"Top four · sus2 form", 2, {-1, -1, 0, 2, 3, 0}},
    {"6th-string sus4 form", 4, {0, 2, 2, 2, 0, 0}},
    {"Top four · sus4 form", 2, {-1, -1, 0, 2, 3, 3}},
    {"G-shape add9 form", 7, {3, 2, 0, 2, 0, 3}},
    {"6th-string add9 form", 4, {0, 2, 4, 1, 0, 0}},
    {"5th-string m(add9) form", 9, {-1, 0, 2, 4, 1, 0}},
    {"Top four · m(add9) form", 2, {-1, -1, 3, 2, 3, 0}},
    {"5th-string 6 form", 9, {-1, 0, 2, 2, 2, 2}},
    {"Top four · 6 form", 2, {-1, -1, 0, 2, 0, 2}},
    {"5th-string m6 form", 9, {-1, 0, 2, 2, 1, 2}},
    {"Top four · m6 form", 2, {-1, -1, 0, 2, 0, 1}},
    {"6th-string 6/9 form", 4, {0, 2, 2, 1, 2, 2}},
    {"G-shape 6/9 form", 7, {3, 2, 2, 2, 3, 3}},
    {"6th-string maj9 form", 4, {0, -1, 1, 1, 0, 2}},
    {"5th-string maj9 form · with fifth", 0, {-1, 3, 2, 4, 3, 3}},
    {"Top four · maj9 form", 0, {-1, -1, 10, 9, 12, 10}},
    {"6th-string m9 form · skip A", 4, {0, -1, 0, 0, 3, 2}},
    {"5th-string m9 form · compact", 0, {-1, 3, 1, 3, 3, -1}},
    {"6th-string 9 form · skip A", 4, {0, -1, 0, 1, 0, 2}},
    {"5th-string 9 form · with fifth", 0, {-1, 3, 2, 3, 3, 3}},
    {"Top four · 9 form", 0, {-1, -1, 10, 9, 11, 10}},
    {"6th-string m11 form · compact", 7, {3, -1, 3, 3, 1, -1}},
    {"6th-string m11 form · upper fourth", 4, {0, -1, 0, 2, 3, 3}},
    {"5th-string m11 form · compact", 0, {-1, 3, 1, 3, 1, 1}},
    {"5th-string 13 form · skip D", 9, {-1, 0, -1, 0, 2, 2}},
    {"5th-string 13 form · with ninth", 0, {-1, 3, 2, 3, 3, 5}},
    {"6th-string 13 form · shell", 4, {0, -1, 0, 1, 2, -1}},
    {"5th-string maj7(♯11) form", 0, {-1, 3, 4, 4, 5, -1}},
    {"Open maj7(♯11) form", 0, {-1, 3, 2, 0, 0, 2}},
    {"Top four · maj7(♯11) form", 2, {-1, -1, 0, 1, 2, 2}},
    {"5th-string m(maj7) form", 9, {-1, 0, -1, 1, 1, -1}},
    {"5th-string aug form", 9, {-1, 0, 3, -1, 2, -1}},
    {"5th-string aug7 form", 9, {-1, 0, 3, 0, 2, -1}},
    {"5th-string 7♭5 form", 9, {-1, 0, 1, 0, 2, -1}},
    {"5th-string 7♯5 form", 9, {-1, 0, 3, 0, 2, -1}},
    {"5th-string maj7♯5 form", 9, {-1, 0, 3, 1, 2, -1}},
};

struct OpenGForm {
    const char* name;
    std::array<int, 6> frets;
};

// Offered only for root G, never transposed.
const OpenGForm openGForms[] = {
    {"Open G form", {3, 2, 0, 0, 0, 3}},
    {"Open G7 form", {3, 2, 0, 0, 0, 1}},
    {"Open Gmaj7 form", {3, 2, 0, 0, 0, 2}},
};

// Must equal the catalogue row's text exactly: the partition, the final sort and playableVariant
// all recognise the grip by this name.
const QString openB7Name = QStringLiteral("Open B7 form");

// Muted strings stay −1 whatever the offset. There is no range check here, so a caller passing a
// negative offset must first make sure that no played fret drops below 0.
std::vector<int> transposed(const std::array<int, 6>& frets, int offset) {
    std::vector<int> out;
    out.reserve(frets.size());
    for (int f : frets)
        out.push_back(f >= 0 ? f + offset : -1);
    return out;
}

std::set<int> pitchClassSet(const std::vector<int>& notes) {
    std::set<int> out;
    for (int n : notes)
        out.insert(pitchClass(n));
    return out;
}

} // namespace

// Folding through pitchClass lets callers pass a plain difference, even a negative one: D over
// root G is 2 − 7 = −5, which folds to 7 and gives "5".
QString chorddegrees::label(int semitones) {
    static const std::array<QString, 12> labels{
        QStringLiteral("1"), QStringLiteral("♭2"), QStringLiteral("9"),  QStringLiteral("♭3"),
        QStringLiteral("3"), QStringLiteral("11"), QStringLiteral("♭5"), QStringLiteral("5"),
        QStringLiteral("♭6"), QStringLiteral("13"), QStringLiteral("♭7"), QStringLiteral("7")};
    return labels[size_t(pitchClass(semitones))];
}

const std::array<int, 6>& ZaveGuitarShape::standardTuning() { return lensinstrument::standardGuitarTuning; }

// Each row is moved up by 0 to 11 frets. For C major the offsets are 8, 3, 10 and 0 for the E, A,
// D and C shapes, whose highest frets become 10, 5, 13 and 3, so the result runs C, A, E, D.
std::vector<ZaveGuitarShape> ZaveGuitarShape::shapes(const ZaveChord& chord) {
    const int r = pitchClass(chord.root);
    std::vector<ZaveGuitarShape> out;
    for (const FamilyRow& row : familyRows) {
        if (row.quality != chord.quality)
            continue;
        // Family grips only move upwards; no range check.
        out.push_back({QString::fromUtf8(row.name), transposed(row.frets, pitchClass(r - row.homeRoot))});
    }
    // A stable sort leaves grips with the same highest fret in table order, which keeps the list
    // repeatable.
    std::stable_sort(out.begin(), out.end(), [](const ZaveGuitarShape& a, const ZaveGuitarShape& b) {
        return a.highestFret() < b.highestFret();
    });
    // Muting can't upset the order just made, because a string that playableVariant mutes never
    // holds the grip's highest fret alone.
    for (ZaveGuitarShape& shape : out)
        shape = shape.playableVariant();
    return out;
}

namespace {
std::vector<ZaveGuitarShape> gripsOfChord(int root, const std::vector<int>& pcs);

// The grips of a root and a set of pitch classes, worked out once: the catalogue and the lenses
// ask for the same few chords again and again. At most 12 × 4096 keys; emptied past a bound.
class GripMemo {
public:
    // Looks the chord up, and on a miss builds the list and stores a copy. The key puts the root
    // above twelve pitch-class bits: D major (2, 6, 9) gives bits 4 + 64 + 512 = 580 and the key 2
    // × 4096 + 580 = 8772. Order, octave and repeats in pcs therefore don't matter, and
    // gripsOfChord must go on ignoring them too.
    std::vector<ZaveGuitarShape> grips(int root, const std::vector<int>& pcs) {
        const int r = pitchClass(root);
        quint32 set = 0;
        for (int p : pcs)
            set |= 1u << pitchClass(p);
        const quint32 key = (quint32(r) << 12) | set;
        {
            // The lock covers only the lookup and ends with this block. The list is copied out
            // while it is still held, since another thread may clear the map afterwards.
            const std::lock_guard lock(m_mutex);
            if (const auto found = m_grips.find(key); found != m_grips.end())
                return found->second;
        }
        // Runs unlocked so that a slow search doesn't hold up other lookups. Two threads may build
        // the same chord at once, which costs time but yields equal lists.
        std::vector<ZaveGuitarShape> made = gripsOfChord(r, pcs);
        const std::lock_guard lock(m_mutex);
        // Dropping everything is enough to bound memory, as entries can be rebuilt at any time and
        // callers hold their own copies.
        if (m_grips.size() >= maxChords)
            m_grips.clear();
        // Does nothing if another thread has stored this key in the meantime.
        m_grips.emplace(key, made);
        return made;
    }

private:
    static constexpr std::size_t maxChords = 4096;
    std::mutex m_mutex;
    std::unordered_map<quint32, std::vector<ZaveGuitarShape>> m_grips;
};
} // namespace

std::vector<ZaveGuitarShape> ZaveGuitarShape::shapes(int root, const std::vector<int>& pcs) {
    // One cache serves all callers for the life of the process. The language guarantees that its
    // first construction happens once, even with concurrent callers.
    static GripMemo memo;
    return memo.grips(root, pcs);
}

namespace {
// Pools candidates from the family and catalogue tables, filters them by the degrees they sound,
// then orders them. It works on sets of degrees relative to the root, so pcs may come in any
// order. With empty pcs each candidate has a foreign note and the result is empty.
std::vector<ZaveGuitarShape> gripsOfChord(int root, const std::vector<int>& pcs) {
    const int r = pitchClass(root);
    std::set<int> chordDegrees;
    for (int p : pcs)
        chordDegrees.insert(pitchClass(p - r));

    // Families of all qualities go in, whatever the chord is, and the degree tests below throw out
    // the wrong ones. They come ahead of the catalogue, so on equal frets the family name is kept.
    std::vector<ZaveGuitarShape> candidates;
    for (ZaveChordQuality quality : chordquality::allCases) {
        auto family = ZaveGuitarShape::shapes(ZaveChord{r, quality});
        candidates.insert(candidates.end(), family.begin(), family.end());
    }
    for (const CatalogueRow& row : catalogueRows) {
        const int offset = pitchClass(r - row.homeRoot);
        // A catalogue row is tried both upwards and an octave lower. "Top four · maj7 root on D
        // string" for F has offset 10, giving frets 15 14 13 12, and also −2, giving 3 2 1 0; both
        // fit the 0 to 24 range and both are added.
        for (int o : {offset, offset - 12}) {
            // Judge the row's played strings before moving them: moved below the nut a fret
            // would read as −1, a muted string, and pass as a grip the row never had.
            const bool inRange = std::all_of(row.frets.begin(), row.frets.end(),
                                             [o](int f) { return f < 0 || (f + o >= 0 && f + o <= 24); });
            if (inRange)
                candidates.push_back({QString::fromUtf8(row.name), transposed(row.frets, o)});
        }
    }

    // The fifth may be left out of four-note chords, the ninth of elevenths and thirteenths.
    std::set<int> optional;
    // Degree 7 is the perfect fifth in semitones. A triad has only three degrees, so its fifth
    // stays required.
    if (chordDegrees.size() >= 4)
        optional.insert(7);
    const auto has = [&](int d) { return chordDegrees.count(d) > 0; };
    // Degrees 3, 5 and 10 together mark a minor eleventh, 9 and 10 a thirteenth. This lets the
    // "Open m11 form", which sounds 0, 3, 5, 7 and 10, stand for a chord that also contains degree
    // 2.
    if ((has(3) && has(5) && has(10)) || (has(9) && has(10)))
        optional.insert(2);
    std::set<int> required;
    for (int d : chordDegrees)
        if (!optional.count(d))
            required.insert(d);

    // Moves the B7 grip behind all others before duplicates are dropped, so any other grip with
    // the same frets keeps its place and name.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const ZaveGuitarShape& s) { return s.name != openB7Name; });

    std::vector<ZaveGuitarShape> kept;
    for (const ZaveGuitarShape& candidate : candidates) {
        std::set<int> sounding;
        for (int n : candidate.notes())
            sounding.insert(pitchClass(n - r));
        // Rejects a grip with a note foreign to the chord. The "9 form" sounds 0, 2, 4 and 10, so
        // it fails for a plain seventh chord because of the 2. std::includes needs sorted ranges,
        // which std::set provides.
        if (!std::includes(chordDegrees.begin(), chordDegrees.end(), sounding.begin(), sounding.end()))
            continue;
        // Rejects a grip lacking a required degree. The same "9 form" passes for a ninth chord,
        // whose missing fifth is optional.
        if (!std::includes(sounding.begin(), sounding.end(), required.begin(), required.end()))
            continue;
        // Compares frets only, so the first name wins: "5th-string 7(♭5)" stays and the later
        // "5th-string 7♭5 form" with equal frets is dropped.
        const bool duplicate = std::any_of(kept.begin(), kept.end(),
                                           [&](const ZaveGuitarShape& k) { return k.frets == candidate.frets; });
        if (!duplicate)
            kept.push_back(candidate);
    }

    // B7 forms go last, then lower grips come first, then names decide. Ties need a fixed rule
    // because stored indexes point into this list.
    std::stable_sort(kept.begin(), kept.end(), [](const ZaveGuitarShape& a, const ZaveGuitarShape& b) {
        const bool aB7 = a.name == openB7Name;
        const bool bB7 = b.name == openB7Name;
        if (aB7 != bB7)
            return bB7;
        if (a.highestFret() != b.highestFret())
            return a.highestFret() < b.highestFret();
        return a.name < b.name; // UTF-16 order; every name is in the Basic Multilingual Plane
    });
    // Family grips have already been through this once; a second pass changes nothing, since it
    // mutes the same string again.
    for (ZaveGuitarShape& shape : kept)
        shape = shape.playableVariant();

    // The open G forms are added after sorting, so they sit at the end whatever their frets. They
    // must match the chord exactly: here no degree may be left out.
    if (r == 7) {
        std::set<int> chordSet;
        for (int p : pcs)
            chordSet.insert(pitchClass(p));
        // Marks the end of the sorted part, so that each form is compared with those grips and not
        // with forms appended by this loop.
        const size_t sortedCount = kept.size();
        for (const OpenGForm& form : openGForms) {
            ZaveGuitarShape shape{QString::fromUtf8(form.name), std::vector<int>(form.frets.begin(), form.frets.end())};
            if (pitchClassSet(shape.notes()) != chordSet)
                continue;
            const bool present = std::any_of(kept.begin(), kept.begin() + long(sortedCount),
                                             [&](const ZaveGuitarShape& k) { return k.frets == shape.frets; });
            if (!present)
                kept.push_back(std::move(shape));
        }
    }
    return kept;
}
} // namespace

// Applies to closed grips only; one open string leaves the grip as it is. The size test also
// protects the fixed indexes below. The C7-shape moved to D, ×5 4 5 3 2, loses its 1st string.
ZaveGuitarShape ZaveGuitarShape::playableVariant() const {
    if (std::find(frets.begin(), frets.end(), 0) != frets.end() || frets.size() < 6)
        return *this;
    ZaveGuitarShape out = *this;
    // The string given up holds either a note doubled elsewhere (the third in the C7-shape and the
    // G-shape add9 form) or the fifth (in the B7 and m9 forms), so the chord stays recognisable.
    if (name == openB7Name || name == QStringLiteral("C7-shape"))
        out.frets[5] = -1;
    else if (name == QStringLiteral("m9 form"))
        out.frets[2] = -1;
    else if (name == QStringLiteral("G-shape add9 form"))
        out.frets[1] = -1;
    return out;
}

// Stops at the shorter of the two lists. The C-shape × 3 2 0 1 0 gives 48, 52, 55, 60, 64. The
// result isn't sorted by pitch as such, so code wanting the bass note must look for the minimum.
std::vector<int> ZaveGuitarShape::notes() const {
    const auto& tuning = standardTuning();
    std::vector<int> out;
    for (size_t i = 0; i < tuning.size() && i < frets.size(); ++i)
        if (frets[i] >= 0)
            out.push_back(tuning[i] + frets[i]);
    return out;
}

// Compares pitch classes, so a degree played in any octave counts as present. A class repeated in
// pcs is reported as often as it occurs there.
QStringList ZaveGuitarShape::omittedDegrees(int root, const std::vector<int>& pcs) const {
    const std::set<int> played = pitchClassSet(notes());
    QStringList out;
    for (int p : pcs)
        if (!played.count(pitchClass(p)))
            out << chorddegrees::label(p - root);
    return out;
}

QString ZaveGuitarShape::fretLabel() const {
    QStringList parts;
    for (int f : frets)
        parts << (f == -1 ? QStringLiteral("×") : QString::number(f));
    return parts.join(QStringLiteral(" · "));
}

// Grips whose pressed frets all lie below 5 are drawn from the nut. Otherwise the diagram starts
// at the lowest pressed fret: × 3 5 5 5 3 starts at 3. Open strings are ignored, as they would
// pull the start to 0.
int ZaveGuitarShape::diagramBase() const {
    std::vector<int> pressed;
    for (int f : frets)
        if (f > 0)
            pressed.push_back(f);
    // Needed before the dereferences below, which have no element to read when nothing is pressed.
    if (pressed.empty())
        return 1;
    if (*std::max_element(pressed.begin(), pressed.end()) < 5)
        return 1;
    return *std::min_element(pressed.begin(), pressed.end());
}

// A grip with all strings muted gives −1, not 0.
int ZaveGuitarShape::highestFret() const {
    if (frets.empty())
        return 0;
    return *std::max_element(frets.begin(), frets.end());
}
