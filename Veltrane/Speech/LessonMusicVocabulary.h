#pragma once

// The music terms both recognisers are given, and the words among them that the speech model's
// dictionary lacks, with the pronunciations we ship.

#include "Veltrane/Platform/SpeechRecognizer.h"

#include <QString>

#include <memory>
#include <vector>

namespace LessonMusicVocabulary {

// 62 fixed terms, then each of twelve roots followed by " major", " minor" and " seven".
const std::vector<QString>& terms();

// The shipped pronunciations (resource "LessonMusicWords.dict").
const std::vector<platform::SpeechVocabularyWord>& words();

// A recogniser for the model with the music words added. Loads for about a second: call it
// off the GUI thread. Throws platform::SpeechRecognizerError.
std::unique_ptr<platform::SpeechRecognizer> makeRecognizer(const platform::SpeechModel& model);

// Registers the speech resources (the word list, the model manifest) once.
void ensureResources();

} // namespace LessonMusicVocabulary
