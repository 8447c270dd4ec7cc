// The chord lens's label, notes and degrees, and the other harmony labels.

#include "Veltrane/Harmony/ZaveHarmony.h"

#include "Common/Numbers.h"

#include <cmath>
#include <set>

namespace {

using common::numbers::wrapped;
using vtpitch::pitchClass;

const char* const kIntervalLabels[12] = {"1", "♭2", "2", "♭3", "3", "4", "♭5", "5", "♭6", "6", "♭7", "7"};

const char* const kModes[7] = {"Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Locrian"};

const char* const kRomanTriad[2][7] = {{"I", "ii", "iii", "IV", "V", "vi", "vii°"},
                                       {"i", "ii°", "♭III", "iv", "v", "♭VI", "♭VII"}};
const char* const kRomanSeventh[2][7] = {{"Imaj7", "ii7", "iii7", "IVmaj7", "V7", "vi7", "viiø7"},
                                         {"i7", "iiø7", "♭IIImaj7", "iv7", "v7", "♭VImaj7", "♭VII7"}};

} // namespace

// The context's tones take precedence over the plain quality. They are absolute pitch classes, so
// changing lens.root alone does not transpose them.
std::vector<int> ZaveHarmony::lensPitchClasses() const { return lensContext ? lensContext->pcs : lens.pcs(); }

QString ZaveHarmony::lensLabel() const {
    return noteName(lens.root) + (lensContext ? lensContext->suffix : chordquality::suffix(lens.quality));
}

// A negative voicingIndex selects the first option and one past the end the last. voicingOptions
// has to return at least one entry, since size() - 1 and the lookup rely on it. The bass is
// applied after the option is picked.
std::vector<int> ZaveHarmony::lensNotes() const {
    const auto options = voicingOptions(lensPitchClasses());
    const size_t index = voicingIndex < 0 ? 0 : std::min(size_t(voicingIndex), options.size() - 1);
    return withBass(options[index], lensBassPitchClass);
}

std::vector<QString> ZaveHarmony::lensDegrees() const {
    if (!lensContext)
        return chordquality::degrees(lens.quality);
    const QString& suffix = lensContext->suffix;
    std::vector<QString> out;
    // The suffix decides between a plain degree and its upper extension. With root 0 and suffix
    // m9, tones 0, 3, 7, 10, 2 read 1, ♭3, 5, ♭7, 9, while under sus2 the same tone 2 stays 2.
    for (int p : lensContext->pcs) {
        const int i = pitchClass(p - lens.root);
        if (i == 2 && (suffix.contains(QLatin1String("9")) || suffix.contains(QLatin1String("11"))
                       || suffix.contains(QLatin1String("13"))))
            out.push_back(QStringLiteral("9"));
        else if (i == 5 && suffix.contains(QLatin1String("11")))
            out.push_back(QStringLiteral("11"));
        else if (i == 6 && suffix.contains(QStringLiteral("♯11")))
            out.push_back(QStringLiteral("♯11"));
        else if (i == 9 && suffix.contains(QLatin1String("13")))
            out.push_back(QStringLiteral("13"));
        else
            out.push_back(QString::fromUtf8(kIntervalLabels[i]));
    }
    return out;
}

// Keeps the root and replaces the quality. The intervals are matched as sets, so their order is
// free here, unlike in identicalChordQuality.
void ZaveHarmony::chooseLensQuality(ZaveProgressionQuality quality) {
    const auto intervals = progressionquality::intervals(quality);
    const std::set<int> wanted(intervals.begin(), intervals.end());
    std::optional<ZaveChordQuality> match;
    for (auto q : chordquality::allCases) {
        const auto own = chordquality::intervals(q);
        if (std::set<int>(own.begin(), own.end()) == wanted) {
            match = q;
            break;
        }
    }
    if (match) {
        lens.quality = *match;
        lensContext.reset();
    } else {
        lens.quality = ZaveChordQuality::major;
        ZaveLensContext context{progressionquality::suffix(quality), {}};
        // Tones are stored relative to pitch class 0, not to the root: add9 on root 2 gives 2, 6,
        // 9, 4.
        for (int i : intervals)
            context.pcs.push_back(pitchClass(lens.root + i));
        lensContext = context;
    }
    voicingIndex = 0;
    // The old bass belonged to the previous chord choice. The guitar reset comes last because it
    // reads the new quality and context.
    lensBassPitchClass.reset();
    resetLensGuitarShape();
}

QString ZaveHarmony::relativePairLabel() const {
    // The relative major lies three semitones above a minor tonic. For keyPc 9 that is 12, which
    // must be wrapped to 0 before it can index the names.
    const int major = palette == ZaveHarmonyPalette::major ? keyPc : keyPc + 3;
    return noteName(major) + QStringLiteral(" major · ") + circleRelativeMinorNames()[size_t(pitchClass(major))]
        + QStringLiteral(" minor");
}

QString ZaveHarmony::modeName(int degree) const {
    int i = wrapped(degree, 7);
    // The minor palette starts on Aeolian, index 5, so its degree 0 is Aeolian and its degree 2
    // gives 7, wrapped to 0, Ionian.
    if (palette == ZaveHarmonyPalette::minor) {
        i += 5;
        if (i >= 7)
            i -= 7;
    }
    return QString::fromUtf8(kModes[i]);
}

QString ZaveHarmony::roman(int degree) const {
    // Only scale degrees have a numeral.
    if (degree < 0 || degree > 6)
        return {};
    const int p = palette == ZaveHarmonyPalette::major ? 0 : 1;
    // The open level shares the triad numerals.
    const auto& row = chordLevel == ZaveChordLevel::seventh ? kRomanSeventh[p] : kRomanTriad[p];
    return QString::fromUtf8(row[degree]);
}

QString ZaveHarmony::stepRootName(int index) const {
    if (index < 0 || size_t(index) >= progressionSteps.size())
        return {};
    const auto& step = progressionSteps[size_t(index)];
    if (!step.color) {
        // scaleNames reads the palette from its own object, so a copy carries the step's override
        // and this harmony stays unchanged.
        ZaveHarmony copy = *this;
        copy.palette = step.paletteOverride.value_or(palette);
        const auto names = copy.scaleNames();
        if (step.degree < 0 || step.degree >= int(names.size()))
            return {};
        return names[size_t(step.degree)];
    }
    const auto labelled = stepSpec(index);
    return labelled.pcs.empty() ? QString() : noteName(labelled.pcs.front());
}

// Finds the step sounding at a bar position, with the progression looping. For durations 1, 2, 1,
// bar 6.5 becomes 2.5; taking off the first step leaves 1.5, which falls within the second, so the
// result is 1.
int ZaveHarmony::stepIndex(double bar) const noexcept {
    if (progressionSteps.empty())
        return 0;
    double total = 0;
    for (const auto& step : progressionSteps)
        total += step.duration;
    // Written as a negated comparison so that a NaN total is caught along with zero and negative
    // ones before it reaches fmod.
    if (!(total > 0))
        return 0;
    if (std::isnan(bar))
        bar = 0;
    double pos = std::fmod(std::max(bar, 0.0), total);
    // An infinite bar makes fmod return NaN, which is treated as the start.
    if (std::isnan(pos))
        pos = 0;
    for (size_t i = 0; i < progressionSteps.size(); ++i) {
        const double d = progressionSteps[i].duration;
        // The strict comparison gives a boundary to the step that begins there, and a step of zero
        // duration is passed over.
        if (d > pos)
            return int(i);
        pos -= d;
    }
    return 0;
}
