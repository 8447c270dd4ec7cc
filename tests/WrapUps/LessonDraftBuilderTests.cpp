// The proposal built from a recap: sentence splitting, the task and note rules, duplicates and
// the tasks taken over from earlier drafts.

#include "support/TestSupport.h"

#include "Veltrane/WrapUps/LessonDraftBuilder.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

std::vector<QString> taskTexts(const LessonProposal& p) {
    std::vector<QString> texts;
    for (const auto& t : p.tasks)
        texts.push_back(t.text);
    return texts;
}

LessonTaskDraft task(int id, const char* text, bool done, bool keep = true) {
    return LessonTaskDraft{testsupport::uuid(id), q(text), keep, done};
}

TEST(LessonDraftBuilder, EmptyOrBlankRecapGivesNothingButKeepsTheSource) {
    for (const char* recap : {"", "   ", " \n\n \t\r\n\u2028 "}) {
        const LessonProposal p = LessonDraftBuilder::build(q(recap), {});
        EXPECT_EQ(p.sourceText, q(recap));
        EXPECT_EQ(p.notes, QString());
        EXPECT_TRUE(p.tasks.empty()) << recap;
    }
}

TEST(LessonDraftBuilder, SplitsSentencesAndLinesAndTrimsThem) {
    const LessonProposal p = LessonDraftBuilder::build(q("Practice scales slowly. Maybe try arpeggios."), {});
    EXPECT_EQ(taskTexts(p), std::vector<QString>{q("Practice scales slowly.")});
    EXPECT_EQ(p.notes, q("Maybe try arpeggios."));

    const LessonProposal lines = LessonDraftBuilder::build(q("  Practice scales\nmaybe tomorrow  "), {});
    EXPECT_EQ(taskTexts(lines), std::vector<QString>{q("Practice scales")});
    EXPECT_EQ(lines.notes, q("maybe tomorrow"));

    EXPECT_EQ(LessonDraftBuilder::build(q("Good lesson. Nice tone."), {}).notes, q("Good lesson.\n\nNice tone."));
    // Every character of the newline set ends a sentence, with or without punctuation.
    EXPECT_EQ(LessonDraftBuilder::sentences(q("a\u0085b\u2028c\u2029d\re\u000Bf\u000Cg")),
              (std::vector<QString>{q("a"), q("b"), q("c"), q("d"), q("e"), q("f"), q("g")}));
    // The Unicode rules, not a split at every full stop: none inside "3.5", none at a full
    // stop directly followed by a letter.
    EXPECT_EQ(LessonDraftBuilder::sentences(q("it.Count the beats")), std::vector<QString>{q("it.Count the beats")});
    EXPECT_EQ(LessonDraftBuilder::sentences(q("Play at 3.5 speed. Then rest!")),
              (std::vector<QString>{q("Play at 3.5 speed."), q("Then rest!")}));
}

TEST(LessonDraftBuilder, ClassifiesEachSentence) {
    const struct {
        const char* sentence;
        bool task;
    } rows[] = {
        {"Practise scales", true},
        {"PRACTICE SCALES", true},
        {"Slow down the tempo", true},
        {"Listen to the recording", true},
        {"Next time, play slower", true},
        {"Homework: review chapter 2", true},
        {"I will practice scales", true},
        {"We need to work on timing", true},
        {"you must focus on the left hand", true},
        {"Please repeat the bridge", true},
        {"Remember to clap the rhythm", true},
        {"Review chapter 2.", true},
        {"Practice the riff slowly.", true},
        {"Homework:review chapter 2", false},
        {"I'll practice scales", false},
        {"Let's practice scales", false},
        {"Tonight practice scales", false},
        {"Played scales today.", false},
        {"Playing was fun.", false},
        {"Practice went well.", false},
        {"Review was helpful.", false},
        {"Practice scales if you have time.", false},
        {"Could you play it faster", false},
        {"Practice scales?", false},
        {"Try it, not sure why", false},
        {"Good lesson.", false},
        // Each hedge word alone turns a task-shaped sentence into a note.
        {"Practice scales, maybe", false},
        {"Practice scales, perhaps", false},
        {"Practice scales, possibly", false},
        {"Practice scales, it might help", false},
        {"Practice scales, it could help", false},
        {"Practice scales, not sure", false},
    };
    for (const auto& row : rows) {
        const LessonProposal p = LessonDraftBuilder::build(q(row.sentence), {});
        if (row.task) {
            EXPECT_EQ(taskTexts(p), std::vector<QString>{q(row.sentence)}) << row.sentence;
            EXPECT_EQ(p.notes, QString()) << row.sentence;
        } else {
            EXPECT_TRUE(p.tasks.empty()) << row.sentence;
            EXPECT_EQ(p.notes, q(row.sentence)) << row.sentence;
        }
    }
}

TEST(LessonDraftBuilder, NewTasksAreFreshUnkeptAndOpen) {
    const LessonProposal p = LessonDraftBuilder::build(q("Practice scales. Play the riff."), {});
    ASSERT_EQ(p.tasks.size(), 2u);
    EXPECT_NE(p.tasks[0].id, p.tasks[1].id);
    for (const auto& t : p.tasks) {
        EXPECT_FALSE(t.keep);
        EXPECT_FALSE(t.isDone);
        EXPECT_FALSE(t.id.isNull());
    }
}

TEST(LessonDraftBuilder, ARepeatedTaskIsOneTaskAndNoNoteWhileNotesKeepDuplicates) {
    const LessonProposal p = LessonDraftBuilder::build(q("Practice scales. Practice scales. Nice. Nice."), {});
    EXPECT_EQ(taskTexts(p), std::vector<QString>{q("Practice scales.")});
    EXPECT_EQ(p.notes, q("Nice.\n\nNice."));
    // Canonically equivalent spellings are one text: é precomposed and e + combining accent.
    const LessonProposal accents = LessonDraftBuilder::build(q("Play the caf\u00e9 tune.\nPlay the cafe\u0301 tune."), {});
    EXPECT_EQ(accents.tasks.size(), 1u);
}

TEST(LessonDraftBuilder, TakesOverTheFirstTaskWithTheSameText) {
    const std::vector<LessonTaskDraft> reusing = {task(1, "Play the riff.", false), task(2, "Practice scales.", true),
                                                  task(3, "Practice scales.", false), task(4, "Unmatched.", true)};
    // A lower-case word after a full stop continues the sentence (UAX #29), so the second
    // spelling goes on a line of its own.
    const LessonProposal p = LessonDraftBuilder::build(q("Practice scales.\npractice scales.\nPlay the riff."), reusing);
    ASSERT_EQ(p.tasks.size(), 3u);
    EXPECT_EQ(p.tasks[0], (LessonTaskDraft{testsupport::uuid(2), q("Practice scales."), false, true}))
        << "id and done state stay, keep is cleared";
    EXPECT_EQ(p.tasks[1].text, q("practice scales.")) << "equality is case-sensitive";
    EXPECT_NE(p.tasks[1].id, testsupport::uuid(3));
    EXPECT_FALSE(p.tasks[1].isDone);
    EXPECT_EQ(p.tasks[2], (LessonTaskDraft{testsupport::uuid(1), q("Play the riff."), false, false}));
}

// A draft task reworded after saving shares its id with the saved task: both texts in the
// recap must not give one id twice, or the document could not be saved.
TEST(LessonDraftBuilder, NeverProposesOneIdTwice) {
    const std::vector<LessonTaskDraft> reusing = {task(7, "Practice arpeggios.", false), task(7, "Practice scales.", true)};
    const LessonProposal p = LessonDraftBuilder::build(q("Practice scales. Practice arpeggios."), reusing);
    ASSERT_EQ(p.tasks.size(), 2u);
    EXPECT_EQ(p.tasks[0].id, testsupport::uuid(7));
    EXPECT_TRUE(p.tasks[0].isDone);
    EXPECT_NE(p.tasks[1].id, testsupport::uuid(7));
    EXPECT_EQ(p.tasks[1].text, q("Practice arpeggios."));
}

} // namespace
