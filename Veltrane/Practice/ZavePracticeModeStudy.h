#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Practice/ZavePracticeGuide.h"
#include "Veltrane/Practice/ZavePracticeMode.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

struct ZaveHarmony;

// The mode exploration kept with a practice session.
struct ZavePracticeModeStudy {
    int tonic = 0; // pitch class of the home note
    ZavePracticeMode mode = ZavePracticeMode::ionian;
    ZaveModeComparison comparison = ZaveModeComparison::sameTonic;
    bool showsNotes = false;
    bool showsTheory = false;
    std::optional<QUuid> priorSetupID;
    std::optional<bool> droneIsSingleNote; // none means single note

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("tonic", &ZavePracticeModeStudy::tonic),
                          field("mode", &ZavePracticeModeStudy::mode),
                          field("comparison", &ZavePracticeModeStudy::comparison),
                          field("showsNotes", &ZavePracticeModeStudy::showsNotes),
                          field("showsTheory", &ZavePracticeModeStudy::showsTheory),
                          field("priorSetupID", &ZavePracticeModeStudy::priorSetupID),
                          field("droneIsSingleNote", &ZavePracticeModeStudy::droneIsSingleNote)};
    }
    bool operator==(const ZavePracticeModeStudy& other) const { return common::json::equalFields(*this, other); }

    // The first study of a session: the harmony's selected degree read as a mode, unless the
    // idea names a mode; "drone-center" compares inside the parent scale.
    static ZavePracticeModeStudy initial(const std::optional<QString>& ideaID, const ZaveHarmony& harmony);

    // The tonic of the major scale that holds the mode's notes.
    int parentRoot() const;
    // Chooses another mode; with `sameParent` the tonic moves so the parent scale stays.
    void select(ZavePracticeMode newMode);
    // The mode upward from the tonic above middle C, octave included (8 notes).
    std::vector<int> previewNotes() const;
    // The spelled names of the mode's notes from the tonic (D Dorian: D E F G A B C).
    std::vector<QString> noteNames() const;
    // "D Dorian".
    QString title() const;
    // Practice instructions for this tonic and mode.
    ZavePracticeGuide guide() const;
    // The study as plain text for the session's shared text.
    QString summary() const;
    // The harmony changed to sound this study's drone; every other field kept.
    ZaveHarmony applyingDrone(const ZaveHarmony& harmony) const;
    // Whether the harmony already sounds this study's drone (its notes included).
    bool matchesDrone(const ZaveHarmony& harmony) const;
    // The study's drone choice, single note when none is stored.
    bool singleNoteDrone() const { return droneIsSingleNote.value_or(true); }

    static ZavePracticeModeStudy fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
