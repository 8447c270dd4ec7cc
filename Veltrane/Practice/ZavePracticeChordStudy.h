#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Model/ZaveChord.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

struct ZaveHarmony;

// One chord explored on the fretboard during a practice session: the chord itself (root,
// suffix and exact pitch classes, so hand-made chords survive), the aids revealed, and the
// student's own fret sketch.
struct ZavePracticeChordStudy {
    int root = 0;
    QString suffix;
    std::vector<int> pitchClasses;
    bool showsTones = false;
    bool showsShapes = false;
    int referenceIndex = 0;
    int fretStart = 0;
    std::vector<int> frets = std::vector<int>(6, -1);

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("root", &ZavePracticeChordStudy::root),
                          field("suffix", &ZavePracticeChordStudy::suffix),
                          field("pitchClasses", &ZavePracticeChordStudy::pitchClasses),
                          field("showsTones", &ZavePracticeChordStudy::showsTones),
                          field("showsShapes", &ZavePracticeChordStudy::showsShapes),
                          field("referenceIndex", &ZavePracticeChordStudy::referenceIndex),
                          field("fretStart", &ZavePracticeChordStudy::fretStart),
                          field("frets", &ZavePracticeChordStudy::frets)};
    }
    bool operator==(const ZavePracticeChordStudy& other) const { return common::json::equalFields(*this, other); }

    // A fresh study of the harmony's chord-lens chord (or the chord it cannot name).
    static ZavePracticeChordStudy fromLens(const ZaveHarmony& harmony);

    // Standard tuning, low E to high E.
    static const std::array<int, 6>& tuning();
    // "C", "D♭", … "B": flats everywhere except F♯.
    static const std::array<QString, 12>& noteNames();

    // Throws ZaveStoreError::invalidDocument("Invalid practice chord exploration").
    void validate() const;

    // The same chord on another root; the exploration starts afresh.
    ZavePracticeChordStudy transposed(int newRoot) const;
    // Picks a fret on a string, or clears it when it is already picked; out-of-range input is ignored.
    void toggleFret(int string, int fret);
    // The student's voicing as MIDI notes, in string order.
    std::vector<int> pickedNotes() const;
    // The chord's tones from the root upward, voiced from octave 3, for auditioning.
    std::vector<int> previewNotes() const;
    // The named quality whose suffix and tones both match, if any.
    std::optional<ZaveChordQuality> standardQuality() const;
    // Up to four reference grips: the family grips of the quality whose tones match that
    // sound exactly these pitch classes, else the named grips for these exact tones.
    std::vector<ZaveGuitarShape> referenceShapes() const;
    // Root name and suffix, the tone names, then the fret sketch ("×" for an unplayed string).
    QString summary() const;

    static ZavePracticeChordStudy fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
