#pragma once

// Text checks of recognised lesson speech: the engine's no-speech markers removed, whether any
// word is left, and the two known doubts of music-lesson recognition reported (never rewritten).

#include <QString>

#include <vector>

namespace LessonSpeechReview {

// Removes "[BLANK_AUDIO]", "[MUSIC]" and "[SILENCE]" (exactly so written) and trims the ends.
QString cleaned(const QString& text);

// At least one letter, mark or number.
bool hasWords(const QString& text);

// The offbeat warning, then the paradiddle-sticking warning, each when it applies.
std::vector<QString> warnings(const QString& text);

} // namespace LessonSpeechReview
