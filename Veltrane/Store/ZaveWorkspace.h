#pragma once

// The musical workspace kept in the document and inside every saved setup.

#include "Common/Clock.h"
#include "Common/JsonFwd.h"
#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/VTSessionCore.h"

#include <QUuid>

#include <optional>
#include <set>

struct ZaveWorkspace {
    VTMusicalTimeline timeline;
    QString selectedMeasureID;
    double tempoBPM = 92;
    std::optional<VTMeasureLoop> loop;
    VTMixer mixer;
    VTDestination destination = VTDestination::practice;
    qint64 keyboardOctave = 4;
    std::set<qint64> chordTonePitchClasses;
    std::optional<qint64> rootPitchClass;
    std::optional<ZaveGroove> groove;
    std::optional<ZaveComposition> composition;
    std::optional<QUuid> drumKitID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("timeline", &ZaveWorkspace::timeline),
                          field("selectedMeasureID", &ZaveWorkspace::selectedMeasureID),
                          field("tempoBPM", &ZaveWorkspace::tempoBPM),
                          field("loop", &ZaveWorkspace::loop),
                          field("mixer", &ZaveWorkspace::mixer),
                          field("destination", &ZaveWorkspace::destination),
                          field("keyboardOctave", &ZaveWorkspace::keyboardOctave),
                          field("chordTonePitchClasses", &ZaveWorkspace::chordTonePitchClasses),
                          field("rootPitchClass", &ZaveWorkspace::rootPitchClass),
                          field("groove", &ZaveWorkspace::groove),
                          field("composition", &ZaveWorkspace::composition),
                          field("drumKitID", &ZaveWorkspace::drumKitID)};
    }
    bool operator==(const ZaveWorkspace& other) const { return common::json::equalFields(*this, other); }

    // Throws VTFidelityError, the groove's or composition's error, or
    // ZaveStoreError.invalidDocument ("Groove and timeline disagree", "Invalid musical settings").
    void validate() const;
    // The live core for this workspace (validates first). Workspaces saved before the drone
    // and progression flags existed carry their progression layer over to the layers that
    // now play it.
    VTSessionCore restoredCore() const;
    // The stored composition, or the default one for a workspace saved without one, with the
    // two progression flags filled in from the mixer when they are missing. Never fails.
    ZaveComposition restoredComposition() const;

    // This workspace with the rhythm (groove and drum timeline) of `saved`; the current
    // non-drum events are kept and must fit the recalled measures.
    ZaveWorkspace recallingRhythm(const ZaveWorkspace& saved) const;
    // This workspace with the key, palette, chord level, family and progression of `saved`.
    ZaveWorkspace recallingProgression(const ZaveWorkspace& saved) const;

    static ZaveWorkspace fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveSavedSetup {
    QUuid id = common::uuids::make();
    QString title;
    ZaveWorkspace workspace;
    QDateTime savedAt = common::Clock::shared().now();

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveSavedSetup::id),
                          field("title", &ZaveSavedSetup::title),
                          field("workspace", &ZaveSavedSetup::workspace),
                          field("savedAt", &ZaveSavedSetup::savedAt)};
    }
    bool operator==(const ZaveSavedSetup& other) const { return common::json::equalFields(*this, other); }

    static ZaveSavedSetup fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
