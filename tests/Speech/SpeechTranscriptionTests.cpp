// Real speech through both engines: the platform recogniser section by section, and the
// downloaded model's sectioned, resumable transcription.

#include "support/TestSupport.h"

#include "Common/Json.h"
#include "SpeechAudioSupport.h"
#include "SpeechFolderFixture.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace speechtests;
using testsupport::await;
using State = LessonSpeechSection::State;

namespace {

// The folders of SpeechFolderFixture, with the recordings and the model bundle these tests write.
class SpeechFixture : public SpeechFolderFixture {
protected:
    // The Debian model laid out as a downloaded bundle.
    QString bundle() {
        // Builds the folder layout that the recogniser gets as its root: acoustic and language
        // model under model/, the dictionary under tokenizer/. The link results are ignored and
        // QFile::link does not replace an existing name, so a second call in one test returns the
        // same folder unchanged.
        const QString root = m_files.filePath(QStringLiteral("model-root"));
        const QString debian = platform::SpeechModel::debianEnglishFolder();
        QDir().mkpath(root + QStringLiteral("/model"));
        QDir().mkpath(root + QStringLiteral("/tokenizer"));
        // Links instead of copies: the installed model stays where it is, and writing through
        // these paths would change the installed files.
        QFile::link(debian + QStringLiteral("/en-us"), root + QStringLiteral("/model/en-us"));
        QFile::link(debian + QStringLiteral("/en-us.lm.bin"), root + QStringLiteral("/model/en-us.lm.bin"));
        QFile::link(debian + QStringLiteral("/cmudict-en-us.dict"), root + QStringLiteral("/tokenizer/cmudict-en-us.dict"));
        return root;
    }
};

// Progress reports in the order they arrived, as pairs of the fraction done and the status text.
struct Updates {
    std::vector<std::pair<double, QString>> list;
    // Counts by the start of the status text, because the times that follow depend on where the
    // pauses in the recording fall.
    std::size_t count(const QString& prefix) const {
        return std::size_t(std::count_if(list.begin(), list.end(),
                                         [&](const auto& u) { return u.second.startsWith(prefix); }));
    }
};

} // namespace

// A checkpoint may be resumed only if fingerprint, duration, version, part order and part count
// all fit. The cases here spoil one of these at a time.
TEST(LessonOfflineCheckpoint, matchesOnlyTheSameRecordingWithPartsInOrder) {
    LessonOfflineCheckpoint c;
    c.fingerprint = QStringLiteral("ab");
    c.duration = 60;
    // A part's index has to equal its position in the list. A section without words still has its
    // part, with an empty text, so it counts as done.
    c.parts = {{0, QStringLiteral("a")}, {1, QString()}};
    // The durations may differ slightly: 0.009 s off still matches, 0.02 s off below does not.
    EXPECT_TRUE(c.matches(QStringLiteral("ab"), 60.009, 2));
    EXPECT_FALSE(c.matches(QStringLiteral("ac"), 60, 2));
    EXPECT_FALSE(c.matches(QStringLiteral("ab"), 60.02, 2));
    // Two parts are saved, so a plan of a single section cannot belong to this checkpoint.
    EXPECT_FALSE(c.matches(QStringLiteral("ab"), 60, 1));
    LessonOfflineCheckpoint outOfOrder = c;
    // The parts now run 0, 2. The section count is raised to 3 below so that index 2 is within
    // range and only the gap can be the reason for the refusal.
    outOfOrder.parts[1].index = 2;
    EXPECT_FALSE(outOfOrder.matches(QStringLiteral("ab"), 60, 3));
    LessonOfflineCheckpoint other = c;
    other.version = QStringLiteral("base-en-v3");
    EXPECT_FALSE(other.matches(QStringLiteral("ab"), 60, 2));
    // A default checkpoint has no parts, and no parts out of no sections is a valid match.
    EXPECT_TRUE(LessonOfflineCheckpoint{}.matches(QString(), 0, 0));
    // Compact JSON with exactly the four keys; it reads back equal.
    const auto json = c.toJson();
    EXPECT_EQ(json.size(), 4u);
    // Goes through the written bytes and the parser, not just the JSON object, and covers a part
    // with an empty text as well.
    EXPECT_EQ(LessonOfflineCheckpoint::fromJson(common::json::parse(common::json::writeBytes(json))), c);
}

// Three runs over one take: the first is cancelled after one section, the second finishes the
// rest, the third finds nothing left to do. The engine count and the status texts show which work
// was really done.
TEST_F(SpeechFixture, sectionedTranscriptionResumesAfterACrashWithoutRedoingSections) {
    // About 60 s of real speech with silences between the sentences: two sections.
    const QString take = write(QStringLiteral("lesson.caf"), lesson(2, 1.0));
    // The checkpoint's file is found by this id, so the runs must share it to see each other's
    // progress.
    const QUuid id = testsupport::uuid(7);
    const QString root = bundle();
    int engines = 0;
    // Gives a run its own cancel flag while the engine count goes on across all runs.
    auto environment = [&](LessonSpeechCancel cancel) {
        LessonOfflineRecognizer::Environment e;
        e.cancel = cancel;
        // Counting here shows when a recogniser is really built. A run whose sections are all
        // saved must not build one.
        e.makeEngine = [&engines](const platform::SpeechModel& model) {
            ++engines;
            return LessonMusicVocabulary::makeRecognizer(model);
        };
        return e;
    };

    // First run: the process "dies" right after the first section was saved.
    Updates first;
    // The flag is held both by the progress callback and by the environment, so setting it in the
    // callback stops the run from inside. The trailing space in the prefix below keeps
    // "Transcribing" from triggering it too early.
    const LessonSpeechCancel crash = LessonSpeechWork::makeCancel();
    EXPECT_THROW(await(LessonOfflineRecognizer::transcribe(
                     take, id, root,
                     [&](double f, QString text) {
                         first.list.emplace_back(f, text);
                         if (text.startsWith(QStringLiteral("Transcribed ")))
                             crash->store(true);
                     },
                     environment(crash))),
                 common::CancellationError);
    // Preparing, transcribing and transcribed: the checks below index these three entries, so
    // fewer must end the test here.
    ASSERT_GE(first.list.size(), 3u);
    EXPECT_EQ(first.list[0], std::make_pair(0.0, QStringLiteral("Preparing enhanced on-device transcription\u2026")));
    // The section's end follows a pause and is not known in advance, so it is taken from the next
    // update: "Transcribed " has 12 characters, and the four after it are the time, in the form
    // 0:27. Both updates must name the same end.
    EXPECT_EQ(first.list[1].second,
              QStringLiteral("Transcribing 0:00\u2013") + first.list[2].second.mid(12, 4) +
                  QStringLiteral(" \u00b7 progress saved on this device"));
    // Reads the file from disk, which is all a new process would have after a crash.
    QFile file(LessonOfflineRecognizer::checkpointURL(id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const LessonOfflineCheckpoint saved = LessonOfflineCheckpoint::fromJson(common::json::parse(file.readAll()));
    ASSERT_EQ(saved.parts.size(), 1u);
    EXPECT_FALSE(saved.parts[0].text.isEmpty());
    EXPECT_EQ(engines, 1);
    // Backups skip the progress folder; the working folder is gone.
    EXPECT_TRUE(QFile::exists(QFileInfo(file).path() + QStringLiteral("/CACHEDIR.TAG")));
    // Looks only for names containing the working folder's prefix; other entries in the temporary
    // folder do not matter.
    EXPECT_TRUE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("LessonSpeech-")).isEmpty());

    // Second run: resumes with the second section only.
    Updates second;
    // Needs a new cancel flag, since the one from the first run is still set and would stop this
    // run too.
    const ZaveTranscript resumed = await(LessonOfflineRecognizer::transcribe(
        take, id, root, [&](double f, QString text) { second.list.emplace_back(f, text); },
        environment(LessonSpeechWork::makeCancel())));
    EXPECT_EQ(engines, 2);
    // Progress starts at the share already saved: one of two sections is 0.5.
    EXPECT_EQ(second.list.front(), std::make_pair(0.5, QStringLiteral("Preparing enhanced on-device transcription\u2026")));
    EXPECT_EQ(second.count(QStringLiteral("Transcribing ")), 1u);
    EXPECT_FALSE(second.list[1].second.startsWith(QStringLiteral("Transcribing 0:00")));
    EXPECT_EQ(second.list.back().first, 1.0);
    // The saved text is taken over word for word, so the first section was not recognised again.
    EXPECT_TRUE(resumed.text.startsWith(saved.parts[0].text));
    // A real recogniser makes mistakes, so the test allows up to 40 % word errors instead of
    // comparing the exact text.
    EXPECT_LE(wordErrorRate(references(2), resumed.text), 0.4) << resumed.text.toStdString();
    EXPECT_EQ(resumed.recordingID, id);
    EXPECT_EQ(resumed.localeIdentifier, QStringLiteral("en-US"));
    EXPECT_EQ(resumed.wholeFileProcessed, true);
    ASSERT_TRUE(resumed.speechCoverage);
    resumed.speechCoverage->validate();
    ASSERT_EQ(resumed.speechCoverage->sections.size(), 2u);
    EXPECT_EQ(resumed.speechCoverage->sections[0].state, State::recognized);
    EXPECT_EQ(resumed.speechCoverage->sections[1].state, State::recognized);
    // The one inner boundary lies on a silence between sentences: no crossing note.
    EXPECT_FALSE(resumed.recognitionNotes.has_value());

    // Third run: everything is in the checkpoint; no engine, no status.
    Updates third;
    // The checkpoint outlives a finished run: it is still there for this one, until
    // removeCheckpoint deletes it.
    const ZaveTranscript again = await(LessonOfflineRecognizer::transcribe(
        take, id, root, [&](double f, QString text) { third.list.emplace_back(f, text); },
        environment(LessonSpeechWork::makeCancel())));
    EXPECT_EQ(engines, 2);
    EXPECT_TRUE(third.list.empty());
    EXPECT_EQ(again.text, resumed.text);

    // Another recording under the same id starts over.
    LessonOfflineRecognizer::removeCheckpoint(id);
    EXPECT_FALSE(QFile::exists(LessonOfflineRecognizer::checkpointURL(id)));
    // Removing a checkpoint that is already gone must be harmless.
    LessonOfflineRecognizer::removeCheckpoint(id);
}

// Two ways a run ends without a transcript, told apart by the kind of the error: nothing was said,
// or the app is in the background.
TEST_F(SpeechFixture, sectionedTranscriptionPausesInTheBackgroundAndRefusesSilence) {
    const QString root = bundle();
    std::vector<std::int16_t> quiet;
    appendSilence(quiet, 3);
    const QString silent = write(QStringLiteral("silent.caf"), quiet);
    LessonOfflineRecognizer::Environment e;
    e.makeEngine = [](const platform::SpeechModel& m) { return LessonMusicVocabulary::makeRecognizer(m); };
    try {
        // Silence must end in an error, not in an empty transcript. FAIL is reached only if
        // nothing was thrown; an exception of another type is not caught here and fails the test
        // as well.
        await(LessonOfflineRecognizer::transcribe(silent, testsupport::uuid(1), root, [](double, QString) {}, e));
        FAIL();
    } catch (const LessonTranscriptionError& error) {
        EXPECT_EQ(error.kind(), LessonTranscriptionError::Kind::empty);
    }
    // The rest of the environment stays as it was, so the background state alone makes the
    // difference. The recording has speech and its own id, so neither silence nor the earlier run
    // can be the cause.
    e.isBackground = [] { return true; };
    const QString take = write(QStringLiteral("short.caf"), lesson(1, 0.5));
    try {
        await(LessonOfflineRecognizer::transcribe(take, testsupport::uuid(2), root, [](double, QString) {}, e));
        FAIL();
    } catch (const LessonTranscriptionError& error) {
        EXPECT_EQ(error.kind(), LessonTranscriptionError::Kind::paused);
    }
}

// The downloaded model serves every lesson of a run, not only the first one.
TEST_F(SpeechFixture, theDownloadedModelTranscribesOneLessonAfterAnother) {
    LessonOfflineModelStore::Options options;
    options.root = m_files.filePath(QStringLiteral("LessonOfflineSpeech/base-en-v1"));
    LessonOfflineModelStore store(options);
    store.startDownload();
    // startDownload returns before the work is done, so the test has to wait here before it asks
    // for the result. Both conditions below then hold without a call to setEnabled in this test.
    await(store.untilIdle());
    ASSERT_TRUE(store.ready());
    ASSERT_TRUE(store.enabled());
    LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
    // The environment holds a bare pointer. The store is declared before the transcriber and is
    // therefore destroyed after it.
    environment.modelStore = &store;
    LessonTranscriber transcriber(environment);

    const QString take = write(QStringLiteral("lesson.caf"), lesson(1, 0.5));
    // The same take under three ids: a checkpoint belongs to an id, so a later round cannot simply
    // reuse the text of an earlier one and has to use the model again.
    for (const int n : {1, 2, 3}) {
        const ZaveTranscript transcript = await(transcriber.transcribe(take, testsupport::uuid(n), {}));
        EXPECT_EQ(transcript.recordingID, testsupport::uuid(n));
        EXPECT_LE(wordErrorRate(references(1), transcript.text), 0.4) << n << ": " << transcript.text.toStdString();
        // The store must still point to its folder after a lesson, or the next round would have no
        // model.
        EXPECT_EQ(store.root(), options.root);
        LessonOfflineRecognizer::removeCheckpoint(testsupport::uuid(n));
    }
}

// Follows one request from start to end through the built-in engine: busy state, refusal of a
// second request, status texts, coverage and clean-up.
TEST_F(SpeechFixture, transcriberRecognisesSectionsAndJoinsThem) {
    LessonOfflineModelStore store(withoutModel());
    LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
    environment.modelStore = &store;
    LessonTranscriber transcriber(environment);
    EXPECT_EQ(transcriber.availableLocales(), QStringList{QStringLiteral("en-US")});
    EXPECT_EQ(transcriber.localeIdentifier(), QStringLiteral("en-US"));
    EXPECT_TRUE(transcriber.supportsOnDevice());

    const QString take = write(QStringLiteral("lesson.caf"), lesson(2, 0.8));
    std::vector<QString> messages;
    // The signal may come without a new text, so repeats in a row are dropped. The message is
    // optional and has no value when the transcriber is idle.
    QObject::connect(&transcriber, &LessonTranscriber::stateChanged, [&] {
        if (transcriber.message() && (messages.empty() || messages.back() != *transcriber.message()))
            messages.push_back(*transcriber.message());
    });
    // A QCoro task starts running when it is called, not when it is awaited, so the transcriber is
    // already busy on the next line.
    auto running = transcriber.transcribe(take, testsupport::uuid(3), {});
    EXPECT_TRUE(transcriber.isBusy());
    // A second request while the first runs is refused and changes nothing.
    try {
        await(transcriber.transcribe(take, testsupport::uuid(4), {}));
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Another take is being transcribed."));
    }
    // Still the first request's id: the refused one must not have overwritten it.
    EXPECT_EQ(transcriber.recordingID(), testsupport::uuid(3));
    // A task can be moved but not copied, so it is handed over to await.
    const ZaveTranscript transcript = await(std::move(running));

    EXPECT_FALSE(transcriber.isBusy());
    // After the run the state is back to idle: no message and a progress of zero, not one.
    EXPECT_FALSE(transcriber.message());
    EXPECT_EQ(transcriber.progress(), 0.0);
    // Words cut at a section boundary may be heard twice: a little more error than one pass.
    EXPECT_LE(wordErrorRate(references(2), transcript.text), 0.5) << transcript.text.toStdString();
    EXPECT_EQ(transcript.localeIdentifier, QStringLiteral("en-US"));
    EXPECT_EQ(transcript.wholeFileProcessed, true);
    ASSERT_TRUE(transcript.speechCoverage);
    transcript.speechCoverage->validate();
    // The take lasts about 57 s, which gives 0–25, 25–50 and 50–57. The remaining 7 s are enough
    // for a section of their own; at 54.9 s the rest would still have joined the second.
    ASSERT_EQ(transcript.speechCoverage->sections.size(), 3u);
    for (const auto& s : transcript.speechCoverage->sections)
        EXPECT_EQ(s.state, State::recognized);
    EXPECT_EQ(messages.front(), QStringLiteral("Requesting speech access\u2026"));
    // The label shows the section's core, 0:00 to 0:25, although the audio given to the engine
    // overlaps the next section and runs to 26.5 s.
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        QStringLiteral("Transcribing 0:00\u20130:25 \u00b7 section 1 of 3")),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        QStringLiteral("Transcribing 0:50\u20130:57 \u00b7 section 3 of 3")),
              messages.end());
    // The section files and their folder are gone.
    EXPECT_TRUE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("LessonSpeech-")).isEmpty());
}

TEST_F(SpeechFixture, stoppingKeepsTheWordsSoFarAndMarksTheRestUnfinished) {
    LessonOfflineModelStore store(withoutModel());
    LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
    environment.modelStore = &store;
    LessonTranscriber transcriber(environment);
    transcriber.cancel(); // idle: nothing happens
    EXPECT_FALSE(transcriber.message());

    const QString take = write(QStringLiteral("lesson.caf"), lesson(2, 0.8));
    bool stopped = false;
    // The flag is set before cancel(), because cancel() changes the message and the signal can
    // call this handler again while it is still running.
    QObject::connect(&transcriber, &LessonTranscriber::stateChanged, [&] {
        // The second section's message means that the first is finished, so there are words to
        // keep and a third section not yet begun.
        if (!stopped && transcriber.message() &&
            transcriber.message()->endsWith(QStringLiteral("section 2 of 3"))) {
            stopped = true;
            transcriber.cancel();
            // The message has to change within the call to cancel(), before the run itself has
            // ended.
            EXPECT_EQ(transcriber.message(),
                      QStringLiteral("Stopping transcription; saving words recognized so far\u2026"));
        }
    });
    // A stop here yields a transcript of what was heard so far, unlike
    // LessonOfflineRecognizer::transcribe, which throws CancellationError.
    const ZaveTranscript transcript = await(transcriber.transcribe(take, testsupport::uuid(5), {}));
    // Without this check, a run that never showed the second section would go on to be judged as
    // if it had been stopped.
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(transcript.text.isEmpty());
    EXPECT_EQ(transcript.wholeFileProcessed, false);
    ASSERT_TRUE(transcript.speechCoverage);
    // The coverage also lists sections that were never reached. The middle one was in work at the
    // stop, and its state is left unchecked.
    ASSERT_EQ(transcript.speechCoverage->sections.size(), 3u);
    EXPECT_EQ(transcript.speechCoverage->sections[0].state, State::recognized);
    EXPECT_EQ(transcript.speechCoverage->sections[2].state, State::unfinished);
    EXPECT_FALSE(transcriber.isBusy());
}

TEST_F(SpeechFixture, transcriberRefusesWhatItCannotDo) {
    LessonOfflineModelStore store(withoutModel());
    LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
    environment.modelStore = &store;
    // German is offered here although on-device recognition does not support it, which is what the
    // first case needs.
    environment.availableLocales = {QStringLiteral("en-US"), QStringLiteral("de-DE")};
    // A plain tone is enough, because the refusals below do not depend on what the recording
    // contains.
    std::vector<std::int16_t> samples;
    appendTone(samples, 2);
    const QString take = write(QStringLiteral("tone.caf"), samples);

    struct Case {
        QString locale;
        bool authorized;
        LessonTranscriptionError::Kind kind;
    };
    // One cause at a time: the first case has permission but the wrong language, the second the
    // right language but no permission.
    for (const Case& c : {Case{QStringLiteral("de-DE"), true, LessonTranscriptionError::Kind::unsupported},
                          Case{QStringLiteral("en-US"), false, LessonTranscriptionError::Kind::permission}}) {
        // The flag is copied into the lambda. A coroutine lambda reads its captures from the
        // lambda object, so that object must be alive when the body runs.
        environment.requestAuthorization = [ok = c.authorized]() -> QCoro::Task<bool> { co_return ok; };
        LessonTranscriber transcriber(environment);
        transcriber.setLocaleIdentifier(c.locale);
        EXPECT_EQ(transcriber.supportsOnDevice(), c.locale == QStringLiteral("en-US"));
        try {
            await(transcriber.transcribe(take, testsupport::uuid(6), {}));
            ADD_FAILURE() << c.locale.toStdString();
        } catch (const LessonTranscriptionError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_FALSE(transcriber.isBusy());
    }
    // The language is remembered, and a saved one that is no longer offered is ignored.
    EXPECT_EQ(QSettings().value(QLatin1String(LessonTranscriber::languageKey)).toString(), QStringLiteral("en-US"));
    QSettings().setValue(QLatin1String(LessonTranscriber::languageKey), QStringLiteral("fr-FR"));
    // fr-FR is not among the two languages offered, so the user's languages decide, and "de" leads
    // to de-DE. A result of en-US would mean that the old choice or the list order had won.
    environment.preferredLanguages = {QStringLiteral("de")};
    EXPECT_EQ(LessonTranscriber(environment).localeIdentifier(), QStringLiteral("de-DE"));

    // The downloaded model switched on but not installed: the store's sentence, no other engine.
    store.setEnabled(true);
    // The environment still holds the last case's refusal of permission, yet the store's sentence
    // is expected: the missing model is reported without depending on permission.
    LessonTranscriber transcriber(environment);
    // Needed because the saved fr-FR would otherwise make this transcriber start in German.
    transcriber.setLocaleIdentifier(QStringLiteral("en-US"));
    try {
        await(transcriber.transcribe(take, testsupport::uuid(8), {}));
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Download enhanced transcription in Account & wrap-ups, or switch back "
                                             "to built-in speech. Recording retained."));
    }
}


// The hints a request keeps: neither empty nor of 121 characters or more (as the user counts
// them, not trimmed), the first 24 of those.
TEST_F(SpeechFixture, aRequestKeepsTheFirstTwentyFourHintsOfUnderOneHundredAndTwentyOneCharacters) {
    QStringList given;
    // Of these four, the 120 letters and the three spaces are kept; the empty hint and the 121
    // letters are dropped.
    given << QString() << QString(120, QLatin1Char('a')) << QString(121, QLatin1Char('b')) << QStringLiteral("   ");
    QString guitars;
    for (int i = 0; i < 120; ++i)
        guitars += QString::fromUtf8("🎸"); // 240 UTF-16 units, 120 characters
    // 120 guitars pass although QString::size() gives 240 for them; one more makes 121 characters
    // and is dropped. Counting UTF-16 units would refuse both.
    given << guitars << QString() << guitars + QString::fromUtf8("🎸");
    for (int i = 7; i <= 28; ++i)
        given << QStringLiteral("hint %1").arg(i);
    given << QString();
    // 4 + 3 + 22 + 1 hints, so both the filter and the limit have something to remove.
    ASSERT_EQ(given.size(), 30);

    // Three long or blank hints and the 21 from 7 to 27 fill the 24 places, in the order given.
    // Hint 28 is usable but would be the 25th. Dropped hints take up no place: cutting to 24
    // before filtering would keep fewer.
    QStringList kept{QString(120, QLatin1Char('a')), QStringLiteral("   "), guitars};
    for (int i = 7; i <= 27; ++i)
        kept << QStringLiteral("hint %1").arg(i);
    ASSERT_EQ(kept.size(), 24);

    LessonOfflineModelStore store(withoutModel());
    LessonTranscriber::Environment environment = withoutWholeFile(LessonTranscriber::systemEnvironment());
    environment.modelStore = &store;
    // Refused at once, after the hints were taken.
    environment.requestAuthorization = []() -> QCoro::Task<bool> { co_return false; };
    LessonTranscriber transcriber(environment);
    EXPECT_THROW(await(transcriber.transcribe(QStringLiteral("/nonexistent.caf"), testsupport::uuid(1), given)),
                 LessonTranscriptionError);
    // The hints stay readable after the refused request, which is how the test sees them without
    // any recognition.
    EXPECT_EQ(transcriber.contextHints(), kept);

    // At the limit: 24 kept hints stay 24; a 25th usable one is left out.
    QStringList exactly;
    for (int i = 0; i < 24; ++i)
        exactly << QStringLiteral("term %1").arg(i);
    EXPECT_THROW(await(transcriber.transcribe(QStringLiteral("/nonexistent.caf"), testsupport::uuid(2), exactly)),
                 LessonTranscriptionError);
    // A new request replaces the hints of the one before; nothing from the first list is left.
    EXPECT_EQ(transcriber.contextHints(), exactly);
    EXPECT_THROW(await(transcriber.transcribe(QStringLiteral("/nonexistent.caf"), testsupport::uuid(3),
                                              exactly + QStringList{QStringLiteral("term 24")})),
                 LessonTranscriptionError);
    EXPECT_EQ(transcriber.contextHints(), exactly);
}
