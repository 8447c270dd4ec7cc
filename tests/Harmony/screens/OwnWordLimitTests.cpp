// The reflection fold's own word at its length limit, typed and added through the screen: a
// word of 24 characters is kept whole, one of 25 keeps its first 24.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace sessiontest;

namespace {

class OwnWordLimit : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.HarmonyScreens\nHarmonyView { }"), QSize(430, 2600));
        press(QStringLiteral("harmony.reflection.expand"));
    }
    void addTyped(const QString& typed) {
        QQuickItem* input = item(QStringLiteral("harmony.reflection.ownWord"));
        ASSERT_NE(input, nullptr);
        input->setProperty("text", QString());
        testsupport::scrollIntoView(input);
        input->forceActiveFocus();
        for (QChar c : typed)
            QTest::keyClick(&scene->window(), char(c.unicode()));
        scene->settle();
        press(QStringLiteral("harmony.reflection.add"));
    }
};

TEST_F(OwnWordLimit, TwentyFourCharactersAreKeptAndTheTwentyFifthIsCut) {
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    struct Row {
        int typed;
        int kept;
    };
    std::vector<QString> expected;
    for (const Row row : {Row{24, 24}, Row{25, 24}}) {
        SCOPED_TRACE(row.typed);
        // Each row its own letters, so the second is not refused as a repeat of the first.
        const QString typed = (row.typed == 24 ? alphabet : alphabet.toUpper()).left(row.typed);
        addTyped(typed);
        expected.push_back(typed.left(row.kept));
        EXPECT_EQ(harmony().reflectionWords.value_or(std::vector<QString>{}), expected);
        EXPECT_TRUE(tryItem(QStringLiteral("harmony.reflection.word.") + typed.left(row.kept))) << "its tile shows";
        EXPECT_EQ(text(QStringLiteral("harmony.reflection.ownWord")), QString()) << "the field is cleared";
    }
}

} // namespace
