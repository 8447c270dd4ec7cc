/*
 * Supplies music vocabulary to speech recognition from two lists, each built on first use and then
 * shared by reference for the rest of the run. One list is compiled in; the other is parsed from a
 * resource that must be registered before it is opened. The recogniser built here gets only the
 * parsed list.
 */
#include "Veltrane/Speech/LessonMusicVocabulary.h"

#include <QFile>
#include <QStringList>

// Naming the resource links it in from the static library.
static void initSpeechResource() { Q_INIT_RESOURCE(VeltraneSpeech); }

namespace LessonMusicVocabulary {

void ensureResources() {
    // The static's initialiser runs once even when several threads arrive together, so callers
    // need no lock or order of their own.
    static const bool done = [] {
        initSpeechResource();
        return true;
    }();
    (void)done;
}

const std::vector<QString>& terms() {
    static const std::vector<QString> list = [] {
        std::vector<QString> out;
        for (const char* term :
             {"music lesson", "fingerpicking", "P-I-M-A", "P-M-I-A", "thumb index middle ring", "beats per minute",
              "cymbal", "chromatic exercise", "one finger per fret", "alternate picking", "chord scale", "arpeggio",
              "pentatonic", "CAGED", "A shape", "E shape", "C shape", "D shape", "G shape", "barre chord",
              "open position", "major seventh", "minor seventh", "dominant seventh", "flat seventh", "half diminished",
              "harmonic minor", "melodic minor", "Dorian", "Mixolydian", "root position", "palm mute", "muted strum",
              "downstroke", "upstroke", "down up", "strum pattern", "twelve bar blues", "two five one six",
              "three notes per string", "fret", "ninth fret", "twelfth fret", "quarter notes", "eighth notes",
              "sixteenth notes", "beat two", "downbeat", "offbeat", "one e and a", "two e and a", "three e and a",
              "four e and a", "kick", "snare", "hi-hat", "open hi-hat", "ride cymbal", "cross stick", "ghost note",
              "flam", "shuffle"})
            out.push_back(QString::fromUtf8(term));
        // Adds 12 × 3 = 36 entries, "C major" through "B seven", which with the 62 above makes 98.
        for (const char* root : {"C", "C sharp", "D", "E flat", "E", "F", "F sharp", "G", "A flat", "A", "B flat", "B"})
            for (const char* kind : {" major", " minor", " seven"})
                out.push_back(QString::fromUtf8(root) + QString::fromUtf8(kind));
        return out;
    }();
    return list;
}

const std::vector<platform::SpeechVocabularyWord>& words() {
    static const std::vector<platform::SpeechVocabularyWord> list = [] {
        std::vector<platform::SpeechVocabularyWord> out;
        // Must come before the open: until it is registered, the path below names nothing.
        ensureResources();
        QFile file(QStringLiteral(":/Veltrane.bundle/LessonMusicWords.dict"));
        // The empty result is kept too, since the static is filled only once per run.
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            // The first space ends the word. "barre  B AA R" splits at 5 into "barre" and "B AA
            // R", simplified() removing the extra blank; a line with no space is skipped.
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (space <= 0)
                continue;
            out.push_back({line.left(space), line.mid(space + 1).simplified()});
        }
        return out;
    }();
    return list;
}

std::unique_ptr<platform::SpeechRecognizer> makeRecognizer(const platform::SpeechModel& model) {
    return std::make_unique<platform::SpeechRecognizer>(model, words());
}

} // namespace LessonMusicVocabulary
