// The speech controls of a lesson wrap-up on a real session and the real transcriber, driven by
// objectName as a student would: a short real recording is transcribed on the device, its words
// are reviewed and then used or dismissed; the progress face, the stop, the language and the
// busy recorder; screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Speech/SpeechAudioSupport.h"
#include "SpeechScreenSupport.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Speech/screens/LessonSpeechControlsModel.h"

#include <QTest>
#include <qcoro/qcorosignal.h>
#include <QtQml/qqmlextensionplugin.h>

// Each test starts a session, shows LessonSpeechControls for one wrap-up draft in a small QML
// page, presses its controls, then reads back both what the page shows and what the session holds.
// SpeechControlsScreen carries the setup: showControls builds the session, draft and scene,
// linkRecording puts a take behind the draft, and pendingTranscript adds words that wait for
// review. showControls has to come first, because the other two edit the draft it creates.
// AccessGate can hold a run at its permission request. The chosen language lives in QSettings,
// which outlasts a test, so the fixture clears it before and after.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SpeechScreensPlugin)

using speechscreens::findPopup;
using speechscreens::findShown;

using namespace sessiontest;
using Theme = ZaveConsoleTheme;
using RecorderState = SessionRecorder::State;

namespace {

// Holds speech access open until the test lets it through, so a transcription is surely in
// progress while the test looks at it.
class AccessGate : public QObject {
    Q_OBJECT
public:
    // Set as soon as request() is called; a test polls it to know that the run has reached the
    // gate.
    bool asked = false;
    bool open = false;
    // Suspends until opened is emitted, unless letThrough has already run. The answer is true on
    // both paths, so a gated run is delayed but never refused access.
    QCoro::Task<bool> request() {
        asked = true;
        if (!open)
            co_await qCoro(this, &AccessGate::opened);
        co_return true;
    }
    void letThrough() {
        // The flag goes up before the signal because a signal is not remembered: a request made
        // after the emission would otherwise wait for one that has already passed.
        open = true;
        emit opened();
    }
signals:
    void opened();
};

const QString kWordsReady = QStringLiteral("Words are ready to review. Your recap is unchanged.");

class SpeechControlsScreen : public testsupport::ScreenTest<SessionTest> {
protected:
    // The members are already built when this body runs, so m_data has a path to hand over. The
    // settings and the default locale are process-wide and could carry a value from an earlier
    // test; the locale also has to be fixed because a test compares a language name in English.
    SpeechControlsScreen() {
        ::setenv("VELTRANE_DATA_DIR", QFile::encodeName(m_data.path()).constData(), 1);
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        QSettings().remove(QLatin1String(LessonTranscriber::languageKey));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The scene goes before the session that its controls point to. The session goes before the
    // body ends because it belongs to the base class: left alone, it would outlive modelStore,
    // realTime and gate, which its transcriber reaches through plain pointers.
    ~SpeechControlsScreen() override {
        scene.reset();
        session.reset();
        ::unsetenv("VELTRANE_DATA_DIR");
        QSettings().remove(QLatin1String(LessonTranscriber::languageKey));
        QLocale::setDefault(QLocale::c());
    }

    // The real transcriber on the platform recogniser, with its own (empty) model store and
    // real time, speaking the given languages.
    std::unique_ptr<SessionTranscriber> realTranscriber(QStringList locales = {}) {
        // Starts from the system's own environment and replaces just what a test must control, so
        // the recogniser underneath stays the platform's.
        LessonTranscriber::Environment environment = LessonTranscriber::systemEnvironment();
        environment.modelStore = &modelStore;
        environment.clock = &realTime;
        // A user who prefers American English, whatever the machine says.
        environment.preferredLanguages = {QStringLiteral("en-US")};
        environment.currentLocale = QStringLiteral("en_US");
        // An empty list keeps the languages that the system environment reports.
        if (!locales.isEmpty())
            environment.availableLocales = locales;
        // The permission prompt is the section recogniser's: a gated run takes that path.
        if (gated) {
            environment.requestAuthorization = [this] { return gate.request(); };
            // Answering with no locale, whatever the language, leaves the whole-file engine out.
            // The member gated is read here, while the transcriber is being built, so a test has
            // to set it before showControls; a later change does not alter this transcriber.
            environment.analyserLocale = [](const QString&) { return std::optional<QString>(); };
        }
        auto t = std::make_unique<LessonTranscriber>(environment);
        // The plain pointer is taken before ownership moves into the session's engine. It lets
        // tests read the language and the locale list, and is valid only while that engine lives.
        lessonTranscriber = t.get();
        return std::make_unique<SessionEngineTranscriber>(std::move(t));
    }

    // A loaded session with one draft, and the controls on it.
    void showControls(const std::function<void(LessonWrapUpDraft&)>& fill = {}, QStringList locales = {},
                      QSize size = QSize(520, 760)) {
        SessionEngines engines;
        engines.transcriber = realTranscriber(locales);
        start(std::move(engines));
        // Saved data is loaded before the draft is added, so the draft goes into a session that
        // has finished loading.
        testsupport::await(session->loadSavedMusic());
        settle();
        LessonWrapUpDraft d;
        d.title = QStringLiteral("Lesson");
        if (fill)
            fill(d);
        draftID = d.id;
        // The list is copied, extended and set back as a whole, which keeps the drafts the session
        // already has.
        auto drafts = session->lessonDrafts();
        drafts.push_back(d);
        session->setLessonDrafts(drafts);
        // The page's two properties are aliases of those on the controls, so a test can set them
        // on the root, and can move the same controls to another draft without building a new
        // scene.
        scene = std::make_unique<testsupport::QmlScene>(QStringLiteral(R"(
import QtQuick
import Veltrane.Style
import Veltrane.SpeechScreens
ZavePage {
    property alias session: controls.session
    property alias draftID: controls.draftID
    LessonSpeechControls { id: controls }
})"),
                                                        size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->root()->setProperty("draftID", common::uuids::upper(draftID));
        scene->settle();
    }

    const LessonWrapUpDraft& draft() const { return lessonDraft(draftID); }
    void editDraft(const std::function<void(LessonWrapUpDraft&)>& change) {
        editLessonDraft(draftID, change);
        scene->settle();
    }
    // The lesson take in the store's assets, linked to the draft, with its transcripts.
    void linkRecording(const std::vector<ZaveTranscript>& transcripts = {}, bool removed = false,
                       const QByteArray& audio = QByteArray("caff")) {
        // The same id, 61, names the asset here and the file in takePath; the two must agree for
        // the take's audio to be found.
        const QUuid asset = testsupport::uuid(61);
        common::files::ensurePrivateDirectory(path(QStringLiteral("Assets")));
        // The file is written before the asset and recording that refer to it. The four default
        // bytes are no playable audio, so a test that really transcribes passes the contents of a
        // real file instead.
        common::files::writeAtomically(takePath(), audio);
        session->setAssets({ZaveAsset{asset, ZaveAssetKind::recording, QStringLiteral("Lesson"), QStringLiteral("caf"),
                                      audio.size(), clock.now()}});
        ZaveRecording r;
        r.id = recordingID;
        r.assetID = asset;
        r.createdAt = clock.now();
        r.duration = 30;
        r.purpose = ZaveRecordingPurpose::lesson;
        r.lessonID = draftID;
        r.title = QStringLiteral("Lesson");
        r.transcripts = transcripts;
        if (removed)
            r.removedAt = clock.now();
        // Replaces the whole list, so the session holds exactly this one recording, which is what
        // recording() counts on. A second call drops the transcripts given to the first.
        session->setRecordings({r});
        editDraft([&](LessonWrapUpDraft& d) { d.recordingID = r.id; });
    }
    QString takePath() const {
        return path(QStringLiteral("Assets/") + common::uuids::lower(testsupport::uuid(61)) + QStringLiteral(".caf"));
    }
    // A transcript of the take waiting for review on the draft.
    ZaveTranscript pendingTranscript(const QString& text) {
        // The id is fixed, so a repeated call puts the same transcript back instead of adding
        // another. The transcript is stored with the recording first and the draft is pointed at
        // it afterwards, so the draft never names a transcript that is not there.
        ZaveTranscript t;
        t.id = testsupport::uuid(70);
        t.recordingID = recordingID;
        t.text = text;
        t.localeIdentifier = QStringLiteral("en-US");
        linkRecording({t});
        editDraft([&](LessonWrapUpDraft& d) { d.pendingTranscriptID = t.id; });
        return t;
    }
    // Needs linkRecording to have run: front() on an empty list is undefined.
    const ZaveRecording& recording() const { return session->recordings().front(); }

    bool shows(const QString& name) const { return tryItem(name) != nullptr; }
    void unfold(const QString& group) {
        QQuickItem* outer = item(group);
        ASSERT_NE(outer, nullptr) << group.toStdString();
        // The header is looked up inside its own group because its object name is a general one
        // that does not say which group it belongs to. It is scrolled into view first, since the
        // click goes to a position in the window.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), outer);
        ASSERT_NE(header, nullptr);
        testsupport::scrollIntoView(header);
        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
        ASSERT_TRUE(outer->property("expanded").toBool()) << group.toStdString();
    }
    QObject* dialog() const { return findPopup(scene->window().contentItem(), QStringLiteral("lesson.replaceRecapDialog")); }
    // A dialog that cannot be found and one that exists but is hidden both count as not shown.
    bool dialogShown() const {
        QObject* d = dialog();
        return d && d->property("visible").toBool();
    }
    // Assigning the state tells nobody about it, so changed is emitted by hand; the scene then
    // settles before a test looks at its buttons.
    void setRecorder(RecorderState state) {
        recorder->current = state;
        emit recorder->changed();
        scene->settle();
    }

    QTemporaryDir m_data;
    testsupport::ScopedTempPath m_temp;
    common::SystemClock realTime;
    // The initialiser reads m_data, so m_data has to stay declared above this member. Nothing in
    // the fixture creates the folder "none".
    LessonOfflineModelStore modelStore{[this] {
        LessonOfflineModelStore::Options options;
        options.root = m_data.filePath(QStringLiteral("none"));
        return options;
    }()};
    AccessGate gate;
    bool gated = false;
    LessonTranscriber* lessonTranscriber = nullptr;
    QUuid draftID;
    const QUuid recordingID = testsupport::uuid(60);
};

} // namespace

TEST_F(SpeechControlsScreen, aShortRealRecordingIsTranscribedReviewedAndUsed) {
    showControls();
    // One of Debian's test recordings, as the lesson take.
    const QString wav = m_data.filePath(QStringLiteral("take.caf"));
    platform::writeSpeechSamples(wav, platform::readSpeechSamples(speechtests::librivox("0880")));
    // The bytes are read back from the written file, so the stored asset has the same contents and
    // the matching size.
    linkRecording({}, false, testsupport::readFile(wav).value());
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechUnavailable")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechReview")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechStatus")));

    press(QStringLiteral("lesson.transcribe"));
    // All three conditions matter: the words can be pending while the transcriber is still
    // finishing or the session is still saving, and the checks below would then see a
    // half-finished state.
    waitFor([&] {
        scene->settle();
        return draft().pendingTranscriptID.has_value() && !session->transcriber()->isBusy() &&
               session->storageState() != ZaveSession::StorageState::saving;
    });
    ASSERT_EQ(recording().transcripts.size(), 1u);
    const ZaveTranscript& heard = recording().transcripts.front();
    EXPECT_EQ(draft().pendingTranscriptID, heard.id);
    // The reference has eight words, so three errors give 3 / 8 = 0.375 and pass, while four give
    // 0.5 and fail. The limit allows for a recogniser that mishears a little.
    EXPECT_LE(speechtests::wordErrorRate(QStringLiteral("he was not an ill disposed young man"), heard.text), 0.4)
        << heard.text.toStdString();
    EXPECT_EQ(draft().recap, QString()) << "the recap stays until the student uses the words";

    EXPECT_EQ(text(QStringLiteral("lesson.speechStatus")), kWordsReady);
    EXPECT_TRUE(shows(QStringLiteral("lesson.transcribe")));
    EXPECT_EQ(text(QStringLiteral("lesson.recognizedIn")), QStringLiteral("Recognized in English (United States)"));
    ASSERT_TRUE(heard.speechCoverage);
    EXPECT_EQ(text(QStringLiteral("lesson.speechCoverage")), heard.speechCoverage->reviewMessage());
    // The words stay folded away until the group is opened, so their absence here is expected.
    EXPECT_FALSE(shows(QStringLiteral("lesson.recognizedWords")));
    unfold(QStringLiteral("lesson.reviewWords"));
    EXPECT_EQ(text(QStringLiteral("lesson.recognizedWords")), heard.text);

    // An empty recap is replaced at once, without asking.
    press(QStringLiteral("lesson.useWords"));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(draft().recap, heard.text);
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechReview")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechStatus")));
}

TEST_F(SpeechControlsScreen, whileATranscriptionRunsTheProgressFaceShowsAndCancelStopsIt) {
    // Has to come before showControls, which builds the transcriber and reads this flag.
    gated = true;
    showControls([](LessonWrapUpDraft& d) { d.recap = QStringLiteral("Mine"); },
                 {QStringLiteral("en-US"), QStringLiteral("de-DE")});
    std::vector<std::int16_t> samples;
    speechtests::appendTone(samples, 2);
    const QString wav = m_data.filePath(QStringLiteral("tone.caf"));
    platform::writeSpeechSamples(wav, samples);
    linkRecording({}, false, testsupport::readFile(wav).value());

    press(QStringLiteral("lesson.transcribe"));
    // Once the gate has been asked, the run is parked there and cannot finish, so the checks that
    // follow do not race with it.
    waitFor([&] {
        scene->settle();
        return gate.asked;
    });
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("lesson.transcribe")));
    EXPECT_EQ(text(QStringLiteral("lesson.speechProgress")), QStringLiteral("Requesting speech access\u2026"));
    EXPECT_TRUE(shows(QStringLiteral("lesson.speechProgressBar")));
    EXPECT_FALSE(enabled(QStringLiteral("lesson.speechLanguage")));
    // Nor does the controls' own choice change it while the words are being recognised.
    auto* speech = scene->root()->findChild<LessonSpeechControlsModel*>();
    ASSERT_NE(speech, nullptr);
    const int german = int(lessonTranscriber->availableLocales().indexOf(QStringLiteral("de-DE")));
    // indexOf gives -1 for a missing language, and choosing -1 would make the next check pass
    // without testing anything.
    ASSERT_GE(german, 0);
    // Calls the model directly, past the disabled picker, to show that the refusal does not rest
    // on the picker alone.
    speech->chooseLanguage(german);
    EXPECT_EQ(lessonTranscriber->localeIdentifier(), QStringLiteral("en-US"));
    shootEveryTheme(QStringLiteral("controls-busy"), QStringLiteral("lesson.cancelTranscription"));

    // Another wrap-up's panel shows the same transcription, not a second start.
    LessonWrapUpDraft other;
    auto drafts = session->lessonDrafts();
    drafts.push_back(other);
    session->setLessonDrafts(drafts);
    scene->root()->setProperty("draftID", common::uuids::upper(other.id));
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("lesson.transcribe")));
    EXPECT_EQ(text(QStringLiteral("lesson.speechProgress")), QStringLiteral("Requesting speech access\u2026"));
    // Back to the draft that started the run, because the stop and the final status are checked on
    // its panel.
    scene->root()->setProperty("draftID", common::uuids::upper(draftID));
    scene->settle();

    // The run is still suspended in the gate, so the stopping message can be seen for as long as
    // the test needs; the run cannot end until the gate opens.
    press(QStringLiteral("lesson.cancelTranscription"));
    EXPECT_EQ(text(QStringLiteral("lesson.speechProgress")),
              QStringLiteral("Stopping transcription; saving words recognized so far\u2026"));
    // Access is granted after the stop was asked for, so the run must end as cancelled and not go
    // on to recognise the tone.
    gate.letThrough();
    waitFor([&] {
        scene->settle();
        // An idle transcriber alone is not enough: the message is awaited too, because the status
        // text is checked next.
        return !session->transcriber()->isBusy() && session->transcriptionMessage().has_value();
    });
    EXPECT_EQ(text(QStringLiteral("lesson.speechStatus")), LessonTranscriptionError::cancelled().description());
    // Nothing had been recognised at the time of the stop, so no transcript is stored, nothing
    // waits for review and the recap is untouched.
    EXPECT_TRUE(recording().transcripts.empty());
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_EQ(draft().recap, QStringLiteral("Mine"));
    EXPECT_TRUE(enabled(QStringLiteral("lesson.transcribe")));
}

TEST_F(SpeechControlsScreen, aWrittenRecapIsReplacedOnlyAfterConfirmingAndOnlyAsTheStudentSawIt) {
    showControls([](LessonWrapUpDraft& d) { d.recap = QStringLiteral("My own recap"); });
    const ZaveTranscript t = pendingTranscript(QStringLiteral("Play the paradiddle slowly"));

    // Cancel leaves everything as it was.
    press(QStringLiteral("lesson.useWords"));
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialog()->property("title").toString(), QStringLiteral("Use these words as the recap?"));
    EXPECT_EQ(dialog()->property("message").toString(),
              QStringLiteral("Review any missing or changed words first. The recognized text replaces the editable "
                             "recap; previously kept notes and tasks stay unchanged."));
    press(QStringLiteral("lesson.replaceRecapCancel"));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap"));
    EXPECT_EQ(draft().pendingTranscriptID, t.id);

    // A recap changed while the question is open is kept, and the student is told.
    press(QStringLiteral("lesson.useWords"));
    // The edit goes through the session and not through the dialog, as a change made elsewhere
    // would. The confirmation was asked about the old text, so it no longer covers the new one.
    editDraft([](LessonWrapUpDraft& d) { d.recap = QStringLiteral("My own recap, edited elsewhere"); });
    press(QStringLiteral("lesson.replaceRecap"));
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap, edited elsewhere"));
    EXPECT_EQ(text(QStringLiteral("lesson.speechStatus")),
              QStringLiteral("Your recap changed during review. Review the words again before replacing it."));
    // The words stay pending after the refusal, which is what lets the student try again below.
    EXPECT_EQ(draft().pendingTranscriptID, t.id);

    // Confirmed against the recap as it reads now: replaced.
    press(QStringLiteral("lesson.useWords"));
    // Pressing use again asks the question anew, this time about the edited recap, so nothing has
    // changed when it is confirmed.
    press(QStringLiteral("lesson.replaceRecap"));
    EXPECT_EQ(draft().recap, QStringLiteral("Play the paradiddle slowly"));
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechStatus")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechReview")));
}

TEST_F(SpeechControlsScreen, aRecapOfOnlyBlanksIsReplacedAtOnceAndOneVisibleCharacterAsksFirst) {
    struct Case {
        QString recap;
        bool asks;
    };
    showControls();
    // Spaces, tabs and line breaks count as an empty recap, so the first two cases are replaced
    // with no question. The full stop in the third is text the student could lose, so that one
    // asks.
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral(" \n\t  \n"), false},
                          Case{QStringLiteral("  .  "), true}}) {
        SCOPED_TRACE(c.recap.toStdString());
        editDraft([&](LessonWrapUpDraft& d) { d.recap = c.recap; });
        // Set up afresh for each case, because using the words clears the draft's pending
        // transcript.
        pendingTranscript(QStringLiteral("Play the paradiddle slowly"));
        press(QStringLiteral("lesson.useWords"));
        EXPECT_EQ(dialogShown(), c.asks);
        // While the question is open the recap must still read "  .  " with its blanks, and the
        // words must still be pending; in the other two cases both have already changed.
        EXPECT_EQ(draft().recap, c.asks ? c.recap : QStringLiteral("Play the paradiddle slowly"));
        EXPECT_EQ(draft().pendingTranscriptID.has_value(), c.asks);
        if (c.asks)
            press(QStringLiteral("lesson.replaceRecapCancel"));
    }
}

TEST_F(SpeechControlsScreen, keepMyRecapDismissesTheWordsAndEmptyWordsCannotBeUsed) {
    showControls([](LessonWrapUpDraft& d) { d.recap = QStringLiteral("Mine"); });
    // The transcript exists but its text is empty: the review still appears so that it can be
    // dismissed, with no words to unfold and nothing to use.
    pendingTranscript(QString());
    EXPECT_TRUE(shows(QStringLiteral("lesson.speechReview")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.reviewWords")));
    EXPECT_FALSE(enabled(QStringLiteral("lesson.useWords")));
    press(QStringLiteral("lesson.keepRecap"));
    EXPECT_FALSE(draft().pendingTranscriptID);
    EXPECT_EQ(draft().recap, QStringLiteral("Mine"));
    // Dismissing clears the draft's link to the transcript, not the transcript itself.
    EXPECT_EQ(recording().transcripts.size(), 1u) << "the transcript stays with its recording";
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechReview")));
}

TEST_F(SpeechControlsScreen, theReviewShowsWhatToCheckBeforeUsingTheWords) {
    showControls();
    ZaveTranscript t;
    t.id = testsupport::uuid(71);
    t.recordingID = recordingID;
    t.text = QStringLiteral("Play the paradiddle right left right left and end of two on the snare");
    // A made-up locale with no readable name, so the panel falls back to showing the identifier as
    // it stands.
    t.localeIdentifier = QStringLiteral("xx-ZZ");
    t.recognitionNotes = std::vector<QString>{QStringLiteral("First note."), QStringLiteral("Second note.")};
    // The two sections meet at 20 s and together fill the 30 s that linkRecording gives the take;
    // the last 10 s are unfinished, so the coverage message has something to report.
    t.speechCoverage = LessonSpeechCoverage{30, {{0, 20, LessonSpeechSection::State::recognized},
                                                 {20, 30, LessonSpeechSection::State::unfinished}}};
    linkRecording({t});
    editDraft([&](LessonWrapUpDraft& d) { d.pendingTranscriptID = t.id; });

    EXPECT_EQ(text(QStringLiteral("lesson.recognizedIn")), QStringLiteral("Recognized in xx-ZZ"));
    EXPECT_EQ(text(QStringLiteral("lesson.speechCoverage")), t.speechCoverage->reviewMessage());
    EXPECT_EQ(text(QStringLiteral("lesson.reviewNote.0")), QStringLiteral("First note."));
    EXPECT_EQ(text(QStringLiteral("lesson.reviewNote.1")), QStringLiteral("Second note."));
    // Unfolded before the screenshots and the Tab walk, so both take in the open group.
    unfold(QStringLiteral("lesson.reviewWords"));
    shootEveryTheme(QStringLiteral("controls-review"), QStringLiteral("lesson.useWords"));

    // Every control is reachable by Tab and shows where focus is.
    const QStringList reached = testsupport::tabCycle(*scene, 40);
    // An entry that starts with "no ring: " stands for a stop without a visible focus mark, and
    // one such entry fails the test.
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
    for (const char* name : {"lesson.speechLanguage", "lesson.transcribe", "lesson.useWords", "lesson.keepRecap"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name << " in " << reached.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SpeechControlsScreen, whatKeepsTheButtonsFromActing) {
    showControls({}, {QStringLiteral("en-US"), QStringLiteral("de-DE")});
    // No recording: nothing to transcribe.
    EXPECT_FALSE(enabled(QStringLiteral("lesson.transcribe")));
    // This also links a recording, which is what enables the transcribe button on the next line;
    // its four bytes of audio do not matter, as nothing is transcribed here.
    pendingTranscript(QStringLiteral("Slow scales"));
    EXPECT_TRUE(enabled(QStringLiteral("lesson.transcribe")));

    // A take being recorded: transcription and both review buttons wait; the language does not.
    for (RecorderState busy : {RecorderState::requestingPermission, RecorderState::recording, RecorderState::saving}) {
        setRecorder(busy);
        EXPECT_FALSE(enabled(QStringLiteral("lesson.transcribe")));
        EXPECT_FALSE(enabled(QStringLiteral("lesson.useWords")));
        EXPECT_FALSE(enabled(QStringLiteral("lesson.keepRecap")));
        EXPECT_TRUE(enabled(QStringLiteral("lesson.speechLanguage")));
    }
    // Back to idle, to show that the buttons return and so that the recorder cannot be what
    // disables them in the language checks.
    setRecorder(RecorderState::idle);
    EXPECT_TRUE(enabled(QStringLiteral("lesson.useWords")));

    // A language without on-device speech, chosen from the picker.
    press(QStringLiteral("lesson.speechLanguage"));
    press(QStringLiteral("lesson.speechLanguage.de-DE"));
    EXPECT_EQ(lessonTranscriber->localeIdentifier(), QStringLiteral("de-DE"));
    // The choice is also written to the settings, which is why the fixture removes this key around
    // every test.
    EXPECT_EQ(QSettings().value(QLatin1String(LessonTranscriber::languageKey)).toString(), QStringLiteral("de-DE"));
    EXPECT_FALSE(enabled(QStringLiteral("lesson.transcribe")));
    EXPECT_EQ(text(QStringLiteral("lesson.speechUnavailable")),
              QStringLiteral("On-device speech is unavailable for this language. Choose another language, or write or "
                             "paste the recap."));
    // English is chosen again so that the last check fails the button for the removed take and not
    // for the language.
    press(QStringLiteral("lesson.speechLanguage"));
    press(QStringLiteral("lesson.speechLanguage.en-US"));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechUnavailable")));

    // A take in recently removed is restored before it is transcribed.
    linkRecording({}, true);
    EXPECT_FALSE(enabled(QStringLiteral("lesson.transcribe")));
}

#include "SpeechControlsScreenTests.moc"
