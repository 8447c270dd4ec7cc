#pragma once

// Turns a lesson recap into proposed practice tasks and notes, on the device, by fixed
// sentence patterns. Pure: it reads only its arguments.

#include "Veltrane/Store/ZaveLessonRecords.h"

#include <QString>

#include <vector>

namespace LessonDraftBuilder {

// Each sentence of `text` becomes a task (an instruction to practise) or a note. A task whose
// text equals one in `reusing` takes over that task's id and done state; every proposed task
// has `keep` false.
LessonProposal build(const QString& text, const std::vector<LessonTaskDraft>& reusing);

// The trimmed, non-empty sentences of a recap in order: every line break ends one, and each
// line is split by the Unicode sentence-boundary rules.
std::vector<QString> sentences(const QString& text);

} // namespace LessonDraftBuilder
