/*
 * Tests the checks, JSON form and time arithmetic of practice records. Most tests start from a run
 * that passes validate(), change it, and compare the reason text returned by failure(), where
 * nullopt means nothing was refused. Which check answers first matters as much as whether one
 * does, so several tests break more than one rule at once. The journal tests reuse the same run
 * helpers, and the last test swaps in a virtual clock that it must detach before it ends.
 */
#include "PracticeTestSupport.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Practice/ZavePracticeRun.h"

#include <cmath>
#include <limits>

using testsupport::failure;
using namespace std::chrono_literals;

namespace {

// A fixed UTC instant keeps the expected values independent of the wall clock and the local time
// zone.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC);

ZavePracticeGuide goodGuide() {
    return {QStringLiteral("free"), QStringLiteral("Explore"), QStringLiteral("Free"), QStringLiteral("Body"),
            {QStringLiteral("One"), QStringLiteral("Two")}, QStringLiteral("Q?")};
}

// The baseline that the other tests edit, so it has to stay valid by itself. Each call makes a new
// id, which lets two of these runs share a journal. The 10 elapsed seconds matter too: they set
// how late a take may lie, so changing them shifts the take cases below.
ZavePracticeRun goodRun() {
    ZavePracticeRun r;
    r.id = common::uuids::make();
    r.createdAt = t0;
    r.updatedAt = t0;
    r.title = QStringLiteral("Run");
    r.elapsedSeconds = 10;
    return r;
}

// Each call makes a new id, so a duplicate arises only when a test copies a take or sets its id by
// hand.
ZavePracticeTake take(double at) { return {common::uuids::make(), t0, at, QString(), std::nullopt}; }
ZavePracticeNextTask nextTask() { return {common::uuids::make(), QString(), std::nullopt}; }

// Indexed by k - 1. Checks 4 to 10 share one text, so the reason tells checks 1, 2 and 3 apart but
// not the later ones from each other.
const char* const kReasons[] = {
    "Incomplete practice instructions",   "Invalid practice chord exploration", "Invalid mode tonic",
    "Invalid practice session", "Invalid practice session", "Invalid practice session",
    "Invalid practice session", "Invalid practice session", "Invalid practice session",
    "Invalid practice session",
};

// Breaks check k (1-based) of the session check and nothing else.
void breakCheck(ZavePracticeRun& r, int k) {
    switch (k) {
    case 1: r.guide = goodGuide(); r.guide->ideaID.clear(); break;
    case 2: r.chordStudy = ZavePracticeChordStudy{}; r.chordStudy->pitchClasses = {0}; r.chordStudy->root = 12; break;
    case 3: r.modeStudy = ZavePracticeModeStudy{}; r.modeStudy->tonic = 12; break;
    // NaN compares false with every bound, so a plain range comparison would not catch it.
    case 4: r.elapsedSeconds = std::numeric_limits<double>::quiet_NaN(); break;
    case 5: r.plannedMinutes = 0; break;
    // The same take goes in twice, so the ids match. Its offset of 1 second lies within the 10
    // elapsed, which keeps check 8 out of it.
    case 6: { auto t = take(1); r.takes.push_back(t); r.takes.push_back(t); break; }
    case 7: { auto n = nextTask(); r.nextTasks.push_back(n); r.nextTasks.push_back(n); break; }
    // 500 seconds is far beyond the run's 10 elapsed seconds.
    case 8: r.takes.push_back(take(500)); break;
    // One more than the 1000 allowed. Each task gets its own id, so the duplicate check stays
    // quiet.
    case 9: for (int i = 0; i < 1001; ++i) r.nextTasks.push_back(nextTask()); break;
    // Either value is valid without the other; a run that is both finished and still running is
    // refused.
    case 10: r.finishedAt = t0; r.timerWasRunning = true; break;
    }
}

} // namespace

TEST(PracticeRun, TenChecksRunInOrderAndTheFirstFailureWins) {
    ASSERT_EQ(failure([] { goodRun().validate(); }), std::nullopt);
    for (int k = 1; k <= 10; ++k) {
        // Break check k and every later one: only check k may answer.
        ZavePracticeRun r = goodRun();
        // With k = 3, for instance, the tonic is bad and checks 4 to 10 are broken as well, yet
        // the answer must be the tonic's reason.
        for (int later = k; later <= 10; ++later)
            breakCheck(r, later);
        EXPECT_EQ(failure([&] { r.validate(); }), QString::fromUtf8(kReasons[k - 1])) << "check " << k;
        // And check k alone fails with the same reason.
        ZavePracticeRun alone = goodRun();
        breakCheck(alone, k);
        EXPECT_EQ(failure([&] { alone.validate(); }), QString::fromUtf8(kReasons[k - 1])) << "check " << k;
    }
}

TEST(PracticeRun, Boundaries) {
    struct Case {
        const char* name;
        std::function<void(ZavePracticeRun&)> edit;
        bool valid;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The limits are inclusive: 31,536,000 elapsed seconds pass and half a second more fails.
    // Negative zero passes because it equals zero. With 10 seconds elapsed, a take at 11 passes
    // and one at 11.01 does not, so a take may lie up to one second past the end.
    const std::vector<Case> cases{
        {"elapsed at the cap", [](auto& r) { r.elapsedSeconds = 31'536'000; }, true},
        {"elapsed over the cap", [](auto& r) { r.elapsedSeconds = 31'536'000.5; }, false},
        {"negative elapsed", [](auto& r) { r.elapsedSeconds = -1; }, false},
        {"negative zero", [](auto& r) { r.elapsedSeconds = -0.0; }, true},
        {"infinite elapsed", [inf](auto& r) { r.elapsedSeconds = inf; }, false},
        {"take one second past", [](auto& r) { r.takes = {take(11)}; }, true},
        {"take further past", [](auto& r) { r.takes = {take(11.01)}; }, false},
        {"negative take", [](auto& r) { r.takes = {take(-0.5)}; }, false},
        {"NaN take", [](auto& r) { r.takes = {take(std::nan(""))}; }, false},
        {"planned 1", [](auto& r) { r.plannedMinutes = 1; }, true},
        {"planned 720", [](auto& r) { r.plannedMinutes = 720; }, true},
        {"planned 721", [](auto& r) { r.plannedMinutes = 721; }, false},
        {"1000 takes", [](auto& r) { for (int i = 0; i < 1000; ++i) r.takes.push_back(take(1)); }, true},
        {"1001 takes", [](auto& r) { for (int i = 0; i < 1001; ++i) r.takes.push_back(take(1)); }, false},
        {"1000 next tasks", [](auto& r) { for (int i = 0; i < 1000; ++i) r.nextTasks.push_back(nextTask()); }, true},
        {"running, not finished", [](auto& r) { r.timerWasRunning = true; }, true},
        {"finished, not running", [](auto& r) { r.finishedAt = t0; }, true},
        {"mode tonic 11", [](auto& r) { r.modeStudy = ZavePracticeModeStudy{}; r.modeStudy->tonic = 11; }, true},
        {"mode tonic -1", [](auto& r) { r.modeStudy = ZavePracticeModeStudy{}; r.modeStudy->tonic = -1; }, false},
        {"blank texts and dangling references", [](auto& r) {
             // A title of spaces and an empty goal are both accepted.
             r.title = QStringLiteral("  ");
             r.goal.clear();
             // Nothing in the run has this id, and four references share it: validation neither
             // looks references up nor needs them to differ.
             r.chartID = r.setupID = r.sourceTaskID = r.sourceRoutineID = common::uuids::make();
             r.takes = {take(3)};
             r.takes[0].recordingID = common::uuids::make();
         }, true},
    };
    for (const auto& c : cases) {
        ZavePracticeRun r = goodRun();
        c.edit(r);
        // Only whether the run was refused counts here; the reason text is not compared.
        EXPECT_EQ(!failure([&] { r.validate(); }).has_value(), c.valid) << c.name;
    }
}

TEST(PracticeJournal, IdentityChecksComeBeforeSessionChecks) {
    const QString duplicate = QStringLiteral("Missing or duplicate practice session");
    ZavePracticeJournal empty;
    EXPECT_EQ(failure([&] { empty.validate(); }), std::nullopt);
    // There are no sessions, so the selection points at nothing. That gives the same reason text
    // as a duplicate id.
    empty.selectedID = common::uuids::make();
    EXPECT_EQ(failure([&] { empty.validate(); }), duplicate);

    ZavePracticeRun a = goodRun(), b = goodRun();
    a.removedAt = t0;
    ZavePracticeJournal j{{a, b}, a.id}; // a removed session may be selected
    EXPECT_EQ(failure([&] { j.validate(); }), std::nullopt);

    // The three identity sets are separate.
    auto shared = common::uuids::make();
    // Works on a copy, because j has to stay valid as the starting point of the later cases.
    ZavePracticeJournal mixed = j;
    mixed.sessions[0].takes = {take(1)};
    mixed.sessions[0].takes[0].id = shared;
    mixed.sessions[1].nextTasks = {nextTask()};
    mixed.sessions[1].nextTasks[0].id = shared;
    // One id now names a take, a task and a session at once. It would be a duplicate only within
    // one of those kinds.
    mixed.sessions[1].id = shared;
    mixed.selectedID = shared;
    EXPECT_EQ(failure([&] { mixed.validate(); }), std::nullopt);

    // Takes shared across two sessions, each valid alone.
    ZavePracticeJournal takes = j;
    takes.sessions[0].takes = {take(1)};
    // Copying the list copies the take's id too, so the clash is across sessions while each
    // session remains valid alone.
    takes.sessions[1].takes = takes.sessions[0].takes;
    EXPECT_EQ(failure([&] { takes.validate(); }), duplicate);
    ZavePracticeJournal tasks = j;
    tasks.sessions[0].nextTasks = {nextTask()};
    tasks.sessions[1].nextTasks = tasks.sessions[0].nextTasks;
    EXPECT_EQ(failure([&] { tasks.validate(); }), duplicate);
    ZavePracticeJournal sessions{{a, a}, std::nullopt};
    EXPECT_EQ(failure([&] { sessions.validate(); }), duplicate);

    // A duplicate wins over an invalid session; then sessions answer in stored order.
    ZavePracticeJournal both{{a, a}, std::nullopt};
    both.sessions[1].elapsedSeconds = -1;
    EXPECT_EQ(failure([&] { both.validate(); }), duplicate);
    ZavePracticeJournal ordered = j;
    // Each session is bad for its own reason. Within a single run the tonic check comes before the
    // planned minutes, but here the first stored session answers first, so swapping the two
    // changes the reason.
    ordered.sessions[0].plannedMinutes = 0;
    ordered.sessions[1].modeStudy = ZavePracticeModeStudy{};
    ordered.sessions[1].modeStudy->tonic = 12;
    EXPECT_EQ(failure([&] { ordered.validate(); }), QStringLiteral("Invalid practice session"));
    std::swap(ordered.sessions[0], ordered.sessions[1]);
    EXPECT_EQ(failure([&] { ordered.validate(); }), QStringLiteral("Invalid mode tonic"));
}

TEST(PracticeJournal, JsonRoundTripAndStrictKeys) {
    // Fills in the optional members so that the round trip covers them; the plain run stored
    // beside it covers their absence.
    ZavePracticeRun full = goodRun();
    full.ideaID = QStringLiteral("dorian");
    full.guide = goodGuide();
    full.chordStudy = ZavePracticeChordStudy{0, QStringLiteral("m7"), {0, 3, 7, 10}, true, false, 2, 5, {-1, 3, 5, 3, 4, 3}};
    full.modeStudy = ZavePracticeModeStudy{2, ZavePracticeMode::dorian, ZaveModeComparison::sameParent, true, false,
                                           common::uuids::make(), false};
    full.goal = QStringLiteral(" listen ");
    full.notes = QStringLiteral("a\nb");
    // 12.25, like the take offset 3.5 below, has an exact binary value, so comparing for equality
    // after the trip through text is sound.
    full.elapsedSeconds = 12.25;
    full.finishedAt = t0.addSecs(60);
    full.plannedMinutes = 15;
    full.takes = {take(3.5)};
    full.takes[0].recordingID = common::uuids::make();
    full.nextTasks = {nextTask()};
    full.nextTasks[0].keptAt = t0;
    full.sourceTaskID = full.sourceRoutineID = full.sourceStepID = full.chartID = full.setupID = common::uuids::make();
    full.sourceLabel = QStringLiteral("Routine");
    full.removedAt = t0;
    ZavePracticeJournal journal{{full, goodRun()}, full.id};

    const auto text = common::json::write(journal.toJson());
    const auto back = ZavePracticeJournal::fromJson(common::json::parse(text));
    EXPECT_EQ(back, journal);
    // Equal objects are not enough: writing the value read back must also give the same text.
    EXPECT_EQ(common::json::write(back.toJson()), text);

    // Absent optionals are left out, never written as null.
    const auto minimal = goodRun().toJson();
    for (const char* key : {"ideaID", "guide", "chordStudy", "modeStudy", "finishedAt", "plannedMinutes",
                            "sourceTaskID", "sourceLabel", "chartID", "setupID", "removedAt"})
        EXPECT_FALSE(minimal.contains(key)) << key;

    // Erases from a copy, so each case starts with the complete minimal object.
    auto without = [&](const char* key) {
        auto v = minimal;
        v.erase(key);
        return v;
    };
    EXPECT_THROW(ZavePracticeRun::fromJson(without("takes")), common::DecodingError);
    EXPECT_THROW(ZavePracticeRun::fromJson(without("nextTasks")), common::DecodingError);
    // The key was already absent, so this shows that a missing optional reads as empty, while the
    // two lists above are required even when they hold nothing.
    EXPECT_FALSE(ZavePracticeRun::fromJson(without("plannedMinutes")).plannedMinutes.has_value());
    auto nullFinished = minimal;
    // A null optional reads the same as an absent one, and an unknown key is ignored.
    nullFinished["finishedAt"] = nullptr;
    nullFinished["unknownKey"] = 3;
    EXPECT_EQ(ZavePracticeRun::fromJson(nullFinished), ZavePracticeRun::fromJson(minimal));
    auto wrongType = minimal;
    // The number 0 is not taken as false.
    wrongType["timerWasRunning"] = 0;
    EXPECT_THROW(ZavePracticeRun::fromJson(wrongType), common::DecodingError);
    auto fractionalMinutes = minimal;
    // A fraction is refused, not rounded to whole minutes.
    fractionalMinutes["plannedMinutes"] = 2.5;
    EXPECT_THROW(ZavePracticeRun::fromJson(fractionalMinutes), common::DecodingError);

    auto guideWithoutQuestion = goodGuide().toJson();
    guideWithoutQuestion.erase("question");
    EXPECT_THROW(ZavePracticeGuide::fromJson(guideWithoutQuestion), common::DecodingError);

    auto study = full.modeStudy->toJson();
    study["mode"] = "dorian"; // raw values are the display names, compared exactly
    EXPECT_THROW(ZavePracticeModeStudy::fromJson(study), common::DecodingError);
    ZavePracticeModeStudy plain;
    const auto plainJson = plain.toJson();
    EXPECT_FALSE(plainJson.contains("priorSetupID"));
    EXPECT_FALSE(plainJson.contains("droneIsSingleNote"));
    EXPECT_EQ(ZavePracticeModeStudy::fromJson(plainJson), plain);
    EXPECT_EQ(plainJson["comparison"], "Same home note");

    auto chord = full.chordStudy->toJson();
    chord.erase("frets");
    EXPECT_THROW(ZavePracticeChordStudy::fromJson(chord), common::DecodingError);
}

TEST(PracticeClock, CheckpointArithmetic) {
    struct Case {
        std::optional<double> anchor;
        double now;
        double added;
        std::optional<double> anchorAfter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Moving from 100 to 105 adds 5 and moves the anchor. A reading of 95 adds nothing and keeps
    // the anchor at 100, so the stretch up to 100 is not counted twice. A jump of 40,000,000 adds
    // only the cap of 31,536,000, yet the anchor moves the whole way. NaN and infinity change
    // nothing.
    const std::vector<Case> cases{
        {std::nullopt, 50, 0, std::nullopt},
        {100, 105, 5, 105},
        {100, 95, 0, 100},
        {100, 100, 0, 100},
        {100, 100 + 40'000'000, 31'536'000, 100 + 40'000'000},
        {100, nan, 0, 100},
        {100, inf, 0, 100},
        {-10, -4, 6, std::nullopt}, // a negative uptime leaves no anchor
    };
    for (const auto& c : cases) {
        ZavePracticeClock clock{c.anchor};
        // checkpoint() moves the anchor as it returns the seconds, so the anchor has to be
        // compared afterwards.
        EXPECT_EQ(clock.checkpoint(c.now), c.added) << c.now;
        EXPECT_EQ(clock.anchor, c.anchorAfter) << c.now;
    }
}

TEST(PracticeClock, UptimeIgnoresSuspend) {
    common::VirtualClock clock;
    common::Clock::install(&clock);
    // The anchor is read after the virtual clock is installed, so both ends of the measurement
    // come from the same source.
    ZavePracticeClock practice{ZavePracticeClock::systemUptime()};
    clock.advance(5s);
    clock.suspendFor(3600s); // the machine slept: no practice time
    clock.advance(2500ms);
    // 5 s plus 2.5 s; the 3600 s of suspension add nothing.
    EXPECT_DOUBLE_EQ(practice.checkpoint(ZavePracticeClock::systemUptime()), 7.5);
    // The clock is a local variable, so it must not stay installed once this scope ends.
    common::Clock::install(nullptr);
}
