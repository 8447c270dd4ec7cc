/*
 * Checks that the built-in routine templates turn into complete routines and that bad templates
 * are refused. makeRoutine() looks up each part's idea, copies its title and guide into a step,
 * and gives the routine and its steps new ids. The tests pin the built-in content, its order and
 * its minutes, then build small templates by hand to reach each reason for refusal.
 */
#include "PracticeTestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Practice/ZaveRoutineTemplate.h"

using testsupport::failure;

TEST(RoutineTemplates, TheEightTemplatesConvert) {
    const auto& all = ZaveRoutineTemplate::all();
    QStringList ids;
    for (const auto& t : all)
        ids << t.id;
    EXPECT_EQ(ids, QStringList({"listen-then-play", "find-your-pocket", "ease-into-playing", "one-small-idea",
                                "hear-the-harmony", "change-what-feels-home", "chord-everywhere", "rhythm-into-music"}));
    // Total minutes per template, matched by index with the ids above, so a reordered or inserted
    // template has to change both lists.
    const std::vector<qint64> totals{15, 15, 10, 20, 20, 15, 20, 15};
    for (size_t i = 0; i < all.size(); ++i) {
        const ZaveRoutine routine = all[i].makeRoutine();
        EXPECT_EQ(routine.title, QStringLiteral("My ") + all[i].title);
        EXPECT_EQ(routine.sourceTemplateID, all[i].id);
        // Stops the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(routine.steps.size(), all[i].parts.size());
        qint64 total = 0;
        for (size_t s = 0; s < routine.steps.size(); ++s) {
            // The lookup result is dereferenced unchecked, which relies on every built-in part
            // naming an idea in the catalogue.
            const auto idea = *all[i].parts[s].idea();
            EXPECT_EQ(routine.steps[s].title, idea.title);
            EXPECT_EQ(routine.steps[s].guide, idea.guide());
            EXPECT_EQ(routine.steps[s].setupID, std::nullopt);
            total += routine.steps[s].minutes;
        }
        EXPECT_EQ(total, totals[i]) << all[i].id.toStdString();
    }
    EXPECT_EQ(all[5].title, QStringLiteral("Change what feels like home"));
    EXPECT_EQ(all[6].detail, QStringLiteral("Find familiar sounds outside your familiar shapes."));
}

TEST(RoutineTemplates, ListenThenPlayInDetail) {
    const ZaveRoutine r = ZaveRoutineTemplate::all()[0].makeRoutine();
    EXPECT_EQ(r.title, QStringLiteral("My Listen, then play"));
    QStringList titles;
    std::vector<qint64> minutes;
    for (const auto& s : r.steps) {
        titles << s.title;
        minutes.push_back(s.minutes);
    }
    EXPECT_EQ(titles, QStringList({"Find the Beat", "Vocalize the Phrase", "Steal One Tiny Thing by Ear", "Leave More Space"}));
    // 3 + 4 + 5 + 3 gives the 15 minutes expected for the first template.
    EXPECT_EQ(minutes, (std::vector<qint64>{3, 4, 5, 3}));
    EXPECT_EQ(r.steps[2].guide->ideaID, QStringLiteral("copy-ear"));

    // A second conversion: fresh ids, same content.
    ZaveRoutine again = ZaveRoutineTemplate::all()[0].makeRoutine();
    EXPECT_NE(again.id, r.id);
    EXPECT_NE(again.steps[0].id, r.steps[0].id);
    // Ids are the one intended difference, so they are copied across before the comparison covers
    // everything else.
    again.id = r.id;
    for (size_t s = 0; s < again.steps.size(); ++s)
        again.steps[s].id = r.steps[s].id;
    EXPECT_EQ(again, r);

    // The routine reads back equal from JSON; absent optional keys stay absent.
    EXPECT_EQ(ZaveRoutine::fromJson(common::json::parse(common::json::write(r.toJson()))), r);
    EXPECT_FALSE(r.steps[0].toJson().contains("setupID"));
}

TEST(RoutineTemplates, RefusedTemplates) {
    const QString incomplete = QStringLiteral("Incomplete starting routine");
    const QString missing = QStringLiteral("Missing routine idea or invalid duration");
    struct Case {
        const char* name;
        std::vector<ZaveRoutineTemplate::Part> parts;
        std::optional<QString> reason;
    };
    auto p = [](const char* id, qint64 minutes) { return ZaveRoutineTemplate::Part{QString::fromUtf8(id), minutes}; };
    // A repeated idea is refused before any lookup, so "nope" given twice reports an incomplete
    // routine, not a missing idea. Repeats need not be adjacent. Ids match by exact case, which is
    // why "Beat" is unknown. Each part may last 1 to 720 minutes, and the limit is per part: 1 +
    // 720 = 721 in total still passes.
    const std::vector<Case> cases{
        {"no parts", {}, incomplete},
        {"idea twice", {p("free", 3), p("beat", 3), p("free", 4)}, incomplete},
        {"idea twice and missing", {p("nope", 3), p("nope", 3)}, incomplete},
        {"dorian is not in the catalogue", {p("dorian", 3)}, missing},
        {"unknown idea", {p("free", 3), p("Beat", 3)}, missing},
        {"0 minutes", {p("free", 0)}, missing},
        {"721 minutes", {p("free", 721)}, missing},
        {"1 and 720 minutes", {p("free", 1), p("beat", 720)}, std::nullopt},
        {"ideas added after the built-in list", {p("explore-modes", 5), p("see-chord-everywhere", 5)}, std::nullopt},
    };
    for (const auto& c : cases) {
        const ZaveRoutineTemplate t{QStringLiteral("t"), QStringLiteral("T"), QString(), c.parts};
        EXPECT_EQ(failure([&] { (void)t.makeRoutine(); }), c.reason) << c.name;
    }
}
