/*
 * Turns a lesson material into a TeacherDiagram of plain lists: note names, pitches, frets, dots,
 * counts and a caption. `diagram` sets the fields shared by every kind, then picks one helper by
 * the kind's text, and that helper fills the same diagram in place. A helper whose part of the
 * material is absent leaves its fields as they were. The three spelling functions choose a letter
 * first and add accidentals to reach the pitch. TeacherMaterial::verifiedSpoken redraws through
 * this code and compares the result, so changing the produced text or its order can make an
 * existing material stop matching.
 */
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include "Common/Json.h"
#include "BatterloCore/Groove.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Guitar/ZaveLessonGuitarVoicings.h"
#include "Veltrane/Lenses/ZaveScaleGuitarPosition.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char kLetters[] = "CDEFGAB";
// Runs parallel to `kLetters`: the semitones above C of each natural letter, so index 1 is D and
// 2. Both tables must keep the same order.
constexpr int kNaturals[7] = {0, 2, 4, 5, 7, 9, 11};

QString diagramPcName(int pc) { return pitchnames::name(pc); }

// Lowest string first, the order in which grips list their frets; the two E strings are told apart
// by position alone.
const QStringList& diagramGuitarStrings() {
    static const QStringList names{"E", "A", "D", "G", "B", "E"};
    return names;
}

// Only the first character counts, so "B♭" gives 6. A character outside the table gives 0, the
// index of C. The `*at` test is needed because strchr also finds the terminating zero when asked
// for a zero character.
int diagramLetterIndex(const QString& name) {
    if (name.isEmpty())
        return 0;
    const char* at = std::strchr(kLetters, name.at(0).toLatin1());
    return at && *at ? int(at - kLetters) : 0;
}

// Writes pitch class `pc` on a given letter, with as many sharps or flats as that takes. The
// distance is folded into -5 to 6 so the shorter way is used: pitch class 10 on B gives 11, then
// -1, hence B♭, while 5 on E gives 1, hence E♯. Expects a letter of 0 to 6 and a pitch class of 0
// to 11.
QString diagramSpell(int letter, int pc) {
    int d = (pc - kNaturals[letter] + 12) % 12;
    if (d >= 7)
        d -= 12;
    QString name{QLatin1Char(kLetters[letter])};
    name += (d > 0 ? QStringLiteral("♯") : QStringLiteral("♭")).repeated(std::abs(d));
    return name;
}

// Cuts the fraction off instead of rounding, so 92.7 is shown as 92.
QString diagramWhole(double value) { return QString::number(qint64(std::trunc(value))); }

QStringList diagramPcNames(const std::vector<int>& pcs) {
    QStringList out;
    for (int pc : pcs)
        out << diagramPcName(pc);
    return out;
}

// Keeps the order of the intervals and doesn't sort after wrapping: {0, 4, 7} on root 9 gives 9,
// 1, 4. The spelling functions rely on this, since they pick a letter by position.
std::vector<int> diagramShifted(const std::vector<int>& intervals, int root) {
    std::vector<int> out;
    out.reserve(intervals.size());
    for (int i : intervals)
        out.push_back(vtpitch::pitchClass(i + root));
    return out;
}

// Works out the pitch classes first, names and sounds them, and only then looks for a place on the
// guitar neck. A keyboard material, or one with no position found, therefore still has its notes
// and pitches.
void diagramScale(TeacherDiagram& d, const ZaveLessonMaterial& t, bool legacy) {
    const int root = int(t.root);
    const int mode = int(t.modeIndex);
    // A collection name that isn't recognised is drawn as major.
    const ZaveScaleCollection collection = scalecollection::fromRawValue(t.collection).value_or(ZaveScaleCollection::major);
    const std::vector<int> modeIntervals = scalecollection::intervals(collection, mode);
    // A mode counts as minor when it holds the interval of three semitones. This chooses both the
    // pentatonic notes and the letters they are spelt on.
    const bool minor = std::find(modeIntervals.begin(), modeIntervals.end(), 3) != modeIntervals.end();
    d.tonic = root;

    const std::optional<ZaveArpeggio> arp = t.arpeggio ? arpeggio::fromRawValue(*t.arpeggio) : std::nullopt;
    const auto arpeggioNames = [&](const std::vector<int>& pcs) {
        return legacy ? diagramPcNames(pcs) : TeacherMaterialCatalog::spelledArpeggio(root, pcs);
    };
    std::vector<int> pcs;
    // A recognised arpeggio keeps this default and ignores the material's own family, which leads
    // it to the arpeggio branches of the switch below.
    ZaveScaleLensFamily family = ZaveScaleLensFamily::positions;
    if (arp) {
        pcs = diagramShifted(arpeggio::intervals(*arp), root);
        d.notes = arpeggioNames(pcs);
    } else {
        family = scalelensfamily::fromRawValue(t.family).value_or(ZaveScaleLensFamily::positions);
        const bool pentatonic = family == ZaveScaleLensFamily::pentatonic;
        // The pentatonic family has its own pitch classes for major or minor; the other families
        // use the full mode moved to the root.
        pcs = pentatonic ? scalelensfamily::pitchClasses(ZaveScaleLensFamily::pentatonic, root, minor)
                         : diagramShifted(modeIntervals, root);
        d.notes = t.arpeggio ? arpeggioNames(pcs) : TeacherMaterialCatalog::spelledScale(root, pcs, pentatonic, minor);
    }
    for (int note : ZaveScaleLensPosition::notes(pcs, root, 0, int(t.octave.value_or(4))))
        d.pitches.push_back(note);
    // The keyboard needs no strings or dots, and keeps the tempo caption set by `diagram`.
    if (t.keyboard)
        return;

    std::vector<ZaveScaleGuitarPosition> positions;
    switch (family) {
    case ZaveScaleLensFamily::threeNotesPerString:
        positions = ZaveScaleGuitarPosition::rootFirstPositions(pcs, root);
        break;
    case ZaveScaleLensFamily::positions:
        // Fingering version 2 selects the newer arpeggio positions; any other version, or none,
        // keeps the legacy ones, so lessons without that version number go on showing the legacy
        // shapes.
        if (!t.arpeggio)
            positions = ZaveScaleGuitarPosition::commonPositions(pcs, root);
        else if (t.arpeggioFingeringVersion == 2)
            positions = ZaveScaleGuitarPosition::arpeggioPositions(pcs, root);
        else
            positions = ZaveScaleGuitarPosition::legacyArpeggioPositions(pcs, root);
        break;
    case ZaveScaleLensFamily::pentatonic:
        positions = ZaveScaleGuitarPosition::boxedPositions(root, minor, true, 24);
        break;
    case ZaveScaleLensFamily::caged: {
        // The boxes are looked up by the root of the parent scale, not of the mode. Root 0 with a
        // parent offset of 2 gives (0 - 2 + 12) % 12 = 10; adding 12 keeps the remainder from
        // going negative. The mode is clamped to 0 to 6 to stay inside the list of modes.
        const int offset = scalemode::parentDegree(scalemode::allCases[size_t(std::clamp(mode, 0, 6))]);
        positions = ZaveScaleGuitarPosition::boxedPositions((root - offset + 12) % 12, false, false, 24);
        break;
    }
    }
    if (positions.empty())
        return;
    const auto& position = positions[size_t(std::min<qint64>(qint64(positions.size()) - 1, t.positionIndex))];
    d.stringNames = diagramGuitarStrings();
    for (const auto& spot : position.spots)
        d.dots.push_back({spot.string, spot.fret, vtpitch::pitchClass(spot.midi)});
    const auto range = position.fretRange();
    // Replaces the tempo caption, so a scale drawn on strings shows its pattern and fret range in
    // place of the BPM.
    d.caption = position.patternLabel() + QStringLiteral(" · Frets ") + QString::number(range.lower)
        + QStringLiteral("–") + QString::number(range.upper) + QStringLiteral(" · Standard tuning E A D G B E");
}

// Starts from the notes of the chord itself and replaces them with those that really sound once a
// grip or fingering is known. A guitar grip is tried first. A guitar chord without one goes on to
// the string fingering, as other instruments do.
void diagramChord(TeacherDiagram& d, const ZaveLessonMaterial& t, const std::optional<ZaveGuitarShape>& shape,
                  const std::optional<ZaveFretboardFingering>& fingering) {
    if (!t.harmony)
        return;
    const ZaveHarmony& h = *t.harmony;
    const int root = h.lens.root;
    const ZaveChordQuality quality = h.lens.quality;
    // Overwrites both lists together, so calling it again leaves nothing of the earlier notes and
    // names and pitches stay in step.
    const auto setNotes = [&](const std::vector<int>& notes) {
        d.pitches.assign(notes.begin(), notes.end());
        d.notes = TeacherMaterialCatalog::spelledChord(root, quality, notes);
    };
    d.tonic = root;
    setNotes(h.lensNotes());
    if (t.keyboard)
        return;

    const bool guitar = h.lensInstrument == ZaveLensInstrument::guitar;
    // A grip passed in goes before the harmony's own, but is ignored when the harmony is set to
    // another instrument.
    const std::optional<ZaveGuitarShape> grip = !guitar ? std::nullopt : shape ? shape : h.lensGuitarShape();
    if (grip) {
        setNotes(grip->notes());
        d.stringNames = diagramGuitarStrings();
        // Frets are kept for every string, including the negative ones that get no dot below, so
        // the index stays the string number.
        d.chordFrets.assign(grip->frets.begin(), grip->frets.end());
        const auto& tuning = lensinstrument::standardGuitarTuning;
        for (size_t i = 0; i < grip->frets.size() && i < tuning.size(); ++i)
            if (grip->frets[i] >= 0)
                d.dots.push_back({qint64(i), grip->frets[i], vtpitch::pitchClass(grip->frets[i] + tuning[i])});
        d.caption = grip->name + QStringLiteral(" · ") + grip->fretLabel();
        // Omissions are judged against the pitch classes of the chord's context when there is one,
        // otherwise against those of the lens.
        const std::vector<int> chordPcs = h.lensContext ? h.lensContext->pcs : h.lens.pcs();
        const QStringList omitted = grip->omittedDegrees(root, chordPcs);
        if (!omitted.isEmpty())
            d.caption += QStringLiteral(" · Omits ") + omitted.join(QStringLiteral(", "));
        return;
    }

    const std::optional<ZaveFretboardFingering> chosen = fingering ? fingering : h.lensStringFingering();
    if (!chosen)
        return;
    const std::vector<int> tuning = lensinstrument::tuning(h.lensInstrument);
    // A string without a fret becomes -1, which keeps one entry per string.
    for (const auto& fret : chosen->frets)
        d.chordFrets.push_back(fret.value_or(-1));
    setNotes(chosen->notes(tuning));
    // String names come from the open notes of the instrument's tuning here, not from the fixed
    // guitar list.
    for (int open : tuning)
        d.stringNames << diagramPcName(open);
    for (size_t i = 0; i < chosen->frets.size() && i < tuning.size(); ++i)
        if (chosen->frets[i])
            d.dots.push_back({qint64(i), *chosen->frets[i], vtpitch::pitchClass(*chosen->frets[i] + tuning[i])});
}

// Whether a grip suits a named grip style (any grip suits an unknown style).
bool diagramFitsStyle(const ZaveGuitarShape& grip, const QString& style, int root) {
    const auto& f = grip.frets;
    // Needs at least one open string and no fret above 5.
    if (style == QLatin1String("Open / easy"))
        return std::find(f.begin(), f.end(), 0) != f.end() && grip.highestFret() < 6;
    // 40 is the MIDI note of the open low E string: fret 3 gives 43 % 12 = 7, so the grip suits
    // root G. The root must be a pitch class of 0 to 11.
    if (style == QLatin1String("E-root barre"))
        return f.size() == 6 && f[0] >= 0 && (f[0] + 40) % 12 == root;
    // The low E string must be silent, so the A string, open at MIDI note 45, carries the root:
    // fret 3 gives 48 % 12 = 0, a C.
    if (style == QLatin1String("A-root barre"))
        return f.size() == 6 && f[0] < 0 && f[1] >= 0 && (f[1] + 45) % 12 == root;
    return true;
}

std::vector<std::int64_t> diagramFrets(const ZaveGuitarShape& grip) { return {grip.frets.begin(), grip.frets.end()}; }

// Picks the grip for step `s` and, on most paths, also adds a line to `d.notes` telling which
// shape was used. An empty result means that no grip is shown. The harmony must be set and `s`
// must be a valid step index, as the loop in `diagramProgression` ensures.
std::vector<std::int64_t> diagramStepGrip(TeacherDiagram& d, const ZaveLessonMaterial& t, int s) {
    const ZaveHarmony& h = *t.harmony;
    const ZaveLabelledChord chord = h.stepSpec(s);
    // A chord without pitch classes has no root to read below; it gets an empty grip and no note.
    if (chord.pcs.empty())
        return {};
    const int root = chord.pcs.front();
    const std::optional<int> bass = h.progressionSteps[size_t(s)].bassPitchClass;
    std::vector<ZaveGuitarShape> candidates = ZaveGuitarShape::shapes(root, chord.pcs);
    // With a bass note given, only grips whose lowest sounding note has that pitch class stay. For
    // bass 4, a grip starting on MIDI note 40 is kept and one starting on 48 is dropped. This can
    // leave no candidates.
    if (bass)
        std::erase_if(candidates, [&](const ZaveGuitarShape& g) {
            const auto notes = g.notes();
            return notes.empty() || vtpitch::pitchClass(*std::min_element(notes.begin(), notes.end())) != *bass;
        });
    const QString automatic = QStringLiteral("Automatic");
    // Steps beyond the end of the style list, and materials without such a list, use "Automatic".
    const QString style = t.chordScaleShapes && size_t(s) < t.chordScaleShapes->size() ? (*t.chordScaleShapes)[size_t(s)]
                                                                                       : automatic;

    // From version 2 on, the voicing chooser decides alone and the candidates above go unused. The
    // last argument is false for version 2 exactly and true for later ones.
    if (t.guitarVoicingVersion && *t.guitarVoicingVersion >= 2) {
        const auto choice = ZaveLessonGuitarVoicings::choose(root, chord.pcs, style, bass, *t.guitarVoicingVersion != 2);
        if (!choice) {
            d.notes << QStringLiteral("No familiar shape available");
            return {};
        }
        // Tells the reader whether the wish was met: the style's name if so, or the shape's own
        // name when the choice was automatic, and "Alternative" otherwise.
        if (choice->matchedPreference)
            d.notes << (style == automatic ? choice->shape.name : style);
        else
            d.notes << QStringLiteral("Alternative: ") + choice->shape.name;
        return diagramFrets(choice->shape);
    }

    // "Automatic" isn't a style that `diagramFitsStyle` knows, so every grip suits it and the
    // first candidate is taken.
    const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const ZaveGuitarShape& g) { return diagramFitsStyle(g, style, root); });
    // Plain progressions get their grip without any line in `d.notes`; only those with a style
    // list are annotated below.
    if (!t.chordScaleShapes) {
        if (chosen != candidates.end())
            return diagramFrets(*chosen);
        return candidates.empty() ? std::vector<std::int64_t>{} : diagramFrets(candidates.front());
    }
    if (chosen != candidates.end()) {
        d.notes << (style == automatic ? chosen->name : style);
        return diagramFrets(*chosen);
    }
    // No candidate has the wanted style, so the first one is shown and labelled as an alternative.
    if (!candidates.empty()) {
        d.notes << QStringLiteral("Alternative: ") + candidates.front().name;
        return diagramFrets(candidates.front());
    }
    d.notes << QStringLiteral("No playable shape");
    return {};
}

// The meter comes before the harmony test, so a progression without steps still shows its counts,
// "4/4" when no meters are given.
void diagramProgression(TeacherDiagram& d, const ZaveLessonMaterial& t) {
    if (t.meterSequence) {
        for (const VTMeter& m : *t.meterSequence)
            d.counts << QString::number(m.numerator) + QLatin1Char('/') + QString::number(m.denominator);
    } else {
        d.counts << QStringLiteral("4/4");
    }
    if (!t.harmony || t.harmony->progressionSteps.empty())
        return;
    const ZaveHarmony& h = *t.harmony;
    for (int s = 0; s < int(h.progressionSteps.size()); ++s) {
        d.chords << h.stepChord(s).label;
        d.durations.push_back(h.progressionSteps[size_t(s)].duration);
    }
    // Empty grips are added too, so entry `s` of `progressionFrets` belongs to entry `s` of
    // `durations`.
    for (int s = 0; s < int(h.progressionSteps.size()); ++s)
        d.progressionFrets.push_back(diagramStepGrip(d, t, s));
}

void diagramGroove(TeacherDiagram& d, const ZaveLessonMaterial& t) {
    if (!t.groove)
        return;
    const ZaveGroove& g = *t.groove;
    // If the staff notation can't be made, it is left unset, and the caption and the grid are
    // still filled in.
    try {
        d.grooveNotation = QString::fromStdString(common::json::write(g.staffGroove().toJson()));
    } catch (const std::exception&) {
        d.grooveNotation.reset();
    }
    d.caption = QStringLiteral("Drum staff notation · ") + QString::number(g.meter.numerator) + QLatin1Char('/')
        + QString::number(g.meter.denominator) + QStringLiteral(" · ") + diagramWhole(g.tempo)
        + QStringLiteral(" BPM · Swing ") + diagramWhole(g.swingPercent)
        + QStringLiteral("% · • normal / > accent / (•) ghost / × cross / ○ open / ◇ ride / ✳ crash / •• flam");
    // The order here is the order of the rows in each bar's grid. Every bar adds six labels to
    // `d.notes`, so "Bar 2 · Hat" is at index 6.
    static const std::pair<ZaveDrumRole, const char*> rows[] = {
        {ZaveDrumRole::cym, "Hat"},     {ZaveDrumRole::rack, "Rack tom"}, {ZaveDrumRole::floor, "Floor tom"},
        {ZaveDrumRole::snare, "Snare"}, {ZaveDrumRole::kick, "Kick"},     {ZaveDrumRole::stick, "Stick"},
    };
    int bar = 1;
    for (const auto& measure : g.measures) {
        d.counts << measure.lessonGridCounts();
        for (const auto& [role, name] : rows) {
            d.notes << QStringLiteral("Bar %1 · %2").arg(bar).arg(QString::fromUtf8(name));
            d.chords << measure.lessonGridRow(role);
        }
        ++bar;
    }
}

void diagramStrum(TeacherDiagram& d, const ZaveLessonMaterial& t) {
    if (!t.strum)
        return;
    const ZaveStrumPattern& p = *t.strum;
    const bool sixteenths = p.subdivision == QLatin1String("sixteenth");
    const auto row = [&](const std::vector<int>& hits, const QString& bar) {
        QStringList out;
        // Patterns are read as 16 slots, and without sixteenths only the even ones are drawn. Slot
        // 6 is then cell 3, the "&" of beat 2; with sixteenths it is cell 6, again the "&" of beat
        // 2.
        for (int i = 0; i < 16; i += sixteenths ? 1 : 2)
            out << (size_t(i) < hits.size() && hits[size_t(i)] == 1 ? p.strokeLabel(i, bar) : QStringLiteral("·"));
        return out;
    };
    d.strumA = row(p.A, QStringLiteral("A"));
    d.strumB = row(p.B, QStringLiteral("B"));
    // Gives 16 or 8 labels to match the cells of the two rows above; both must follow the same
    // subdivision.
    if (sixteenths) {
        for (int beat = 1; beat <= 4; ++beat)
            d.counts << QString::number(beat) << QStringLiteral("e") << QStringLiteral("&") << QStringLiteral("a");
    } else {
        for (int beat = 1; beat <= 4; ++beat)
            d.counts << QString::number(beat) << QStringLiteral("&");
    }
    QStringList chain(p.chain.begin(), p.chain.end());
    d.chain = chain;
    d.caption = QStringLiteral("Slash rhythm notation · × muted · PM palm muted · Empty steps sustain · Chain ")
        + chain.join(QStringLiteral(" → "));
}

} // namespace

// The step lists say which letters above the tonic are used; major pentatonic leaves out the
// fourth and seventh, minor the second and sixth. For root 9 in minor pentatonic, the letter
// offsets 0, 2, 3, 4, 6 from A give A C D E G, and the tonic closes the list.
QStringList TeacherMaterialCatalog::spelledScale(int root, const std::vector<int>& pcs, bool pentatonic, bool minor) {
    static const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
    static const std::vector<int> majorPentatonic{0, 1, 2, 4, 5};
    static const std::vector<int> minorPentatonic{0, 2, 3, 4, 6};
    const std::vector<int>& steps = pentatonic ? (minor ? minorPentatonic : majorPentatonic) : all;
    const QString tonic = diagramPcName(root);
    const int first = diagramLetterIndex(tonic);
    QStringList out;
    // With more pitch classes than steps, the last step's letter is used again, which keeps the
    // index inside the list.
    for (size_t i = 0; i < pcs.size(); ++i)
        out << diagramSpell((steps[std::min(i, steps.size() - 1)] + first) % 7, pcs[i]);
    out << tonic;
    return out;
}

// Moves two letters on for each entry, so `pcs` must be in stacked order from the root. Root 0
// with 0, 4, 7, 10 uses C E G B and gives C E G B♭.
QStringList TeacherMaterialCatalog::spelledArpeggio(int root, const std::vector<int>& pcs) {
    const int first = diagramLetterIndex(diagramPcName(root));
    QStringList out;
    for (size_t j = 0; j < pcs.size(); ++j)
        out << diagramSpell((first + 2 * int(j)) % 7, pcs[j]);
    return out;
}

// Spells the chord once, then looks up each sounding note, so order and doublings stay: 48, 52,
// 55, 60 in C major gives C E G C. A note outside the quality's own intervals takes its usual
// pitch name.
QStringList TeacherMaterialCatalog::spelledChord(int root, ZaveChordQuality quality, const std::vector<int>& notes) {
    const std::vector<int> chordPcs = diagramShifted(chordquality::intervals(quality), root);
    const QStringList names = spelledArpeggio(root, chordPcs);
    QStringList out;
    for (int note : notes) {
        const auto at = std::find(chordPcs.begin(), chordPcs.end(), vtpitch::pitchClass(note));
        out << (at != chordPcs.end() ? names[qsizetype(at - chordPcs.begin())] : diagramPcName(note));
    }
    return out;
}

TeacherDiagram TeacherMaterialCatalog::diagram(const QString& title, const ZaveLessonMaterial& target,
                                               bool legacyArpeggioSpelling,
                                               const std::optional<ZaveGuitarShape>& guitarShape,
                                               const std::optional<ZaveFretboardFingering>& stringFingering) {
    TeacherDiagram d;
    d.kind = target.kind;
    d.title = title;
    // This caption stands unless a helper replaces it; progressions keep it. A kind not listed
    // below returns with only its kind, title and this caption.
    d.caption = QStringLiteral("Veltrane · ") + diagramWhole(target.tempo) + QStringLiteral(" BPM");
    if (target.kind == QLatin1String("circle")) {
        // The two lists are paired by position, each major key with its relative minor: index 8 is
        // A♭ and Fm. They are fixed and use nothing from the material.
        d.notes = {"C", "G", "D", "A", "E", "B", "F♯", "D♭", "A♭", "E♭", "B♭", "F"};
        d.chords = {"Am", "Em", "Bm", "F♯m", "C♯m", "G♯m", "D♯m", "B♭m", "Fm", "Cm", "Gm", "Dm"};
        d.caption = QStringLiteral("Clockwise: fifths · Counterclockwise: fourths · Inner ring: relative minors");
    } else if (target.kind == QLatin1String("scale")) {
        diagramScale(d, target, legacyArpeggioSpelling);
    } else if (target.kind == QLatin1String("chord")) {
        // The grip and fingering arguments have an effect for chords only.
        diagramChord(d, target, guitarShape, stringFingering);
    } else if (target.kind == QLatin1String("progression")) {
        diagramProgression(d, target);
    } else if (target.kind == QLatin1String("groove")) {
        diagramGroove(d, target);
    } else if (target.kind == QLatin1String("strum")) {
        diagramStrum(d, target);
    }
    return d;
}
