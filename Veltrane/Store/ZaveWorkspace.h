#pragma once

// The musical workspace kept in the document and inside every saved setup.

#include "Common/Json.h"
#include "Veltrane/Session/VTSessionCore.h"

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
    // Kept as their stored JSON until the groove and composition models are wired in here.
    std::optional<common::json::Value> groove;
    std::optional<common::json::Value> composition;
    std::optional<QUuid> drumKitID;

    bool operator==(const ZaveWorkspace&) const = default;

    // Throws VTFidelityError or ZaveStoreError.invalidDocument.
    void validate() const;
    // The live core for this workspace (validates first).
    VTSessionCore restoredCore() const;

    static ZaveWorkspace fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveSavedSetup {
    QUuid id;
    QString title;
    ZaveWorkspace workspace;
    QDateTime savedAt;

    bool operator==(const ZaveSavedSetup&) const = default;

    static ZaveSavedSetup fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
