/*
 * Checks when practice instructions count as complete, how they are laid out as help text, and
 * what title a practice run shows. Guide tests alter a small valid guide one field at a time. Text
 * is trimmed only to decide whether it is blank; what is shown keeps its spaces.
 */
#include "PracticeTestSupport.h"

#include "Veltrane/Practice/ZavePracticeGuide.h"
#include "Veltrane/Practice/ZavePracticeRun.h"

using testsupport::failure;

namespace {
// Filled by position, so the order of the fields matters: id, tag, title, body, steps, question.
// The tag is empty and still valid.
ZavePracticeGuide guide() {
    return {QStringLiteral("id"), QString(), QStringLiteral("Title"), QStringLiteral("B"),
            {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("Q")};
}
} // namespace

TEST(PracticeGuide, Completeness) {
    struct Case {
        const char* name;
        std::function<void(ZavePracticeGuide&)> edit;
        bool valid;
    };
    // Title and steps must hold more than whitespace, while the id and body only have to be
    // non-empty, so a body of spaces passes. Between 1 and 32 steps are allowed.
    const std::vector<Case> cases{
        {"as is, empty tag", [](auto&) {}, true},
        {"empty question", [](auto& g) { g.question.clear(); }, true},
        {"idea id of one space", [](auto& g) { g.ideaID = QStringLiteral(" "); }, true},
        {"empty idea id", [](auto& g) { g.ideaID.clear(); }, false},
        {"title of spaces", [](auto& g) { g.title = QStringLiteral("  \n "); }, false},
        {"body of spaces", [](auto& g) { g.body = QStringLiteral("   "); }, true},
        {"empty body", [](auto& g) { g.body.clear(); }, false},
        {"no steps", [](auto& g) { g.steps.clear(); }, false},
        {"32 steps", [](auto& g) { g.steps.assign(32, QStringLiteral("s")); }, true},
        {"33 steps", [](auto& g) { g.steps.assign(33, QStringLiteral("s")); }, false},
        {"blank last step", [](auto& g) { g.steps.push_back(QStringLiteral("  ")); }, false},
        {"line-break first step", [](auto& g) { g.steps[0] = QStringLiteral("\n"); }, false},
    };
    for (const auto& c : cases) {
        ZavePracticeGuide g = guide();
        c.edit(g);
        const auto reason = failure([&] { g.validate(); });
        if (c.valid)
            EXPECT_EQ(reason, std::nullopt) << c.name;
        else
            EXPECT_EQ(reason, QStringLiteral("Incomplete practice instructions")) << c.name;
    }
}

TEST(PracticeGuide, HelpText) {
    EXPECT_EQ(guide().help(), QStringLiteral("B\n\n1. a\n2. b\n\nQ"));
    ZavePracticeGuide g = guide();
    // An empty question still leaves the blank line after the steps.
    g.question.clear();
    g.body = QStringLiteral(" body ");
    EXPECT_EQ(g.help(), QStringLiteral(" body \n\n1. a\n2. b\n\n"));
    g.steps.assign(10, QStringLiteral("x"));
    EXPECT_TRUE(g.help().contains(QStringLiteral("\n9. x\n10. x\n\n")));
    EXPECT_FALSE(g.help().contains(QStringLiteral("01.")));
}

TEST(PracticeRunText, DisplayTitle) {
    ZavePracticeRun r;
    // A blank title falls back to the standard one.
    r.title = QStringLiteral(" \n\t ");
    EXPECT_EQ(r.displayTitle(), QStringLiteral("Practice Idea"));
    r.title = QStringLiteral(" Scales ");
    EXPECT_EQ(r.displayTitle(), QStringLiteral(" Scales "));
}
