// The Harmony destination's listening-and-reflection fold, driven by objectName: the prompt
// for the current harmony, mood words, the student's own words and the written reflection,
// all kept in the harmony through the session.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

#include "Veltrane/Harmony/screens/ZaveReflectionModel.h"

#include <QTest>

using namespace sessiontest;

namespace {

// Opens the harmony view over a loaded session and checks two sides of each action: what the scene
// shows and what the session's harmony holds. SetUp() only loads the session, so a test that needs
// the open fold calls showView() first. Presses and typing go in through the scene, while chosen()
// and harmony() read the result back from the session. The prompt test goes the other way, editing
// the session and reading the text on screen.
class Reflection : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override { startAndLoad(); }
    void showView() {
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.HarmonyScreens\nHarmonyView { }"), QSize(430, 2600));
        press(QStringLiteral("harmony.reflection.expand"));
    }
    // Walks the moods in the model's own order, so the result compares directly with moods(). A
    // student's own word that is not a mood never appears here; look for its tile by name instead.
    QStringList tiles() const {
        QStringList out;
        for (const QString& word : ZaveReflectionModel::moods())
            if (tryItem(QStringLiteral("harmony.reflection.word.") + word))
                out << word;
        return out;
    }
    // False both for a tile that is not shown and for one that is shown but not chosen, so a true
    // result proves the two things at once.
    bool lit(const QString& word) const {
        QQuickItem* tile = tryItem(QStringLiteral("harmony.reflection.word.") + word);
        return tile && tile->property("active").toBool();
    }
    // Reads no list and an empty list as the same thing. Check harmony().reflectionWords itself
    // where that difference matters.
    std::vector<QString> chosen() const { return harmony().reflectionWords.value_or(std::vector<QString>{}); }
    void type(const QString& field, const QString& text) {
        QQuickItem* input = item(field);
        ASSERT_NE(input, nullptr);
        testsupport::scrollIntoView(input);
        input->forceActiveFocus();
        // Each character is cut down to a single char for keyClick, so the text must be plain
        // ASCII; an accented letter would arrive as some other key.
        for (QChar c : text)
            QTest::keyClick(&scene->window(), char(c.unicode()));
        scene->settle();
    }
    // The field is emptied first because an entry that was not accepted stays in it, and the new
    // text would be mixed with the old.
    void addOwnWord(const QString& text) {
        item(QStringLiteral("harmony.reflection.ownWord"))->setProperty("text", QString());
        type(QStringLiteral("harmony.reflection.ownWord"), text);
        press(QStringLiteral("harmony.reflection.add"));
    }
};

// The alphabet plus 1234 is 30 characters and is cut after x, the 24th. In the last row each
// accented letter is an e and a combining mark, two UTF-16 units but one character to the reader.
// Counting units would keep only twelve of them; the expected text keeps whole letters with their
// accents and loses the zz.
TEST(ReflectionWords, OwnWordsAreTrimmedToTwentyFourCharacters) {
    const struct {
        const char* typed;
        const char* kept;
    } rows[] = {{"  still \n", "still"},
                {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx"},
                {"   ", ""},
                {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
                 "\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301zz",
                 "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
                 "\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"}};
    for (const auto& row : rows)
        EXPECT_EQ(ZaveReflectionModel::ownWord(QString::fromUtf8(row.typed)), QString::fromUtf8(row.kept)) << row.typed;
}

// The fold's symbol wears its teal accent, resolved for each theme.
TEST_F(Reflection, TheFoldWearsItsTealAccentInEveryTheme) {
    // The fold stays closed here: the symbol sits in the header, which is shown without pressing
    // it.
    showScene(QStringLiteral("import QtQuick\nimport Veltrane.HarmonyScreens\nHarmonyView { }"), QSize(430, 2600));
    QQuickItem* header = item(QStringLiteral("harmony.reflection.expand"));
    ASSERT_NE(header, nullptr);
    QQuickItem* symbol = nullptr;
    // The symbol is found by its name property, searching all the header's descendants. Without a
    // break, the last match would win if there were several.
    for (QQuickItem* child : header->findChildren<QQuickItem*>())
        if (child->property("name").toString() == QStringLiteral("ear"))
            symbol = child;
    ASSERT_NE(symbol, nullptr);
    for (ZaveConsoleTheme theme : {ZaveConsoleTheme::original, ZaveConsoleTheme::slateConsole, ZaveConsoleTheme::darkConsole,
                                   ZaveConsoleTheme::creamConsole}) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        // QColor::name() gives red, green and blue only, so a difference in opacity would not fail
        // this.
        EXPECT_EQ(symbol->property("color").value<QColor>().name(),
                  ZaveStyle::palette(theme, QColor(99, 143, 130), 0x789585, 0x64887C).name())
            << int(theme);
    }
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
}

// The view is opened once and then only the session is edited, so each row also proves that an
// open fold follows the harmony. Degrees count from 0 and keys in semitones from C: key 0 with
// degree 1 is the second note of C major, D, hence Dorian; key 9 with degree 0 is A itself, hence
// Aeolian. The last row repeats the first row's harmony with another view, so the view alone
// changes the text.
TEST_F(Reflection, ThePromptFollowsTheHarmony) {
    showView();
    const struct {
        const char* view;
        int degree;
        int key;
        ZaveHarmonyPalette palette;
        const char* title;
        const char* explanation;
    } rows[] = {
        {"drone", 1, 0, ZaveHarmonyPalette::major, "D · Dorian", "Use the notes of C major, but let D feel like home."},
        {"drone", 0, 9, ZaveHarmonyPalette::minor, "A · Aeolian", "Use the notes of A minor, but let A feel like home."},
        {"progression", 1, 0, ZaveHarmonyPalette::major, "Context changes the feeling.",
         "Listen to each chord as part of a sentence. The same chord can feel completely different depending on what "
         "comes before and after it."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        session->editComposition([&](ZaveComposition& c) {
            c.harmony.view = QString::fromUtf8(row.view);
            c.harmony.selectedDegree = row.degree;
            c.harmony.keyPc = row.key;
            c.harmony.palette = row.palette;
        });
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("harmony.reflection.title")), QString::fromUtf8(row.title));
        EXPECT_EQ(text(QStringLiteral("harmony.reflection.explanation")), QString::fromUtf8(row.explanation));
    }
}

TEST_F(Reflection, ChoosingAWordLightsItAndAsksAFollowUp) {
    showView();
    // The tiles come in three stages: the first 8 moods, 14 after one press of More, and all of
    // them after the second, when More itself goes away.
    EXPECT_EQ(tiles(), ZaveReflectionModel::moods().mid(0, 8));
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.reflection.followUp")));
    press(QStringLiteral("harmony.reflection.word.Warm"));
    EXPECT_EQ(chosen(), std::vector<QString>{QStringLiteral("Warm")});
    EXPECT_TRUE(lit(QStringLiteral("Warm")));
    EXPECT_EQ(text(QStringLiteral("harmony.reflection.followUp")),
              QStringLiteral("Play it again. Which note, interval, or part of the timbre seems to contribute most to that feeling?"));
    // Pressing a chosen word again takes it back, and the follow-up question leaves with the last
    // word.
    press(QStringLiteral("harmony.reflection.word.Warm"));
    // Compared as an optional because chosen() would give the same answer for an empty list and
    // for none.
    EXPECT_EQ(harmony().reflectionWords, std::optional(std::vector<QString>{})) << "an empty list, not none";
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.reflection.followUp")));

    press(QStringLiteral("harmony.reflection.more"));
    EXPECT_EQ(tiles().size(), 14);
    press(QStringLiteral("harmony.reflection.more"));
    EXPECT_EQ(tiles(), ZaveReflectionModel::moods());
    EXPECT_FALSE(tryItem(QStringLiteral("harmony.reflection.more")));
}

TEST_F(Reflection, OwnWordsJoinTheTilesOnce) {
    showView();
    addOwnWord(QStringLiteral("  still  "));
    EXPECT_EQ(chosen(), std::vector<QString>{QStringLiteral("still")});
    EXPECT_TRUE(tryItem(QStringLiteral("harmony.reflection.word.still")));
    EXPECT_EQ(text(QStringLiteral("harmony.reflection.ownWord")), QString()) << "the field is cleared";

    // Words are compared with their case, so Still is a new word beside still and both tiles stay
    // lit.
    addOwnWord(QStringLiteral("Still"));
    EXPECT_TRUE(lit(QStringLiteral("Still")) && lit(QStringLiteral("still")));
    // A word already in the list is not added again, but the field is still cleared, unlike the
    // blank entry below.
    addOwnWord(QStringLiteral("Still"));
    EXPECT_EQ(chosen(), (std::vector<QString>{QStringLiteral("still"), QStringLiteral("Still")})) << "added once";
    EXPECT_EQ(text(QStringLiteral("harmony.reflection.ownWord")), QString());

    // Three spaces trim to nothing, so no word is added.
    addOwnWord(QStringLiteral("   "));
    EXPECT_EQ(chosen().size(), 2u);
    EXPECT_EQ(text(QStringLiteral("harmony.reflection.ownWord")), QStringLiteral("   ")) << "spaces stay in the field";

    // The note reaches the harmony as it is typed, with no button to press.
    type(QStringLiteral("harmony.reflection.note"), QStringLiteral("Sad but warm"));
    EXPECT_EQ(harmony().reflectionNote, std::optional(QStringLiteral("Sad but warm")));
    // The saved document is read only after pending saves are done; before that it could still
    // lack the note.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.reflectionNote, std::optional(QStringLiteral("Sad but warm")));
}

} // namespace
