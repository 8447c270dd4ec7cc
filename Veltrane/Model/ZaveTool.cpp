/*
 * Supplies the text and window rules for the tools. Raw values go through the JSON enum table in
 * both directions, so stored keys and parsing cannot drift apart, while titles are a separate set
 * of words for display.
 */
#include "Veltrane/Model/ZaveTool.h"

namespace zavetools {

QString rawValue(ZaveTool tool) { return common::json::rawValue(tool); }

// Not interchangeable with rawValue(): the tool stored as "tempo" is shown as "Metronome", so a
// title cannot be parsed back by fromRawValue().
QString title(ZaveTool tool) {
    switch (tool) {
    case ZaveTool::tune: return QStringLiteral("Tune");
    case ZaveTool::recorder: return QStringLiteral("Record");
    case ZaveTool::allTools: return QStringLiteral("All Tools");
    case ZaveTool::mixer: return QStringLiteral("Mixer");
    case ZaveTool::tempo: return QStringLiteral("Metronome");
    case ZaveTool::keyboard: return QStringLiteral("Keyboard");
    case ZaveTool::reader: return QStringLiteral("Charts / PDFs");
    case ZaveTool::wrapUp: return QStringLiteral("Lesson Wrap-up");
    case ZaveTool::transport: return QStringLiteral("Transport");
    case ZaveTool::strum: return QStringLiteral("Strum");
    case ZaveTool::gate: return QStringLiteral("Gate");
    case ZaveTool::circle: return QStringLiteral("Circle");
    case ZaveTool::voicings: return QStringLiteral("Voicings");
    case ZaveTool::lenses: return QStringLiteral("Chord Lens");
    case ZaveTool::ear: return QStringLiteral("Listen first");
    case ZaveTool::practiceIdea: return QStringLiteral("Practice Idea");
    case ZaveTool::handoff: return QStringLiteral("Batterlo handoff");
    case ZaveTool::audioWorkspace: return QStringLiteral("Audio & stems");
    case ZaveTool::about: return QStringLiteral("About & privacy");
    case ZaveTool::scaleLens: return QStringLiteral("Scale Lens");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new tool has no title.
    return {};
}

bool usesMacWindow(ZaveTool tool) {
    switch (tool) {
    case ZaveTool::tune:
    case ZaveTool::recorder:
    case ZaveTool::allTools:
    case ZaveTool::mixer:
    case ZaveTool::tempo:
        return true;
    // A newly added tool falls here and gets no window of its own until it is listed above.
    default:
        return false;
    }
}

std::optional<ZaveTool> fromRawValue(const QString& raw) { return common::json::fromRawValue<ZaveTool>(raw); }

} // namespace zavetools
