#pragma once

// Doubtful music instructions in recognised text: a picking correction that suggests one
// finger letter fewer than it replaces ("instead of P-I-M-A, try P-I-M"), and a scale played
// "using" or "with" a shape that names no CAGED shape. A second recognition's clear words
// replace them; nothing else of the first text changes.

#include <QString>

#include <vector>

struct LessonPickingChange {
    qsizetype start = 0;  // where the suggested pattern lies in the parsed text
    qsizetype length = 0;
    QString from; // the replaced pattern's letters, upper case ("PIMA")
    QString to;   // the suggested pattern's letters

    bool operator==(const LessonPickingChange&) const = default;
};

namespace LessonSpeechRecovery {

std::vector<LessonPickingChange> pickingChanges(const QString& text);
bool needsRecovery(const QString& text);
// `primary` with its doubtful instructions replaced by the retry's clear ones; exactly
// `primary` when no rule applies.
QString recover(const QString& primary, const QString& retry);

} // namespace LessonSpeechRecovery
