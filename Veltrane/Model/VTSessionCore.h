#pragma once

// The live, non-musical half of the session's state. Built only through the checked
// initialiser make(); the session edits single fields of it afterwards.

#include "Common/JsonFwd.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <optional>
#include <set>

enum class VTDestination { practice, rhythm, harmony, myMusic };
enum class VTGlobalTool { tune, record, allTools, transport, tempo, mixer };
enum class VTKeyboardPlacement { harmony, toolDock };

template <>
struct common::json::EnumTable<VTDestination> {
    static constexpr EnumEntry<VTDestination> entries[] = {
        {VTDestination::practice, "Practice"},
        {VTDestination::rhythm, "Rhythm"},
        {VTDestination::harmony, "Harmony"},
        {VTDestination::myMusic, "My Music"},
    };
};

template <>
struct common::json::EnumTable<VTGlobalTool> {
    static constexpr EnumEntry<VTGlobalTool> entries[] = {
        {VTGlobalTool::tune, "tune"},           {VTGlobalTool::record, "record"},
        {VTGlobalTool::allTools, "allTools"},   {VTGlobalTool::transport, "transport"},
        {VTGlobalTool::tempo, "tempo"},         {VTGlobalTool::mixer, "mixer"},
    };
};

template <>
struct common::json::EnumTable<VTKeyboardPlacement> {
    static constexpr EnumEntry<VTKeyboardPlacement> entries[] = {
        {VTKeyboardPlacement::harmony, "harmony"},
        {VTKeyboardPlacement::toolDock, "toolDock"},
    };
};

struct VTMeasureSelection {
    QString selectedMeasureID;
    std::optional<VTMusicalPosition> soundingPosition;
    bool followsPlayback = true;

    bool operator==(const VTMeasureSelection&) const = default;
};

struct VTTransportState {
    bool isRunning = false;
    double tempoBPM = 92;
    VTMusicalPosition position;
    std::optional<VTMeasureLoop> loop;

    bool operator==(const VTTransportState&) const = default;
};

struct VTKeyboardState {
    VTKeyboardPlacement placement = VTKeyboardPlacement::harmony;
    bool isOpen = false;
    qint64 octave = 4;
    std::set<qint64> heldNotes;
    std::set<qint64> chordTonePitchClasses;
    std::optional<qint64> rootPitchClass;

    bool operator==(const VTKeyboardState&) const = default;
};

struct VTSessionCore {
    VTDestination destination = VTDestination::practice;
    std::optional<VTGlobalTool> activeTool;
    VTMeasureSelection selection;
    VTTransportState transport;
    VTMixer mixer;
    VTKeyboardState keyboard;
    bool microphoneActive = false;

    bool operator==(const VTSessionCore&) const = default;

    // The checked initialiser: validates the timeline, the selected measure and its grid,
    // the transport position, the tempo, the loop and the mixer, in that order, then fills
    // the rest with fixed defaults. Throws VTFidelityError.
    static VTSessionCore make(const VTMeasureSelection& selection, const VTTransportState& transport,
                              const VTMixer& mixer, const VTMusicalTimeline& timeline);
};
