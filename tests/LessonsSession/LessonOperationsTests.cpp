// The lesson side's session operations: questions for the next lesson, keeping a received
// lesson in the notebook (once, with an immediate save), and a lesson's material applied to
// the workspace; a lesson the teacher side sends arrives whole in the notebook.

#include "support/TestSupport.h"

#include "Lessons/LessonTestSupport.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include "Common/Base64.h"
#include "Common/Json.h"

using namespace sessiontest;
using namespace std::chrono_literals;
using State = SessionRecorder::State;

namespace {

// Runs the session's lesson operations without a screen and checks them against memory and the
// saved document. Questions and edits are saved a little later, so those tests call finishSaving()
// before they read the file, while keeping a lesson waits for its own save and reports how it
// went. The lesson made here has a new id on each call, and as the id decides whether a lesson is
// already kept, a test that wants a repeat copies the id over. The last tests bring lessons in
// through links and files.
ZaveSharedLesson lessonWith(int taskCount, std::optional<ZaveLessonMaterial> material = std::nullopt) {
    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = QStringLiteral("Week 4: ghost notes");
    lesson.recap = QStringLiteral("Soft ghost notes between the backbeats.");
    lesson.notes = QStringLiteral("Keep the wrist loose.");
    for (int i = 0; i < taskCount; ++i)
        lesson.tasks.push_back(QStringLiteral("Step %1").arg(i + 1));
    if (material) {
        const bool basic = material->kind == QLatin1String("scale") || material->kind == QLatin1String("chord");
        (basic ? lesson.material : lesson.extendedMaterial) = material;
    }
    return lesson;
}

class LessonOperations : public SessionTest {
protected:
    // Tests begin with a loaded session, because changes before the load are refused; the recovery
    // test drops this session and starts its own.
    void SetUp() override { startAndLoad(); }

    // Waits for the operation to finish. True means the lesson is in the notebook and saved,
    // whether it was new or already there; a lesson listed after a failed save gives false.
    bool keep(const ZaveSharedLesson& lesson) { return testsupport::await(session->addSharedLesson(lesson)); }
    // Index 0 is the newest question, since new ones are put first. at() throws on an index past
    // the end instead of reading beyond the list.
    const ZaveLessonQuestion& question(std::size_t index) const { return session->lessonQuestions().at(index); }
    // Gives the entries a text, because a question of blanks is not one the session would accept.
    std::vector<ZaveLessonQuestion> questionsOf(std::size_t count) const {
        std::vector<ZaveLessonQuestion> list(count);
        for (auto& q : list)
            q.text = QStringLiteral("Old");
        return list;
    }
};

// ---- Questions ----

TEST_F(LessonOperations, AddedQuestionsAreTrimmedCutToTheirLimitsAndPutFirst) {
    // The last character lies far beyond the limit of 4000, so the stored text is 4000 times "a"
    // and the accent is gone.
    const QString long5000 = QString(4999, QLatin1Char('a')) + QStringLiteral("é");
    // Too long a text or title is cut, but too long an idea id refuses the whole question: 600
    // characters of title become 500, while an id of 201 adds nothing. A shortened id would no
    // longer name the same idea.
    const struct {
        const char* name;
        QString text;
        std::optional<QString> sourceTitle;
        std::optional<QString> ideaID;
        bool added;
        QString storedText;
        std::optional<QString> storedTitle;
    } rows[] = {
        {"blanks and line breaks only", QStringLiteral(" \n\t \n"), std::nullopt, std::nullopt, false, {}, {}},
        {"words inside blanks", QStringLiteral("  \n How do I count the triplets? \n "), std::nullopt, std::nullopt, true,
         QStringLiteral("How do I count the triplets?"), std::nullopt},
        {"5000 characters keep the first 4000", long5000, std::nullopt, std::nullopt, true,
         QString(4000, QLatin1Char('a')), std::nullopt},
        {"a source title keeps its first 500", QStringLiteral("Why?"), QString(600, QLatin1Char('t')), QStringLiteral("idea"),
         true, QStringLiteral("Why?"), QString(500, QLatin1Char('t'))},
        {"an idea id the document could not hold", QStringLiteral("Why?"), std::nullopt, QString(201, QLatin1Char('i')),
         false, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = session->lessonQuestions().size();
        const QUuid run = QUuid::createUuid();
        // Moves the time between rows, so a question's creation time has to be that of its own
        // row.
        clock.advance(1s);
        session->addLessonQuestion(row.text, run, row.ideaID, row.sourceTitle);
        // The list grows across the rows, so the size is compared with the one before this row and
        // not with a fixed number.
        ASSERT_EQ(session->lessonQuestions().size(), before + (row.added ? 1 : 0));
        if (!row.added)
            continue;
        const ZaveLessonQuestion& q = question(0);
        EXPECT_EQ(q.text, row.storedText);
        EXPECT_EQ(q.sourceTitle, row.storedTitle);
        EXPECT_EQ(q.practiceRunID, run);
        EXPECT_EQ(q.ideaID, row.ideaID);
        EXPECT_EQ(q.createdAt, clock.now());
        // A new question starts with an empty answer and is neither discussed nor removed.
        EXPECT_EQ(q.answer, QString());
        EXPECT_FALSE(q.discussedAt);
        EXPECT_FALSE(q.removedAt);
    }
    // Adding a question does not save at once, so the pending save has to finish before the file
    // is read.
    finishSaving();
    ASSERT_TRUE(savedDocument().lessonQuestions);
    EXPECT_EQ(*savedDocument().lessonQuestions, session->lessonQuestions());
}

TEST_F(LessonOperations, TheListHoldsAtMost2000QuestionsRemovedOnesIncluded) {
    auto list = questionsOf(1999);
    // Removing a question only marks it with a time and keeps it in the list. This one still takes
    // a place: 1999 and the new one make 2000.
    list.back().removedAt = clock.now();
    session->setLessonQuestions(list);
    session->addLessonQuestion(QStringLiteral("Number 2000"));
    ASSERT_EQ(session->lessonQuestions().size(), 2000u);
    EXPECT_EQ(question(0).text, QStringLiteral("Number 2000"));
    EXPECT_FALSE(session->canAddLessonQuestion());
    // At the limit the call does nothing: the new question is dropped, and no older one makes room
    // for it.
    session->addLessonQuestion(QStringLiteral("Number 2001"));
    EXPECT_EQ(session->lessonQuestions().size(), 2000u);
}

TEST_F(LessonOperations, EditsApplyToACopyAndAnInvalidOneIsDroppedWithoutASave) {
    session->addLessonQuestion(QStringLiteral("First"));
    session->addLessonQuestion(QStringLiteral("Second"));
    // "Second" was put in front of "First", so index 1 is the older question, the one edited
    // below.
    const QUuid id = question(1).id;
    finishSaving();
    // The file before the edits, kept to show at the end that the accepted ones did change it.
    const QByteArray saved = savedBytes();

    using Change = std::function<void(ZaveLessonQuestion&)>;
    // The rows build on one another: the question written to in the third row is then marked
    // discussed, removed and restored, so each expectation starts from the current entry.
    const struct {
        const char* name;
        Change change;
        bool kept;
    } rows[] = {
        {"text erased to blanks", [](ZaveLessonQuestion& q) { q.text = QStringLiteral("  \n"); }, false},
        {"answer past its limit", [](ZaveLessonQuestion& q) { q.answer = QString(4001, QLatin1Char('a')); }, false},
        {"answer written", [](ZaveLessonQuestion& q) { q.answer = QStringLiteral("Count 1-trip-let"); }, true},
        {"marked discussed", [this](ZaveLessonQuestion& q) { q.discussedAt = clock.now(); }, true},
        {"removed", [this](ZaveLessonQuestion& q) { q.removedAt = clock.now(); }, true},
        {"restored", [](ZaveLessonQuestion& q) { q.removedAt.reset(); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected entry is the current one with the change applied if it is to be kept. For a
        // refused change it stays as it was, so no part of a bad edit may get through.
        ZaveLessonQuestion expected = question(1);
        if (row.kept)
            row.change(expected);
        // The change is passed as a function, so the session can try it on a copy and check the
        // result before it replaces the entry.
        session->editLessonQuestion(id, row.change);
        EXPECT_EQ(question(1), expected);
        EXPECT_EQ(question(0).text, QStringLiteral("Second")) << "the order stays";
    }
    finishSaving();
    EXPECT_EQ(savedDocument().lessonQuestions->at(1).answer, QStringLiteral("Count 1-trip-let"));

    // An id that is not in the list changes nothing and schedules no save.
    const QByteArray before = savedBytes();
    session->editLessonQuestion(QUuid::createUuid(), [](ZaveLessonQuestion& q) { q.text = QStringLiteral("x"); });
    // Moves the clock on, so that a save scheduled by the unknown id would have a chance to show.
    advance(300ms);
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(savedBytes(), before);
    // Without this, the comparison above would also hold if no edit had ever reached the file.
    EXPECT_NE(saved, before);
}

TEST_F(LessonOperations, NothingChangesBeforeTheLoadOrWhileRecoveryIsRequired) {
    // A damaged saved file: the load stops in recovery.
    session.reset();
    // A full document is written first, so the damaged file is a real one cut in half and not
    // merely nonsense.
    writeSaved(documenttest::richDocument());
    QByteArray damaged = savedBytes();
    damaged.chop(damaged.size() / 2);
    common::files::writeAtomically(path(QStringLiteral("zave.json")), damaged);
    // Starts a session without loading, which is the state the first pass of the loop needs.
    start();
    EXPECT_FALSE(session->didLoad());
    ZaveLessonQuestion asked;
    asked.id = testsupport::uuid(7);
    asked.createdAt = clock.now();
    asked.text = QStringLiteral("Asked");
    // Setting the list directly is possible before the load. It gives the edit below a question to
    // find, so a refusal cannot be mistaken for an unknown id.
    session->setLessonQuestions({asked});
    // The same calls are made in two states: the first pass runs before the load, and the load at
    // its end leaves the session in recovery for the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "before the load" : "recovery required");
        session->addLessonQuestion(QStringLiteral("Why?"));
        session->editLessonQuestion(asked.id, [](ZaveLessonQuestion& q) { q.text = QStringLiteral("Changed"); });
        ASSERT_EQ(session->lessonQuestions().size(), 1u);
        EXPECT_EQ(question(0).text, QStringLiteral("Asked")) << "neither added nor edited";
        // Keeping a lesson reports false in both states and leaves the kept list empty.
        EXPECT_FALSE(keep(lessonWith(1)));
        EXPECT_TRUE(session->keptLessons().empty());
        EXPECT_FALSE(session->canKeepSharedLesson());
        testsupport::await(session->loadSavedMusic());
        settle();
        // The damaged file must lead to recovery. The second pass loads again and must end in the
        // same state.
        ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    }
}

// ---- Keeping a shared lesson ----

TEST_F(LessonOperations, ANewLessonBecomesALastDraftAndAFirstKeptEntrySavedAtOnce) {
    ASSERT_TRUE(keep(lessonWith(1))); // an earlier entry, so front and back differ
    // Counted and not assumed, because a session starts with a draft of its own.
    const std::size_t drafts = session->lessonDrafts().size();
    const ZaveSharedLesson lesson = lessonWith(3, lessontest::ofKind("groove"));
    // The clock moves on from the first lesson, so the time of keeping checked below must be the
    // new one.
    clock.advance(5s);

    EXPECT_TRUE(keep(lesson));
    ASSERT_EQ(session->lessonDrafts().size(), drafts + 1);
    // The two lists grow at opposite ends: the draft is the last of the drafts, the kept entry the
    // first in the notebook.
    const LessonWrapUpDraft& draft = session->lessonDrafts().back();
    const KeptLessonWrapUp& kept = session->keptLessons().front();
    ASSERT_EQ(session->keptLessons().size(), 2u);
    EXPECT_EQ(draft.id, lesson.id);
    EXPECT_EQ(draft.title, lesson.title);
    EXPECT_EQ(draft.recap, lesson.recap);
    EXPECT_EQ(draft.notes, lesson.notes);
    EXPECT_FALSE(draft.keepNotes);
    EXPECT_EQ(draft.simpleEditorMigrated, true);
    // What a recorded lesson would bring is missing here: there is no recording, transcript or
    // proposal behind a received lesson.
    EXPECT_FALSE(draft.recordingID || draft.transcript || draft.pendingTranscriptID || draft.proposal);
    EXPECT_EQ(kept.id, lesson.id);
    EXPECT_EQ(kept.writtenRecap, lesson.recap);
    EXPECT_EQ(kept.notes, lesson.notes);
    EXPECT_EQ(kept.keptAt, clock.now());
    // A groove came in `extendedMaterial`; the kept entry has a single field for material from
    // either place.
    EXPECT_EQ(kept.assignedMaterial, lesson.extendedMaterial);
    ASSERT_EQ(draft.tasks.size(), 3u);
    // The lesson brings its tasks as plain texts. They get their ids once, and the draft and the
    // kept entry share them.
    EXPECT_EQ(kept.tasks, draft.tasks) << "the same task ids in both";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draft.tasks[i].text, lesson.tasks[i]);
        EXPECT_FALSE(draft.tasks[i].keep || draft.tasks[i].isDone);
    }
    EXPECT_NE(draft.tasks[0].id, draft.tasks[1].id);

    // Saved without waiting for the debounce.
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(savedDocument().keptLessons, session->keptLessons());
    EXPECT_EQ(savedDocument().lessonDrafts, session->lessonDrafts());
}

TEST_F(LessonOperations, EmptyNotesAreKeptAsPresent) {
    // A lesson without tasks or notes is still a complete one and is accepted.
    ZaveSharedLesson lesson = lessonWith(0);
    lesson.notes.clear();
    ASSERT_TRUE(keep(lesson));
    EXPECT_EQ(session->keptLessons().front().notes, QString());
}

TEST_F(LessonOperations, KeepingAgainOnlyFillsInAMissingMaterial) {
    const ZaveLessonMaterial chord = lessontest::ofKind("chord");
    const ZaveLessonMaterial scale = lessontest::ofKind("scale");
    const struct {
        const char* name;
        std::optional<ZaveLessonMaterial> first;
        std::optional<ZaveLessonMaterial> second;
        std::optional<ZaveLessonMaterial> stays;
    } rows[] = {
        {"none, then one: filled in", std::nullopt, chord, chord},
        {"one, then another: the first stays", chord, scale, chord},
        {"one, then none: it stays", scale, std::nullopt, scale},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new id in each row, so the second keep meets the entry of this row and not one from an
        // earlier row.
        ZaveSharedLesson lesson = lessonWith(2, row.first);
        ASSERT_TRUE(keep(lesson));
        const auto drafts = session->lessonDrafts();
        // A copy of the entry after the first keep. The material is the one field the second keep
        // may touch, so just that is set to the expected value.
        KeptLessonWrapUp expected = session->keptLessons().front();
        expected.assignedMaterial = row.stays;

        // The repeat differs in title and has five tasks instead of two, so any of them written
        // over the student's copy would show.
        ZaveSharedLesson again = lessonWith(5, row.second);
        again.id = lesson.id;
        again.title = QStringLiteral("Renamed by the sender");
        // Keeping a lesson that is already there is a success, not an error.
        EXPECT_TRUE(keep(again));
        EXPECT_EQ(session->lessonDrafts(), drafts) << "no second draft";
        EXPECT_EQ(session->keptLessons().front(), expected) << "title, recap and tasks are the student's";
        // The material filled in late must be saved as well, not just changed in memory.
        EXPECT_EQ(savedDocument().keptLessons.front(), expected);
    }
}

TEST_F(LessonOperations, ALessonWithADraftOfItsIdCountsAsKeptBefore) {
    LessonWrapUpDraft draft;
    draft.title = QStringLiteral("Mine");
    auto drafts = session->lessonDrafts();
    drafts.push_back(draft);
    session->setLessonDrafts(drafts);
    ZaveSharedLesson lesson = lessonWith(1, lessontest::ofKind("chord"));
    // The lesson takes the id of a draft that has no kept entry, so the draft alone must be enough
    // to recognise it.
    lesson.id = draft.id;
    // Reports success without changing a thing: no entry is made for the lesson, and its chord has
    // nowhere to go.
    EXPECT_TRUE(keep(lesson));
    EXPECT_EQ(session->lessonDrafts(), drafts);
    EXPECT_TRUE(session->keptLessons().empty()) << "no kept entry to give the material to";
}

TEST_F(LessonOperations, ATakeInProgressHoldsTheLessonBackButAFinishedOneDoesNot) {
    // The five states of a running take refuse the lesson. Idle and the two finished states, saved
    // and failed, let it in.
    const struct {
        State state;
        bool keeps;
    } rows[] = {
        {State::requestingPermission, false}, {State::preparing, false}, {State::recording, false},
        {State::stopping, false},             {State::saving, false},    {State::idle, true},
        {State::saved, true},                 {State::failed, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        recorder->current = row.state;
        // Copies taken for each row, because lessons accepted in earlier rows stay in the lists.
        const auto drafts = session->lessonDrafts();
        const auto kept = session->keptLessons();
        EXPECT_EQ(keep(lessonWith(1)), row.keeps);
        // The question the screen asks before enabling its button must agree with what the
        // operation really does.
        EXPECT_EQ(session->canKeepSharedLesson(), row.keeps);
        EXPECT_EQ(session->keptLessons().size(), kept.size() + (row.keeps ? 1 : 0));
        if (!row.keeps) {
            // A refused lesson leaves no half behind, neither a draft nor a kept entry.
            EXPECT_EQ(session->lessonDrafts(), drafts);
            EXPECT_EQ(session->keptLessons(), kept);
        }
    }
}

TEST_F(LessonOperations, AFailedSaveKeepsTheLessonListedAndARetryOnlySavesAgain) {
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document refuses, so the save fails
    session->setCore(core);
    const ZaveSharedLesson lesson = lessonWith(2);
    // False stands for the failed save, not for a refused lesson: the lesson is in the list all
    // the same.
    EXPECT_FALSE(keep(lesson));
    EXPECT_EQ(session->storageState(), StorageState::failed);
    ASSERT_EQ(session->keptLessons().size(), 1u) << "listed while the save failed";
    // Memory and file differ at this point, and the retry below brings them together.
    EXPECT_TRUE(savedDocument().keptLessons.empty());

    core.keyboard.octave = 4;
    session->setCore(core);
    // The same id is found in the list, so nothing is added, but the save runs again and now
    // succeeds.
    EXPECT_TRUE(keep(lesson));
    EXPECT_EQ(session->keptLessons().size(), 1u);
    EXPECT_EQ(savedDocument().keptLessons, session->keptLessons());
}

// ---- Material on the workspace ----

TEST_F(LessonOperations, MaterialAppliesWhatItCarriesAndTheTempoUnlessItIsKept) {
    // A harmony and a strum pattern that can be told from the defaults, so that the rows show
    // whether they were applied.
    ZaveHarmony harmony;
    harmony.keyPc = 7;
    ZaveStrumPattern strum = ZaveStrumPattern::makeDefault();
    strum.title = QStringLiteral("Lesson strum");
    // A missing preserveTempo counts as false. With it set, the tempo stays at the 100 the round
    // starts with; without it, the material's 96 is taken.
    const struct {
        const char* name;
        const char* kind;
        std::optional<bool> preserveTempo;
        bool withHarmony;
        double tempoAfter;
        bool grooveInstalled;
    } rows[] = {
        {"scale: the tempo only", "scale", std::nullopt, false, 96, false},
        {"chord: harmony and tempo", "chord", false, true, 96, false},
        {"strum: pattern, harmony and tempo", "strum", std::nullopt, true, 96, false},
        {"progression keeping the tempo", "progression", true, true, 100, false},
        {"groove at its own tempo", "groove", false, false, 96, true},
        {"groove at the student's tempo", "groove", true, false, 100, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        editTempo(100);
        ZaveLessonMaterial m = lessontest::ofKind(row.kind);
        m.preserveTempo = row.preserveTempo;
        if (row.withHarmony)
            m.harmony = harmony;
        if (m.strum)
            m.strum = strum;
        // The groove gets 140, different from the student's 100 and the material's 96, so the
        // final tempo tells which of the three won.
        if (m.groove)
            m.groove->tempo = 140;
        // What the material does not carry must stay as it was: the scale row compares harmony and
        // strum with this copy.
        const ZaveComposition before = session->composition();
        const std::size_t setups = session->savedSetups().size();

        session->applyLessonMaterial(m);
        // A groove installed at its own tempo has the last word, so the transport goes from 100 to
        // 96 and then to 140. In the other rows the value from the table holds.
        EXPECT_EQ(session->core().transport.tempoBPM, row.grooveInstalled && !row.preserveTempo.value_or(false)
                                                          ? 140
                                                          : row.tempoAfter);
        EXPECT_EQ(session->composition().harmony, row.withHarmony ? harmony : before.harmony);
        EXPECT_EQ(session->composition().strum, m.strum ? strum : before.strum);
        // One saved setup is added for an installed groove and none for other material.
        EXPECT_EQ(session->savedSetups().size(), setups + (row.grooveInstalled ? 1 : 0));
        if (row.grooveInstalled) {
            EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before shared lesson groove"));
            ASSERT_TRUE(session->groove());
            EXPECT_EQ(session->groove()->id, m.groove->id);
            // When the student's tempo is kept, the installed groove itself is changed to 100, so
            // that it agrees with the transport.
            EXPECT_EQ(session->groove()->tempo, row.preserveTempo.value_or(false) ? 100 : 140);
        }
        EXPECT_FALSE(session->errorMessage());
    }
}

TEST_F(LessonOperations, AnInvalidGrooveLeavesTheCurrentOneAndMakesNoBackup) {
    // Starts at 100, so the 96 at the end shows that part of the material was applied although the
    // groove was not.
    editTempo(100);
    ZaveLessonMaterial m = lessontest::ofKind("groove");
    // A tempo the session refuses, which makes the whole groove invalid.
    m.groove->tempo = 500;
    const auto groove = session->groove();
    const std::size_t setups = session->savedSetups().size();
    session->applyLessonMaterial(m);
    EXPECT_EQ(session->groove(), groove);
    // The backup belongs to a groove that is really installed, so a refused one must not leave a
    // setup behind.
    EXPECT_EQ(session->savedSetups().size(), setups);
    EXPECT_TRUE(session->errorMessage());
    EXPECT_EQ(session->core().transport.tempoBPM, 96) << "the tempo was applied before the groove";
}

// ---- From the teacher side and from outside ----

TEST_F(LessonOperations, ALessonTheTeacherSideSendsArrivesWholeInTheNotebookAndGoesBackOutTheSame) {
    // Catalogue materials of every kind it has, and a groove the teacher made a material of.
    std::vector<TeacherMaterial> sent;
    QStringList kinds;
    // Takes the first catalogue material of each kind, which covers the kinds without sending the
    // whole catalogue.
    for (const TeacherMaterial& m : TeacherMaterialCatalog::all()) {
        const ZaveSharedLesson l = ZaveSharedLesson::readLink(m.url);
        // A link carries its material in one of two places, so the one that is filled is used.
        const QString kind = (l.material ? l.material : l.extendedMaterial)->kind;
        if (!kinds.contains(kind)) {
            kinds << kind;
            sent.push_back(m);
        }
    }
    EXPECT_GE(kinds.size(), 4) << kinds.join(QLatin1Char(' ')).toStdString();
    ZaveLessonMaterial groove = lessontest::ofKind("groove");
    // An optional field is set, so the comparison at the end shows that it survives the way
    // through the link.
    groove.preserveTempo = true;
    sent.push_back(TeacherMaterialCatalog::make(QStringLiteral("Ghost-note groove"), groove, {}, std::nullopt, false, false,
                                                std::nullopt));

    for (const TeacherMaterial& material : sent) {
        SCOPED_TRACE(material.title.toStdString());
        const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(material.url);
        ASSERT_TRUE(keep(lesson));
        const KeptLessonWrapUp& kept = session->keptLessons().front();
        // The kept entry has the id of the teacher's material, so the same material sent twice
        // would be recognised as one lesson.
        EXPECT_EQ(kept.id, material.id);
        EXPECT_EQ(kept.title, material.title);
        EXPECT_EQ(kept.assignedMaterial, lesson.material ? lesson.material : lesson.extendedMaterial);
        // The kept entry shared on, as the notebook and the share sheet do, is the same lesson.
        const ZaveSharedLesson shared = ZaveSharedLesson::fromKept(kept);
        // A round trip: the kept entry is turned back into a shared lesson, written out as a link
        // and as a file, and both must read as the lesson that came in.
        EXPECT_EQ(ZaveSharedLesson::readLink(shared.link()), lesson);
        EXPECT_EQ(ZaveSharedLesson::read(shared.attachment()), lesson);
    }
    // The groove was sent last, and new entries go first, so it is at the front.
    EXPECT_EQ(session->keptLessons().front().assignedMaterial, groove);
    finishSaving();
    EXPECT_EQ(savedDocument().keptLessons, session->keptLessons());
}

TEST_F(LessonOperations, RefusedInputsTellTheirMessageAndKeepNothing) {
    // The teacher callbacks do nothing here, as the inputs below are all meant as lessons.
    ZaveIncomingLinks links(*session, ZaveIncomingLinks::Teacher{[](TeacherPairing) {}, [] { return false; }});
    // Puts any bytes into a well-formed lesson link, so that a row is refused for its content and
    // not for its wrapping.
    const auto linkOf = [](const QByteArray& json) {
        return QStringLiteral("zto-veltrane://lesson#") + QString::fromLatin1(common::base64::encodeURL(json));
    };
    // The altered rows start from lessons that are written correctly and change one value each, so
    // that value is the reason for the refusal.
    const ZaveSharedLesson good = lessonWith(1);
    common::json::Value newer = good.toJson();
    newer["version"] = 3;
    common::json::Value unknownKind = lessonWith(0, lessontest::ofKind("chord")).toJson();
    unknownKind["material"]["kind"] = "metronome";
    common::json::Value unknownCollection = lessonWith(0, lessontest::ofKind("scale")).toJson();
    unknownCollection["material"]["collection"] = "Nonexistent";
    const QString goodLink = good.link();
    // One byte past the largest file allowed, so the limit itself is what is tested.
    const QString bigFile = writeOutside(QStringLiteral("big.vtlesson"), QByteArray(ZaveSharedLesson::maximumFileBytes + 1, ' '));

    // The long link holds 9001 characters and two quotes, 9003 bytes, which base64 turns into 9003
    // / 3 × 4 = 12004 characters. As 9003 divides by three there is no padding, which a later row
    // tests by itself.
    const struct {
        const char* name;
        QString input;
    } rows[] = {
        {"a file over 1 MiB", bigFile},
        {"a link over 12,000 characters", linkOf(QByteArray(9001, 'x').prepend("\"").append("\""))},
        {"padded base64", goodLink + QStringLiteral("==")},
        {"ordinary base64 characters", QStringLiteral("zto-veltrane://lesson#ab+/cd")},
        {"a newer format", linkOf(common::json::writeBytes(newer))},
        {"a material of an unknown kind", linkOf(common::json::writeBytes(unknownKind))},
        {"a material naming an unknown collection", linkOf(common::json::writeBytes(unknownCollection))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One entry point takes both a file path and a link and finds out for itself which it was
        // given.
        links.openArgument(row.input);
        settle();
        // One message serves for every reason here, and no lesson is left waiting to be shown.
        EXPECT_EQ(links.lessonImportError(), ZaveIncomingLinks::invalidLessonText);
        EXPECT_FALSE(links.hasIncomingLesson());
        // Clears the message, so the next row has to produce its own and cannot pass on this one.
        links.dismissLessonImportError();
    }
    EXPECT_TRUE(session->keptLessons().empty());
    EXPECT_EQ(session->lessonDrafts().size(), 1u) << "only the wrap-up draft every session starts with";
}

} // namespace
