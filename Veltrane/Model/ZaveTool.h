#pragma once

#include "Common/JsonFwd.h"

#include <QString>
#include <array>
#include <optional>

// The tools that open as sheets or, on the desktop, in windows of their own. The raw
// values leave the process (window scene values, remembered-position keys): fixed.
enum class ZaveTool {
    tune, recorder, allTools, mixer, tempo, keyboard, reader, wrapUp, transport, strum,
    gate, circle, voicings, lenses, ear, practiceIdea, handoff, audioWorkspace, about, scaleLens
};

template <>
struct common::json::EnumTable<ZaveTool> {
    static constexpr EnumEntry<ZaveTool> entries[] = {
        {ZaveTool::tune, "tune"},
        {ZaveTool::recorder, "recorder"},
        {ZaveTool::allTools, "allTools"},
        {ZaveTool::mixer, "mixer"},
        {ZaveTool::tempo, "tempo"},
        {ZaveTool::keyboard, "keyboard"},
        {ZaveTool::reader, "reader"},
        {ZaveTool::wrapUp, "wrapUp"},
        {ZaveTool::transport, "transport"},
        {ZaveTool::strum, "strum"},
        {ZaveTool::gate, "gate"},
        {ZaveTool::circle, "circle"},
        {ZaveTool::voicings, "voicings"},
        {ZaveTool::lenses, "lenses"},
        {ZaveTool::ear, "ear"},
        {ZaveTool::practiceIdea, "practiceIdea"},
        {ZaveTool::handoff, "handoff"},
        {ZaveTool::audioWorkspace, "audioWorkspace"},
        {ZaveTool::about, "about"},
        {ZaveTool::scaleLens, "scaleLens"},
    };
};

namespace zavetools {
QString rawValue(ZaveTool tool); // also the tool's id
QString title(ZaveTool tool);
// True for the five tools that open in their own window on the desktop.
bool usesMacWindow(ZaveTool tool);
std::optional<ZaveTool> fromRawValue(const QString& raw); // exact, case-sensitive
} // namespace zavetools
