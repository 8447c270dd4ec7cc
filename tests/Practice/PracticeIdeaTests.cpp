/*
 * Checks the built-in practice ideas: which lists hold them and in what order, how an idea becomes
 * a guide, which category it falls into and how search finds it. The catalogue of 30 and the list
 * returned by all() are different sets, and Dorian is in the second but not the first. Exact
 * counts and positions are pinned, so adding, removing or moving an idea means updating them here.
 * The search test recomputes its expected matches from the ideas' own text.
 */
#include "PracticeTestSupport.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Practice/ZavePracticeMode.h"

#include <QSet>
#include <map>

namespace {
// Keeps the order, so comparing two results checks sequence as well as membership.
QStringList ids(const std::vector<ZavePracticeIdea>& ideas) {
    QStringList out;
    for (const auto& i : ideas)
        out << i.id;
    return out;
}
} // namespace

TEST(PracticeIdeas, CatalogueAndBuiltInLists) {
    const auto catalog = ZavePracticeIdea::catalog();
    ASSERT_EQ(catalog.size(), 30u);
    EXPECT_EQ(catalog.front().id, QStringLiteral("free"));
    EXPECT_EQ(catalog[26].id, QStringLiteral("copy-ear"));
    // The braces pass two iterators, which makes a vector of the last three ideas, from index 27
    // on.
    EXPECT_EQ(ids({catalog.begin() + 27, catalog.end()}),
              QStringList({"see-chord-everywhere", "explore-modes", "advanced-modes"}));
    EXPECT_FALSE(ids(catalog).contains(QStringLiteral("dorian")));
    const QStringList catalogIDs = ids(catalog);
    // A set drops repeats, so 30 here means that no two ideas share an id.
    EXPECT_EQ(QSet<QString>(catalogIDs.begin(), catalogIDs.end()).size(), 30);

    const auto& all = ZavePracticeIdea::all();
    ASSERT_EQ(all.size(), 28u);
    // Dorian sits at index 5 between two ideas that are also in sequence here, so a position in
    // this list cannot be used as one in the catalogue.
    EXPECT_EQ(all[4].id, QStringLiteral("repeat"));
    EXPECT_EQ(all[5].id, QStringLiteral("dorian"));
    EXPECT_EQ(all[6].id, QStringLiteral("one-note"));
    EXPECT_EQ(all[5].title, QStringLiteral("Hear Dorian"));
    EXPECT_EQ(all[5].jump, VTDestination::harmony);
    EXPECT_EQ(ids(ZavePracticeIdea::recovered()), QStringList({"see-chord-everywhere"}));
    EXPECT_EQ(ids(practicemode::additionalIdeas()), QStringList({"explore-modes"}));
    EXPECT_EQ(ZavePracticeIdea::advancedModes().steps.size(), 5u);

    for (const auto& idea : catalog) {
        // Four steps is the rule, and "advanced-modes" is the one exception with five.
        EXPECT_EQ(idea.steps.size(), idea.id == QStringLiteral("advanced-modes") ? 5u : 4u) << idea.id.toStdString();
        EXPECT_NO_THROW(idea.guide().validate()) << idea.id.toStdString();
    }
    // Lookup is by exact id and depends on the list asked. "Free" fails on its capital, and a
    // "mode-" id belongs to a mode, not to a catalogue idea.
    EXPECT_EQ(ZavePracticeIdea::inCatalog(QStringLiteral("dorian")), std::nullopt);
    EXPECT_TRUE(ZavePracticeIdea::inAll(QStringLiteral("dorian")).has_value());
    EXPECT_EQ(ZavePracticeIdea::inCatalog(QStringLiteral("Free")), std::nullopt);
    EXPECT_EQ(ZavePracticeIdea::inCatalog(QStringLiteral("mode-lydian")), std::nullopt);

    // Spot checks of exact texts, glyphs included.
    const auto advanced = ZavePracticeIdea::advancedModes();
    EXPECT_EQ(advanced.tag, practicetest::u("Modes · deeper exploration"));
    EXPECT_TRUE(advanced.steps[1].contains(practicetest::u("C–E–F♯–G–B♭–C")));
    EXPECT_TRUE(advanced.steps[4].contains(practicetest::u("Lens’s Hear controls")));
    EXPECT_EQ(ZavePracticeIdea::inCatalog(QStringLiteral("space"))->body,
              QStringLiteral("Give your phrase, riff, or chord progression zave to breathe."));
    EXPECT_TRUE(ZavePracticeIdea::inCatalog(QStringLiteral("one-note"))->question.contains(practicetest::u("suspended—or")));
}

TEST(PracticeIdeas, IdeaTurnsIntoInstructionsAndHelp) {
    const auto free = *ZavePracticeIdea::inCatalog(QStringLiteral("free"));
    EXPECT_EQ(free.help(),
              QStringLiteral("Put your fingers somewhere unfamiliar. Make a shape. Move one note. Do not rush to name it.\n\n"
                             "1. Choose any starting note or shape.\n2. Change one thing.\n"
                             "3. Listen longer than you normally would.\n4. Follow the sound somewhere new.\n\n"
                             "What mood, image, color, or physical feeling does the sound suggest?"));
    const ZavePracticeGuide g = free.guide();
    // The guide carries over six fields unchanged, which is why both give the same help text.
    EXPECT_EQ(g, (ZavePracticeGuide{free.id, free.tag, free.title, free.body, free.steps, free.question}));
    EXPECT_EQ(g.help(), free.help());
}

TEST(PracticeIdeas, Categories) {
    std::map<ZavePracticeCategory, int> counts;
    for (const auto& idea : ZavePracticeIdea::catalog())
        ++counts[idea.category()];
    // The six counts add up to 30, the whole catalogue, so no idea is left without a category.
    EXPECT_EQ(counts[ZavePracticeCategory::listening], 3);
    EXPECT_EQ(counts[ZavePracticeCategory::rhythm], 6);
    EXPECT_EQ(counts[ZavePracticeCategory::harmony], 9);
    EXPECT_EQ(counts[ZavePracticeCategory::modes], 3);
    EXPECT_EQ(counts[ZavePracticeCategory::creating], 6);
    EXPECT_EQ(counts[ZavePracticeCategory::awareness], 3);
    // Uses count() because the [] operator would insert a zero entry for the missing key. "all"
    // serves as a filter and is not the category of an idea.
    EXPECT_EQ(counts.count(ZavePracticeCategory::all), 0u);

    EXPECT_EQ(ZavePracticeIdea::inCatalog(QStringLiteral("question-note"))->category(), ZavePracticeCategory::harmony);
    // Ids outside the catalogue get a category as well: the modes are recognized, and an unknown
    // id falls back to harmony. A new idea whose id is not recognized would thus raise the harmony
    // count above.
    EXPECT_EQ(practicecategory::forIdeaID(QStringLiteral("mode-ionian")), ZavePracticeCategory::modes);
    EXPECT_EQ(practicecategory::forIdeaID(QStringLiteral("dorian")), ZavePracticeCategory::modes);
    EXPECT_EQ(practicecategory::forIdeaID(QStringLiteral("no-such-idea")), ZavePracticeCategory::harmony);

    // Raw values match with their exact capitals.
    EXPECT_EQ(practicecategory::fromRawValue(QStringLiteral("Modes")), ZavePracticeCategory::modes);
    EXPECT_EQ(practicecategory::fromRawValue(QStringLiteral("modes")), std::nullopt);
    EXPECT_EQ(practicecategory::rawValue(ZavePracticeCategory::listening), QStringLiteral("Ear & listening"));
    EXPECT_EQ(practicecategory::allCases.front(), ZavePracticeCategory::all);
}

TEST(PracticeIdeas, Search) {
    const auto all = ZavePracticeCategory::all;
    // An empty query, or one of whitespace alone, returns the full catalogue in its own order.
    EXPECT_EQ(ids(ZavePracticeIdea::matching(QString(), all)), ids(ZavePracticeIdea::catalog()));
    EXPECT_EQ(ids(ZavePracticeIdea::matching(QStringLiteral(" \t "), all)).size(), 30);
    EXPECT_EQ(ids(ZavePracticeIdea::matching(QString(), ZavePracticeCategory::modes)),
              QStringList({"drone-center", "explore-modes", "advanced-modes"}));
    EXPECT_TRUE(ids(ZavePracticeIdea::matching(QStringLiteral("SUBDIVISION"), all)).contains(QStringLiteral("subdivide")));
    // Text and category must both fit: "walk" is found under rhythm but not under listening.
    EXPECT_TRUE(ZavePracticeIdea::matching(QStringLiteral("walk"), ZavePracticeCategory::listening).empty());
    EXPECT_EQ(ids(ZavePracticeIdea::matching(QStringLiteral("walk"), ZavePracticeCategory::rhythm)),
              QStringList({"walk"}));
    // Words found in the steps: "drone" reaches "target-third" through "Start a chord drone."
    EXPECT_TRUE(ids(ZavePracticeIdea::matching(QStringLiteral("drone"), all)).contains(QStringLiteral("target-third")));

    // Two words: each must occur somewhere, in either order.
    const auto both = ids(ZavePracticeIdea::matching(QStringLiteral("third  chord"), all));
    EXPECT_EQ(both, ids(ZavePracticeIdea::matching(QStringLiteral("chord third"), all)));
    for (const auto& idea : ZavePracticeIdea::catalog()) {
        // The searched text is title, tag and help in lower case. Testing each idea both ways
        // catches missing results as well as extra ones.
        const QString text = (idea.title + ' ' + idea.tag + ' ' + idea.help()).toLower();
        EXPECT_EQ(both.contains(idea.id), text.contains("third") && text.contains("chord")) << idea.id.toStdString();
    }
    // One known hit and one known miss keep the comparison above from passing on an empty or a
    // full result.
    EXPECT_TRUE(both.contains(QStringLiteral("target-third")));
    EXPECT_FALSE(both.contains(QStringLiteral("free")));
}
