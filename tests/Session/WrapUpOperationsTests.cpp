// The wrap-up operations of the session: opening drafts, proposing from the recap, keeping a
// draft as a dated saved entry, reverting, deleting and ticking off kept tasks; each change is
// published and saved.

#include "SessionFixture.h"

#include <QLocale>
#include <QSignalSpy>

using namespace sessiontest;
using namespace std::chrono_literals;
using RecorderState = SessionRecorder::State;

namespace {

// A transcriber whose busy state a test sets; it records the stops asked of it.
class WrapUpTranscriber final : public SessionTranscriber {
public:
    // Reads the flag the test sets. Being asked to stop does not clear it, so the transcriber
    // stays busy until the test says otherwise.
    bool isBusy() const override { return busy; }
    void stopTranscribing(const QString& message) override { stops.push_back(message); }
    bool busy = false;
    std::vector<QString> stops;
};

// The parameters take done before keep, but the initializer below passes keep before done. A
// single true after the text therefore makes a task that is done, not one marked to keep.
LessonTaskDraft wrapTask(int id, const QString& text, bool done = false, bool keep = false) {
    return LessonTaskDraft{testsupport::uuid(id), text, keep, done};
}

// Starts a loaded session with a transcriber the tests control. The helpers below put drafts and
// saved entries straight into the session's lists, and a draft and its saved entry belong together
// by having the same id.
class WrapUpOperations : public SessionTest {
protected:
    void SetUp() override {
        // The dated titles are written in the default locale, so it is fixed to get texts such as
        // "Dec 15, 2025" on any machine. The setting holds for the whole process, which is why
        // TearDown changes it again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SessionEngines engines;
        auto fake = std::make_unique<WrapUpTranscriber>();
        // Keeps a plain pointer before the session takes ownership, so the tests can still set
        // busy and read the stops. It is valid only as long as the session lives.
        transcriber = fake.get();
        engines.transcriber = std::move(fake);
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A draft added as the notebook would, returned by id.
    QUuid addDraft(const std::function<void(LessonWrapUpDraft&)>& fill) {
        // The id comes with the new draft and is returned for later lookups. The draft is added to
        // a copy of the list that is then set as a whole; it does not become the active one.
        LessonWrapUpDraft d;
        fill(d);
        auto drafts = session->lessonDrafts();
        drafts.push_back(d);
        session->setLessonDrafts(drafts);
        return d.id;
    }
    void addKept(const KeptLessonWrapUp& kept) {
        auto list = session->keptLessons();
        // Goes in at the front, where saving puts a new entry too, so the tests find it with
        // keptLessons().front().
        list.insert(list.begin(), kept);
        session->setKeptLessons(list);
    }
    // Gives a reference, not a copy. A test that compares a draft before and after a call must
    // copy it first.
    const LessonWrapUpDraft& draft(const QUuid& id) const { return lessonDraft(id); }
    // Asks without needing the draft to exist, so it can be used after a deletion.
    bool hasDraft(const QUuid& id) const {
        const auto& list = session->lessonDrafts();
        return std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.id == id; });
    }
    bool save(const QUuid& id) { return testsupport::await(session->saveLessonEntry(id)); }
    void edit(const QUuid& id, const std::function<void(LessonWrapUpDraft&)>& change) { editLessonDraft(id, change); }
    QString dated(const QString& title, const QDateTime& at) const { return ZaveSession::datedLessonTitle(title, at); }

    WrapUpTranscriber* transcriber = nullptr;
};

// ---- Titles ----

TEST_F(WrapUpOperations, DatedTitlesGetTheMediumDateOnce) {
    const QDateTime day(QDate(2025, 12, 15), QTime(12, 0));
    EXPECT_EQ(dated(QStringLiteral("Lesson Wrap-up"), day), QStringLiteral("Lesson Wrap-up \u00B7 Dec 15, 2025"));
    EXPECT_EQ(dated(QStringLiteral("Lesson Wrap-up \u00B7 Dec 15, 2025"), day),
              QStringLiteral("Lesson Wrap-up \u00B7 Dec 15, 2025"));
    // Only the suffix for the same day counts as already there. A title ending in Dec 14 gets Dec
    // 15 added behind it, since the earlier date is treated as part of the name.
    EXPECT_EQ(dated(QStringLiteral("Scales \u00B7 Dec 14, 2025"), day),
              QStringLiteral("Scales \u00B7 Dec 14, 2025 \u00B7 Dec 15, 2025"));
}

// ---- Opening ----

TEST_F(WrapUpOperations, NewLessonAppendsAnEmptyActiveDraftAndOpensTheTool) {
    // Opened first, so that the check further down shows newLesson closing it.
    session->setShowsStudentPanel(true);
    const std::size_t before = session->lessonDrafts().size();
    session->newLesson();
    ASSERT_EQ(session->lessonDrafts().size(), before + 1);
    const LessonWrapUpDraft& made = session->lessonDrafts().back();
    EXPECT_EQ(session->activeLessonID(), made.id);
    EXPECT_EQ(made.title, QString());
    EXPECT_TRUE(made.tasks.empty());
    // A new draft starts without this mark. openLesson sets it when it readies a draft, as the
    // next test shows.
    EXPECT_FALSE(made.simpleEditorMigrated);
    EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);
    EXPECT_FALSE(session->showsStudentPanel());
    finishSaving();
    EXPECT_EQ(savedDocument().activeLessonID, made.id);
    EXPECT_EQ(savedDocument().lessonDrafts.back(), made);
}

TEST_F(WrapUpOperations, OpenLessonReadiesAndActivatesAKnownDraftOnly) {
    const QUuid id = addDraft([](LessonWrapUpDraft& d) { d.title = QStringLiteral("Week 2"); });
    session->setShowsStudentPanel(true);
    const auto drafts = session->lessonDrafts();
    const auto active = session->activeLessonID();
    // An unknown id must leave everything alone: the drafts, the active lesson, the tool and the
    // open student panel. The second half repeats the call with a known id to show that the same
    // values do change.
    session->openLesson(testsupport::uuid(99));
    EXPECT_EQ(session->lessonDrafts(), drafts);
    EXPECT_EQ(session->activeLessonID(), active);
    EXPECT_FALSE(session->presentedTool());
    EXPECT_TRUE(session->showsStudentPanel());

    session->openLesson(id);
    EXPECT_EQ(session->activeLessonID(), id);
    EXPECT_EQ(draft(id).simpleEditorMigrated, true);
    EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);
    EXPECT_FALSE(session->showsStudentPanel());
    EXPECT_EQ(session->lessonDrafts().size(), drafts.size()) << "an active draft makes no new one";
}

TEST_F(WrapUpOperations, PreparingCopiesOnlyWhatTheSavedEntryAloneHoldsOnce) {
    const QUuid id = addDraft([](LessonWrapUpDraft& d) { d.tasks = {wrapTask(1, QStringLiteral("Mine"))}; });
    addKept(KeptLessonWrapUp{id, QStringLiteral("T"), QString(), QStringLiteral("Saved notes"),
                             {wrapTask(1, QStringLiteral("Old text"), true), wrapTask(2, QStringLiteral("Kept"), true)},
                             clock.now(), std::nullopt});
    // Connected after the draft was added, so the signal from that is not counted.
    QSignalSpy changes(session.get(), &ZaveSession::lessonDraftsChanged);
    session->prepareLessonForEditing(id);
    EXPECT_EQ(changes.count(), 3) << "notes, one task, the mark: each its own change";
    EXPECT_EQ(draft(id).notes, QStringLiteral("Saved notes"));
    // Task 1 is in both and keeps the draft's text "Mine" and its open state, though the saved one
    // is done. Task 2 is only in the saved entry and is added at the end with its done state.
    EXPECT_EQ(draft(id).tasks, (std::vector<LessonTaskDraft>{wrapTask(1, QStringLiteral("Mine")),
                                                             wrapTask(2, QStringLiteral("Kept"), true)}));
    EXPECT_EQ(draft(id).simpleEditorMigrated, true);

    // Emptying the notes recreates the condition under which they were copied the first time. The
    // mark set by that first call now prevents it, so text the user has deleted does not come
    // back.
    edit(id, [](LessonWrapUpDraft& d) { d.notes.clear(); });
    const LessonWrapUpDraft before = draft(id);
    session->prepareLessonForEditing(id);
    EXPECT_EQ(draft(id), before) << "a second call changes nothing";

    // Notes of one space are not empty; a saved entry without notes gives nothing to copy.
    const QUuid spaced = addDraft([](LessonWrapUpDraft& d) { d.notes = QStringLiteral(" "); });
    addKept(KeptLessonWrapUp{spaced, QStringLiteral("T"), QString(), QStringLiteral("Saved"), {}, clock.now(), std::nullopt});
    session->prepareLessonForEditing(spaced);
    EXPECT_EQ(draft(spaced).notes, QStringLiteral(" "));
    const QUuid bare = addDraft([](LessonWrapUpDraft&) {});
    addKept(KeptLessonWrapUp{bare, QStringLiteral("T"), QString(), std::nullopt, {}, clock.now(), std::nullopt});
    session->prepareLessonForEditing(bare);
    EXPECT_EQ(draft(bare).notes, QString());
    // The mark is set even when there was nothing to copy, which makes this draft's preparation
    // final as well.
    EXPECT_EQ(draft(bare).simpleEditorMigrated, true);
}

// ---- Proposals ----

TEST_F(WrapUpOperations, ProposalsReplaceNotesAndTasksAndRecordTheTypedRecap) {
    const QUuid recording = testsupport::uuid(40);
    const QUuid id = addDraft([&](LessonWrapUpDraft& d) {
        d.recap = QStringLiteral("Practice scales. Good tone. Play the riff.");
        d.notes = QStringLiteral("old notes");
        d.keepNotes = true;
        // Task 1 has the text of a sentence in the recap, so the new task takes over its id and
        // done state, but not its keep mark. Task 2 matches no sentence and is dropped.
        d.tasks = {wrapTask(1, QStringLiteral("Play the riff."), true, true), wrapTask(2, QStringLiteral("Gone"))};
        d.recordingID = recording;
    });
    // This task is only in the saved entry. The proposal for "Practice scales." still takes its id
    // and done state, so ticked work stays ticked although the draft had lost the task.
    addKept(KeptLessonWrapUp{id, QStringLiteral("T"), QString(), std::nullopt,
                             {wrapTask(3, QStringLiteral("Practice scales."), true)}, clock.now(), std::nullopt});
    QSignalSpy changes(session.get(), &ZaveSession::lessonDraftsChanged);
    session->buildLessonProposals(id);
    EXPECT_EQ(changes.count(), 5) << "notes, tasks, keepNotes, proposal, transcript";
    const LessonWrapUpDraft& d = draft(id);
    // The recap is divided by sentence: the two that ask for practice become tasks in the order
    // they were written, and "Good tone." becomes the notes in place of the old ones.
    EXPECT_EQ(d.notes, QStringLiteral("Good tone."));
    EXPECT_EQ(d.tasks, (std::vector<LessonTaskDraft>{wrapTask(3, QStringLiteral("Practice scales."), true),
                                                     wrapTask(1, QStringLiteral("Play the riff."), true)}));
    EXPECT_FALSE(d.keepNotes);
    ASSERT_TRUE(d.proposal);
    EXPECT_EQ(d.proposal->sourceText, d.recap);
    EXPECT_EQ(d.proposal->tasks, d.tasks);
    ASSERT_TRUE(d.transcript);
    EXPECT_EQ(d.transcript->source, ZaveTranscript::Source::writtenOrPasted);
    EXPECT_EQ(d.transcript->text, d.recap);
    EXPECT_EQ(d.transcript->recordingID, recording);
    EXPECT_EQ(d.transcript->createdAt, clock.now());
    EXPECT_FALSE(d.transcript->localeIdentifier);
    EXPECT_EQ(session->keptLessons().front().tasks.size(), 1u) << "the saved entry is not touched";

    // Again from the same recap: the same ids, the same transcript.
    const ZaveTranscript first = *d.transcript;
    const auto ids = d.tasks;
    // A transcript made anew would carry the later time. Being equal to the first one therefore
    // proves that it was kept because the recap had not changed.
    clock.advance(1min);
    session->buildLessonProposals(id);
    EXPECT_EQ(draft(id).transcript, first);
    EXPECT_EQ(draft(id).tasks, ids);
}

TEST_F(WrapUpOperations, AnEditedRecapReplacesASpokenTranscriptByAWrittenOne) {
    ZaveTranscript spoken;
    spoken.source = ZaveTranscript::Source::onDeviceSpeech;
    // The recap below differs from these spoken words, so the transcript no longer describes it. A
    // new one with its own id takes its place instead of the spoken one being altered.
    spoken.text = QStringLiteral("practice scales");
    const QUuid id = addDraft([&](LessonWrapUpDraft& d) {
        d.recap = QStringLiteral("Practice scales daily.");
        d.transcript = spoken;
    });
    session->buildLessonProposals(id);
    ASSERT_TRUE(draft(id).transcript);
    EXPECT_NE(draft(id).transcript->id, spoken.id);
    EXPECT_EQ(draft(id).transcript->source, ZaveTranscript::Source::writtenOrPasted);
    EXPECT_EQ(draft(id).transcript->text, QStringLiteral("Practice scales daily."));

    const auto drafts = session->lessonDrafts();
    session->buildLessonProposals(testsupport::uuid(99));
    EXPECT_EQ(session->lessonDrafts(), drafts);
}

// ---- Saving ----

TEST_F(WrapUpOperations, SavingKeepsEveryTaskWithTextUnderADatedTitleAtTheFront) {
    // An entry that is already there makes the position visible: the new one must come before it.
    addKept(KeptLessonWrapUp{testsupport::uuid(50), QStringLiteral("Older"), QString(), std::nullopt, {}, clock.now(),
                             std::nullopt});
    const QUuid id = addDraft([](LessonWrapUpDraft& d) {
        // A title of spaces counts as empty, so the standard title is used and dated.
        d.title = QStringLiteral("   ");
        d.recap = QStringLiteral(" recap ");
        d.notes = QStringLiteral("  ");
        d.tasks = {wrapTask(1, QStringLiteral("  Scales  "), true, false), wrapTask(2, QStringLiteral(" \n ")),
                   wrapTask(3, QStringLiteral("Riff"), false, true)};
    });
    ASSERT_TRUE(save(id));
    const QString title = dated(QStringLiteral("Lesson Wrap-up"), clock.now());
    EXPECT_EQ(draft(id).title, title);
    ASSERT_EQ(session->keptLessons().size(), 2u);
    const KeptLessonWrapUp& kept = session->keptLessons().front();
    // Recap, notes and task texts are stored with their spaces; trimming only decides whether a
    // task has text. Task 2 is blank and falls out, while task 1 is saved even though it is not
    // marked to keep.
    EXPECT_EQ(kept, (KeptLessonWrapUp{id, title, QStringLiteral(" recap "), QStringLiteral("  "),
                                      {wrapTask(1, QStringLiteral("  Scales  "), true, false), wrapTask(3, QStringLiteral("Riff"), false, true)},
                                      clock.now(), std::nullopt}));
    EXPECT_EQ(session->storageState(), StorageState::saved);
    // Read without finishSaving(), because saveLessonEntry reports success only once the document
    // is written.
    EXPECT_EQ(savedDocument().keptLessons.front(), kept) << "saved at once";
}

TEST_F(WrapUpOperations, SavingKeepsEmptyNotesAsPresentNotes) {
    const QUuid id = addDraft([](LessonWrapUpDraft&) {});
    ASSERT_TRUE(save(id));
    // Empty notes and no notes are different values. A save stores an empty string, and the
    // difference must survive writing to and reading from the document.
    EXPECT_EQ(session->keptLessons().front().notes, std::optional<QString>(QString()));
    EXPECT_EQ(savedDocument().keptLessons.front().notes, std::optional<QString>(QString()));
}

TEST_F(WrapUpOperations, SavingAgainLaterKeepsTheFirstDateAndThePlace) {
    const QUuid id = addDraft([](LessonWrapUpDraft& d) { d.title = QStringLiteral(" Scales "); });
    ASSERT_TRUE(save(id));
    const QDateTime first = clock.now();
    const QString title = dated(QStringLiteral("Scales"), first);
    EXPECT_EQ(draft(id).title, title);

    // Puts another entry in front, so the saved one now stands second. Saving it again must leave
    // it there and not move it to the front.
    auto list = session->keptLessons();
    list.insert(list.begin(), KeptLessonWrapUp{testsupport::uuid(50), QStringLiteral("Newer"), QString(), std::nullopt, {},
                                               clock.now(), std::nullopt});
    session->setKeptLessons(list);

    // Three days on, a title dated with the current time would be different. That shows that the
    // date of the first save is the one in use.
    clock.advance(std::chrono::hours(72));
    edit(id, [](LessonWrapUpDraft& d) { d.notes = QStringLiteral("More"); });
    ASSERT_TRUE(save(id));
    EXPECT_EQ(draft(id).title, title) << "the suffix is not added twice";
    ASSERT_EQ(session->keptLessons().size(), 2u);
    EXPECT_EQ(session->keptLessons()[1].id, id) << "replaced in place";
    EXPECT_EQ(session->keptLessons()[1].keptAt, first);
    EXPECT_EQ(session->keptLessons()[1].notes, QStringLiteral("More"));

    // The date added again is that of the first save, not of today, so the title ends up the same
    // as before.
    edit(id, [](LessonWrapUpDraft& d) { d.title = QStringLiteral("Scales"); });
    ASSERT_TRUE(save(id));
    EXPECT_EQ(draft(id).title, title) << "a removed date comes back";
}

TEST_F(WrapUpOperations, SavingRefusesWhatItCannotKeep) {
    EXPECT_FALSE(save(testsupport::uuid(99)));
    EXPECT_TRUE(session->keptLessons().empty());

    // A failed write: the entry and the dated title stay in the session.
    const QUuid id = addDraft([](LessonWrapUpDraft&) {});
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document refuses
    // editCore would bring the octave down to 8, so the value is written with setCore, which
    // stores it as given. The next save then fails in the document and not in the wrap-up.
    session->setCore(core);
    EXPECT_FALSE(save(id));
    EXPECT_EQ(session->storageState(), StorageState::failed);
    // The change is made in the session before the write and is not taken back when that fails, so
    // the user's entry is not lost from view.
    ASSERT_EQ(session->keptLessons().size(), 1u);
    EXPECT_EQ(draft(id).title, session->keptLessons().front().title);
}

// Uses no fixture, because WrapUpOperations loads in SetUp and this test needs a session that has
// not loaded yet.
TEST(WrapUpOperationsBeforeLoading, SavingAndDiscardingWaitForTheLoad) {
    common::VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)};
    common::Clock::install(&clock);
    QTemporaryDir tmp;
    ZaveStore store(tmp.path() + QStringLiteral("/Veltrane"));
    SessionEngines engines;
    engines.audio = std::make_unique<RecordingAudio>();
    ZaveSession session(store, std::move(engines), clock);
    // A session has one empty draft even before it loads, so the id is a known one and the
    // refusals below are due to the missing load.
    const QUuid id = session.lessonDrafts().front().id;
    EXPECT_FALSE(testsupport::await(session.saveLessonEntry(id)));
    EXPECT_TRUE(session.keptLessons().empty());
    EXPECT_EQ(session.lessonDrafts().front().title, QString());
    session.deleteLesson(id);
    EXPECT_EQ(session.lessonDrafts().size(), 1u);
    // A saved entry to go back to changes nothing either.
    session.setKeptLessons({KeptLessonWrapUp{id, QStringLiteral("Saved"), QStringLiteral("Saved recap"), std::nullopt,
                                             {}, clock.now(), std::nullopt}});
    session.discardLessonChanges(id);
    EXPECT_EQ(session.lessonDrafts().front().title, QString());
    EXPECT_EQ(session.lessonDrafts().front().recap, QString());
    // The installed clock is a local variable of this test, so it has to be removed before the
    // variable goes.
    common::Clock::install(nullptr);
}

// ---- Discarding ----

TEST_F(WrapUpOperations, DiscardingSetsTheDraftBackToItsSavedEntry) {
    const QUuid never = addDraft([](LessonWrapUpDraft& d) { d.title = QStringLiteral("Unsaved"); });
    const auto drafts = session->lessonDrafts();
    // Without a saved entry there is nothing to go back to, and the unsaved draft is left as it
    // is.
    session->discardLessonChanges(never);
    EXPECT_EQ(session->lessonDrafts(), drafts);

    const QUuid id = addDraft([](LessonWrapUpDraft& d) {
        d.title = QStringLiteral("Edited");
        d.recap = QStringLiteral("Edited recap");
        d.notes = QStringLiteral("Edited notes");
        d.keepNotes = true;
        d.tasks = {wrapTask(9, QStringLiteral("New"))};
        d.proposal = LessonProposal{QStringLiteral("x"), QString(), {}};
        d.simpleEditorMigrated = true;
    });
    addKept(KeptLessonWrapUp{id, QStringLiteral("Saved"), QStringLiteral("Saved recap"), std::nullopt,
                             {wrapTask(1, QStringLiteral("Kept"), true)}, clock.now(), std::nullopt});
    QSignalSpy changes(session.get(), &ZaveSession::lessonDraftsChanged);
    session->discardLessonChanges(id);
    // The five are title, recap, notes, tasks and proposal. keepNotes and the editor mark have no
    // counterpart in the saved entry and are not touched.
    EXPECT_EQ(changes.count(), 5) << "one for each field put back; the draft had no transcript pending";
    const LessonWrapUpDraft& d = draft(id);
    EXPECT_EQ(d.title, QStringLiteral("Saved"));
    EXPECT_EQ(d.recap, QStringLiteral("Saved recap"));
    // The entry was saved without notes, which gives the draft empty notes and does not leave the
    // edited ones standing.
    EXPECT_EQ(d.notes, QString());
    EXPECT_EQ(d.tasks, (std::vector<LessonTaskDraft>{wrapTask(1, QStringLiteral("Kept"), true)}));
    EXPECT_FALSE(d.proposal);
    EXPECT_TRUE(d.keepNotes) << "left as it was";
    EXPECT_EQ(d.simpleEditorMigrated, true);
}

// Words waiting for review belong to the changes since the save: they go, while the recording
// and the words last put into the recap stay with the draft.
TEST_F(WrapUpOperations, DiscardingDropsTheWordsWaitingForReviewButKeepsTheRecording) {
    const QUuid recording = testsupport::uuid(40);
    ZaveTranscript used;
    used.id = testsupport::uuid(41);
    used.recordingID = recording;
    used.source = ZaveTranscript::Source::onDeviceSpeech;
    used.text = QStringLiteral("Saved recap");
    const QUuid id = addDraft([&](LessonWrapUpDraft& d) {
        d.title = QStringLiteral("Edited");
        d.recap = QStringLiteral("Edited recap");
        d.notes = QStringLiteral("Edited notes");
        d.recordingID = recording;
        d.transcript = used;
        // Differs from the id of the transcript already used, so the test can tell the two apart:
        // this one is dropped and the other stays.
        d.pendingTranscriptID = testsupport::uuid(42);
        d.simpleEditorMigrated = true;
    });
    addKept(KeptLessonWrapUp{id, QStringLiteral("Saved"), QStringLiteral("Saved recap"), QStringLiteral("Saved notes"),
                             {}, clock.now(), std::nullopt});
    QSignalSpy changes(session.get(), &ZaveSession::lessonDraftsChanged);
    session->discardLessonChanges(id);
    EXPECT_EQ(changes.count(), 4) << "title, recap, notes and the pending words; tasks and proposal were as saved";
    const LessonWrapUpDraft& d = draft(id);
    EXPECT_FALSE(d.pendingTranscriptID) << "the words waiting for review are dropped";
    EXPECT_EQ(d.notes, QStringLiteral("Saved notes"));
    EXPECT_EQ(d.recap, QStringLiteral("Saved recap"));
    EXPECT_EQ(d.recordingID, recording) << "left as it was";
    EXPECT_EQ(d.transcript, used) << "left as it was";
}

// ---- Opening ----

// A step tried in the loop is never carried into the wrap-up: opening it ends the try.
TEST_F(WrapUpOperations, OpeningTheWrapUpEndsAStepTriedInTheLoop) {
    session->editComposition([](ZaveComposition& c) {
        c.harmony.view = QStringLiteral("progression");
        c.harmony.selectedStep = 1;
    });
    // Plays first, so that the audio engine has a configuration of the loop in which a tried step
    // can be heard.
    session->play(true);
    settle();
    const QUuid known = session->lessonDrafts().front().id;
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"new lesson", [&] { session->newLesson(); }},
        {"open lesson", [&] { session->openLesson(known); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        const ZaveHarmony& harmony = session->composition().harmony;
        // A copy, because the check at the end must compare against the step as it was before the
        // try.
        const ZaveProgressionStep stored = harmony.progressionSteps[1];
        // Makes a variant of the step that keeps its id. The try lives only in the preview, so the
        // composition still holds the stored step.
        session->tryProgressionStep(*harmony.independentStep(stored.id, 2, ZaveProgressionQuality::m7));
        ASSERT_TRUE(session->progressionPreview());
        open();
        EXPECT_FALSE(session->progressionPreview());
        EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);
        EXPECT_EQ(audio->configurations.back().composition.harmony.progressionSteps[1], stored) << "the stored step plays again";
    }
}

// ---- Deleting ----

TEST_F(WrapUpOperations, DeletingTheActiveDraftStopsTranscriptionClosesTheToolAndUnlinksItsTakes) {
    // Makes the new draft active and opens the tool, the two things that the deletion has to undo.
    session->newLesson();
    const QUuid id = *session->activeLessonID();
    addKept(KeptLessonWrapUp{id, QStringLiteral("T"), QString(), std::nullopt, {}, clock.now(), std::nullopt});
    ZaveRecording take;
    take.id = testsupport::uuid(30);
    take.lessonID = id;
    ZaveRecording other;
    other.id = testsupport::uuid(31);
    // Linked to a different lesson, so the test can see that only the takes of the deleted draft
    // lose their link.
    other.lessonID = testsupport::uuid(77);
    session->setRecordings({take, other});
    transcriber->busy = true;

    QSignalSpy recordingChanges(session.get(), &ZaveSession::recordingsChanged);
    session->deleteLesson(id);
    EXPECT_EQ(transcriber->stops,
              std::vector<QString>{QStringLiteral("Stopping transcription; saving words recognized so far\u2026")});
    EXPECT_FALSE(session->activeLessonID());
    EXPECT_FALSE(session->presentedTool());
    // Both recordings are still in the list afterwards: deleting a lesson unlinks a take but does
    // not remove it, and the list is published once.
    EXPECT_EQ(recordingChanges.count(), 1);
    ASSERT_EQ(session->recordings().size(), 2u);
    EXPECT_FALSE(session->recordings()[0].lessonID);
    EXPECT_EQ(session->recordings()[1].lessonID, testsupport::uuid(77));
    EXPECT_FALSE(hasDraft(id));
    // The saved entry with the same id goes along with the draft.
    EXPECT_TRUE(session->keptLessons().empty());
}

TEST_F(WrapUpOperations, DeletingAnotherDraftLeavesTheActiveOneAndTheTranscriberAlone) {
    const QUuid other = addDraft([](LessonWrapUpDraft&) {});
    session->newLesson();
    const QUuid active = *session->activeLessonID();
    // The transcriber is busy as in the test before, yet it must not be stopped, because the draft
    // being deleted is not the active one.
    transcriber->busy = true;
    session->deleteLesson(other);
    EXPECT_FALSE(hasDraft(other));
    EXPECT_EQ(session->activeLessonID(), active);
    EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);
    EXPECT_TRUE(transcriber->stops.empty());
}

TEST_F(WrapUpOperations, NothingIsDeletedWhileATakeIsBeingMade) {
    const QUuid id = addDraft([](LessonWrapUpDraft&) {});
    for (const auto state : {RecorderState::requestingPermission, RecorderState::preparing, RecorderState::recording,
                             RecorderState::stopping, RecorderState::saving}) {
        recorder->current = state;
        // The same draft is used for all five states, as each attempt must leave it in place.
        session->deleteLesson(id);
        EXPECT_TRUE(hasDraft(id)) << static_cast<int>(state);
    }
    for (const auto state : {RecorderState::failed, RecorderState::saved}) {
        // Deletion succeeds in these states, so each one needs a fresh draft. A failed take no
        // longer blocks it, just like a saved one.
        const QUuid next = addDraft([](LessonWrapUpDraft&) {});
        recorder->current = state;
        session->deleteLesson(next);
        EXPECT_FALSE(hasDraft(next)) << static_cast<int>(state);
    }
}

// ---- Kept tasks ----

TEST_F(WrapUpOperations, TickingAKeptTaskTicksTheDraftsTaskToo) {
    const QUuid id = addDraft([](LessonWrapUpDraft& d) { d.tasks = {wrapTask(1, QStringLiteral("Edited text"))}; });
    addKept(KeptLessonWrapUp{id, QStringLiteral("T"), QString(), std::nullopt,
                             {wrapTask(1, QStringLiteral("Scales")), wrapTask(2, QStringLiteral("Riff"))}, clock.now(), std::nullopt});
    session->toggleKeptLessonTask(id, testsupport::uuid(1));
    EXPECT_TRUE(session->keptLessons().front().tasks[0].isDone);
    EXPECT_TRUE(draft(id).tasks[0].isDone);
    // Only the done state is carried over, so text edited since the save stays in the draft.
    EXPECT_EQ(draft(id).tasks[0].text, QStringLiteral("Edited text"));

    const auto drafts = session->lessonDrafts();
    session->toggleKeptLessonTask(id, testsupport::uuid(2));
    EXPECT_TRUE(session->keptLessons().front().tasks[1].isDone);
    // The saved entry still changes. The missing task is not added to the draft.
    EXPECT_EQ(session->lessonDrafts(), drafts) << "a task the draft no longer holds";

    session->toggleKeptLessonTask(id, testsupport::uuid(1));
    EXPECT_FALSE(session->keptLessons().front().tasks[0].isDone);
    EXPECT_FALSE(draft(id).tasks[0].isDone);

    const auto kept = session->keptLessons();
    // An unknown task in a known lesson and then an unknown lesson: both calls end without a
    // change, and the list saved below is the one copied before them.
    session->toggleKeptLessonTask(id, testsupport::uuid(9));
    session->toggleKeptLessonTask(testsupport::uuid(9), testsupport::uuid(1));
    EXPECT_EQ(session->keptLessons(), kept);
    finishSaving();
    EXPECT_EQ(savedDocument().keptLessons, kept);
}

} // namespace
