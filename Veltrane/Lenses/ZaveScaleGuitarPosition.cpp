/*
 * Generates the labelled fingerings of a seven-note scale on the guitar and holds the small
 * queries on a finished position. positions walks the low E string and lays 18 consecutive scale
 * notes three to a string; rootFirstPositions orders and labels those patterns from the tonic.
 * commonPositions transposes two template shapes to the tonic, bends them to the scale's own
 * degrees, and joins them with the root-first patterns. Spots are stored string by string from low
 * E, three per string in positions, and several steps index them or read the first one on that
 * basis.
 */
#include "ZaveScaleGuitarPosition.h"

#include "ZaveScaleModel.h"
#include "Veltrane/Model/ZaveChord.h"

#include <algorithm>
#include <set>

using vtpitch::pitchClass;

namespace {

using Position = ZaveScaleGuitarPosition;
using Spot = ZaveScaleGuitarPosition::Spot;

constexpr int highestFret = 24;

std::set<int> pitchClassSet(const std::vector<int>& values) {
    std::set<int> out;
    for (int v : values)
        out.insert(pitchClass(v));
    return out;
}

std::set<int> spotClasses(const std::vector<Spot>& spots) {
    std::set<int> out;
    for (const Spot& s : spots)
        out.insert(pitchClass(s.midi));
    return out;
}

// Distinct distances of the pitch classes above the tonic, ascending.
std::vector<int> relativeDegrees(const std::vector<int>& pitchClasses, int tonic) {
    // The set both sorts and removes duplicates. Differences may be negative before folding: G (7)
    // above A (9) gives -2, which becomes 10.
    const std::set<int> d = pitchClassSet([&] {
        std::vector<int> v;
        for (int p : pitchClasses)
            v.push_back(p - tonic);
        return v;
    }());
    return {d.begin(), d.end()};
}

// A shape in its template key: per string, the frets of a fixed fingering.
using ShapeFrets = std::array<std::vector<int>, 6>;

// scale holds semitones above root, and root is the pitch class in which the frets are written.
// Each degree index in scale must match the same index in the target scale's sorted degrees, so
// both need seven ascending entries.
struct CommonTemplate {
    std::vector<int> scale;
    int root;
    ShapeFrets sixthString;
    ShapeFrets fifthString;
};

const CommonTemplate majorTemplate{
    {0, 2, 4, 5, 7, 9, 11},
    0,
    {{{7, 8, 10}, {7, 8, 10}, {7, 9, 10}, {7, 9, 10}, {8, 10}, {7, 8, 10}}},
    {{{3, 5}, {2, 3, 5}, {2, 3, 5}, {2, 4, 5}, {3, 5, 6}, {3, 5}}},
};

// Written in A minor (root 9), so the sixth-string shape has its tonic at low E fret 5 and the
// fifth-string shape at the open A string.
const CommonTemplate minorTemplate{
    {0, 2, 3, 5, 7, 8, 10},
    9,
    {{{5, 7, 8}, {5, 7, 8}, {5, 7}, {4, 5, 7}, {5, 6, 8}, {5, 7, 8}}},
    {{{0, 1, 3}, {0, 2, 3}, {0, 2, 3}, {0, 2}, {0, 1, 3}, {0, 1, 3}}},
};

} // namespace

QString Spot::id() const { return QString::number(string) + QLatin1Char('.') + QString::number(fret); }

const std::array<int, 6>& ZaveScaleGuitarPosition::tuning() { return lensinstrument::standardGuitarTuning; }

const QStringList& ZaveScaleGuitarPosition::stringNames() {
    static const QStringList names{"Low E", "A", "D", "G", "B", "High E"};
    return names;
}

std::vector<int> ZaveScaleGuitarPosition::notes() const {
    std::vector<int> out;
    out.reserve(spots.size());
    for (const Spot& s : spots)
        out.push_back(s.midi);
    return out;
}

ZaveScaleGuitarPosition::FretRange ZaveScaleGuitarPosition::fretRange() const {
    // minmax_element returns the end iterator for an empty list, which must not be dereferenced
    // below.
    if (spots.empty())
        return {0, 0};
    const auto [lo, hi] = std::minmax_element(spots.begin(), spots.end(),
                                              [](const Spot& a, const Spot& b) { return a.fret < b.fret; });
    return {lo->fret, hi->fret};
}

// An explicit fingering label wins over the shape name. Otherwise the parts are joined as in "Box
// 1 · E minor shape" or "D shape · open"; the box number is ignored without a shape name.
QString ZaveScaleGuitarPosition::patternLabel() const {
    if (fingeringLabel)
        return *fingeringLabel;
    if (shapeName) {
        QString label;
        if (boxNumber)
            label = QStringLiteral("Box %1 · ").arg(*boxNumber);
        label += *shapeName + QStringLiteral(" shape");
        if (openVariant)
            label += QStringLiteral(" · open");
        return label;
    }
    return QStringLiteral("Three notes per string");
}

std::vector<Position> ZaveScaleGuitarPosition::positions(const std::vector<int>& pitchClasses, int maximumFret,
                                                         int maximumStretch) {
    const std::set<int> scale = pitchClassSet(pitchClasses);
    if (scale.size() != 7 || maximumFret < 5 || maximumFret > highestFret)
        return {};
    const auto& open = tuning();
    std::vector<Position> out;
    for (int i = 0; i <= maximumFret; ++i) {
        const int start = open[0] + i;
        if (!scale.count(pitchClass(start)))
            continue;
        std::vector<int> run;
        for (int note = start; note <= 127 && run.size() < 18; ++note)
            if (scale.count(pitchClass(note)))
                run.push_back(note);
        // The fingering below reads run[0] to run[17], so a run stopped early by the MIDI ceiling
        // of 127 must not reach it.
        if (run.size() < 18)
            continue;
        Position p;
        bool ok = true;
        // k / 3 assigns notes 0–2 to low E, 3–5 to A and so on. A fret off the neck ends the loop
        // with fewer than 18 spots, and the stretch loop relies on ok to avoid indexing that short
        // list.
        for (int k = 0; k < 18 && ok; ++k) {
            const int string = k / 3;
            const int fret = run[size_t(k)] - open[size_t(string)];
            ok = fret >= 0 && fret <= maximumFret;
            p.spots.push_back({string, fret, run[size_t(k)]});
        }
        // Three notes per string by construction; only the stretch needs checking.
        for (int string = 0; string < 6 && ok; ++string)
            ok = p.spots[size_t(string * 3 + 2)].fret - p.spots[size_t(string * 3)].fret <= maximumStretch;
        if (ok)
            out.push_back(std::move(p));
    }
    return out;
}

std::vector<Position> ZaveScaleGuitarPosition::rootFirstPositions(const std::vector<int>& pitchClasses, int tonic) {
    std::vector<Position> all = positions(pitchClasses, highestFret, 5);
    const int t = pitchClass(tonic);
    const auto startNote = [](const Position& p) { return p.spots.front().midi; };
    const auto distance = [&](const Position& p) { return pitchClass(startNote(p) - t); };
    // True for the lowest start note of its pitch class, which separates first-octave patterns
    // from their repeats higher up.
    const auto lowestOfKind = [&](const Position& p) {
        return std::none_of(all.begin(), all.end(), [&](const Position& q) {
            return pitchClass(startNote(q)) == pitchClass(startNote(p)) && startNote(q) < startNote(p);
        });
    };
    std::vector<std::pair<bool, Position>> keyed;
    // The positions are copied, not moved: lowestOfKind scans the whole of all on each call and
    // reads the first spot of every entry.
    for (Position& p : all)
        keyed.emplace_back(lowestOfKind(p), p);
    // First-octave patterns lead, ordered by height above the tonic rather than by fret. C major
    // starts with C at fret 8, then D at fret 10, then E on the open string; E at fret 12 waits
    // among the repeats.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first;
        if (distance(a.second) != distance(b.second))
            return distance(a.second) < distance(b.second);
        return startNote(a.second) < startNote(b.second);
    });

    const std::vector<int> degrees = relativeDegrees(pitchClasses, t);
    std::vector<Position> out;
    for (auto& [lowest, p] : keyed) {
        const int d = distance(p);
        const auto at = std::find(degrees.begin(), degrees.end(), d);
        // The number is the start note's place in the scale, so repeats share it: E in C major has
        // distance 4 at index 2, giving "Pattern 3 · 3NPS · 3".
        const int number = at == degrees.end() ? 1 : int(at - degrees.begin()) + 1;
        QString degree = scalelensfamily::degree(pitchClass(startNote(p)), t, pitchClasses);
        if (degree == QStringLiteral("1"))
            degree = QStringLiteral("root");
        p.fingeringLabel = QStringLiteral("Pattern %1 · 3NPS · %2").arg(number).arg(degree);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Position> ZaveScaleGuitarPosition::commonPositions(const std::vector<int>& pitchClasses, int tonic) {
    const int t = pitchClass(tonic);
    const std::vector<int> d = relativeDegrees(pitchClasses, t);
    // Degrees are matched to the template by index, which needs seven of them with the tonic
    // itself in the scale.
    if (d.size() != 7 || d[0] != 0)
        return {};
    // A third degree three semitones up picks the minor template, whatever the other degrees are.
    // Dorian therefore starts from natural minor and is labelled "-derived", since its sixth
    // differs.
    const bool minor = d[2] == 3;
    const CommonTemplate& tpl = minor ? minorTemplate : majorTemplate;
    const std::set<int> scale = pitchClassSet(pitchClasses);
    const auto& open = tuning();

    std::vector<Position> joined;
    for (int shapeIndex = 0; shapeIndex < 2; ++shapeIndex) {
        const bool sixth = shapeIndex == 0;
        const ShapeFrets& shape = sixth ? tpl.sixthString : tpl.fifthString;
        QString label = QString(sixth ? "E" : "A") + (minor ? " minor" : "") +
                        (d == tpl.scale ? QStringLiteral(" shape") : QStringLiteral("-derived")) +
                        QStringLiteral(" · ") + (sixth ? "6th" : "5th") + QStringLiteral("-string root");
        std::vector<Position> list;
        for (int j = -2; j <= 2; ++j) {
            Position p;
            std::array<std::vector<int>, 6> fretsOnString;
            bool ok = true;
            for (int i = 0; i < 6 && ok; ++i) {
                for (int f : shape[size_t(i)]) {
                    const int o = f + open[size_t(i)];
                    // q is the note's degree in the template, replaced below by the scale's degree
                    // at the same index. For D Dorian, A string fret 8 in the minor template is F
                    // (53): q is 8 at index 5, where Dorian has 9. With j = 1, v = 53 + 2 - 9 + 12
                    // + 9 - 8 = 59, which is B at fret 14.
                    const int q = pitchClass(o - tpl.root);
                    const auto at = std::find(tpl.scale.begin(), tpl.scale.end(), q);
                    if (at == tpl.scale.end())
                        continue;
                    // Move the template to the tonic and respell each degree as the scale's own.
                    const int v = o + t - tpl.root + 12 * j + d[size_t(at - tpl.scale.begin())] - q;
                    const int fret = v - open[size_t(i)];
                    // One note off the neck discards the whole placement; unlike boxedPositions,
                    // nothing is cut at the nut.
                    if (fret < 0 || fret > highestFret) {
                        ok = false;
                        break;
                    }
                    p.spots.push_back({i, fret, v});
                    fretsOnString[size_t(i)].push_back(fret);
                }
            }
            if (!ok || spotClasses(p.spots) != scale)
                continue;
            // Respelling can move notes apart or together, so the hand shape is checked again: two
            // or three notes per string, spanning at most five frets.
            for (const auto& frets : fretsOnString) {
                if (frets.size() < 2 || frets.size() > 3) {
                    ok = false;
                    break;
                }
                const auto [lo, hi] = std::minmax_element(frets.begin(), frets.end());
                ok = ok && *hi - *lo < 6;
            }
            if (!ok)
                continue;
            p.fingeringLabel = label;
            list.push_back(std::move(p));
        }
        // Ascending order matters later, where the first entry with a given prefix is taken as the
        // primary shape.
        std::stable_sort(list.begin(), list.end(), [](const Position& a, const Position& b) {
            return a.fretRange().lower < b.fretRange().lower;
        });
        joined.insert(joined.end(), list.begin(), list.end());
    }

    std::vector<Position> out;
    // Takes the lowest placement of the sixth-string shape, then of the fifth-string shape. A
    // shape with no valid placement is skipped. The prefixes must match the first letter of the
    // labels built above, and all entries in joined have a label.
    for (const char* prefix : {"E", "A"}) {
        const auto it = std::find_if(joined.begin(), joined.end(), [&](const Position& p) {
            return p.fingeringLabel->startsWith(QLatin1String(prefix));
        });
        if (it != joined.end())
            out.push_back(*it);
    }
    // Copied before the patterns are appended, so the last loop compares against the two primary
    // shapes alone.
    const std::vector<Position> primaries = out;
    const auto patterns = rootFirstPositions(pitchClasses, tonic);
    out.insert(out.end(), patterns.begin(), patterns.end());
    // Remaining octave placements go last. C major gives the E shape from fret 7, the A shape from
    // fret 2, the three-note patterns, then the same shapes from frets 19 and 14.
    for (const Position& p : joined) {
        const bool isPrimary = std::any_of(primaries.begin(), primaries.end(),
                                           [&](const Position& q) { return q.spots == p.spots; });
        if (!isPrimary)
            out.push_back(p);
    }
    return out;
}
