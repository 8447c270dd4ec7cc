/*
 * Slides five fixed fingering tables along the neck to build the CAGED shapes or pentatonic boxes
 * of one key. boxedPositions tries the tables at several octave shifts, filters their notes by the
 * scale, and rejects placements that pass maximumFret, leave a string with too few notes or miss a
 * scale note. The first letter of the shape name then selects the permitted tonic strings and, for
 * pentatonic, the box number, so the names in the table and the two letter lookups must agree.
 * Survivors are sorted from the nut upward.
 */
#include "ZaveScaleGuitarPosition.h"

#include "ZaveScaleModel.h"

#include <algorithm>
#include <set>

using vtpitch::pitchClass;

namespace {

using Position = ZaveScaleGuitarPosition;

struct BoxShape {
    const char* majorName;
    const char* minorName;
    std::array<std::vector<int>, 6> offsets; // above the anchor fret, strings 0…5
};

// The five boxes of C major (and A minor) with the anchor at fret 0.
const BoxShape boxShapes[] = {
    {"C", "A minor", {{{0, 1, 3}, {0, 2, 3}, {0, 2, 3}, {0, 2}, {0, 1, 3}, {0, 1, 3}}}},
    {"A", "G minor", {{{3, 5}, {2, 3, 5}, {2, 3, 5}, {2, 4, 5}, {3, 5, 6}, {3, 5}}}},
    {"G", "E minor", {{{5, 7, 8}, {5, 7, 8}, {5, 7}, {4, 5, 7}, {5, 6, 8}, {5, 7, 8}}}},
    {"E", "D minor", {{{7, 8, 10}, {7, 8, 10}, {7, 9, 10}, {7, 9, 10}, {8, 10}, {7, 8, 10}}}},
    {"D", "C minor", {{{10, 12, 13}, {10, 12}, {9, 10, 12}, {9, 10, 12}, {10, 12, 13}, {10, 12, 13}}}},
};

// The letter comes from the major or the minor name in use, so one fingering can carry two
// numbers: the G / E minor row is box 5 in major and box 1 in minor.
std::optional<int> boxNumberOf(QChar letter) {
    switch (letter.unicode()) {
    case 'E': return 1;
    case 'D': return 2;
    case 'C': return 3;
    case 'A': return 4;
    case 'G': return 5;
    default: return std::nullopt;
    }
}

// Strings on which the tonic may lie in a box, by the first letter of its name.
std::optional<std::set<int>> rootStringsOf(QChar letter) {
    switch (letter.unicode()) {
    case 'C': return std::set<int>{1, 4};
    case 'A': return std::set<int>{1, 3};
    case 'G': return std::set<int>{0, 3, 5};
    case 'E': return std::set<int>{0, 2, 5};
    case 'D': return std::set<int>{2, 4};
    default: return std::nullopt;
    }
}

} // namespace

std::vector<Position> ZaveScaleGuitarPosition::boxedPositions(int tonic, bool minor, bool pentatonic, int maximumFret) {
    if (maximumFret < 0 || maximumFret > 24)
        return {};
    const int t = pitchClass(tonic);
    // Minor keys use the tables of their relative major, three semitones up and kept in 0…11: E
    // minor (4) anchors at 7, A minor (9) at 0. Since the tables put C at fret 0, this pitch class
    // is also the anchor fret.
    const int anchorRoot = minor ? (t < 9 ? t + 3 : t - 9) : t;
    const auto family = pentatonic ? ZaveScaleLensFamily::pentatonic : ZaveScaleLensFamily::caged;
    const std::vector<int> scaleList = scalelensfamily::pitchClasses(family, t, minor);
    const std::set<int> scale(scaleList.begin(), scaleList.end());
    const auto& open = tuning();

    std::vector<Position> kept;
    for (const BoxShape& shape : boxShapes) {
        const QString name = QString::fromUtf8(minor ? shape.minorName : shape.majorName);
        // Offsets run from 0 to 13, so shifts beyond ±2 octaves could not put a note on frets
        // 0…24.
        for (int shift = -2; shift <= 2; ++shift) {
            const int anchor = anchorRoot + 12 * shift;
            Position p;
            bool ok = true;
            for (int i = 0; i < 6 && ok; ++i) {
                std::vector<int> frets;
                for (int offset : shape.offsets[size_t(i)]) {
                    const int fret = offset + anchor;
                    // This filter turns a seven-note shape into a pentatonic box: in C major, low
                    // E offsets {0, 1, 3} keep 0 and 3 and lose F. It runs before the fret limits,
                    // so a dropped note cannot reject a placement.
                    if (scale.count(pitchClass(fret + open[size_t(i)])))
                        frets.push_back(fret);
                }
                if (std::any_of(frets.begin(), frets.end(), [&](int f) { return f > maximumFret; })) {
                    ok = false;
                    break;
                }
                if (std::any_of(frets.begin(), frets.end(), [](int f) { return f < 0; })) {
                    // Notes behind the nut are cut instead of failing the shape: the D shape of D
                    // major at anchor -10 puts offset 9 at fret -1, yet the remaining notes still
                    // cover the scale.
                    p.openVariant = true;
                    frets.erase(std::remove_if(frets.begin(), frets.end(), [](int f) { return f < 0; }), frets.end());
                }
                const size_t n = frets.size();
                ok = pentatonic ? n == 2 : (n == 2 || n == 3);
                for (int fret : frets)
                    p.spots.push_back({i, fret, open[size_t(i)] + fret});
            }
            // A pentatonic box is never cut at the nut.
            if (!ok || p.spots.empty() || (pentatonic && p.openVariant))
                continue;
            std::set<int> classes;
            std::set<int> tonicStrings;
            for (const auto& s : p.spots) {
                classes.insert(pitchClass(s.midi));
                if (pitchClass(s.midi) == t)
                    tonicStrings.insert(s.string);
            }
            if (classes != scale)
                continue;
            const auto rootStrings = rootStringsOf(name.front());
            // A subset test, because a cut shape may have lost one of its tonics; a tonic on any
            // other string still rejects it.
            if (!rootStrings ||
                !std::includes(rootStrings->begin(), rootStrings->end(), tonicStrings.begin(), tonicStrings.end()))
                continue;
            p.shapeName = name;
            if (pentatonic)
                p.boxNumber = boxNumberOf(name.front());
            kept.push_back(std::move(p));
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Position& a, const Position& b) {
        if (a.fretRange().lower != b.fretRange().lower)
            return a.fretRange().lower < b.fretRange().lower;
        if (a.spots.front().midi != b.spots.front().midi)
            return a.spots.front().midi < b.spots.front().midi;
        return a.shapeName.value_or(QString()) < b.shapeName.value_or(QString());
    });
    return kept;
}
