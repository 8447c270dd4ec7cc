#pragma once

// The harmony side of a workspace and the music theory read from it. Every derivation is a
// pure function of the value (or of its arguments, for the static ones), so the audio
// scheduler can call them on its own copy without locks.
//
// On the audio scheduler's thread only the noexcept members below are called, on the
// composition copy the scheduler was configured with (never the session's live value); none
// of them allocates, locks or waits. For each frame event the composition renderer does:
//
//   const int step = harmony.stepIndex(position.bar);
//   const ZaveChordNotes requested = harmony.stepChordNotes(step);     // stepChord(step).notes
//   const auto& sounding = latch.resolve(harmony.progressionSteps[size_t(step)].id, cycle,
//                                        requested.notes());
//   const ZaveChordNotes drone = harmony.droneChordNotes();              // droneNotes()
//
// Both results are values on the stack. The labels of stepChord() are for the screens and
// allocate; the scheduler never needs them.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/ZaveChord.h"
#include "Veltrane/Harmony/ZaveHarmonyTypes.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct ZaveGuitarShape;
struct ZaveFretboardFingering;

// One slot of the chord progression: the diatonic chord on `degree`, or a colour chord.
struct ZaveProgressionStep {
    QUuid id;
    int degree = 0;
    double duration = 1;
    int bassIndex = 0;
    std::optional<ZaveHarmonyPalette> paletteOverride;
    std::optional<ZaveChordLevel> levelOverride;
    std::optional<ZaveOpenFamily> familyOverride;
    std::optional<ZaveChordSpacing> voicingSpacing;
    std::optional<int> bassPitchClass;
    std::optional<ZaveChord> color;
    std::optional<int> colorAnchorKey;
    std::optional<ZaveLensContext> colorContext;
    std::optional<QString> colorOrigin;
    std::optional<QString> colorDetail;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveProgressionStep::id),
                          field("degree", &ZaveProgressionStep::degree),
                          field("duration", &ZaveProgressionStep::duration),
                          field("bassIndex", &ZaveProgressionStep::bassIndex),
                          field("paletteOverride", &ZaveProgressionStep::paletteOverride),
                          field("levelOverride", &ZaveProgressionStep::levelOverride),
                          field("familyOverride", &ZaveProgressionStep::familyOverride),
                          field("voicingSpacing", &ZaveProgressionStep::voicingSpacing),
                          field("bassPitchClass", &ZaveProgressionStep::bassPitchClass),
                          field("color", &ZaveProgressionStep::color),
                          field("colorAnchorKey", &ZaveProgressionStep::colorAnchorKey),
                          field("colorContext", &ZaveProgressionStep::colorContext),
                          field("colorOrigin", &ZaveProgressionStep::colorOrigin),
                          field("colorDetail", &ZaveProgressionStep::colorDetail)};
    }
    bool operator==(const ZaveProgressionStep& other) const { return common::json::equalFields(*this, other); }

    // A new step with a fresh id, one bar long.
    static ZaveProgressionStep make(int degree);

    static ZaveProgressionStep fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveHarmonySuggestion;

struct ZaveHarmony {
    int keyPc = 0;
    QString view = QStringLiteral("drone");
    ZaveHarmonyPalette palette = ZaveHarmonyPalette::major;
    ZaveChordLevel chordLevel = ZaveChordLevel::triad;
    ZaveOpenFamily openFamily = ZaveOpenFamily::spacious;
    int selectedDegree = 0;
    bool droneIsSingleNote = false;
    int inversion = 0;
    ZaveProgressionSound progressionSound = ZaveProgressionSound::drone;
    std::optional<bool> droneFollowsProgression = false;
    std::optional<bool> progressionKeysEnabled = false;
    std::vector<ZaveProgressionStep> progressionSteps = defaultSteps();
    int selectedStep = 0;
    ZaveChord lens{0, ZaveChordQuality::major};
    std::optional<ZaveLensContext> lensContext;
    std::optional<std::vector<QString>> reflectionWords;
    std::optional<QString> reflectionNote;
    std::optional<bool> showRelativeMinors;
    std::optional<bool> showKeySignatures;
    std::optional<int> lensBassPitchClass;
    std::optional<int> droneBassPitchClass;
    std::optional<bool> droneTonicOctaveUp;
    ZaveLensInstrument lensInstrument = ZaveLensInstrument::guitar;
    int voicingIndex = 0;
    int guitarShapeIndex = 0;
    ZaveCircleRelation circleRelation = ZaveCircleRelation::clean;
    int circleInterval = 7;
    ZaveEarPractice ear;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("keyPc", &ZaveHarmony::keyPc),
                          field("view", &ZaveHarmony::view),
                          field("palette", &ZaveHarmony::palette),
                          field("chordLevel", &ZaveHarmony::chordLevel),
                          field("openFamily", &ZaveHarmony::openFamily),
                          field("selectedDegree", &ZaveHarmony::selectedDegree),
                          field("droneIsSingleNote", &ZaveHarmony::droneIsSingleNote),
                          field("inversion", &ZaveHarmony::inversion),
                          field("progressionSound", &ZaveHarmony::progressionSound),
                          field("droneFollowsProgression", &ZaveHarmony::droneFollowsProgression),
                          field("progressionKeysEnabled", &ZaveHarmony::progressionKeysEnabled),
                          field("progressionSteps", &ZaveHarmony::progressionSteps),
                          field("selectedStep", &ZaveHarmony::selectedStep),
                          field("lens", &ZaveHarmony::lens),
                          field("lensContext", &ZaveHarmony::lensContext),
                          field("reflectionWords", &ZaveHarmony::reflectionWords),
                          field("reflectionNote", &ZaveHarmony::reflectionNote),
                          field("showRelativeMinors", &ZaveHarmony::showRelativeMinors),
                          field("showKeySignatures", &ZaveHarmony::showKeySignatures),
                          field("lensBassPitchClass", &ZaveHarmony::lensBassPitchClass),
                          field("droneBassPitchClass", &ZaveHarmony::droneBassPitchClass),
                          field("droneTonicOctaveUp", &ZaveHarmony::droneTonicOctaveUp),
                          field("lensInstrument", &ZaveHarmony::lensInstrument),
                          field("voicingIndex", &ZaveHarmony::voicingIndex),
                          field("guitarShapeIndex", &ZaveHarmony::guitarShapeIndex),
                          field("circleRelation", &ZaveHarmony::circleRelation),
                          field("circleInterval", &ZaveHarmony::circleInterval),
                          field("ear", &ZaveHarmony::ear)};
    }
    bool operator==(const ZaveHarmony& other) const { return common::json::equalFields(*this, other); }

    // I–vi–IV–V: four new one-bar steps on degrees 0, 5, 3, 4.
    static std::vector<ZaveProgressionStep> defaultSteps();

    // ---- names and tables ----
    static const std::array<QString, 12>& notes() { return pitchnames::notes(); }
    static QString noteName(int pitchClass) { return pitchnames::name(pitchClass); }
    static const std::array<QString, 12>& circleRelativeMinorNames();

    // ---- chord derivations ----
    std::vector<int> scale() const;
    std::vector<QString> scaleNames() const;
    ZaveLabelledChord chord(int degree) const;
    ZaveLabelledChord stepSpec(int index) const;
    ZaveVoicedChord stepChord(int index) const;
    std::vector<int> droneNotes() const;

    // The same notes, held in place: safe on the audio thread (see the top of this file).
    // stepPitchClasses is stepSpec(index).pcs; all are empty for an index outside the steps.
    ZaveChordNotes stepPitchClasses(int index) const noexcept;
    ZaveChordNotes stepChordNotes(int index) const noexcept;
    ZaveChordNotes droneChordNotes() const noexcept;

    static std::vector<int> voiced(const std::vector<int>& pcs, int inversion, int octave);
    static QString slashLabel(const QString& label, int root, std::optional<int> bass);
    static std::vector<int> withBass(const std::vector<int>& notes, std::optional<int> pitchClass);
    static std::vector<std::vector<int>> voicingOptions(const std::vector<int>& pcs);

    // ---- colour chords and chosen chords ----
    std::vector<ZaveHarmonySuggestion> colorSuggestions(const QString& category, int index) const;
    std::optional<ZaveProgressionStep> independentStep(const QUuid& id, int root, ZaveProgressionQuality quality) const;
    void pinProgressionChords();
    void chooseLensFromSelection();

    // ---- whole-progression operations ----
    std::vector<ZaveProgressionStep> styledProgression(ZaveChordLevel level, ZaveOpenFamily family) const;
    void rotateProgression();
    void replaceProgressionStep(const ZaveProgressionStep& step);

    // ---- chord lens and labels ----
    std::vector<int> lensPitchClasses() const;
    QString lensLabel() const;
    std::vector<int> lensNotes() const;
    std::vector<QString> lensDegrees() const;
    std::vector<ZaveGuitarShape> lensGuitarShapes() const;
    std::optional<ZaveGuitarShape> lensGuitarShape() const;
    std::vector<ZaveFretboardFingering> lensStringFingerings() const;
    std::optional<ZaveFretboardFingering> lensStringFingering() const;
    void chooseLensQuality(ZaveProgressionQuality quality);
    void resetLensGuitarShape();
    QString relativePairLabel() const;
    QString modeName(int degree) const;
    QString roman(int degree) const;
    QString stepRootName(int index) const;
    // Index of the step sounding at a position in bars; no allocation, safe on the audio thread.
    int stepIndex(double bar) const noexcept;

    // Throws ZaveGrooveError with the first failed rule.
    void validate() const;

    static ZaveHarmony fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A colour-chord suggestion for one progression slot.
struct ZaveHarmonySuggestion {
    QString label;
    QString origin;
    QString detail;
    std::optional<ZaveChord> color;
    std::optional<int> degree;

    bool operator==(const ZaveHarmonySuggestion&) const = default;

    // Identity in a list: origin immediately followed by label.
    QString id() const { return origin + label; }

    // Writes the suggestion into the step at index; nothing when the index is outside.
    void applying(ZaveHarmony& harmony, int index) const;
};
