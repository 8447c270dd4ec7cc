#pragma once

// The lesson transcriber: turns one saved recording into a reviewed transcript on the device,
// choosing the engine (the whole-file analyser, the downloaded English model, or the platform
// recogniser section by section), publishing which recording is in work with a status line and
// a progress fraction, and stopping on request. Lives on the main thread; decoding and file
// work run on the speech worker, so the GUI never waits on a transcription.

#include "Common/Clock.h"
#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonFileSpeech.h"
#include "Veltrane/Speech/LessonSpeechAssembly.h"
#include "Veltrane/Speech/LessonSpeechPlan.h"
#include "Veltrane/Speech/LessonSpeechWork.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class LessonOfflineModelStore;

class LessonTranscriber : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant recordingID READ recordingIDValue NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString localeIdentifier READ localeIdentifier WRITE setLocaleIdentifier NOTIFY localeIdentifierChanged)
    Q_PROPERTY(QStringList availableLocales READ availableLocales CONSTANT)
    Q_PROPERTY(bool supportsOnDevice READ supportsOnDevice NOTIFY supportsOnDeviceChanged)

public:
    // What the transcriber asks of the platform; tests replace parts of it.
    struct Environment {
        // The platform recogniser's languages, the user's preferred languages, the current locale.
        QStringList availableLocales;
        QStringList preferredLanguages;
        QString currentLocale;
        // The platform recogniser's model for a language; none when it has no recogniser for it.
        std::function<std::optional<platform::SpeechModel>(const QString& locale)> recognizerModel;
        // The whole-file engine's language for a locale; none where it cannot serve it (it
        // serves English where the English model is installed).
        std::function<std::optional<QString>(const QString& locale)> analyserLocale;
        // The whole-file engine's decoder; when none, the English model made by makeEngine and
        // kept between transcriptions.
        LessonFileSpeech::Analyser fileAnalyser;
        // Speech permission (always granted on this platform).
        std::function<QCoro::Task<bool>()> requestAuthorization;
        // Loads an engine for a model, on the speech worker.
        std::function<std::unique_ptr<platform::SpeechRecognizer>(const platform::SpeechModel&)> makeEngine;
        // Whether the app is in the background.
        std::function<bool()> isBackground;
        // The downloaded model's store; the shared one when none.
        LessonOfflineModelStore* modelStore = nullptr;
        // Sleeps and the section watchdog; the shared clock when none.
        common::Clock* clock = nullptr;
    };

    // Settings key of the chosen speech language.
    static constexpr const char* languageKey = "veltrane.lessonSpeechLanguage";

    static Environment systemEnvironment();

    explicit LessonTranscriber(QObject* parent = nullptr);
    explicit LessonTranscriber(Environment environment, QObject* parent = nullptr);
    ~LessonTranscriber() override;

    bool isBusy() const { return m_recordingID.has_value(); }
    const std::optional<QUuid>& recordingID() const { return m_recordingID; }
    const std::optional<QString>& message() const { return m_message; }
    double progress() const { return m_progress; }
    const QString& localeIdentifier() const { return m_localeIdentifier; }
    // Stores the language at once, also when it is unchanged.
    void setLocaleIdentifier(const QString& identifier);
    const QStringList& availableLocales() const { return m_availableLocales; }
    // Whether the chosen language can be transcribed on this device.
    bool supportsOnDevice() const;
    // The hints of the current request, as the recogniser is handed them.
    const QStringList& contextHints() const { return m_contextHints; }

    // Transcribes the recording and adds the review warnings of its words. Throws
    // LessonTranscriptionError, the model store's error or a file error.
    QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QStringList contextHints);

    // Stops the work in progress; the chunked engine keeps the words heard so far.
    Q_INVOKABLE void cancel();
    // The app went to the background: only the downloaded model pauses.
    void applicationEnteredBackground();

    // The recording's length in seconds. Throws LessonTranscriptionError `failed` "No playable
    // audio was found." or the reader's error.
    static double audioDuration(const QString& url);
    // Writes the chunk's audio window as a 16 kHz mono file. Throws LessonTranscriptionError
    // `failed` "An audio section could not be read." or the reader's or writer's error.
    static void copyExcerpt(const QString& from, const QString& to, const LessonSpeechChunk& chunk);

signals:
    void stateChanged();
    void localeIdentifierChanged();
    void supportsOnDeviceChanged();

private:
    struct Recognizer {
        QString locale;
        platform::SpeechModel model;
    };
    struct PassAwaiter;

    QCoro::Task<ZaveTranscript> transcribeUnreviewed(QString url, QUuid recordingID, QStringList contextHints);
    QCoro::Task<ZaveTranscript> runDownloadedModel(QString url, QUuid recordingID);
    QCoro::Task<ZaveTranscript> runChunked(QString url, QUuid recordingID, QString locale, Recognizer recognizer,
                                           QUuid requestID, QString* sectionFolder);
    QCoro::Task<LessonSpeechPass> recognize(QString url, LessonSpeechChunk chunk, Recognizer recognizer);
    QCoro::Task<> watchdog(QUuid passID);
    std::optional<Recognizer> makeRecognizer(const QString& locale) const;
    void handleResult(QUuid passID, std::optional<platform::SpeechResult> result, std::optional<QString> errorReason);
    void finishPass(bool isFinal, std::optional<QString> reason);
    void cleanUp(QUuid requestID);
    void setMessage(std::optional<QString> message);
    void setProgress(double progress);
    QVariant recordingIDValue() const;
    QVariant messageValue() const;
    common::Clock& clock() const;
    LessonOfflineModelStore& modelStore() const;

    Environment m_environment;
    std::optional<QUuid> m_recordingID;
    std::optional<QString> m_message;
    double m_progress = 0;
    QString m_localeIdentifier;
    QStringList m_availableLocales;

    // The running downloaded-model job: its stop flag.
    LessonSpeechCancel m_modernTask;
    // The pending section pass: its decoder's stop flag, its waiting driver, its result.
    LessonSpeechCancel m_recognitionTask;
    std::coroutine_handle<> m_continuation;
    std::optional<LessonSpeechPass> m_passResult;
    QUuid m_requestID;
    QUuid m_passID;
    bool m_cancelled = false;
    std::optional<LessonSpeechChunk> m_currentChunk;
    QStringList m_contextHints;
    bool m_usingEnhanced = false;
    bool m_pausedForBackground = false;
    QString m_latestText;
    std::vector<LessonSpeechWord> m_latestWords;
    // The platform recogniser's engine, loaded once on the worker and kept for later passes.
    std::shared_ptr<platform::SpeechRecognizer> m_engine;
    QString m_engineModel;
    // The whole-file engine's decoder, likewise kept (used only on the worker).
    LessonFileSpeech::EngineSlot m_fileEngine = std::make_shared<std::unique_ptr<platform::SpeechRecognizer>>();
};
