/*
 * Pins the plain text that output() builds for a practice run, down to blank lines and trailing
 * spaces. The first test fixes the shortest form, the second the order of the sections, and the
 * third the case where a mode study takes the guide's place. Expected text with characters outside
 * ASCII goes through u(), which reads it as UTF-8.
 */
#include "PracticeTestSupport.h"

#include "Common/UuidText.h"
#include "Veltrane/Practice/ZavePracticeRun.h"

using practicetest::u;

namespace {
ZavePracticeRun run() {
    ZavePracticeRun r;
    r.id = common::uuids::make();
    r.title = QStringLiteral("Evening");
    return r;
}
} // namespace

TEST(PracticeRunText, MinimalSummaryIsTwoLines) {
    ZavePracticeRun r = run();
    EXPECT_EQ(r.output(), QStringLiteral("Evening\nPractice time: 0:00"));
    // A title of only spaces is replaced by the fallback title.
    r.title = QStringLiteral("  ");
    // The fraction is dropped and minutes are not folded into hours: 3725 seconds is 62 minutes
    // and 5 seconds.
    r.elapsedSeconds = 3725.9;
    EXPECT_EQ(r.output(), QStringLiteral("Practice Idea\nPractice time: 62:05"));
}

TEST(PracticeRunText, EverySectionInOrder) {
    ZavePracticeRun r = run();
    r.elapsedSeconds = 750;
    r.guide = ZavePracticeGuide{QStringLiteral("x"), QString(), QStringLiteral("T"), QStringLiteral("Body"),
                                {QStringLiteral("a")}, QStringLiteral("Q?")};
    r.chordStudy = ZavePracticeChordStudy{};
    r.chordStudy->pitchClasses = {0, 4, 7};
    // Unlike the title, a goal of one space is kept, and its section is printed as it stands.
    r.goal = QStringLiteral(" ");
    r.notes = QStringLiteral("n1\nn2");
    // 75 seconds prints as 1:15 and 7 as 0:07. A take without a recording id is called a marker,
    // one with an id a linked recording, and a note is added only when there is one.
    r.takes = {{common::uuids::make(), {}, 75, QString(), std::nullopt},
               {common::uuids::make(), {}, 7, QStringLiteral("nice"), common::uuids::make()}};
    // A kept time makes the task "Kept"; without one it is a "Draft", and empty text still leaves
    // the space after the colon.
    r.nextTasks = {{common::uuids::make(), QStringLiteral("scales"), QDateTime::currentDateTimeUtc()},
                   {common::uuids::make(), QString(), std::nullopt}};
    // Dates, planned minutes, sources, chart and setup never appear.
    r.plannedMinutes = 20;
    r.sourceLabel = QStringLiteral("Routine");
    r.finishedAt = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(r.output(), u("Evening\n"
                            "Practice time: 12:30\n"
                            "\nTry this\nBody\n\n1. a\n\nQ?\n"
                            "\nChord exploration\nC · C, E, G\nMy frets (low E to high E): × × × × × ×\n"
                            "\nGoal\n \n"
                            "\nNotes\nn1\nn2\n"
                            "\nTakes\n1 · 1:15 · marker\n2 · 0:07 · linked recording · nice\n"
                            "\nNext practice\nKept: scales\nDraft: "));
}

TEST(PracticeRunText, ModeStudyReplacesTheGuide) {
    ZavePracticeRun r = run();
    // This guide is valid content, yet none of it may show up in the expected text.
    r.guide = ZavePracticeGuide{QStringLiteral("x"), QString(), QStringLiteral("T"), QStringLiteral("Body"),
                                {QStringLiteral("a")}, QString()};
    // Tonic 2 is D, and Dorian starts on the second note of its parent major scale, a whole tone
    // up, so the parent is 2 - 2 = 0, or C major. With the last optional left empty, the drone
    // line reads "Single note".
    r.modeStudy = ZavePracticeModeStudy{2, ZavePracticeMode::dorian, ZaveModeComparison::sameTonic, false, false,
                                        std::nullopt, std::nullopt};
    EXPECT_EQ(r.output(), u("Evening\n"
                            "Practice time: 0:00\n"
                            "\nMode exploration\n"
                            "D Dorian · Same home note\n"
                            "D · E · F · G · A · B · C\n"
                            "Parent major scale: C major\n"
                            "Drone: Single note\n"
                            "Experiment. Listen. Reflect. The mode name is a starting point, not an answer about "
                            "how it must feel.\n"
                            "\n"
                            "1. Let D feel like home. Hum it, then make a small phrase.\n"
                            "2. Use D, E, F, G, A, B, C. Make music with a few notes rather than racing through the "
                            "scale.\n"
                            "3. Listen to the natural sixth against the minor third. What changes when you linger "
                            "there?\n"
                            "4. Keep D as home and choose another mode. Which notes change the feeling?\n"
                            "\n"
                            "What mood, image, movement, or surprise did you hear?"));
}
