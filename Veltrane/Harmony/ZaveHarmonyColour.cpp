// Colour-chord suggestions, chosen chords and pinning of diatonic steps.

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Model/PitchClass.h"

#include <algorithm>
#include <set>

namespace {

using vtpitch::pitchClass;

// An offset is in semitones above a root the caller adds, and the sum may pass 11, so
// colourSuggestion wraps it. The strings hold non-ASCII signs and are therefore read as UTF-8.
struct SuggestionRow {
    int offset;
    ZaveChordQuality quality;
    const char* origin;
    const char* detail;
};

// Offsets count from the tonic: with keyPc 0 the first row gives F minor (0 + 5) and the second B♭
// major (0 + 10). Suggestions come out in row order.
const SuggestionRow kBorrowMajor[] = {
    {5, ZaveChordQuality::minor, "Parallel minor · iv",
     "Turns the major IV into minor; often a strong change of light."},
    {10, ZaveChordQuality::major, "Mixolydian / parallel minor · ♭VII",
     "A broad, open dominant-side color without the leading tone."},
    {8, ZaveChordQuality::major, "Parallel minor · ♭VI",
     "A chromatic major color with a strong pull by common tone or half-step."},
    {3, ZaveChordQuality::major, "Parallel minor · ♭III", "A warm chromatic mediant color from the parallel minor."},
    {2, ZaveChordQuality::major, "Lydian · II", "Raises scale degree 4 inside this chord; bright, lifted motion."},
    {7, ZaveChordQuality::minor, "Parallel minor · v", "Softens the dominant by removing the major-key leading tone."},
};

// Also counted from the tonic: with keyPc 9 the harmonic minor row gives 9 + 7 = 16, which wraps
// to 4, an E major chord.
const SuggestionRow kBorrowMinor[] = {
    {0, ZaveChordQuality::major, "Parallel major · I", "Change the tonic quality while keeping the same home pitch."},
    {5, ZaveChordQuality::major, "Parallel major / Dorian · IV", "A brighter subdominant color against a minor home."},
    {9, ZaveChordQuality::minor, "Parallel major · vi", "A softer color borrowed from the parallel major."},
    {2, ZaveChordQuality::minor, "Parallel major · ii", "A minor predominant from the parallel major."},
    {7, ZaveChordQuality::major, "Harmonic minor · V", "Raises the leading tone and creates a stronger pull back home."},
    {1, ZaveChordQuality::major, "Phrygian · ♭II",
     "A close, chromatic upper-neighbor color from the parallel Phrygian sound."},
};

// Offsets count from the root of the chord that follows, not from the key. For a next root of 0
// the rows give roots 7, 11 and 10: G7, a diminished seventh on B, and B♭7.
const SuggestionRow kLeading[] = {
    {7, ZaveChordQuality::dominant7, "Secondary dominant → next chord",
     "V7 of the next chord. It temporarily points the ear toward what follows."},
    {11, ZaveChordQuality::dim7, "Leading-tone diminished → next chord",
     "A diminished chord a semitone below the target creates compact chromatic voice-leading."},
    {10, ZaveChordQuality::dominant7, "Backdoor color → next chord",
     "A dominant-type chord a whole step below the target can resolve with a softer, sideways pull."},
};

// Builds a suggestion that carries a fixed chord and no degree, which is how applying() knows to
// leave the step's degree and overrides alone.
ZaveHarmonySuggestion colourSuggestion(int root, ZaveChordQuality quality, const char* origin, const char* detail) {
    const int r = pitchClass(root);
    return {ZaveHarmony::noteName(r) + chordquality::suffix(quality), QString::fromUtf8(origin),
            QString::fromUtf8(detail), ZaveChord{r, quality}, std::nullopt};
}

// Pairs zero-based degrees whose triads share two notes: 0 with 5, 3 with 1, 4 with 6. Degree 2
// leads to 0 without a way back, since 0 already goes to 5. Other numbers give nullopt, and so no
// diatonic suggestion.
std::optional<int> relatedDegree(int degree) {
    switch (degree) {
    case 0: return 5;
    case 5: return 0;
    case 3: return 1;
    case 1: return 3;
    case 4: return 6;
    case 6: return 4;
    case 2: return 0;
    }
    return std::nullopt;
}

} // namespace

// Borrow depends on the key and palette alone, so it is answered before index is checked.
// Otherwise a bad index or a chord without tones yields an empty list, and a category other than
// Lead gets substitutions for the current chord.
std::vector<ZaveHarmonySuggestion> ZaveHarmony::colorSuggestions(const QString& category, int index) const {
    std::vector<ZaveHarmonySuggestion> out;
    if (category == QLatin1String("Borrow")) {
        const auto& rows = palette == ZaveHarmonyPalette::major ? kBorrowMajor : kBorrowMinor;
        for (const auto& row : rows)
            out.push_back(colourSuggestion(keyPc + row.offset, row.quality, row.origin, row.detail));
        return out;
    }
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return out;
    const auto current = stepSpec(index);
    // The progression loops, so with four steps index 3 gives (3 + 1) % 4 = 0. A single step is
    // its own next chord.
    const auto next = stepSpec(int((size_t(index) + 1) % progressionSteps.size()));
    if (current.pcs.empty() || next.pcs.empty())
        return out;

    if (category == QLatin1String("Lead")) {
        // The first pitch class is taken as the root here and below, so stepSpec has to list the
        // root first.
        const int t = next.pcs.front();
        for (const auto& row : kLeading)
            out.push_back(colourSuggestion(t + row.offset, row.quality, row.origin, row.detail));
        return out;
    }

    const auto& step = progressionSteps[size_t(index)];
    const int c = current.pcs.front();
    // A step with a fixed chord does not take its sound from its degree, so a related degree would
    // say nothing about it.
    if (!step.color)
        if (auto m = relatedDegree(step.degree)) {
            ZaveHarmonySuggestion related;
            related.label = chord(*m).label;
            related.origin = QStringLiteral("Related diatonic role");
            related.detail =
                QStringLiteral("Keeps some harmonic function/common tones while changing the color of this slot.");
            related.degree = *m;
            out.push_back(related);
        }
    // The quality is read from the label text: Am7 has an m and no maj, so it is offered major;
    // Cmaj7 fails the maj test and is offered minor.
    const bool minorLabel = current.label.contains(QLatin1Char('m')) && !current.label.contains(QLatin1String("maj"));
    out.push_back(colourSuggestion(c, minorLabel ? ZaveChordQuality::major : ZaveChordQuality::minor,
                                   "Parallel-quality substitution",
                                   "Same root, different third. The identity changes immediately while the "
                                   "bass/home pitch can stay put."));
    // The label tests let G7 through but turn away Gmaj7 and Gm7. From root 7 the substitute sits
    // on 7 + 6 = 13, wrapped to 1; its tones 1, 5, 8, 11 keep the 11 and 5 of G7.
    if (current.pcs.size() >= 4 && current.label.contains(QLatin1Char('7'))
        && !current.label.contains(QLatin1String("maj7")) && !current.label.contains(QLatin1String("m7")))
        out.push_back(colourSuggestion(c + 6, ZaveChordQuality::dominant7, "Tritone substitution",
                                       "A dominant seventh a tritone away shares the two guide tones and creates "
                                       "chromatic bass motion."));
    // The mediant is offered when the two chords have no tone in common: 0, 4, 7 before 2, 6, 9
    // qualifies, but before 7, 11, 2 it shares the 7.
    const bool shares = std::any_of(current.pcs.begin(), current.pcs.end(), [&](int p) {
        return std::find(next.pcs.begin(), next.pcs.end(), p) != next.pcs.end();
    });
    if (!shares)
        out.push_back(colourSuggestion(c + 3, ZaveChordQuality::major, "Chromatic mediant",
                                       "A same-quality chromatic shift with little diatonic explanation—use your "
                                       "ears and context."));
    if (out.size() > 5)
        out.resize(5);
    return out;
}

void ZaveHarmonySuggestion::applying(ZaveHarmony& harmony, int index) const {
    if (index < 0 || size_t(index) >= harmony.progressionSteps.size())
        return;
    auto& step = harmony.progressionSteps[size_t(index)];
    // A diatonic choice also freezes the palette, level and family now in force, so later changes
    // to the harmony's settings do not alter this step.
    if (degree) {
        step.degree = *degree;
        step.paletteOverride = harmony.palette;
        step.levelOverride = harmony.chordLevel;
        step.familyOverride = harmony.openFamily;
    }
    // Copied even when empty, so a diatonic suggestion removes an earlier fixed chord. The context
    // goes too, because its suffix and tones describe the chord being replaced.
    step.color = color;
    step.colorContext.reset();
    step.colorAnchorKey = color ? std::optional<int>(harmony.keyPc) : std::nullopt;
    step.colorOrigin = origin;
    step.colorDetail = detail;
    step.bassIndex = 0;
}

// Returns a changed copy of the step and leaves the progression untouched, so the caller has to
// store the result. The root is not wrapped: a value outside 0 to 11 gives nullopt, as an unknown
// id does.
std::optional<ZaveProgressionStep> ZaveHarmony::independentStep(const QUuid& id, int root,
                                                                 ZaveProgressionQuality quality) const {
    if (root < 0 || root > 11)
        return std::nullopt;
    const auto found = std::find_if(progressionSteps.begin(), progressionSteps.end(),
                                    [&](const ZaveProgressionStep& s) { return s.id == id; });
    if (found == progressionSteps.end())
        return std::nullopt;
    ZaveProgressionStep step = *found;
    std::vector<int> pcs;
    for (int i : progressionquality::intervals(quality))
        pcs.push_back(pitchClass(root + i));
    // When no plain chord quality has the same intervals, major is just a placeholder and the
    // context carries the real suffix and tones. The sus4 intervals on root 7 give 7, 0, 2, from
    // 7, 12 and 14.
    if (auto same = progressionquality::identicalChordQuality(quality)) {
        step.color = ZaveChord{root, *same};
        step.colorContext.reset();
    } else {
        step.color = ZaveChord{root, ZaveChordQuality::major};
        step.colorContext = ZaveLensContext{progressionquality::suffix(quality), pcs};
    }
    step.colorAnchorKey = keyPc;
    step.bassIndex = 0;
    step.colorOrigin = QStringLiteral("Chosen chord");
    step.colorDetail.reset();
    return step;
}

// Copies the current settings into diatonic steps so that a later switch of palette, level or
// family leaves them as they are. Overrides already present are kept, so a second call changes
// nothing.
void ZaveHarmony::pinProgressionChords() {
    for (auto& step : progressionSteps) {
        if (step.color)
            continue;
        if (!step.paletteOverride)
            step.paletteOverride = palette;
        if (!step.levelOverride)
            step.levelOverride = chordLevel;
        if (!step.familyOverride)
            step.familyOverride = openFamily;
    }
}

// Loads the selected chord into the lens, from the progression or the scale depending on view.
// With no valid step, or a chord without tones, it returns before touching the lens.
void ZaveHarmony::chooseLensFromSelection() {
    const bool progression = view == QLatin1String("progression");
    const bool stepSelected = selectedStep >= 0 && size_t(selectedStep) < progressionSteps.size();
    ZaveLabelledChord selection;
    QString rootName;
    if (progression) {
        if (!stepSelected)
            return;
        selection = stepSpec(selectedStep);
        rootName = stepRootName(selectedStep);
    } else {
        selection = chord(selectedDegree);
        const auto names = scaleNames();
        if (selectedDegree >= 0 && selectedDegree < int(names.size()))
            rootName = names[size_t(selectedDegree)];
    }
    if (selection.pcs.empty())
        return;

    const int root = selection.pcs.front();
    // Compared as sets, so tone order and repeats do not matter. Only the first tone is tried as
    // root: 9, 0, 4, 7 is tested on 9, not on 0.
    const std::set<int> wanted(selection.pcs.begin(), selection.pcs.end());
    std::optional<ZaveChordQuality> match;
    for (auto q : chordquality::allCases) {
        const auto pcs = ZaveChord{root, q}.pcs();
        if (std::set<int>(pcs.begin(), pcs.end()) == wanted) {
            match = q;
            break;
        }
    }
    // Without a match, major is a placeholder and lensContext describes the chord. Its suffix is
    // the label with the root name cut off by length (F♯sus4 minus two characters is sus4), so
    // rootName must be spelled as in the label.
    lens = ZaveChord{root, match.value_or(ZaveChordQuality::major)};
    if (match)
        lensContext.reset();
    else
        lensContext = ZaveLensContext{selection.label.mid(rootName.size()), selection.pcs};
    voicingIndex = 0;
    // Has to follow the lens and lensContext assignments, because it looks up grips for the chord
    // they describe.
    resetLensGuitarShape();
    lensBassPitchClass =
        progression ? progressionSteps[size_t(selectedStep)].bassPitchClass : droneBassPitchClass;
}
