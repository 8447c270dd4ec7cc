/*
 * Turns a recording into a transcript by one of three routes: a whole-file engine, a downloaded
 * model, or a pass over one temporary excerpt after another. The driver is a coroutine, and on the
 * excerpt route file work and decoding go to the one-thread speech pool while results return
 * through the event loop. Stopping works by shared flags that running engines are given, and fresh
 * request and pass ids let late results be recognised and dropped. Because the object may be
 * destroyed while a coroutine is suspended, a QPointer is tested after waits before members are
 * used again.
 */
#include "Veltrane/Speech/LessonTranscriber.h"

#include "Common/Error.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Speech/LessonFileSpeech.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonSpeechFiles.h"
#include "Veltrane/Speech/LessonSpeechFilter.h"
#include "Veltrane/Speech/LessonSpeechReview.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lessontranscriber {

constexpr std::size_t kMostHints = 24;
constexpr qsizetype kLongestHint = 120;
// Counted from the moment a decode is handed to the pool, after any engine load; the pauses
// between passes are outside it.
constexpr auto kPassLimit = std::chrono::seconds(75);
constexpr auto kRetryWait = std::chrono::milliseconds(600);
constexpr auto kChunkWait = std::chrono::milliseconds(250);
constexpr int kRetries = 2;
constexpr double kLongestRecording = 7200;

// "en_US" is read as "en-US" and gives "en". Empty pieces are passed over, so "-EN" gives "en"
// too, and an empty identifier gives an empty code.
QString languageCode(const QString& identifier) {
    QString form = identifier;
    form.replace(QLatin1Char('_'), QLatin1Char('-'));
    for (const QString& piece : form.split(QLatin1Char('-')))
        if (!piece.isEmpty())
            return piece.toLower();
    return {};
}

// The text and its words, with each word's place in the text.
std::vector<LessonSpeechWord> passWords(const platform::SpeechResult& result, const QString& text) {
    // The search starts where the previous word ended, so repeated words get separate places: in
    // "pick pick" the starts are 0 and 5. A word that is not found takes the current search
    // position, which keeps the starts from going backwards.
    std::vector<LessonSpeechWord> words;
    int from = 0;
    for (const platform::SpeechWord& w : result.words) {
        const int at = int(text.indexOf(w.text, from));
        const int start = at < 0 ? from : at;
        words.push_back({w.text, w.start, w.duration, start, int(w.text.size())});
        from = start + int(w.text.size());
    }
    return words;
}

// Shows the core bounds, the same ones that go into the coverage, and not the audio bounds the
// excerpt is cut with.
QString sectionLabel(const LessonSpeechChunk& chunk) {
    return ZaveDuration::label(chunk.coreStart) + QChar(0x2013) + ZaveDuration::label(chunk.coreEnd);
}

// An exception pointer gives up its type only by being thrown again. The pointer must not be null.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const common::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace lessontranscriber

// The driver waits here for its section pass; finishPass() resumes it once.
struct LessonTranscriber::PassAwaiter {
    LessonTranscriber* transcriber;
    bool await_ready() const noexcept { return false; }
    // Storing the handle is what marks a pass as waiting: until then handleResult() and
    // finishPass() return without effect.
    void await_suspend(std::coroutine_handle<> handle) noexcept { transcriber->m_continuation = handle; }
    LessonSpeechPass await_resume() {
        // finishPass() fills the result before it schedules the resume, so there is a value to
        // take here; it is cleared so that nothing is left for the next pass.
        LessonSpeechPass pass = std::move(*transcriber->m_passResult);
        transcriber->m_passResult.reset();
        return pass;
    }
};

LessonTranscriber::Environment LessonTranscriber::systemEnvironment() {
    Environment environment;
    environment.availableLocales = platform::SpeechRecognizer::supportedLocales();
    environment.preferredLanguages = QLocale::system().uiLanguages();
    environment.currentLocale = QLocale::system().name();
    // A locale such as "fr_FR" has the code "fr" and gets no model; unless analyserLocale serves
    // it, the driver ends with the unsupported error.
    environment.recognizerModel = [](const QString& locale) -> std::optional<platform::SpeechModel> {
        if (lessontranscriber::languageCode(locale) != QLatin1String("en"))
            return std::nullopt;
        return platform::SpeechModel::debianEnglish();
    };
    environment.analyserLocale = [](const QString& locale) { return LessonFileSpeech::supportedLocale(locale); };
    environment.requestAuthorization = []() -> QCoro::Task<bool> { co_return true; };
    environment.makeEngine = [](const platform::SpeechModel& model) { return LessonMusicVocabulary::makeRecognizer(model); };
    environment.isBackground = [] {
        // The cast gives null when the application is not a GUI one, and the answer is then false
        // without asking for a state.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationSuspended;
    };
    return environment;
}

LessonTranscriber::LessonTranscriber(QObject* parent) : LessonTranscriber(systemEnvironment(), parent) {}

LessonTranscriber::LessonTranscriber(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_requestID(common::uuids::make()),
      m_passID(common::uuids::make()) {
    // Callable hooks left empty are filled in here, so later code calls them without a test. The
    // clock, model store and file analyser stay optional and are resolved where they are used.
    const Environment defaults = systemEnvironment();
    if (!m_environment.recognizerModel)
        m_environment.recognizerModel = defaults.recognizerModel;
    if (!m_environment.analyserLocale)
        m_environment.analyserLocale = defaults.analyserLocale;
    if (!m_environment.requestAuthorization)
        m_environment.requestAuthorization = defaults.requestAuthorization;
    if (!m_environment.makeEngine)
        m_environment.makeEngine = defaults.makeEngine;
    if (!m_environment.isBackground)
        m_environment.isBackground = defaults.isBackground;

    m_availableLocales = m_environment.availableLocales;
    std::sort(m_availableLocales.begin(), m_availableLocales.end());
    // A saved locale counts only while it is still available. Otherwise one is chosen from the
    // preferred languages, and the saved setting is not overwritten by that choice.
    const QString saved = QSettings().value(QLatin1String(languageKey)).toString();
    if (!saved.isEmpty() && m_availableLocales.contains(saved))
        m_localeIdentifier = saved;
    else
        m_localeIdentifier = LessonSpeechPlan::preferredLocale(m_availableLocales, m_environment.preferredLanguages,
                                                               m_environment.currentLocale);
    // The store's two states feed supportsOnDevice(), so a change in either is passed on as a
    // change of that property.
    LessonOfflineModelStore* store = &modelStore();
    connect(store, &LessonOfflineModelStore::enabledChanged, this, &LessonTranscriber::supportsOnDeviceChanged);
    connect(store, &LessonOfflineModelStore::readyChanged, this, &LessonTranscriber::supportsOnDeviceChanged);
}

LessonTranscriber::~LessonTranscriber() {
    // Both flags are raised before the wait below; otherwise it could last until a running decode
    // reached its natural end. The wait is for the whole shared pool, not just this object's work.
    if (m_modernTask)
        m_modernTask->store(true);
    if (m_recognitionTask)
        m_recognitionTask->store(true);
    // A decoder still running reports to this object: it ends at its next block.
    LessonSpeechWork::pool()->waitForDone();
}

common::Clock& LessonTranscriber::clock() const {
    return m_environment.clock ? *m_environment.clock : common::Clock::shared();
}

LessonOfflineModelStore& LessonTranscriber::modelStore() const {
    return m_environment.modelStore ? *m_environment.modelStore : LessonOfflineModelStore::shared();
}

void LessonTranscriber::setLocaleIdentifier(const QString& identifier) {
    // Written even when the value is unchanged, so confirming a locale that was only picked by
    // default makes it a saved choice. A running transcription keeps the locale it copied at its
    // start.
    QSettings().setValue(QLatin1String(languageKey), identifier);
    if (m_localeIdentifier == identifier)
        return;
    m_localeIdentifier = identifier;
    emit localeIdentifierChanged();
    emit supportsOnDeviceChanged();
}

bool LessonTranscriber::supportsOnDevice() const {
    const QString code = lessontranscriber::languageCode(m_localeIdentifier);
    if (code == QLatin1String("en") && modelStore().enabled() && modelStore().ready())
        return true;
    // Other languages, and English without a ready downloaded model, depend on an installed
    // recognizer model.
    const std::optional<Recognizer> recognizer = makeRecognizer(m_localeIdentifier);
    return recognizer && recognizer->model.isInstalled();
}

std::optional<LessonTranscriber::Recognizer> LessonTranscriber::makeRecognizer(const QString& locale) const {
    const std::optional<platform::SpeechModel> model = m_environment.recognizerModel(locale);
    if (!model)
        return std::nullopt;
    return Recognizer{locale, *model};
}

void LessonTranscriber::setMessage(std::optional<QString> message) {
    if (m_message == message)
        return;
    m_message = std::move(message);
    emit stateChanged();
}

void LessonTranscriber::setProgress(double progress) {
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit stateChanged();
}

QVariant LessonTranscriber::recordingIDValue() const {
    return m_recordingID ? QVariant(common::uuids::upper(*m_recordingID)) : QVariant();
}

QVariant LessonTranscriber::messageValue() const { return m_message ? QVariant(*m_message) : QVariant(); }

void LessonTranscriber::cancel() {
    if (!isBusy())
        return;
    // Set before the pass is ended, because the section loop and its retries read it once they are
    // resumed.
    m_cancelled = true;
    if (m_modernTask)
        m_modernTask->store(true);
    // Does nothing unless a section pass is waiting. If one is, its latest partial words become an
    // unfinished pass, which is how they reach the transcript.
    finishPass(false, std::nullopt);
    setMessage(QStringLiteral("Stopping transcription; saving words recognized so far\u2026"));
}

void LessonTranscriber::applicationEnteredBackground() {
    if (!m_usingEnhanced)
        return;
    // Records why the flag is raised, since the engine sees the same flag as for a cancel;
    // runDownloadedModel() uses this to report a pause instead.
    m_pausedForBackground = true;
    if (m_modernTask)
        m_modernTask->store(true);
}

// ---- The public entry ----

QCoro::Task<ZaveTranscript> LessonTranscriber::transcribe(QString url, QUuid recordingID, QStringList contextHints) {
    ZaveTranscript transcript = co_await transcribeUnreviewed(url, recordingID, contextHints);
    // Notes from the route come first, and a warning already among them is not repeated. An empty
    // list is stored as no value at all.
    std::vector<QString> notes = transcript.recognitionNotes.value_or(std::vector<QString>{});
    for (const QString& warning : LessonSpeechReview::warnings(transcript.text))
        if (std::find(notes.begin(), notes.end(), warning) == notes.end())
            notes.push_back(warning);
    if (notes.empty())
        transcript.recognitionNotes.reset();
    else
        transcript.recognitionNotes = std::move(notes);
    co_return transcript;
}

// ---- The driver ----

void LessonTranscriber::cleanUp(QUuid requestID) {
    // A request may clear the shown state only while it is still the current one. m_cancelled is
    // left as it is; the next request resets it.
    if (m_requestID != requestID)
        return;
    m_recordingID.reset();
    m_message.reset();
    m_currentChunk.reset();
    m_progress = 0;
    emit stateChanged();
}

QCoro::Task<ZaveTranscript> LessonTranscriber::transcribeUnreviewed(QString url, QUuid recordingID,
                                                                    QStringList contextHints) {
    using namespace lessontranscriber;
    // Comes before any member is changed, so a refused second call leaves the running request's
    // id, hints and message alone and never gets to cleanUp().
    if (isBusy())
        throw LessonTranscriptionError::failed(QStringLiteral("Another take is being transcribed."));
    // This platform has no idle timer to hold off: a desktop does not sleep while the app works.

    QStringList kept;
    // Unusable hints are dropped before the limit is applied, so an empty or 121-character hint
    // takes none of the 24 places. Of 30 usable hints the first 24 stay.
    for (const QString& hint : contextHints) {
        const qsizetype length = common::text::characterCount(hint);
        if (length == 0 || length > kLongestHint)
            continue;
        kept.append(hint);
    }
    if (kept.size() > qsizetype(kMostHints))
        kept = kept.mid(0, kMostHints);
    m_contextHints = kept;
    const QString locale = m_localeIdentifier;

    const QUuid requestID = common::uuids::make();
    m_requestID = requestID;
    m_cancelled = false;
    m_recordingID = recordingID;
    m_progress = 0;
    m_message = QStringLiteral("Requesting speech access\u2026");
    emit stateChanged();

    const QPointer<LessonTranscriber> self(this);
    // Lives in the coroutine's frame and not in a member, so the folder can be removed even after
    // this object is gone.
    QString sectionFolder;
    std::exception_ptr failure;
    ZaveTranscript result;
    try {
        const QString code = languageCode(locale);
        // The whole-file engine comes first where it serves the language, even over the
        // downloaded model; once chosen, no engine stands in for another.
        const std::optional<QString> analyserLocale = m_environment.analyserLocale(locale);
        if (!analyserLocale && modelStore().enabled() && code == QLatin1String("en")) {
            result = co_await runDownloadedModel(url, recordingID);
        } else if (analyserLocale) {
            if (m_cancelled)
                throw LessonTranscriptionError::cancelled();
            setMessage(QStringLiteral("Transcribing the complete recording on this device\u2026"));
            const LessonSpeechCancel cancel = LessonSpeechWork::makeCancel();
            // The member and the engine share one flag, which lets cancel() and the destructor
            // stop the engine from outside.
            m_modernTask = cancel;
            LessonFileSpeech::Environment engine;
            engine.analyse = m_environment.fileAnalyser
                                 ? m_environment.fileAnalyser
                                 : LessonFileSpeech::englishAnalyser(m_fileEngine, m_environment.makeEngine);
            engine.clock = &clock();
            engine.cancel = cancel;
            // The failure is held until the object is known to exist and its flag is dropped. Then
            // it is translated: a cancellation becomes cancelled(), a LessonTranscriptionError
            // passes unchanged, and anything else becomes failed() with its sentence.
            std::exception_ptr engineFailure;
            try {
                result = co_await LessonFileSpeech::transcribe(url, recordingID, *analyserLocale, m_contextHints, engine);
            } catch (...) {
                engineFailure = std::current_exception();
            }
            if (!self)
                throw LessonTranscriptionError::cancelled();
            m_modernTask.reset();
            if (engineFailure) {
                try {
                    std::rethrow_exception(engineFailure);
                } catch (const LessonTranscriptionError&) {
                    throw;
                } catch (const common::CancellationError&) {
                    throw LessonTranscriptionError::cancelled();
                } catch (...) {
                    throw LessonTranscriptionError::failed(common::errorSentence(std::current_exception()));
                }
            }
            // The engine may finish before it notices the flag; its result is then discarded,
            // whereas the excerpt route keeps the words it has.
            if (m_cancelled)
                throw LessonTranscriptionError::cancelled();
        } else {
            const std::optional<Recognizer> recognizer = makeRecognizer(locale);
            if (!recognizer || !recognizer->model.isInstalled())
                throw LessonTranscriptionError::unsupported();
            result = co_await runChunked(url, recordingID, locale, *recognizer, requestID, &sectionFolder);
        }
    } catch (...) {
        // Held so that the folder removal and cleanUp() below run after success and failure alike.
        failure = std::current_exception();
    }
    // The test matters: a QDir made from an empty path means the current directory, and that would
    // be removed. The path is empty on the routes that cut no sections.
    if (!sectionFolder.isEmpty())
        QDir(sectionFolder).removeRecursively();
    if (self)
        cleanUp(requestID);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<ZaveTranscript> LessonTranscriber::runDownloadedModel(QString url, QUuid recordingID) {
    const QString root = co_await modelStore().validateInstalled();
    const QPointer<LessonTranscriber> self(this);
    m_usingEnhanced = true;
    m_pausedForBackground = false;
    const LessonSpeechCancel cancel = LessonSpeechWork::makeCancel();
    m_modernTask = cancel;
    // Disconnected once the engine returns, or each run would leave another handler on the
    // application.
    QMetaObject::Connection background;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        background = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationSuspended)
                applicationEnteredBackground();
        });

    LessonOfflineRecognizer::Environment environment;
    environment.cancel = cancel;
    environment.makeEngine = m_environment.makeEngine;
    environment.isBackground = m_environment.isBackground;
    // Captures the guarded pointer instead of this, so a progress report that comes after the
    // object's destruction is dropped.
    auto update = [self](double fraction, QString text) {
        if (!self)
            return;
        self->setProgress(fraction);
        self->setMessage(text);
    };
    std::exception_ptr failure;
    ZaveTranscript transcript;
    try {
        transcript = co_await LessonOfflineRecognizer::transcribe(url, recordingID, root, update, environment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        disconnect(background);
        m_usingEnhanced = false;
        m_modernTask.reset();
    }
    if (failure) {
        // Tested before cancellation, because suspension raises the same flag and would otherwise
        // be reported as a cancel. If both happened, the pause is reported.
        if (self && m_pausedForBackground)
            throw LessonTranscriptionError::paused();
        if (lessontranscriber::isCancellation(failure))
            throw LessonTranscriptionError::cancelled();
        std::rethrow_exception(failure);
    }
    co_return transcript;
}

QCoro::Task<ZaveTranscript> LessonTranscriber::runChunked(QString url, QUuid recordingID, QString locale,
                                                          Recognizer recognizer, QUuid requestID,
                                                          QString* sectionFolder) {
    using namespace lessontranscriber;
    const QPointer<LessonTranscriber> self(this);
    const bool authorized = co_await m_environment.requestAuthorization();
    // The wait may outlast the object, the request or the user's wish to go on. The pointer is
    // tested first because the other two conditions read members.
    if (!self || m_requestID != requestID || m_cancelled)
        throw LessonTranscriptionError::cancelled();
    if (!authorized)
        throw LessonTranscriptionError::permission();
    if (!recognizer.model.isInstalled())
        throw LessonTranscriptionError::unsupported();

    *sectionFolder = QDir::tempPath() + QStringLiteral("/LessonSpeech-") + common::uuids::upper(requestID);
    // The path is handed to the driver before the directory is made, so whatever exists after a
    // failure from here on is still removed.
    LessonSpeechFiles::protectedDirectory(*sectionFolder);
    const QString folder = *sectionFolder;

    // The worker lambdas in this method capture copies and not this, so they do not depend on the
    // object while they run.
    auto measure = [url] { return audioDuration(url); };
    const double duration = co_await common::runOn(LessonSpeechWork::pool(), std::move(measure));
    if (!self)
        throw LessonTranscriptionError::cancelled();
    const std::vector<LessonSpeechChunk> chunks = LessonSpeechPlan::chunks(duration);
    if (chunks.empty())
        throw LessonTranscriptionError::failed(QStringLiteral("The recording duration could not be read."));

    std::vector<LessonSpeechPass> passes;
    const int n = int(chunks.size());
    for (const LessonSpeechChunk& chunk : chunks) {
        // Leaves the loop instead of throwing, so the passes already made still become a
        // transcript.
        if (m_cancelled)
            break;
        setMessage(QStringLiteral("Transcribing ") + sectionLabel(chunk) + QStringLiteral(" \u00b7 section ") +
                   QString::number(chunk.index + 1) + QStringLiteral(" of ") + QString::number(n));
        const QString section = folder + QStringLiteral("/section-") + QString::number(chunk.index) + QStringLiteral(".caf");
        bool copied = true;
        try {
            auto copy = [url, section, chunk] { copyExcerpt(url, section, chunk); };
            co_await common::runOn(LessonSpeechWork::pool(), std::move(copy));
        } catch (...) {
            copied = false;
        }
        if (!self)
            throw LessonTranscriptionError::cancelled();
        // A section that cannot be cut ends the loop too, without an error; it and the later ones
        // are listed as unfinished in the coverage.
        if (!copied || m_cancelled)
            break;
        auto lengthOf = [section] { return platform::speechAudioDuration(section); };
        const double length = co_await common::runOn(LessonSpeechWork::pool(), std::move(lengthOf));
        if (!self)
            throw LessonTranscriptionError::cancelled();
        // The negated comparison also rejects a NaN length. For an excerpt from 30 to 60 seconds a
        // length of 29.97 is accepted and 29.9 is not. Unlike a failed cut, this gives up the
        // whole recording.
        if (!(std::abs(length - (chunk.audioEnd - chunk.audioStart)) < 0.05))
            throw LessonTranscriptionError::failed(QStringLiteral("An audio section was not finalized correctly."));

        LessonSpeechPass best = co_await recognize(section, chunk, recognizer);
        if (!self)
            throw LessonTranscriptionError::cancelled();
        // A pass is settled when it is final and carries no reason. Otherwise up to two more
        // follow, three in all for a section, and a cancel keeps the best so far.
        for (int retry = 0; retry < kRetries && !(best.isFinal && !best.failureReason) && !m_cancelled; ++retry) {
            co_await clock().sleep(kRetryWait);
            if (!self)
                throw LessonTranscriptionError::cancelled();
            // Looked up again for each retry; if the model is no longer installed, the earlier
            // pass stands.
            const std::optional<Recognizer> fresh = makeRecognizer(locale);
            if (!fresh || !fresh->model.isInstalled())
                break;
            LessonSpeechPass again = co_await recognize(section, chunk, *fresh);
            if (!self)
                throw LessonTranscriptionError::cancelled();
            // A clean final retry with words wins outright. Failing that, a final pass is kept,
            // and an empty retry replaces nothing. A final retry beats an unfinished pass even
            // when shorter; between two unfinished ones the longer wins and a tie goes to the
            // newer, so 40 characters give way to 40 but not to 39.
            if (again.isFinal && !again.failureReason && !common::text::trimmed(again.text).isEmpty())
                best = again;
            else if (best.isFinal)
                ;
            else if (again.text.isEmpty())
                ;
            else if (again.isFinal)
                best = again;
            else if (again.text.size() >= best.text.size())
                best = again;
        }
        passes.push_back(best);
        co_await clock().sleep(kChunkWait);
        if (!self)
            throw LessonTranscriptionError::cancelled();
        // Removed as soon as its passes are done, so excerpts do not pile up during a long
        // recording; one left by an early exit goes with the folder.
        QFile::remove(section);
        // Progress follows recorded time: a section whose core ends at 30 seconds of 120 gives
        // 0.25.
        setProgress(chunk.coreEnd / duration);
    }

    const QString text = LessonSpeechAssembly::text(passes);
    // A cancel before any word is an error. A cancel after some words returns them, and a
    // recording without words that ran to its end returns an empty transcript.
    if (text.isEmpty() && m_cancelled)
        throw LessonTranscriptionError::cancelled();

    ZaveTranscript transcript;
    transcript.recordingID = recordingID;
    transcript.source = ZaveTranscript::Source::onDeviceSpeech;
    transcript.text = text;
    transcript.localeIdentifier = locale;
    // The counts differ when the loop stopped early. A cancel during the last of five sections
    // gives five passes, but the last is not final, so this is false as well. A final pass with a
    // warning still counts.
    transcript.wholeFileProcessed =
        passes.size() == chunks.size() &&
        std::all_of(passes.begin(), passes.end(), [](const LessonSpeechPass& p) { return p.isFinal; });
    QStringList warnings;
    LessonSpeechCoverage coverage;
    coverage.duration = duration;
    for (const LessonSpeechPass& pass : passes) {
        if (!pass.isFinal || pass.failureReason)
            warnings.append(QStringLiteral("Speech section ") + sectionLabel(pass.chunk) + QStringLiteral(": ") +
                            pass.failureReason.value_or(QStringLiteral("did not finish")));
        // Finality is judged first: an unfinished pass is marked so even when it holds words,
        // since more may have followed.
        const LessonSpeechSection::State state = !pass.isFinal ? LessonSpeechSection::State::unfinished
                                                 : common::text::trimmed(pass.text).isEmpty()
                                                     ? LessonSpeechSection::State::noWords
                                                     : LessonSpeechSection::State::recognized;
        coverage.sections.push_back({pass.chunk.coreStart, pass.chunk.coreEnd, state});
    }
    // Sections without a pass are added so that the coverage has one entry for each chunk: with
    // three passes of five chunks, indexes 3 and 4 are added here.
    for (std::size_t i = passes.size(); i < chunks.size(); ++i)
        coverage.sections.push_back({chunks[i].coreStart, chunks[i].coreEnd, LessonSpeechSection::State::unfinished});
    transcript.speechCoverage = coverage;
    if (!warnings.isEmpty()) {
        // The first note gives the full number although at most eight details follow: 12 warnings
        // make nine notes.
        std::vector<QString> notes{QStringLiteral("Review required: speech warnings in ") +
                                   QString::number(warnings.size()) +
                                   QStringLiteral(" sections. Original audio is retained.")};
        for (qsizetype i = 0; i < std::min<qsizetype>(8, warnings.size()); ++i)
            notes.push_back(warnings[i]);
        transcript.recognitionNotes = notes;
    }
    co_return transcript;
}

// ---- One section pass ----

QCoro::Task<LessonSpeechPass> LessonTranscriber::recognize(QString url, LessonSpeechChunk chunk, Recognizer recognizer) {
    const QPointer<LessonTranscriber> self(this);
    // The engine loads once (about a second) on the worker and serves every later pass.
    if (!m_engine || m_engineModel != recognizer.model.acousticModel) {
        // The factory is copied here, on the caller's side, so the worker does not read the
        // object's members.
        auto make = m_environment.makeEngine;
        const platform::SpeechModel model = recognizer.model;
        auto load = [make, model]() -> std::shared_ptr<platform::SpeechRecognizer> {
            return std::shared_ptr<platform::SpeechRecognizer>(make(model).release());
        };
        std::exception_ptr failure;
        std::shared_ptr<platform::SpeechRecognizer> engine;
        try {
            engine = co_await common::runOn(LessonSpeechWork::pool(), std::move(load));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return LessonSpeechPass{chunk, {}, {}, false, std::nullopt};
        // A failed load is returned as an unfinished pass and not thrown. The caller's retries
        // then try the load again, and the reason can end up in the notes.
        if (failure)
            co_return LessonSpeechPass{chunk, {}, {}, false,
                                       QStringLiteral("SpeechRecognizer (1): ") + common::errorSentence(failure)};
        m_engine = std::move(engine);
        m_engineModel = recognizer.model.acousticModel;
    }

    const QUuid passID = common::uuids::make();
    // Replaced before the decode is posted: results still queued from an earlier pass carry the
    // old id, and handleResult() drops them.
    m_passID = passID;
    m_currentChunk = chunk;
    // Without this a pass that hears nothing would return the previous section's words.
    m_latestText.clear();
    m_latestWords.clear();
    // The contextual strings: the engine already knows the music vocabulary's words; hints
    // without a shipped pronunciation cannot be added to its dictionary.
    const LessonSpeechCancel stop = LessonSpeechWork::makeCancel();
    m_recognitionTask = stop;
    // The decode holds its own reference, so replacing m_engine for another model cannot free an
    // engine still at work after a timeout.
    const std::shared_ptr<platform::SpeechRecognizer> engine = m_engine;
    // A cancel during the engine load found no waiting pass to end, so it has to be noticed here
    // before a decode starts.
    if (m_cancelled)
        co_return LessonSpeechPass{chunk, {}, {}, false, std::nullopt};
    // Results reach this object through its event queue, which Qt empties when it is destroyed
    // (and the destructor waits for the worker).
    LessonTranscriber* target = this;
    auto post = [target, passID](std::optional<platform::SpeechResult> result, std::optional<QString> reason) {
        QMetaObject::invokeMethod(
            target, [target, passID, result = std::move(result), reason = std::move(reason)]() mutable {
                target->handleResult(passID, std::move(result), std::move(reason));
            },
            Qt::QueuedConnection);
    };
    LessonSpeechWork::pool()->start([engine, url, stop, post] {
        try {
            // The recogniser hears words in the student's playing too: it is given the speech only.
            const std::vector<std::int16_t> samples =
                LessonSpeechFilter::withoutPlaying(platform::readSpeechSamples(url));
            // Partial results are posted as they come, because a pass ended by a cancel or the
            // time limit returns the latest words received.
            const platform::SpeechResult result = engine->recognize(
                samples, {.alternatives = 1, .partialEvery = 1.0},
                [&post](const platform::SpeechResult& partial) { post(partial, std::nullopt); }, stop.get());
            post(result, std::nullopt);
        } catch (const std::exception& error) {
            post(std::nullopt, QStringLiteral("SpeechRecognizer (1): ") + common::errorSentence(error));
        }
    });
    // Not awaited: it sleeps beside the pass and must not delay it.
    watchdog(passID);
    // A result posted before this point is not lost. Its call is queued and runs only after
    // control is back in the event loop, by which time the handle is stored.
    PassAwaiter awaiter{this};
    co_return co_await awaiter;
}

QCoro::Task<> LessonTranscriber::watchdog(QUuid passID) {
    const QPointer<LessonTranscriber> self(this);
    common::Clock* clockRef = &clock();
    co_await clockRef->sleep(lessontranscriber::kPassLimit);
    // The sleep is not cut short when a pass ends early. finishPass() has replaced the id by then,
    // so the late wake-up finds a different one and does nothing.
    if (self && self->m_passID == passID)
        self->finishPass(false, QStringLiteral("Speech recognition timed out for this section."));
}

void LessonTranscriber::handleResult(QUuid passID, std::optional<platform::SpeechResult> result,
                                     std::optional<QString> errorReason) {
    // Turns away results of a pass that has ended or been replaced, such as partials still queued
    // after a timeout.
    if (m_passID != passID || !m_continuation)
        return;
    const QString text = result ? result->text : QString();
    // A blank result does not overwrite the words already heard, so they survive an empty final
    // response.
    if (result && !common::text::trimmed(text).isEmpty()) {
        m_latestText = text;
        m_latestWords = lessontranscriber::passWords(*result, text);
    }
    const bool isFinal = result && result->isFinal;
    if (isFinal) {
        std::optional<QString> reason = errorReason;
        // Example: the partial "play the C shape" and then a blank final give a final pass that
        // keeps those words and carries this reason. The reason makes runChunked() try again, and
        // only a clean final retry with words replaces it.
        if (!reason && common::text::trimmed(text).isEmpty() && !m_latestText.isEmpty())
            reason = QStringLiteral("Speech recognition finished with an empty final response; earlier recognized words are "
                                    "retained for review.");
        finishPass(!errorReason, reason);
    } else if (errorReason) {
        // A partial result without an error falls through both branches: it updates the latest
        // words and the pass goes on.
        finishPass(false, errorReason);
    }
}

void LessonTranscriber::finishPass(bool isFinal, std::optional<QString> reason) {
    if (!m_continuation || !m_currentChunk)
        return;
    // Taking the handle out makes the end of a pass happen once: a second caller, say the time
    // limit after a cancel, finds it empty and returns above.
    const std::coroutine_handle<> continuation = std::exchange(m_continuation, {});
    m_passID = common::uuids::make();
    // Stops a decoder that is still running, which would otherwise hold the single worker thread
    // and delay the next section. After a normal end it has no effect.
    if (m_recognitionTask) {
        m_recognitionTask->store(true);
        m_recognitionTask.reset();
    }
    // Must be in place before the resume scheduled below, since the awaiter takes the pass from
    // here.
    m_passResult = LessonSpeechPass{*m_currentChunk, m_latestText, m_latestWords, isFinal, std::move(reason)};
    // Resumed from the event loop, never inside the caller of finishPass (a button's cancel).
    QTimer::singleShot(0, this, [continuation] { continuation.resume(); });
}

// ---- Audio ----

double LessonTranscriber::audioDuration(const QString& url) {
    const double duration = platform::speechAudioDuration(url);
    // Accepts lengths above zero up to and including 7200 seconds; the finiteness test is needed
    // because NaN would pass both comparisons.
    if (!std::isfinite(duration) || duration <= 0 || duration > lessontranscriber::kLongestRecording)
        throw LessonTranscriptionError::failed(QStringLiteral("No playable audio was found."));
    return duration;
}

void LessonTranscriber::copyExcerpt(const QString& from, const QString& to, const LessonSpeechChunk& chunk) {
    const double total = platform::speechAudioDuration(from);
    // A chunk that starts exactly at the end has nothing to copy and is refused, as is a NaN on
    // either side, which makes the comparison false.
    if (!(chunk.audioStart < total))
        throw LessonTranscriptionError::failed(QStringLiteral("An audio section could not be read."));
    const std::vector<std::int16_t> samples = platform::readSpeechSamples(from, chunk.audioStart, chunk.audioEnd);
    if (samples.empty())
        throw LessonTranscriptionError::failed(QStringLiteral("An audio section could not be read."));
    platform::writeSpeechSamples(to, samples);
}
