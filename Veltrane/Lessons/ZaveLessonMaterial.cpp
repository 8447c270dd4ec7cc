/*
 * Decides whether a piece of practice material is well formed and which lesson format it needs.
 * Validation goes from the fields common to all kinds, through the options tied to one kind, to
 * the nested harmony, strum, groove and meter values, and the first failure ends it by exception.
 * JSON conversion uses the field table in jsonFields() and applies none of these rules, so callers
 * run validate() themselves, as ZaveSharedLesson does after decoding and before writing.
 */
#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Drums/ZaveGrooveError.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Harmony/ZaveHarmonyTypes.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <cmath>
#include <set>

namespace {

[[noreturn]] void corrupt() { throw ZaveLessonFileError(ZaveLessonFileError::Code::fileReadCorruptFile); }

// A false condition leaves by exception, so the code after a require may rely on what it tested.
void require(bool condition) {
    if (!condition)
        corrupt();
}

bool among(const QString& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == QString::fromUtf8(a))
            return true;
    return false;
}

// Both ends are included: with 0 and 11 as limits, 11 passes and 12 does not.
bool inRange(qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; }

// Lesson diagrams are drawn on a page of fixed width: four bars, 100 characters a line.
void checkGrooveFitsDiagram(const ZaveGroove& groove) {
    if (groove.measures.size() > 4)
        throw ZaveGrooveError::invalid(QStringLiteral("Choose a groove of one to four bars for a lesson diagram."));
    // Exactly 100 characters still fits; 101 is too wide.
    const auto tooWide = [](const QString& line) { return common::text::characterCount(line) > 100; };
    for (const auto& measure : groove.measures) {
        bool wide = false;
        // Any role's row can be the widest, so the roles are tried in turn; once one is too wide,
        // the short-circuit skips measuring the rest.
        for (ZaveDrumRole role : grooveroles::allCases)
            wide = wide || tooWide(measure.lessonGridRow(role));
        if (wide || tooWide(measure.lessonGridCounts()))
            throw ZaveGrooveError::invalid(QStringLiteral(
                "This rhythm needs a larger notation page. Choose a shorter groove for the lesson diagram."));
    }
}

} // namespace

void ZaveLessonMaterial::validate() const {
    // 1. The fields every kind carries.
    require(among(kind, {"scale", "chord", "circle", "progression", "strum", "groove"}));
    require(inRange(root, 0, 11));
    require(inRange(modeIndex, 0, 6));
    // Collection and family are held as plain text, so an unknown name survives decoding and is
    // caught here.
    require(scalecollection::fromRawValue(collection).has_value());
    require(scalelensfamily::fromRawValue(family).has_value());
    require(inRange(positionIndex, 0, 200));
    require(VTTempoRange::contains(tempo));
    // 2–5. Scale options.
    if (arpeggio)
        require(common::json::fromRawValue<ZaveArpeggio>(*arpeggio).has_value() && kind == QLatin1String("scale"));
    // The arpeggio has passed its own check by now, so a fingering version also implies the kind
    // "scale".
    if (arpeggioFingeringVersion)
        require(*arpeggioFingeringVersion == 2 && arpeggio.has_value());
    if (octave)
        require(inRange(*octave, 2, 6));
    if (beatsPerNote)
        require(std::isfinite(*beatsPerNote) && *beatsPerNote > 0 && *beatsPerNote <= 8);
    // 6. Harmony, checked inside an otherwise default composition.
    if (kind == QLatin1String("scale"))
        require(!harmony.has_value());
    else if (harmony) {
        ZaveComposition composition;
        composition.harmony = *harmony;
        composition.validate();
    }
    // 7–9. Strum pattern and groove belong to their own kinds.
    require(strum.has_value() == (kind == QLatin1String("strum")));
    // The equality works both ways: a groove under another kind is refused, and so is the kind
    // "groove" without one.
    require(groove.has_value() == (kind == QLatin1String("groove")));
    if (groove) {
        // The groove's own rules run before its rows are built and measured.
        groove->validate();
        checkGrooveFitsDiagram(*groove);
    }
    // 10–12. Progression options.
    if (guitarVoicingVersion)
        require((*guitarVoicingVersion == 2 || *guitarVoicingVersion == 3) && kind == QLatin1String("progression"));
    if (chordScaleShapes) {
        // The list is either absent or holds exactly seven names from the four below; a name may
        // repeat.
        require(kind == QLatin1String("progression") && chordScaleShapes->size() == 7);
        for (const QString& shape : *chordScaleShapes)
            require(among(shape, {"Automatic", "Open / easy", "E-root barre", "A-root barre"}));
    }
    if (meterSequence) {
        require(kind == QLatin1String("progression") && !meterSequence->empty() && meterSequence->size() <= 64);
        for (const VTMeter& meter : *meterSequence)
            meter.validate();
    }
    // 13–15.
    if (strum)
        strum->validate();
    require(!(kind == QLatin1String("strum") && !strum));
    // Harmony is required for "chord" and "progression" and refused for "scale"; for the other
    // kinds it may be absent, but is checked when present.
    require(!((kind == QLatin1String("chord") || kind == QLatin1String("progression")) && !harmony));
}

bool ZaveLessonMaterial::requiresUpdatedLessonFormat() const {
    // Presence alone decides here, whatever the values, so material that has not been validated
    // still gets an answer, as when ZaveSharedLesson::place() asks.
    if (arpeggio || groove || chordScaleShapes || guitarVoicingVersion)
        return true;
    if (strum) {
        // The pointers avoid copying the two optional lists: *list is the optional and **list its
        // strings. A list that is absent, empty or all "normal" does not call for the newer
        // format.
        for (const auto* list : {&strum->articulationA, &strum->articulationB})
            if (*list)
                for (const QString& a : **list)
                    if (a != QLatin1String("normal"))
                        return true;
    }
    if (kind != QLatin1String("chord") || !harmony || harmony->lensInstrument != ZaveLensInstrument::guitar)
        return false;
    const int lensRoot = harmony->lens.root;
    // A lens context, when there is one, supplies the pitch classes in place of the lens, but the
    // root still comes from the lens.
    const std::vector<int> pcs = harmony->lensContext ? harmony->lensContext->pcs : harmony->lens.pcs();
    std::set<int> distances;
    // Measuring from the root makes the test the same in every key, and the set drops order and
    // duplicates: root 1 with pitch classes 8, 1, 11, 5, 1 gives 0, 4, 7, 10.
    for (int pc : pcs)
        distances.insert(vtpitch::pitchClass(pc - lensRoot));
    // The match must be exact, a dominant seventh and nothing else: a triad (0, 4, 7) or a chord
    // with an added 2 gives false.
    return distances == std::set<int>{0, 4, 7, 10};
}

ZaveLessonMaterial ZaveLessonMaterial::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveLessonMaterial>(v); }

common::json::Value ZaveLessonMaterial::toJson() const { return common::json::encodeFields(*this); }
