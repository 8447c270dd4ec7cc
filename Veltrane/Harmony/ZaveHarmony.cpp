#include "Veltrane/Harmony/ZaveHarmony.h"

#include "Common/Numbers.h"

#include "Common/UuidText.h"
#include "Veltrane/Harmony/HarmonyInvalid.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

namespace {

using common::numbers::wrapped;

struct OpenVoicing {
    const char* suffix;
    std::vector<int> degrees;
};

using OpenRow = std::array<OpenVoicing, 7>;

const OpenRow& openVoicingRow(ZaveHarmonyPalette palette, ZaveOpenFamily family) {
    static const OpenRow majorSpacious{{{"6/9", {0, 2, 4, 5, 1}},
                                        {"m11", {1, 3, 5, 0, 2, 4}},
                                        {"m7(add11)", {2, 4, 6, 1, 5}},
                                        {"maj7(♯11)", {3, 5, 0, 2, 6}},
                                        {"9sus", {4, 0, 1, 3, 5}},
                                        {"m11", {5, 0, 2, 4, 6, 1}},
                                        {"m7♭5(add11)", {6, 1, 3, 5, 2}}}};
    static const OpenRow majorSuspended{{{"6sus2", {0, 1, 4, 5}},
                                         {"7sus4", {1, 4, 5, 0}},
                                         {"7sus4", {2, 5, 6, 1}},
                                         {"maj7sus2", {3, 4, 0, 2}},
                                         {"7sus4", {4, 0, 1, 3}},
                                         {"7sus4", {5, 1, 2, 4}},
                                         {"m7♭5(add11)", {6, 1, 3, 5, 2}}}};
    static const OpenRow majorLush{{{"maj9", {0, 2, 4, 6, 1}},
                                    {"m9", {1, 3, 5, 0, 2}},
                                    {"m7(add11)", {2, 4, 6, 1, 5}},
                                    {"maj9(♯11)", {3, 5, 0, 2, 4, 6}},
                                    {"13", {4, 6, 1, 3, 5, 2}},
                                    {"m9", {5, 0, 2, 4, 6}},
                                    {"m7♭5(add11)", {6, 1, 3, 5, 2}}}};
    static const OpenRow minorSpacious{{{"m(add9)", {0, 2, 4, 1}},
                                        {"m7♭5(add11)", {1, 3, 5, 0, 4}},
                                        {"maj7(add9)", {2, 4, 6, 1, 3}},
                                        {"m11", {3, 5, 0, 2, 6}},
                                        {"m7(add11)", {4, 6, 1, 3, 0}},
                                        {"maj7(add9)", {5, 0, 2, 4, 6}},
                                        {"9", {6, 1, 3, 5, 0}}}};
    static const OpenRow minorSuspended{{{"m(add11)", {0, 2, 3, 4}},
                                         {"m7♭5", {1, 3, 5, 0}},
                                         {"6/9", {2, 4, 6, 0, 3}},
                                         {"m11", {3, 5, 0, 2, 6}},
                                         {"m7(add11)", {4, 6, 1, 3, 0}},
                                         {"maj7sus2", {5, 6, 2, 4}},
                                         {"9sus4", {6, 2, 3, 5, 0}}}};
    static const OpenRow minorLush{{{"m9", {0, 2, 4, 6, 1}},
                                    {"m7♭5(add11)", {1, 3, 5, 0, 4}},
                                    {"maj9", {2, 4, 6, 1, 3}},
                                    {"m9", {3, 5, 0, 2, 4}},
                                    {"m7(♭9)", {4, 6, 1, 3, 5}},
                                    {"maj9", {5, 0, 2, 4, 6}},
                                    {"9", {6, 1, 3, 5, 0}}}};
    const bool major = palette == ZaveHarmonyPalette::major;
    switch (family) {
    case ZaveOpenFamily::spacious: return major ? majorSpacious : minorSpacious;
    case ZaveOpenFamily::suspended: return major ? majorSuspended : minorSuspended;
    case ZaveOpenFamily::lush: return major ? majorLush : minorLush;
    }
    return majorSpacious;
}

const char* const kTriadSuffixes[2][7] = {{"", "m", "m", "", "", "m", "dim"}, {"m", "dim", "", "m", "m", "", ""}};
const char* const kSeventhSuffixes[2][7] = {{"maj7", "m7", "m7", "maj7", "7", "m7", "m7♭5"},
                                            {"m7", "m7♭5", "maj7", "m7", "m7", "maj7", "7"}};

const char* const kSpelledMajor[12] = {
    "C D E F G A B",        "D♭ E♭ F G♭ A♭ B♭ C", "D E F♯ G A B C♯", "E♭ F G A♭ B♭ C D",
    "E F♯ G♯ A B C♯ D♯",   "F G A B♭ C D E",      "F♯ G♯ A♯ B C♯ D♯ E♯", "G A B C D E F♯",
    "A♭ B♭ C D♭ E♭ F G",   "A B C♯ D E F♯ G♯",    "B♭ C D E♭ F G A",  "B C♯ D♯ E F♯ G♯ A♯"};
const char* const kSpelledMinor[12] = {
    "C D E♭ F G A♭ B♭",     "D♭ E♭ F♭ G♭ A♭ B𝄫 C♭", "D E F G A B♭ C", "E♭ F G♭ A♭ B♭ C♭ D♭",
    "E F♯ G A B C D",        "F G A♭ B♭ C D♭ E♭",    "F♯ G♯ A B C♯ D E", "G A B♭ C D E♭ F",
    "A♭ B♭ C♭ D♭ E♭ F♭ G♭", "A B C D E F G",         "B♭ C D♭ E♭ F G♭ A♭", "B C♯ D E F♯ G A"};

const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};

int paletteIndex(ZaveHarmonyPalette p) { return p == ZaveHarmonyPalette::major ? 0 : 1; }

std::vector<int> openSpread(std::vector<int> notes) {
    for (size_t i = 1; i < notes.size(); i += 2)
        notes[i] += 12;
    std::sort(notes.begin(), notes.end());
    return notes;
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool inRange(const std::optional<int>& v, int lo, int hi) { return !v || inRange(*v, lo, hi); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Steps and defaults

ZaveProgressionStep ZaveProgressionStep::make(int degree) {
    ZaveProgressionStep step;
    step.id = common::uuids::make();
    step.degree = degree;
    return step;
}

std::vector<ZaveProgressionStep> ZaveHarmony::defaultSteps() {
    return {ZaveProgressionStep::make(0), ZaveProgressionStep::make(5), ZaveProgressionStep::make(3),
            ZaveProgressionStep::make(4)};
}

const std::array<QString, 12>& ZaveHarmony::circleRelativeMinorNames() {
    static const std::array<QString, 12> names{"A", "B♭", "B", "C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯"};
    return names;
}

// ---------------------------------------------------------------------------------------------
// Scales and diatonic chords

std::vector<int> ZaveHarmony::scale() const {
    const int* table = palette == ZaveHarmonyPalette::major ? kMajorScale : kMinorScale;
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
        out.push_back(wrapped(keyPc + table[i], 12));
    return out;
}

std::vector<QString> ZaveHarmony::scaleNames() const {
    const char* row = (palette == ZaveHarmonyPalette::major ? kSpelledMajor : kSpelledMinor)[wrapped(keyPc, 12)];
    std::vector<QString> out;
    for (const QString& piece : QString::fromUtf8(row).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(piece);
    return out;
}

ZaveLabelledChord ZaveHarmony::chord(int degree) const {
    // Only scale degrees make sense here; anything else names no chord.
    if (degree < 0 || degree > 6)
        return {};
    std::vector<int> degrees;
    QString suffix;
    const int p = paletteIndex(palette);
    switch (chordLevel) {
    case ZaveChordLevel::open: {
        const auto& entry = openVoicingRow(palette, openFamily)[size_t(degree)];
        degrees = entry.degrees;
        suffix = QString::fromUtf8(entry.suffix);
        break;
    }
    case ZaveChordLevel::triad:
        degrees = {degree, (degree + 2) % 7, (degree + 4) % 7};
        suffix = QString::fromUtf8(kTriadSuffixes[p][degree]);
        break;
    case ZaveChordLevel::seventh:
        degrees = {degree, (degree + 2) % 7, (degree + 4) % 7, (degree + 6) % 7};
        suffix = QString::fromUtf8(kSeventhSuffixes[p][degree]);
        break;
    }
    const auto names = scaleNames();
    const auto pcs = scale();
    ZaveLabelledChord result;
    result.label = names[size_t(degree)] + suffix;
    for (int d : degrees)
        result.pcs.push_back(pcs[size_t(d)]);
    return result;
}

ZaveLabelledChord ZaveHarmony::stepSpec(int index) const {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    if (!step.color) {
        ZaveHarmony copy = *this;
        copy.palette = step.paletteOverride.value_or(palette);
        copy.chordLevel = step.levelOverride.value_or(chordLevel);
        copy.openFamily = step.familyOverride.value_or(openFamily);
        return copy.chord(step.degree);
    }
    const int root = step.colorAnchorKey ? wrapped(step.color->root + keyPc - *step.colorAnchorKey, 12)
                                         : wrapped(step.color->root, 12);
    ZaveLabelledChord result;
    if (!step.colorContext) {
        result.label = noteName(root) + chordquality::suffix(step.color->quality);
        result.pcs = ZaveChord{root, step.color->quality}.pcs();
        return result;
    }
    const int shift = wrapped(keyPc - step.colorAnchorKey.value_or(keyPc), 12);
    result.label = noteName(root) + step.colorContext->suffix;
    for (int p : step.colorContext->pcs)
        result.pcs.push_back(wrapped(shift + p, 12));
    return result;
}

ZaveVoicedChord ZaveHarmony::stepChord(int index) const {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    const auto labelled = stepSpec(index);
    const int inv = step.bassPitchClass ? 0 : step.bassIndex;
    std::vector<int> notes = voiced(labelled.pcs, inv, 3);
    if (step.voicingSpacing == ZaveChordSpacing::open)
        notes = openSpread(std::move(notes));
    ZaveVoicedChord result{labelled.label, notes};
    if (labelled.pcs.empty())
        return result;
    if (!step.bassPitchClass) {
        if (wrapped(step.bassIndex, int(labelled.pcs.size())) != 0 && !notes.empty())
            result.label = labelled.label + QLatin1Char('/') + noteName(notes.front());
        return result;
    }
    result.label = slashLabel(labelled.label, labelled.pcs.front(), step.bassPitchClass);
    result.notes = withBass(notes, step.bassPitchClass);
    return result;
}

std::vector<int> ZaveHarmony::droneNotes() const {
    std::vector<int> pcs = chord(selectedDegree).pcs;
    if (droneIsSingleNote && !pcs.empty())
        pcs.resize(1);
    std::vector<int> notes = voiced(pcs, inversion, 2);
    if (!droneIsSingleNote)
        notes = withBass(notes, droneBassPitchClass);
    if (selectedDegree == 0 && droneTonicOctaveUp.value_or(false))
        for (int& n : notes)
            n += 12;
    return notes;
}

std::vector<int> ZaveHarmony::voiced(const std::vector<int>& pcs, int inversion, int octave) {
    if (pcs.empty())
        return {};
    const int count = int(pcs.size());
    const int start = wrapped(inversion, count);
    const int base = (octave + 1) * 12;
    std::vector<int> notes;
    notes.reserve(pcs.size());
    for (int k = 0; k < count; ++k) {
        int note = base + pcs[size_t((start + k) % count)];
        if (!notes.empty())
            while (note <= notes.back())
                note += 12;
        notes.push_back(note);
    }
    return notes;
}

QString ZaveHarmony::slashLabel(const QString& label, int root, std::optional<int> bass) {
    if (!bass || *bass == root)
        return label;
    return label + QLatin1Char('/') + noteName(*bass);
}

std::vector<int> ZaveHarmony::withBass(const std::vector<int>& notes, std::optional<int> pitchClass) {
    if (!pitchClass || notes.empty())
        return notes;
    const int lowest = *std::min_element(notes.begin(), notes.end());
    int b = wrapped(*pitchClass, 12) + 36;
    while (b >= lowest)
        b -= 12;
    std::vector<int> out{b};
    out.insert(out.end(), notes.begin(), notes.end());
    return out;
}

std::vector<std::vector<int>> ZaveHarmony::voicingOptions(const std::vector<int>& pcs) {
    if (pcs.empty())
        return {{}};
    std::vector<std::vector<int>> candidates;
    for (int i = 0; i < int(pcs.size()); ++i)
        candidates.push_back(voiced(pcs, i, 3));
    const auto root = voiced(pcs, 0, 3);
    candidates.push_back(openSpread(root));
    auto dropped = root;
    dropped.front() -= 12;
    std::sort(dropped.begin(), dropped.end());
    candidates.push_back(dropped);

    std::vector<std::vector<int>> options;
    for (auto& c : candidates)
        if (std::find(options.begin(), options.end(), c) == options.end())
            options.push_back(std::move(c));
    return options;
}

// ---------------------------------------------------------------------------------------------
// Whole-progression operations

std::vector<ZaveProgressionStep> ZaveHarmony::styledProgression(ZaveChordLevel level, ZaveOpenFamily family) const {
    auto steps = progressionSteps;
    const auto keyScale = scale();
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto labelled = stepSpec(int(i));
        if (labelled.pcs.empty())
            continue;
        const auto found = std::find(keyScale.begin(), keyScale.end(), labelled.pcs.front());
        if (found == keyScale.end())
            continue;
        auto& step = steps[i];
        step.degree = int(found - keyScale.begin());
        step.paletteOverride = palette;
        step.levelOverride = level;
        step.familyOverride = family;
        step.color.reset();
        step.colorContext.reset();
        step.colorAnchorKey.reset();
        step.colorOrigin.reset();
        step.colorDetail.reset();
        step.bassIndex = 0;
    }
    return steps;
}

void ZaveHarmony::rotateProgression() {
    if (progressionSteps.size() < 2)
        return;
    std::optional<QUuid> selectedID;
    if (selectedStep >= 0 && size_t(selectedStep) < progressionSteps.size())
        selectedID = progressionSteps[size_t(selectedStep)].id;
    std::rotate(progressionSteps.begin(), progressionSteps.begin() + 1, progressionSteps.end());
    if (!selectedID)
        return;
    for (size_t i = 0; i < progressionSteps.size(); ++i)
        if (progressionSteps[i].id == *selectedID) {
            selectedStep = int(i);
            break;
        }
}

void ZaveHarmony::replaceProgressionStep(const ZaveProgressionStep& step) {
    for (auto& existing : progressionSteps)
        if (existing.id == step.id) {
            existing = step;
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Validation

void ZaveHarmony::validate() const {
    const auto state = [](bool ok) {
        if (!ok)
            harmonyInvalid("Invalid Harmony state");
    };
    state(view == QLatin1String("drone") || view == QLatin1String("progression"));
    state(inRange(keyPc, 0, 11));
    state(inRange(selectedDegree, 0, 6));
    state(inRange(inversion, 0, 5));
    state(!progressionSteps.empty() && progressionSteps.size() <= 32);
    state(selectedStep >= 0 && size_t(selectedStep) < progressionSteps.size());
    std::set<QUuid> ids;
    for (const auto& step : progressionSteps)
        state(ids.insert(step.id).second);
    state(inRange(lens.root, 0, 11));
    state(inRange(voicingIndex, 0, 13));
    state(inRange(guitarShapeIndex, 0, 127));
    state(inRange(circleInterval, 0, 12));
    state(inRange(ear.rootMIDI, 48, 72));
    state(inRange(ear.interval, 0, 12));
    state(inRange(ear.answer, 0, 12));
    state(ear.correct >= 0);
    state(ear.attempts >= ear.correct);

    if (lensContext)
        lensContext->validate();
    if (!inRange(lensBassPitchClass, 0, 11) || !inRange(droneBassPitchClass, 0, 11))
        harmonyInvalid("Invalid bass note");

    for (const auto& step : progressionSteps) {
        if (step.colorContext)
            step.colorContext->validate();
        const double d = step.duration;
        const bool ok = inRange(step.degree, 0, 6)
            && (d == 0.5 || d == 1 || d == 2 || d == 4 || d == 8)
            && inRange(step.bassIndex, 0, 5)
            && (!step.color || inRange(step.color->root, 0, 11))
            && inRange(step.bassPitchClass, 0, 11)
            && inRange(step.colorAnchorKey, 0, 11);
        if (!ok)
            harmonyInvalid("Invalid progression chord");
    }
}

// ---------------------------------------------------------------------------------------------
// Stored form

ZaveProgressionStep ZaveProgressionStep::fromJson(const cj::Value& v) {
    ZaveProgressionStep s;
    s.id = cj::required<QUuid>(v, "id");
    s.degree = cj::required<int>(v, "degree");
    s.duration = cj::required<double>(v, "duration");
    s.bassIndex = cj::required<int>(v, "bassIndex");
    s.paletteOverride = cj::optional<ZaveHarmonyPalette>(v, "paletteOverride");
    s.levelOverride = cj::optional<ZaveChordLevel>(v, "levelOverride");
    s.familyOverride = cj::optional<ZaveOpenFamily>(v, "familyOverride");
    s.voicingSpacing = cj::optional<ZaveChordSpacing>(v, "voicingSpacing");
    s.bassPitchClass = cj::optional<int>(v, "bassPitchClass");
    s.color = cj::optional<ZaveChord>(v, "color");
    s.colorAnchorKey = cj::optional<int>(v, "colorAnchorKey");
    s.colorContext = cj::optional<ZaveLensContext>(v, "colorContext");
    s.colorOrigin = cj::optional<QString>(v, "colorOrigin");
    s.colorDetail = cj::optional<QString>(v, "colorDetail");
    return s;
}

cj::Value ZaveProgressionStep::toJson() const {
    cj::Value v = {{"id", cj::encode(id)}, {"degree", degree}, {"duration", duration}, {"bassIndex", bassIndex}};
    cj::putOptional(v, "paletteOverride", paletteOverride);
    cj::putOptional(v, "levelOverride", levelOverride);
    cj::putOptional(v, "familyOverride", familyOverride);
    cj::putOptional(v, "voicingSpacing", voicingSpacing);
    cj::putOptional(v, "bassPitchClass", bassPitchClass);
    cj::putOptional(v, "color", color);
    cj::putOptional(v, "colorAnchorKey", colorAnchorKey);
    cj::putOptional(v, "colorContext", colorContext);
    cj::putOptional(v, "colorOrigin", colorOrigin);
    cj::putOptional(v, "colorDetail", colorDetail);
    return v;
}

ZaveHarmony ZaveHarmony::fromJson(const cj::Value& v) {
    cj::requireObject(v);
    ZaveHarmony h;
    h.keyPc = cj::required<int>(v, "keyPc");
    h.view = cj::required<QString>(v, "view");
    h.palette = cj::required<ZaveHarmonyPalette>(v, "palette");
    h.chordLevel = cj::required<ZaveChordLevel>(v, "chordLevel");
    h.openFamily = cj::required<ZaveOpenFamily>(v, "openFamily");
    h.selectedDegree = cj::required<int>(v, "selectedDegree");
    h.droneIsSingleNote = cj::required<bool>(v, "droneIsSingleNote");
    h.inversion = cj::required<int>(v, "inversion");
    h.progressionSound = cj::required<ZaveProgressionSound>(v, "progressionSound");
    h.droneFollowsProgression = cj::optional<bool>(v, "droneFollowsProgression");
    h.progressionKeysEnabled = cj::optional<bool>(v, "progressionKeysEnabled");
    h.progressionSteps = cj::required<std::vector<ZaveProgressionStep>>(v, "progressionSteps");
    h.selectedStep = cj::required<int>(v, "selectedStep");
    h.lens = cj::required<ZaveChord>(v, "lens");
    h.lensContext = cj::optional<ZaveLensContext>(v, "lensContext");
    h.reflectionWords = cj::optional<std::vector<QString>>(v, "reflectionWords");
    h.reflectionNote = cj::optional<QString>(v, "reflectionNote");
    h.showRelativeMinors = cj::optional<bool>(v, "showRelativeMinors");
    h.showKeySignatures = cj::optional<bool>(v, "showKeySignatures");
    h.lensBassPitchClass = cj::optional<int>(v, "lensBassPitchClass");
    h.droneBassPitchClass = cj::optional<int>(v, "droneBassPitchClass");
    h.droneTonicOctaveUp = cj::optional<bool>(v, "droneTonicOctaveUp");
    h.lensInstrument = cj::required<ZaveLensInstrument>(v, "lensInstrument");
    h.voicingIndex = cj::required<int>(v, "voicingIndex");
    h.guitarShapeIndex = cj::required<int>(v, "guitarShapeIndex");
    h.circleRelation = cj::required<ZaveCircleRelation>(v, "circleRelation");
    h.circleInterval = cj::required<int>(v, "circleInterval");
    h.ear = cj::required<ZaveEarPractice>(v, "ear");
    return h;
}

cj::Value ZaveHarmony::toJson() const {
    cj::Value v = {{"keyPc", keyPc},
                   {"view", cj::encode(view)},
                   {"palette", cj::encode(palette)},
                   {"chordLevel", cj::encode(chordLevel)},
                   {"openFamily", cj::encode(openFamily)},
                   {"selectedDegree", selectedDegree},
                   {"droneIsSingleNote", droneIsSingleNote},
                   {"inversion", inversion},
                   {"progressionSound", cj::encode(progressionSound)},
                   {"progressionSteps", cj::encode(progressionSteps)},
                   {"selectedStep", selectedStep},
                   {"lens", cj::encode(lens)},
                   {"lensInstrument", cj::encode(lensInstrument)},
                   {"voicingIndex", voicingIndex},
                   {"guitarShapeIndex", guitarShapeIndex},
                   {"circleRelation", cj::encode(circleRelation)},
                   {"circleInterval", circleInterval},
                   {"ear", cj::encode(ear)}};
    cj::putOptional(v, "droneFollowsProgression", droneFollowsProgression);
    cj::putOptional(v, "progressionKeysEnabled", progressionKeysEnabled);
    cj::putOptional(v, "lensContext", lensContext);
    cj::putOptional(v, "reflectionWords", reflectionWords);
    cj::putOptional(v, "reflectionNote", reflectionNote);
    cj::putOptional(v, "showRelativeMinors", showRelativeMinors);
    cj::putOptional(v, "showKeySignatures", showKeySignatures);
    cj::putOptional(v, "lensBassPitchClass", lensBassPitchClass);
    cj::putOptional(v, "droneBassPitchClass", droneBassPitchClass);
    cj::putOptional(v, "droneTonicOctaveUp", droneTonicOctaveUp);
    return v;
}
