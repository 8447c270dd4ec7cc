/*
 * Makes the transcript of one lesson's recording on this device and moves the lesson to the queued
 * state. A lesson that already has a complete transcript is only validated and queued; otherwise
 * the coroutine waits until the transcriber is free, marks the lesson as transcribing, and saves
 * the result to disk before queuing. Failures leave as exceptions for the caller, with a
 * cancellation error when the store has gone during a wait.
 */
#include "Veltrane/Teacher/TeacherPairedWork.h"

#include "Veltrane/Teacher/TeacherPairedWorkShared.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"

#include <QScopeGuard>

using namespace teacherpaired;

// ---- device transcript ----

QCoro::Task<> TeacherPairedWork::prepareDeviceTranscript(TeacherStore& store, QUuid lessonID) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    const std::optional<TeacherLesson> lesson = pairedCopy(store.m_ledger, lessonID);
    if (!lesson)
        throw TeacherError::invalid(QStringLiteral("Lesson not found."));
    const auto queued = [&] {
        store.change(lessonID, [](TeacherLesson& l) {
            l.state = teacherstate::queued;
            l.message = QStringLiteral("Transcript saved. Recording retained until the wrap-up and material checks "
                                       "finish. No audio is uploaded.");
        });
    };
    if (pairedCompleteTranscript(*lesson)) {
        lesson->deviceTranscript->validateForProcessing();
        queued();
        co_return;
    }

    TeacherTranscription& transcriber = transcription();
    // Waits for a recording already being transcribed to finish. Nothing suspends between the end
    // of this loop and the call to transcribe.
    while (transcriber.recordingID()) {
        co_await TeacherTiming::current().sleeper().sleep(TeacherTiming::current().transcriberWait);
        if (pairedGone(alive))
            throw common::CancellationError();
    }
    store.change(lessonID, [](TeacherLesson& l) {
        l.state = teacherstate::transcribing;
        l.message = QStringLiteral("Transcribing on this device. Keep Veltrane open until the transcript is saved.");
    });

    // The transcriber's status line shows with the lesson while it is transcribing.
    const auto mirror = [&store, alive, lessonID, &transcriber] {
        const std::optional<QString> status = transcriber.message();
        if (pairedGone(alive) || !status)
            return;
        const TeacherLesson* now = pairedFind(store.m_ledger, lessonID);
        // Status is copied only while the lesson is transcribing, so a late signal cannot
        // overwrite the message of another state.
        if (!now || now->state != teacherstate::transcribing)
            return;
        // A failed status update is dropped: it should not end the transcription, and Qt does not
        // support exceptions leaving a slot.
        try {
            store.change(lessonID, [&](TeacherLesson& l) { l.message = *status; });
        } catch (const std::exception&) {
        }
    };
    mirror();
    QMetaObject::Connection mirroring = QObject::connect(&transcriber, &TeacherTranscription::changed, &store, mirror);
    // Covers the exits by exception. On the normal path the connection is already cut further
    // down, and a second disconnect does nothing.
    const auto stopMirroring = qScopeGuard([&] { QObject::disconnect(mirroring); });

    QStringList hints;
    for (const TeacherMaterial& m : lesson->materials)
        hints.append(m.title);
    const QString path = store.m_disk.audioPath(lessonID);
    const ZaveTranscript heard = co_await transcriber.transcribe(path, lessonID, hints);
    if (pairedGone(alive))
        throw common::CancellationError();
    if (!heard.speechCoverage)
        throw TeacherError::invalid(QStringLiteral("Transcription coverage is missing. Recording retained."));
    const LessonSpeechCoverage& coverage = *heard.speechCoverage;
    coverage.validate();

    TeacherDeviceTranscript made;
    made.text = heard.text;
    made.localeIdentifier = heard.localeIdentifier.value_or(QString());
    made.duration = coverage.duration;
    const bool unfinished = !coverage.unfinished().empty();
    const bool silent = !coverage.withoutWords().empty();
    // Sections without words are accepted only if the whole file was processed, and the trimmed
    // text must count at least 20: 19 is incomplete even with full coverage.
    made.complete = !unfinished && (!silent || heard.wholeFileProcessed.value_or(false))
        && teachertext::count(teachertext::trimmed(heard.text)) >= 20;
    made.createdAt = TeacherDate::now();
    made.sections = TeacherTranscriptSection::sections(coverage);
    made.wholeFileProcessed = heard.wholeFileProcessed;
    made.originalText = heard.originalText;
    if (heard.recognitionNotes)
        made.recognitionNotes = QStringList(heard.recognitionNotes->begin(), heard.recognitionNotes->end());
    const auto note = [&](const QString& text) {
        if (!made.recognitionNotes)
            made.recognitionNotes = QStringList{};
        made.recognitionNotes->append(text);
    };
    if (lesson->recordingNeedsReview.value_or(false) || (lesson->recordingGaps && !lesson->recordingGaps->empty()))
        note(QStringLiteral("Recording was interrupted. Review the lesson’s recording gaps; speech during those "
                            "gaps was not captured."));
    if (heard.wholeFileProcessed.value_or(false) && silent)
        note(QStringLiteral("No words were found in some audio sections. The whole file was processed, but the "
                            "recording is retained so those gaps can be reviewed."));

    if (!store.m_healthy)
        throw pairedReopen();
    // The ledger in memory is replaced only after the disk save succeeds, and the checkpoint is
    // removed after that, so a failed save leaves both in place.
    TeacherLedger copy = store.m_ledger;
    store.m_disk.saveDeviceTranscript(made, lessonID, copy);
    store.m_ledger = std::move(copy);
    emit store.ledgerChanged();
    LessonOfflineRecognizer::removeCheckpoint(lessonID);
    QObject::disconnect(mirroring);
    // Validation follows the save, so a transcript that fails it is still stored, but the lesson
    // is not queued.
    made.validateForProcessing();
    queued();
}
