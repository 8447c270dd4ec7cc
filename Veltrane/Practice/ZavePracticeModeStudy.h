#pragma once

#include "Common/Json.h"
#include "Veltrane/Practice/ZavePracticeMode.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// The mode exploration kept with a practice session.
struct ZavePracticeModeStudy {
    int tonic = 0; // pitch class of the home note
    ZavePracticeMode mode = ZavePracticeMode::ionian;
    ZaveModeComparison comparison = ZaveModeComparison::sameTonic;
    bool showsNotes = false;
    bool showsTheory = false;
    std::optional<QUuid> priorSetupID;
    std::optional<bool> droneIsSingleNote; // none means single note

    bool operator==(const ZavePracticeModeStudy&) const = default;

    // The tonic of the major scale that holds the mode's notes.
    int parentRoot() const;
    // Chooses another mode; with `sameParent` the tonic moves so the parent scale stays.
    void select(ZavePracticeMode newMode);
    // The mode upward from the tonic above middle C, octave included (8 notes).
    std::vector<int> previewNotes() const;
    // The study's drone choice, single note when none is stored.
    bool singleNoteDrone() const { return droneIsSingleNote.value_or(true); }

    static ZavePracticeModeStudy fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
