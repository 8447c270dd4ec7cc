#pragma once

// The whole-file engine: one decoding pass over the whole recording with the English model,
// its utterances as the segments (their times, the doubt test of each) and the n-best
// readings as recognition alternatives; then, where a music instruction is doubtful, a second
// pass over the stretches around it from a copy slowed to 0.8 with the pitch kept, merged
// into the first text. Working audio lives in the temporary folder and is removed on every
// way out; the recording itself is only read.

#include "Common/Clock.h"
#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonSpeechAlternatives.h"
#include "Veltrane/Speech/LessonSpeechWork.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace LessonFileSpeech {

// The longest recording, and the longest file a pass takes (the slowed copy of the longest
// recording is 9000.5 s).
constexpr double kLongestRecording = 7200;
constexpr double kLongestFile = 9002;
// Doubtful stretches the second pass tries, and the speed of its copy.
constexpr std::size_t kMostRetries = 4;
constexpr double kSlowedSpeed = 0.8;

inline const QString kTimedOut = QStringLiteral("Speech processing timed out. Recording retained.");
inline const QString kSlowedCopyFailed = QStringLiteral("Speech recovery audio could not finish.");
inline const QString kUnfinishedNote = QStringLiteral(
    "The extra music-term speech pass could not finish. Review the saved transcript and scale shapes; original audio "
    "is retained.");
inline const QString kUnclarifiedNote = QStringLiteral(
    "A spoken music instruction needs review. The second speech pass could not clarify it; original audio is "
    "retained.");
inline const QString kChangedNote = QStringLiteral(
    "A music instruction was recovered by a second on-device speech pass. Confirm the shape or picking sequence "
    "before sending; the recording is retained for review.");

// The engine decodes files: its utterances, in order. Runs on the speech worker; `strings` are
// the contextual strings (the music terms, then the hints); `stopped` ends it early with
// common::CancellationError.
using Analyser = std::function<std::vector<platform::SpeechUtterance>(
    const QString& path, const QStringList& strings, const std::function<bool()>& stopped)>;

// Where a decoder is kept between passes (loaded at its first use, on the worker).
using EngineSlot = std::shared_ptr<std::unique_ptr<platform::SpeechRecognizer>>;
using EngineMaker = std::function<std::unique_ptr<platform::SpeechRecognizer>(const platform::SpeechModel&)>;

// The English model's decoder kept in `slot` (a new slot when none), made by `make` (the
// recogniser with the music words when none). A decoder kept across transcriptions keeps its
// cepstral mean adapted to the voice it has heard.
Analyser englishAnalyser(EngineSlot slot = {}, EngineMaker make = {});

struct Environment {
    // The decoder; englishAnalyser() for this transcription alone when none.
    Analyser analyse;
    // The time limit of a pass; the shared clock when none.
    common::Clock* clock = nullptr;
    // The caller's stop.
    LessonSpeechCancel cancel;
    // Where the working audio goes; the system's temporary folder when empty.
    QString temporaryFolder;
};

// Whether the English model the engine runs is installed.
bool isAvailable();
// The engine's language for `locale`: "en-US" for English where the model is installed.
std::optional<QString> supportedLocale(const QString& locale);

// Transcribes the recording. Throws common::CancellationError once stopped,
// LessonTranscriptionError (`empty`: no audio, over 7200 s or no words; `failed`: the time
// limit) or the reader's and engine's errors.
QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QString locale, QStringList hints,
                                       Environment environment = {});

// One pass and what it found doubtful.
struct Recognition {
    ZaveTranscript transcript;
    std::vector<std::pair<double, double>> recoveryRanges; // seconds, in segment order
};

// One recognition pass over a file of at most 9002 s, racing the time limit.
QCoro::Task<Recognition> recognize(QString url, QUuid recordingID, QString locale, QStringList hints,
                                   Environment environment);

// The larger of 1.5 x the duration and 180 s.
common::Clock::Duration timeLimit(double duration);

// The pieces of the decoded utterances that the alternatives repair reads: each word its own
// piece, except where the n-best readings differ from the best one, where the differing words
// (with a number right after them) are one piece whose alternatives are the other readings of
// that stretch. Every piece but the first starts with a space, so joined they give the text.
std::vector<LessonSpeechAlternative> alternativePieces(const std::vector<platform::SpeechUtterance>& utterances);

// The stretch [start, end) of a file as a new file at the source's rate. Throws the reader's
// and writer's errors, or LessonTranscriptionError `empty` for an empty stretch.
void copyExcerpt(const QString& from, const QString& to, double start, double end,
                 const std::atomic<bool>* cancel = nullptr);
// A copy at 0.8 speed with the pitch kept, 16 kHz mono, (duration / 0.8 + 0.5 s) long.
void slowedCopy(const QString& from, const QString& to, const std::atomic<bool>* cancel = nullptr);

} // namespace LessonFileSpeech
