/*
 * Pins down how a strum pattern behaves as a value: its defaults and built-in starters, the arrows
 * and contacts read from it, painting, validation and its stored JSON. Tests take a pattern, often
 * change its fields directly, and compare whole patterns, single fields or the text that outcome
 * gives for a failure. A direct write to a field is not checked, so a bad value shows up only when
 * validate runs.
 */
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"

#include <functional>
#include <set>

using testsupport::outcome;
using Bar = std::vector<int>;
using Texts = std::vector<QString>;
namespace cj = common::json;

namespace {

// Spaces only group the digits: "1000 1010" gives the eight entries 1,0,0,0,1,0,1,0. Other
// characters are not filtered, so a letter would become a number outside 0 and 1 and spoil the
// comparison it is used in.
Bar bar(const char* digits) {
    Bar out;
    for (const char* c = digits; *c; ++c)
        if (*c != ' ')
            out.push_back(*c - '0');
    return out;
}

} // namespace

TEST(ZaveStrumPattern, DefaultPattern) {
    const auto p = ZaveStrumPattern::makeDefault();
    EXPECT_FALSE(p.id.isNull());
    EXPECT_NE(p.id, ZaveStrumPattern::makeDefault().id);
    EXPECT_EQ(p.title, "Strum pattern");
    EXPECT_EQ(p.originalAssetID, std::nullopt);
    EXPECT_EQ(p.A, bar("1000 1010 0010 1010"));
    EXPECT_EQ(p.B, bar("1010 0010 1000 1010"));
    EXPECT_EQ(p.chain, (Texts{"A", "B"}));
    EXPECT_EQ(p.current, "A");
    EXPECT_EQ(p.subdivision, "eighth");
    EXPECT_EQ(p.articulationA, std::nullopt);
    EXPECT_EQ(p.articulationB, std::nullopt);
    EXPECT_EQ(outcome([&] { p.validate(); }), "ok");
}

TEST(ZaveStrumPattern, TenStarters) {
    struct Expected {
        const char* key;
        const char* title;
        const char* subdivision;
        const char* a;
        const char* b;
        const char* second;
    } expected[] = {
        {"quarters", "Quarter Notes", "eighth", "1000 1000 1000 1000", nullptr, "A"},
        {"straight-eighths", "Straight Eighths", "eighth", "1010 1010 1010 1010", nullptr, "A"},
        {"offbeats", "Offbeat Upstrokes", "eighth", "0010 0010 0010 0010", nullptr, "A"},
        {"basic-pop", "Basic Pop · D D U U D U", "eighth", "1000 1010 0010 1010", nullptr, "A"},
        {"folk", "Folk Down-Up", "eighth", "1000 1010 1010 1010", nullptr, "A"},
        {"two-bar-pop", "Two-Bar Pop", "eighth", "1000 1010 0010 1010", "1010 1010 1000 1010", "B"},
        {"16-hand", "16th Hand Motion", "sixteenth", "1010 1010 1010 1010", nullptr, "A"},
        {"16-pop", "16th Pop", "sixteenth", "1011 0010 1011 0010", nullptr, "A"},
        {"16-sync", "Syncopated 16ths", "sixteenth", "1001 0011 1001 0011", nullptr, "A"},
        {"16-funk", "Funk 16ths", "sixteenth", "1001 0110 1010 1001", nullptr, "A"},
    };
    const auto& starters = ZaveStrumPattern::starters();
    // Stops the test on a mismatch, because the loop indexes the ten-row table with the same i and
    // an eleventh starter would read past its end.
    ASSERT_EQ(starters.size(), 10u);
    std::set<QUuid> ids;
    for (size_t i = 0; i < starters.size(); ++i) {
        const auto& [key, p] = starters[i];
        const auto& e = expected[i];
        EXPECT_EQ(key, e.key);
        EXPECT_EQ(p.title, QString::fromUtf8(e.title));
        EXPECT_EQ(p.subdivision, e.subdivision);
        EXPECT_EQ(p.A, bar(e.a));
        // A one-bar starter still carries a full second bar, equal to its first.
        EXPECT_EQ(p.B, bar(e.b ? e.b : e.a));
        EXPECT_EQ(p.chain, (Texts{"A", e.second}));
        EXPECT_EQ(p.current, "A");
        EXPECT_EQ(p.originalAssetID, std::nullopt);
        EXPECT_EQ(p.articulationA, std::nullopt);
        EXPECT_EQ(p.articulationB, std::nullopt);
        EXPECT_EQ(outcome([&] { p.validate(); }), "ok") << e.key;
        ids.insert(p.id);
    }
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(ZaveStrumPattern::starters()[3].pattern.id, starters[3].pattern.id); // stable within a run
    EXPECT_EQ(starters[3].pattern.title.toUtf8(), QByteArray("Basic Pop \xC2\xB7 D D U U D U"));
}

TEST(ZaveStrumPattern, StrokeLabels) {
    auto p = ZaveStrumPattern::makeDefault();
    // The arrow comes from the slot's place in the grid, not from a hit: A[2] is 0 here and still
    // reads up. On eighths, slots 0 and 4 go down, 2 and 6 up.
    EXPECT_EQ(p.strokeLabel(0, "A"), "↓");
    EXPECT_EQ(p.strokeLabel(4, "A"), "↓");
    EXPECT_EQ(p.strokeLabel(2, "A"), "↑");
    EXPECT_EQ(p.strokeLabel(6, "A"), "↑");
    EXPECT_EQ(p.strokeLabel(3, "A"), "↑"); // a hidden sixteenth still has an arrow
    // Sixteenths alternate slot by slot, so slot 2 turns from up to down with no change to the
    // bar.
    p.subdivision = "sixteenth";
    EXPECT_EQ(p.strokeLabel(1, "A"), "↑");
    EXPECT_EQ(p.strokeLabel(2, "A"), "↓");

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.articulation(i, "B"), "normal");
    p.setArticulation("muted", 5, "B");
    p.setArticulation("palm", 4, "B");
    p.setArticulation("palm", 5, "A");
    EXPECT_EQ(p.strokeLabel(5, "B"), "×");
    EXPECT_EQ(p.strokeLabel(4, "B"), "PM↓");
    EXPECT_EQ(p.strokeLabel(5, "A"), "PM↑");
    EXPECT_EQ(p.strokeLabel(5, "C"), "PM↑"); // any bar but "B" reads A
    EXPECT_EQ(p.strokeLabel(5, "B").toUtf8(), QByteArray("\xC3\x97"));
}

TEST(ZaveStrumPattern, Contact) {
    auto p = ZaveStrumPattern::makeDefault();
    p.A[3] = 1; // hidden sixteenth
    // Ticks in a bar. A sixteenth is 3840 / 16 = 240, so 3 * 240 is the start of slot 3.
    const qint64 bar = 3840;
    EXPECT_EQ(p.contact(0, bar, std::nullopt), (ZaveStrumContact{true, false, 0}));
    // The hit is stored but hidden on eighths, so the contact is off while its slot and up
    // direction are still reported.
    EXPECT_EQ(p.contact(3 * 240, bar, std::nullopt), (ZaveStrumContact{false, true, 3}));
    // Positions round down to their slot: 1540 / 240 is about 6.4, so slot 6, and the bar's last
    // tick, 3839, is still slot 15.
    EXPECT_EQ(p.contact(6 * 240 + 100, bar, std::nullopt), (ZaveStrumContact{true, true, 6}));
    EXPECT_EQ(p.contact(bar - 1, bar, std::nullopt).slot, 15);

    // Chain A, B: bar 1 reads B, bar 2 reads A again; an explicit bar index wins.
    EXPECT_TRUE(p.contact(4 * 240, bar, std::nullopt).on);        // A[4] = 1
    // 3840 + 960 = 4800 lies in bar 1, so slot 4 is read through the chain's second entry.
    EXPECT_FALSE(p.contact(bar + 4 * 240, bar, std::nullopt).on); // B[4] = 0
    EXPECT_TRUE(p.contact(2 * bar + 4 * 240, bar, std::nullopt).on);
    // The position alone would choose bar 0 and A[4], which is 1; the index 1 makes it B[4], which
    // is 0.
    EXPECT_FALSE(p.contact(4 * 240, bar, 1).on);

    p.subdivision = "sixteenth";
    EXPECT_EQ(p.contact(3 * 240, bar, 0), (ZaveStrumContact{true, true, 3}));
    EXPECT_EQ(p.contact(2 * 240, bar, 0), (ZaveStrumContact{false, false, 2}));
    EXPECT_EQ(p.contact(4 * 240, bar, 0), (ZaveStrumContact{true, false, 4}));
}

TEST(ZaveStrumPattern, PaintContact) {
    auto p = ZaveStrumPattern::makeDefault();
    ASSERT_EQ(p.A[5], 0);
    // Painting an empty slot adds the hit and creates the whole 16-entry list, with "normal" in
    // the other 15 places.
    p.paintContact(5, "A", "muted");
    EXPECT_EQ(p.A[5], 1);
    Texts expected(16, "normal");
    expected[5] = "muted";
    EXPECT_EQ(p.articulationA, expected);
    EXPECT_EQ(p.articulationB, std::nullopt);

    // The same touch on a sounding slot takes the hit away but keeps the articulation, so the list
    // stays as it was.
    p.paintContact(5, "A", "muted");
    EXPECT_EQ(p.A[5], 0);
    EXPECT_EQ(p.articulationA, expected);

    p.paintContact(4, "A", "palm"); // sounding with "normal": only the articulation changes
    EXPECT_EQ(p.A[4], 1);
    EXPECT_EQ(p.articulation(4, "A"), "palm");
    p.paintContact(4, "A", "palm");
    EXPECT_EQ(p.A[4], 0);

    p.paintContact(0, "B", "normal"); // B[0] is 1 with "normal": removes it
    EXPECT_EQ(p.B[0], 0);
    EXPECT_TRUE(p.articulationB.has_value());

    // The last slot paints like any other; one past it is ignored below.
    p.paintContact(15, "A", "muted");
    EXPECT_EQ(p.A[15], 1);
    EXPECT_EQ(p.articulation(15, "A"), "muted");

    // A bad slot, bar or articulation must leave the whole pattern untouched, without an exception
    // and without a half-made change.
    const auto before = p;
    p.paintContact(16, "A", "normal");
    p.paintContact(-1, "A", "normal");
    p.paintContact(1, "C", "normal");
    p.paintContact(1, "A", "ghost");
    EXPECT_EQ(p, before);
}

TEST(ZaveStrumPattern, Validation) {
    using Edit = std::function<void(ZaveStrumPattern&)>;
    // Each edit runs on its own fresh default, so a row's result comes from that row alone. The
    // first row breaks two rules at once to fix the order: the articulation message wins over the
    // subdivision. An empty title and a null id pass.
    struct Case {
        const char* name;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"articulations first",
         [](ZaveStrumPattern& p) { p.articulationB = Texts(15, "normal"); p.subdivision = "quarter"; },
         "Invalid stroke articulation"},
        {"unknown articulation", [](ZaveStrumPattern& p) { p.articulationA = Texts(16, "ghost"); },
         "Invalid stroke articulation"},
        {"sixteen normal", [](ZaveStrumPattern& p) { p.articulationA = Texts(16, "normal"); }, "ok"},
        {"entry 2", [](ZaveStrumPattern& p) { p.A[0] = 2; }, "Invalid zto-strum-pattern-v1 fields"},
        {"short bar", [](ZaveStrumPattern& p) { p.B.pop_back(); }, "Invalid zto-strum-pattern-v1 fields"},
        {"chain of three", [](ZaveStrumPattern& p) { p.chain.push_back("A"); }, "Invalid zto-strum-pattern-v1 fields"},
        {"chain entry", [](ZaveStrumPattern& p) { p.chain[1] = "C"; }, "Invalid zto-strum-pattern-v1 fields"},
        {"current", [](ZaveStrumPattern& p) { p.current = "b"; }, "Invalid zto-strum-pattern-v1 fields"},
        {"subdivision", [](ZaveStrumPattern& p) { p.subdivision = "Eighth"; }, "Invalid zto-strum-pattern-v1 fields"},
        {"title and id free", [](ZaveStrumPattern& p) { p.title.clear(); p.id = QUuid(); }, "ok"},
    };
    for (const auto& c : cases) {
        auto p = ZaveStrumPattern::makeDefault();
        c.edit(p);
        EXPECT_EQ(outcome([&] { p.validate(); }), c.expected) << c.name;
    }
}

TEST(ZaveStrumPattern, StoredForm) {
    auto p = ZaveStrumPattern::makeDefault();
    const auto json = p.toJson();
    // Unset optional values are left out of the object, not written as null.
    EXPECT_FALSE(json.contains("originalAssetID"));
    EXPECT_FALSE(json.contains("articulationA"));
    EXPECT_EQ(ZaveStrumPattern::fromJson(json), p);

    p.originalAssetID = QUuid::createUuid();
    p.articulationA = Texts(16, "muted");
    EXPECT_EQ(ZaveStrumPattern::fromJson(cj::parse(cj::write(p.toJson()))), p);

    // Unlike the optional fields, current must be present: reading throws instead of assuming a
    // bar.
    auto missing = json;
    missing.erase("current");
    EXPECT_THROW(ZaveStrumPattern::fromJson(missing), common::DecodingError);

    // An absent list differs from sixteen "normal" entries.
    auto explicitNormal = ZaveStrumPattern::fromJson(json);
    explicitNormal.articulationA = Texts(16, "normal");
    EXPECT_NE(explicitNormal, ZaveStrumPattern::fromJson(json));
}
