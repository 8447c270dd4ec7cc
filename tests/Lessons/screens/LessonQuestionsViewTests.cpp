// The questions for the next lesson, driven by objectName on a real session: adding (trimmed,
// cut to its limit, refused when blank or the list is full), editing in place, discussing and
// asking again, removing and restoring, and a panel scoped to one practice session.

#include "Lessons/screens/LessonScreenFixture.h"

using namespace lessonscreen;

namespace {

// Drives the lesson questions panel through its controls and checks that the session and the
// screen agree. A test usually fills the session with stored() questions, builds a panel with
// showPanel(), acts through the base fixture's tap, type and paste, then reads both sides back.
// The list runs newest first, and discussing, removing or restoring a question sets or clears a
// date without moving it, so indexes such as list[2] stay good through a test. Cards are found by
// question id, so a copy taken before an edit still leads to the right card.
class LessonQuestions : public LessonScreenTest {
protected:
    // An unscoped panel, or one scoped to a practice session, with its idea and title.
    void showPanel(const QString& runID = {}, const QString& ideaID = {}, const QString& title = {}) {
        // All three values go into one arg() call, so a title that itself holds "%1" is not filled
        // in a second time. They land inside QML string literals as they are, so they must hold no
        // quotes, backslashes or line breaks. Left out, they become empty strings, which is how an
        // unscoped panel is made.
        show(QStringLiteral("ZavePage {\n"
                            "  id: page\n"
                            "  property QtObject session\n"
                            "  ZaveLessonQuestionsView {\n"
                            "    session: page.session\n"
                            "    practiceRunID: \"%1\"\n"
                            "    ideaID: \"%2\"\n"
                            "    sourceTitle: \"%3\"\n"
                            "  }\n"
                            "}")
                 .arg(runID, ideaID, title));
    }
    // Counts on the session putting a newly begun practice session at the front of the journal:
    // that is where the id is read.
    QUuid newRun(const QString& title) {
        session->beginPracticeIdea(std::nullopt, title);
        return session->practiceJournal().sessions.front().id;
    }
    // Only builds the question: nothing reaches the session until the caller passes it to
    // setLessonQuestions(), in the order the list should have.
    ZaveLessonQuestion stored(const QString& text, std::optional<QUuid> runID = std::nullopt) {
        ZaveLessonQuestion q;
        q.text = text;
        q.practiceRunID = runID;
        q.createdAt = clock.now();
        return q;
    }
    // Reads the session again at each call, so after an add it is the new question. Tests that
    // need one particular question across later changes keep a copy instead.
    const ZaveLessonQuestion& first() const { return session->lessonQuestions().front(); }
    QString card(const ZaveLessonQuestion& q) const { return QStringLiteral("questions.card.") + idText(q.id); }
    // The prefix must end in a dot. "questions.discussed." with an id is the button on one card,
    // while "questions.discussed" alone is the group.
    QString of(const char* prefix, const ZaveLessonQuestion& q) const {
        return QString::fromLatin1(prefix) + idText(q.id);
    }
};

TEST_F(LessonQuestions, AQuestionIsAddedTrimmedFirstAndTheFieldEmpties) {
    session->setLessonQuestions({stored(QStringLiteral("Older question"))});
    showPanel();
    EXPECT_FALSE(shows(QStringLiteral("questions.empty")));
    EXPECT_FALSE(shows(QStringLiteral("questions.keyboardDone")));

    // type() sends the line break as the Return key, so the field really holds spaces around an
    // empty line rather than staying untouched.
    type(QStringLiteral("questions.new"), QStringLiteral("  \n "));
    EXPECT_FALSE(enabled(QStringLiteral("questions.add"))) << "blanks and line breaks only";
    EXPECT_TRUE(shows(QStringLiteral("questions.keyboardDone"))) << "a field of the panel has the focus";

    // The trailing line break goes in on purpose: the stored text compared below comes out without
    // it.
    type(QStringLiteral("questions.new"), QStringLiteral("How do I swing the eighths?\n"));
    ASSERT_TRUE(enabled(QStringLiteral("questions.add")));
    tap(QStringLiteral("questions.add"));
    ASSERT_EQ(session->lessonQuestions().size(), 2u);
    EXPECT_EQ(first().text, QStringLiteral("How do I swing the eighths?"));
    // This panel has no practice session, idea or title, so the new question must carry none of
    // them.
    EXPECT_FALSE(first().practiceRunID);
    EXPECT_FALSE(first().ideaID);
    EXPECT_FALSE(first().sourceTitle);
    EXPECT_EQ(first().answer, QString());
    EXPECT_EQ(text(QStringLiteral("questions.new")), QString());
    EXPECT_FALSE(enabled(QStringLiteral("questions.add")));
    EXPECT_FALSE(shows(QStringLiteral("questions.keyboardDone"))) << "adding puts the keyboard away";
    // A smaller y is higher on the screen.
    EXPECT_LT(yOf(card(first())), yOf(card(session->lessonQuestions()[1]))) << "the newest comes first";
    EXPECT_EQ(text(of("questions.text.", first())), QStringLiteral("How do I swing the eighths?"));

    // "Done typing" while a card's answer field has the focus.
    tap(of("questions.answer.", first()));
    ASSERT_TRUE(shows(QStringLiteral("questions.keyboardDone")));
    tap(QStringLiteral("questions.keyboardDone"));
    EXPECT_FALSE(shows(QStringLiteral("questions.keyboardDone")));
}

TEST_F(LessonQuestions, ALongPasteKeepsItsBeginningAndCardEditsAreStored) {
    showPanel();
    EXPECT_TRUE(shows(QStringLiteral("questions.empty")));
    // "ab" 2500 times is 5000 characters, 1000 over the limit. The alternating letters make
    // left(4000) end on a whole "ab", so a cut one character off would change the text.
    const QString long5000 = QStringLiteral("ab").repeated(2500);
    paste(QStringLiteral("questions.new"), long5000);
    EXPECT_EQ(text(QStringLiteral("questions.new")), long5000.left(4000));
    tap(QStringLiteral("questions.add"));
    ASSERT_EQ(session->lessonQuestions().size(), 1u);
    EXPECT_EQ(first().text, long5000.left(4000));
    EXPECT_FALSE(shows(QStringLiteral("questions.empty")));

    // The copy fixes the id that names the card's fields, while first() goes on reading the
    // current stored text.
    const ZaveLessonQuestion q = first();
    erase(of("questions.text.", q));
    EXPECT_EQ(first().text, long5000.left(4000)) << "a blank question is never stored";
    EXPECT_EQ(text(of("questions.text.", q)), long5000.left(4000)) << "the field shows the stored text again";
    replace(of("questions.text.", q), QStringLiteral("Ghost notes?"));
    EXPECT_EQ(first().text, QStringLiteral("Ghost notes?"));

    type(of("questions.answer.", q), QStringLiteral("Quieter than you think"));
    EXPECT_EQ(first().answer, QStringLiteral("Quieter than you think"));
    // The field already holds the 22 characters typed above, so the paste makes 5022 before the
    // cut. What survives depends on where the click put the cursor, so only the length is checked
    // here, and the field is compared with the stored answer.
    paste(of("questions.answer.", q), long5000);
    EXPECT_EQ(common::text::characterCount(first().answer), 4000);
    EXPECT_EQ(text(of("questions.answer.", q)), first().answer) << "the field shows what was kept";

    // Pasted over a field twice: the second time nothing stored changes, and the field still
    // shows what is kept.
    const auto pasteOver = [&](const QString& name) {
        // The tap gives the field the focus and Ctrl+A selects its old text, so the paste replaces
        // it. Plain paste() would insert into it, and the expected text would no longer be simply
        // the first 4000 characters.
        tap(name);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(long5000);
        QTest::keyClick(&scene->window(), Qt::Key_V, Qt::ControlModifier);
        scene->settle();
    };
    for (const QString& field : {of("questions.answer.", q), of("questions.text.", q), QStringLiteral("questions.new")}) {
        // The first round changes the stored text and the second ends on the same 4000 characters.
        // A field refreshed only when the stored value changes would be left showing all 5000
        // after the second.
        for (int time = 0; time < 2; ++time) {
            pasteOver(field);
            EXPECT_EQ(text(field), long5000.left(4000)) << field.toStdString() << " pasted " << time + 1 << " times";
        }
    }
    EXPECT_EQ(first().answer, long5000.left(4000));
    EXPECT_EQ(first().text, long5000.left(4000));
    // Pending saves have to finish before the saved document is read, or the comparison could meet
    // an older list.
    finishSaving();
    EXPECT_EQ(savedDocument().lessonQuestions, session->lessonQuestions());
}

TEST_F(LessonQuestions, DiscussedQuestionsMoveToTheirGroupAndBack) {
    // The list is newest first, so "Second" is at index 0 and "First" at index 1.
    session->setLessonQuestions({stored(QStringLiteral("Second")), stored(QStringLiteral("First"))});
    const ZaveLessonQuestion second = session->lessonQuestions()[0];
    const ZaveLessonQuestion firstQ = session->lessonQuestions()[1];
    showPanel();
    EXPECT_FALSE(shows(QStringLiteral("questions.discussed")));

    tap(of("questions.discussed.", second));
    EXPECT_TRUE(session->lessonQuestions()[0].discussedAt.has_value());
    EXPECT_FALSE(shows(card(second))) << "the group starts closed";
    ASSERT_TRUE(shows(QStringLiteral("questions.discussed")));
    // Nothing has been removed in this test, so the discussed group's header is the one this name
    // can find.
    tap(QStringLiteral("disclosureHeader"));
    ASSERT_TRUE(shows(card(second)));
    EXPECT_EQ(text(of("questions.discussed.", second)), QStringLiteral("Ask again"));
    EXPECT_EQ(text(of("questions.discussed.", firstQ)), QStringLiteral("Mark discussed"));

    // Now both questions are discussed and none is open, the case where the empty notice could
    // wrongly appear.
    tap(of("questions.discussed.", firstQ));
    EXPECT_FALSE(shows(QStringLiteral("questions.empty"))) << "discussed questions still show";
    EXPECT_TRUE(shows(card(firstQ))) << "the group stays open as it was left";

    // One of the two leaves, so the group still has a question in it; the tap on firstQ after this
    // takes out the last one.
    tap(of("questions.discussed.", second));
    EXPECT_FALSE(session->lessonQuestions()[0].discussedAt.has_value());
    EXPECT_EQ(text(of("questions.discussed.", second)), QStringLiteral("Mark discussed"));
    tap(of("questions.discussed.", firstQ));
    EXPECT_FALSE(shows(QStringLiteral("questions.discussed"))) << "the group goes with its last question";
}

TEST_F(LessonQuestions, RemovedQuestionsAreRestoredInAnUnscopedPanelOnly) {
    const QUuid run = newRun(QStringLiteral("Scales"));
    // Three cases in one list: index 0 belongs to the practice session and is open, index 1
    // belongs to none, and index 2 belongs to it and is already discussed.
    std::vector<ZaveLessonQuestion> list{stored(QStringLiteral("Newest"), run), stored(QStringLiteral("Middle")),
                                         stored(QStringLiteral("Oldest"), run)};
    list[2].discussedAt = clock.now();
    session->setLessonQuestions(list);

    showPanel(idText(run));
    EXPECT_FALSE(shows(card(list[1]))) << "a question of no practice session stays out of a scoped panel";
    tap(of("questions.remove.", list[0]));
    EXPECT_TRUE(session->lessonQuestions()[0].removedAt.has_value());
    EXPECT_FALSE(shows(card(list[0])));
    // The scoped panel has just removed a question of its own, and still offers no removed group.
    EXPECT_FALSE(shows(QStringLiteral("questions.removed")));

    showPanel();
    EXPECT_FALSE(shows(of("questions.remove.", list[2]))) << "inside the closed \"Discussed\" group";
    // This has to open the discussed group, since the next tap needs the remove button of list[2].
    // By now list[0] is removed as well.
    tap(QStringLiteral("disclosureHeader"));
    tap(of("questions.remove.", list[2]));
    ASSERT_TRUE(session->lessonQuestions()[2].removedAt.has_value());
    EXPECT_TRUE(session->lessonQuestions()[2].discussedAt.has_value()) << "removing leaves the discussed date";
    ASSERT_TRUE(shows(QStringLiteral("questions.removed")));
    // Group headers share the name "disclosureHeader", so the search starts from the removed group
    // to be sure of opening that one.
    QQuickItem* removed = item(QStringLiteral("questions.removed"));
    testsupport::click(scene->window(), scene->find(QStringLiteral("disclosureHeader"), removed));
    scene->settle();
    // list[0] was removed first and list[2] after it. Ordering by latest removal would put list[2]
    // on top, so this tells the two orders apart.
    EXPECT_LT(yOf(QStringLiteral("questions.removedCard.") + idText(list[0].id)),
              yOf(QStringLiteral("questions.removedCard.") + idText(list[2].id)))
        << "in the session's order, whenever they were removed";

    // Restoring clears removedAt and leaves discussedAt, which is why the card returns to the
    // discussed group and its button reads "Ask again".
    tap(QStringLiteral("questions.restore.") + idText(list[2].id));
    EXPECT_FALSE(session->lessonQuestions()[2].removedAt.has_value());
    EXPECT_TRUE(shows(card(list[2]))) << "back in the discussed group";
    EXPECT_EQ(text(of("questions.discussed.", list[2])), QStringLiteral("Ask again"));
    tap(QStringLiteral("questions.restore.") + idText(list[0].id));
    EXPECT_FALSE(shows(QStringLiteral("questions.removed"))) << "gone with the last removed question";

    showPanel(idText(run));
    EXPECT_TRUE(shows(card(list[0]))) << "a restored question shows in its practice session again";
}

TEST_F(LessonQuestions, AScopedPanelStampsItsQuestionsAndOpensTheirExercise) {
    const QUuid other = newRun(QStringLiteral("Other"));
    session->setLessonQuestions({stored(QStringLiteral("Elsewhere"), other)});
    // Begun after the other one, so the journal holds two practice sessions and the only question
    // so far belongs to the older.
    const QUuid run = newRun(QStringLiteral("Modes"));
    showPanel(idText(run), QStringLiteral("mode-study"), QStringLiteral("Modes"));
    EXPECT_TRUE(shows(QStringLiteral("questions.empty"))) << "other sessions' questions do not count";

    type(QStringLiteral("questions.new"), QStringLiteral("Which mode is brightest?"));
    tap(QStringLiteral("questions.add"));
    const ZaveLessonQuestion added = first();
    EXPECT_EQ(added.practiceRunID, run);
    EXPECT_EQ(added.ideaID, QStringLiteral("mode-study"));
    EXPECT_EQ(added.sourceTitle, QStringLiteral("Modes"));
    EXPECT_EQ(text(of("questions.source.", added)), QStringLiteral("Modes"));

    // Selects the other practice session first. Otherwise run could still be selected from when it
    // was begun, and the check after the tap would pass without the button doing anything.
    session->openPracticeRun(other);
    ASSERT_TRUE(shows(of("questions.openExercise.", added)));
    tap(of("questions.openExercise.", added));
    EXPECT_EQ(session->practiceJournal().selectedID, run);

    // The question outlives its practice session; only its way back to the exercise goes.
    session->removePracticeRun(run);
    scene->settle();
    EXPECT_FALSE(shows(of("questions.openExercise.", added))) << "its practice session was removed";
    showPanel();
    EXPECT_FALSE(shows(of("questions.openExercise.", added)));
    // Index 1 is "Elsewhere", whose practice session still exists, so its button shows that the
    // unscoped panel hides only the one with nowhere to go.
    EXPECT_TRUE(shows(of("questions.openExercise.", session->lessonQuestions()[1])));
}

TEST_F(LessonQuestions, AFullListOrAnUnloadedSessionLeavesAddDisabledEverywhere) {
    // The list is filled to its limit with removed questions. They show on no card, yet they still
    // count towards the limit.
    std::vector<ZaveLessonQuestion> full(ZaveSession::maximumLessonQuestions);
    for (auto& q : full) {
        q.text = QStringLiteral("Old");
        q.removedAt = clock.now();
    }
    session->setLessonQuestions(full);
    const QUuid run = newRun(QStringLiteral("Scales"));
    for (const QString& scope : {QString(), idText(run)}) {
        SCOPED_TRACE(scope.toStdString());
        showPanel(scope);
        EXPECT_TRUE(shows(QStringLiteral("questions.empty")));
        // The text itself would be accepted, so the full list is what keeps Add disabled, in the
        // unscoped panel and the scoped one alike.
        type(QStringLiteral("questions.new"), QStringLiteral("One more?"));
        EXPECT_FALSE(enabled(QStringLiteral("questions.add")));
    }

    // SetUp() had loaded the first session. That one is dropped and start() is called without the
    // load, so a valid question has to wait.
    session.reset();
    start(); // not loaded yet
    showPanel();
    type(QStringLiteral("questions.new"), QStringLiteral("Why?"));
    EXPECT_FALSE(enabled(QStringLiteral("questions.add")));
}

TEST_F(LessonQuestions, EveryControlIsReachedByTabAndTheScreensAreTaken) {
    const QUuid run = newRun(QStringLiteral("Scales"));
    // One question in each state, open, discussed and removed, so that the screenshots have both
    // groups as well as a full card with a source and an answer.
    std::vector<ZaveLessonQuestion> list{stored(QStringLiteral("Why does the fourth sound unresolved?"), run),
                                         stored(QStringLiteral("Is my thumb too stiff?")),
                                         stored(QStringLiteral("Old question"))};
    list[0].sourceTitle = QStringLiteral("Scales");
    list[0].answer = QStringLiteral("It wants to fall to the third.");
    list[1].discussedAt = clock.now();
    list[2].removedAt = clock.now();
    session->setLessonQuestions(list);
    showPanel();
    // The names come back in one list, and a control that took the focus without showing it is
    // marked by the "no ring: " prefix, which the loop below refuses.
    const QStringList reached = testsupport::tabCycle(*scene, 60);
    for (const QString& name : reached)
        EXPECT_FALSE(name.startsWith(QStringLiteral("no ring: "))) << name.toStdString();
    // Only the open question's controls are expected, since the other two sit in closed groups.
    // "questions.add" is left out because the new question field is empty, which disables it.
    for (const QString& name : {QStringLiteral("questions.new"), of("questions.text.", list[0]),
                                of("questions.answer.", list[0]), of("questions.discussed.", list[0]),
                                of("questions.openExercise.", list[0]), of("questions.remove.", list[0])})
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(' ').toStdString();
    screenshots(QStringLiteral("questions"));
}

} // namespace
