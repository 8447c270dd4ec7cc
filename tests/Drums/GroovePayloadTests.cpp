/*
 * Checks the exchange form of a groove in both directions, and the conversion of a musical
 * timeline into a groove. payload makes a small valid JSON groove, which tests edit, turn into
 * bytes and hand to parse to get either a groove or a refusal text. exportPWA goes the other way,
 * either from nothing or by merging into the original's bytes so that unknown keys survive. The
 * preserving tests start from timeline events: those that fit a free grid cell land there, the
 * others stay as extra events, and extra events in turn block export.
 */
#include "DrumsTestSupport.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

#include <gtest/gtest.h>

namespace cj = common::json;
using namespace drumstest;

namespace {

// A fixed id lets the tests check that parse records the asset it was given as originalAssetID.
const QUuid kGrooveAsset = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));

// Each pulse gets four null cells whatever the subdivisions are, since parse expects that width
// even where a pulse uses only two.
cj::Value emptyLane(int pulses) {
    cj::Value lane = cj::Value::array();
    for (int p = 0; p < pulses; ++p)
        lane.push_back(cj::Value::array({nullptr, nullptr, nullptr, nullptr}));
    return lane;
}

// A bare 4/4 groove payload with one measure and a kick on the first cell.
cj::Value payload() {
    cj::Value data = cj::Value::object();
    for (const char* lane : {"cym", "rack", "floor", "snare", "kick", "stick"})
        data[lane] = emptyLane(4);
    data["kick"][0][0] = "accent";
    // This form differs from the one fromJson reads: it says swing rather than swingPercent and
    // has no id, note or extraEvents, all of which fromJson demands. Leaving out the optional keys
    // lets each test add just the one it is about.
    return {{"title", "Rock"},
            {"tempo", 90},
            {"swing", 55},
            {"meter", {{"num", 4}, {"den", 4}, {"grouping", {4}}}},
            {"measures", cj::Value::array({{{"subdivisions", {4, 4, 4, 4}}, {"data", data}}})}};
}

QByteArray bytes(const cj::Value& v) { return cj::writeBytes(v); }

// Going through bytes makes each case run the JSON reader as well as the checks on the parsed
// value.
QString parseOutcome(const cj::Value& v) {
    return outcome([&] { ZaveGroove::parse(bytes(v), kGrooveAsset); });
}

} // namespace

TEST(GroovePayload, ReadsBarePayload) {
    const ZaveGroove g = ZaveGroove::parse(bytes(payload()), kGrooveAsset);
    EXPECT_EQ(g.originalAssetID, kGrooveAsset);
    EXPECT_EQ(g.title, "Rock");
    // The payload has no note key, and a missing note reads as empty text instead of being
    // refused.
    EXPECT_EQ(g.note, "");
    EXPECT_EQ(g.tempo, 90);
    EXPECT_EQ(g.swingPercent, 55);
    EXPECT_EQ(g.meter, (VTMeter{4, 4, {4}}));
    ASSERT_EQ(g.measures.size(), 1u);
    EXPECT_EQ(g.measures[0].cell(ZaveDrumRole::kick, 0, 0), ZaveArticulation::accent);
    EXPECT_TRUE(g.extraEvents.empty());
    // The payload's measure carries no id, so parse has to make one, and it must be a readable
    // UUID.
    EXPECT_TRUE(common::uuids::parse(g.measures[0].id).has_value());

    // Two reads: fresh identities, equal cells.
    const ZaveGroove again = ZaveGroove::parse(bytes(payload()), kGrooveAsset);
    EXPECT_NE(again.id, g.id);
    EXPECT_NE(again.measures[0].id, g.measures[0].id);
    // Only the cells are compared, because the ids of the groove and of its measures differ
    // between the two reads.
    EXPECT_EQ(again.measures[0].data, g.measures[0].data);
}

TEST(GroovePayload, AcceptedShapesAndAliases) {
    struct Case {
        const char* name;
        std::function<cj::Value()> make;
        std::function<void(const ZaveGroove&)> check;
    };
    // A null check means that parsing without a refusal is enough. The rows also fix which key
    // wins: bpm is used here with tempo gone, swingPercent beats swing, and note beats
    // teacherNote.
    const Case cases[] = {
        {"format v1", [] { auto p = payload(); p["format"] = "zto-groove-v1"; return p; }, nullptr},
        {"format v10", [] { auto p = payload(); p["format"] = "veltrane-groove-v10"; p["kind"] = "zto-groove"; p["version"] = 1; return p; }, nullptr},
        {"batterlo wrapper", [] { return cj::Value{{"batterlo", payload()}}; }, nullptr},
        {"exercise wins over groove", [] {
             // Both wrapped grooves are valid and differ only in title, so the title tells which
             // one was read.
             auto other = payload(); other["title"] = "Other";
             auto p = payload(); p["title"] = "Exercise";
             return cj::Value{{"groove", other}, {"exercise", p}};
         }, [](const ZaveGroove& g) { EXPECT_EQ(g.title, "Exercise"); }},
        {"non-object wrapper passed over", [] { auto p = payload(); p["groove"] = 5; return p; }, nullptr},
        {"bpm alias", [] { auto p = payload(); p.erase("tempo"); p["bpm"] = 120; return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.tempo, 120); }},
        {"swingPercent first", [] { auto p = payload(); p["swingPercent"] = 60; return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.swingPercent, 60); }},
        {"no title", [] { auto p = payload(); p.erase("title"); return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.title, "Groove"); }},
        {"note wins", [] { auto p = payload(); p["note"] = "n"; p["teacherNote"] = "t"; return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.note, "n"); }},
        {"teacher note", [] { auto p = payload(); p["teacherNote"] = "t"; return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.note, "t"); }},
        {"missing stick lane", [] { auto p = payload(); p["measures"][0]["data"].erase("stick"); return p; },
         [](const ZaveGroove& g) { EXPECT_EQ(g.measures[0].data.at("stick"), ZaveLaneCells(4, std::vector<ZaveCell>(4))); }},
        {"6/8 three plus three", [] {
             // A new meter needs six subdivisions and six pulses in every lane to go with it. The
             // meter alone would leave a four-pulse shape that does not match.
             auto p = payload();
             p["meter"] = {{"num", 6}, {"den", 8}, {"grouping", {3, 3}}};
             auto& m = p["measures"][0];
             m["subdivisions"] = {2, 2, 2, 2, 2, 2};
             // items() gives access to the stored values, so assigning to lane replaces it inside
             // the payload. The kick from payload is lost here, which this case does not look at.
             for (auto& [k, lane] : m["data"].items()) lane = emptyLane(6);
             return p;
         }, [](const ZaveGroove& g) { EXPECT_EQ(g.meter, (VTMeter{6, 8, {3, 3}})); }},
        {"whole-number float", [] { auto p = payload(); p["meter"]["num"] = 4.0; p["version"] = 1.0; return p; }, nullptr},
        {"unknown top keys", [] { auto p = payload(); p["author"] = "me"; p["measures"][0]["id"] = 7; return p; }, nullptr},
    };
    for (const auto& c : cases) {
        // Catching the refusal reports it under the row's name and lets the remaining rows run.
        try {
            const ZaveGroove g = ZaveGroove::parse(bytes(c.make()), kGrooveAsset);
            if (c.check)
                c.check(g);
        } catch (const common::UserFacingError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

TEST(GroovePayload, EveryRefusal) {
    struct Case {
        std::function<cj::Value()> make;
        const char* expected;
    };
    // Replaces the whole meter object, so a row that leaves out grouping really has none.
    auto withMeter = [](cj::Value meter) { auto p = payload(); p["meter"] = std::move(meter); return p; };
    // Most rows break one thing, so the text shows which check caught it. A few pin an order or a
    // limit: a bad format beside a wrapper is refused although the wrapped groove is good, and a
    // tempo of the wrong type is refused even with a valid bpm next to it. Grouping {3} sums to 3
    // rather than 4 and fails the sum, while {2, 2} does sum to 4 and is refused by the later
    // check for supported meters.
    const Case cases[] = {
        {[] { return cj::Value::array({payload()}); }, "Expected a groove JSON object"},
        {[] { auto p = payload(); p["format"] = "zto-groove-v2"; return p; }, "Unknown groove format; original preserved"},
        {[] { auto p = payload(); p["format"] = 1; return p; }, "Unknown groove format; original preserved"},
        {[] { return cj::Value{{"format", "other"}, {"batterlo", payload()}}; }, "Unknown groove format; original preserved"},
        {[] { auto p = payload(); p["kind"] = "drum-kit"; return p; }, "Unknown groove envelope kind; original preserved"},
        {[] { return cj::Value{{"contract", "zto-zave-handoff-v1"}, {"exercise", payload()}}; }, "A kit handoff is not a groove format"},
        {[] { auto p = payload(); p["version"] = 2; return p; }, "Groove version is unavailable; original preserved"},
        {[] { auto p = payload(); p["version"] = "1"; return p; }, "Groove version is unavailable; original preserved"},
        {[] { auto p = payload(); p["version"] = true; return p; }, "Groove version is unavailable; original preserved"},
        {[] { auto p = payload(); p["title"] = 7; return p; }, "Invalid title; original preserved"},
        {[] { auto p = payload(); p["note"] = nullptr; return p; }, "Invalid note; original preserved"},
        {[] { auto p = payload(); p["teacherNote"] = false; return p; }, "Invalid teacherNote; original preserved"},
        {[] { auto p = payload(); p.erase("meter"); return p; }, "Missing meter or 1\u201332 measures"},
        {[=] { return withMeter({{"num", 4}, {"den", 4}}); }, "Missing meter or 1\u201332 measures"},
        {[=] { return withMeter({{"num", "4"}, {"den", 4}, {"grouping", {4}}}); }, "Missing meter or 1\u201332 measures"},
        {[] { auto p = payload(); p["measures"] = cj::Value::array(); return p; }, "Missing meter or 1\u201332 measures"},
        {[] {
             auto p = payload();
             // One measure plus 32 copies makes 33, one over the limit.
             for (int i = 0; i < 32; ++i) p["measures"].push_back(p["measures"][0]);
             return p;
         }, "Missing meter or 1\u201332 measures"},
        {[] { auto p = payload(); p["measures"].push_back(5); return p; }, "Missing meter or 1\u201332 measures"},
        {[=] { return withMeter({{"num", 4}, {"den", 4}, {"grouping", {2, 2.5}}}); }, "Invalid grouping"},
        {[=] { return withMeter({{"num", 4}, {"den", 4}, {"grouping", {3}}}); }, "Grouping must fill the measure"},
        {[=] { return withMeter({{"num", 4}, {"den", 4}, {"grouping", {2, 2}}}); }, "Meter is not supported; original preserved"},
        {[] { auto p = payload(); p["tempo"] = "90"; p["bpm"] = 90; return p; }, "Missing tempo or swing"},
        {[] { auto p = payload(); p.erase("swing"); return p; }, "Missing tempo or swing"},
        {[] { auto p = payload(); p["swing"] = true; return p; }, "Missing tempo or swing"},
        {[] { auto p = payload(); p["measures"][0].erase("subdivisions"); return p; }, "Missing measure data"},
        {[] { auto p = payload(); p["measures"][0]["data"] = cj::Value::array(); return p; }, "Missing measure data"},
        {[] { auto p = payload(); p["measures"][0]["data"]["hat"] = emptyLane(4); return p; },
         "Unknown drum roles; original preserved without conversion"},
        {[] { auto p = payload(); p["measures"][0]["subdivisions"] = {4, 4, 4, 4.5}; return p; }, "Invalid subdivisions"},
        {[] { auto p = payload(); p["measures"][0]["data"]["cym"][0] = {nullptr, nullptr, nullptr}; return p; }, "Invalid Hat slots"},
        {[] { auto p = payload(); p["measures"][0]["data"]["rack"] = emptyLane(3); return p; }, "Invalid Rack tom slots"},
        {[] { auto p = payload(); p["measures"][0]["data"]["floor"] = "none"; return p; }, "Invalid Floor tom slots"},
        {[] { auto p = payload(); p["measures"][0]["data"]["stick"][1][0] = "R"; return p; },
         "Unknown articulation; original preserved without conversion"},
        {[] { auto p = payload(); p["measures"][0]["data"]["snare"][1][0] = 1; return p; },
         "Unknown articulation; original preserved without conversion"},
        // The reader takes the subdivisions as given; the groove check refuses them.
        {[] { auto p = payload(); p["measures"][0]["subdivisions"] = {4, 4, 4, 5}; return p; }, "Unsupported role or measure shape"},
        {[] { auto p = payload(); p["tempo"] = 300; return p; }, "Unsupported groove range"},
    };
    // The expected text doubles as the failure label, so rows that share a text look alike when
    // they fail.
    for (const auto& c : cases)
        EXPECT_EQ(parseOutcome(c.make()), QString::fromUtf8(c.expected)) << c.expected;

    // Every lane names itself by its grid title in the shape refusal.
    const std::pair<const char*, const char*> titles[] = {{"cym", "Hat"},     {"rack", "Rack tom"}, {"floor", "Floor tom"},
                                                          {"snare", "Snare"}, {"kick", "Kick"},     {"stick", "Stick"}};
    for (const auto& [lane, title] : titles) {
        auto p = payload();
        // A fifth cell in the last pulse shows that too many cells are refused like too few, and
        // that the last pulse is checked as well.
        p["measures"][0]["data"][lane][3].push_back(nullptr);
        EXPECT_EQ(parseOutcome(p), QString("Invalid %1 slots").arg(title));
    }

    // Empty or cut-off text raises DecodingError, unlike well-formed JSON with the wrong content,
    // which gets a refusal text.
    EXPECT_THROW(ZaveGroove::parse(QByteArray(), kGrooveAsset), common::DecodingError);
    EXPECT_THROW(ZaveGroove::parse("{\"title\":", kGrooveAsset), common::DecodingError);
    // 33554433 is 32 * 1024 * 1024 + 1. A buffer of that many spaces gives the refusal text, not
    // the DecodingError that empty input gives.
    QByteArray huge(33554433, ' ');
    EXPECT_EQ(outcome([&] { ZaveGroove::parse(huge, kGrooveAsset); }), "Expected a groove JSON object");
}

TEST(GroovePayload, ExportWithoutOriginalRoundTrips) {
    ZaveGroove g = blankGroove({7, 8, {2, 2, 3}}, 2);
    g.note = "Lean";
    // A fractional swing shows that the value is not rounded on its way out and back.
    g.swingPercent = 62.5;
    set(g.measures[1], ZaveDrumRole::cym, 6, 1, ZaveArticulation::accentCrash);
    set(g.measures[0], ZaveDrumRole::floor, 0, 3, ZaveArticulation::flam); // unused cell still travels

    const QByteArray out = g.exportPWA(std::nullopt);
    const cj::Value v = cj::parse(out);
    std::vector<std::string> keys;
    for (const auto& [k, _] : v.items())
        keys.push_back(k);
    // The keys come back in alphabetical order. Swing is written under both names, swing and
    // swingPercent, and no id is exported.
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "measures", "meter", "note", "swing", "swingPercent", "tempo",
                                              "title", "version"}));
    // Pins the layout of the text too: two-space indentation and line breaks, with format as the
    // first key.
    EXPECT_TRUE(out.startsWith("{\n  \"format\": \"zto-groove\",\n"));
    EXPECT_TRUE(v["measures"][1]["data"]["cym"][6][1] == "accentCrash");

    ZaveGroove back = ZaveGroove::parse(out, kGrooveAsset);
    // parse makes new ids and sets the original asset, so these are put back before the
    // comparison. Everything else must survive the trip unaided.
    back.id = g.id;
    back.originalAssetID = std::nullopt;
    for (size_t i = 0; i < back.measures.size(); ++i)
        back.measures[i].id = g.measures[i].id;
    EXPECT_EQ(back, g);
}

TEST(GroovePayload, ExportMergesIntoOriginal) {
    cj::Value inner = payload();
    inner["bpm"] = 90;
    inner["teacherNote"] = "x";
    inner["author"] = "y";
    inner["meter"]["label"] = "four";
    inner["measures"][0]["id"] = "keep-me";
    inner["measures"][0]["label"] = "verse";
    // top takes its copy of inner now, with one measure. The two pushes below affect only
    // threeMeasures, so the same groove can be exported against a shorter and a longer original.
    cj::Value top = {{"batterlo", inner}, {"source", "Batterlo"}};
    inner["measures"].push_back(inner["measures"][0]);
    inner["measures"].push_back(inner["measures"][0]);
    const cj::Value threeMeasures = {{"batterlo", inner}, {"source", "Batterlo"}};

    ZaveGroove g = ZaveGroove::parse(bytes(top), kGrooveAsset);
    g.tempo = 100;
    g.note = "Slow";
    // The groove now has two measures against one in top, so the second has no original entry to
    // merge into.
    g.measures.push_back(ZaveGrooveMeasure::blank("m2", g.meter));

    // The original was wrapped in batterlo, so the merge must write inside that wrapper and leave
    // its neighbour source alone.
    const cj::Value merged = cj::parse(g.exportPWA(bytes(top)));
    EXPECT_TRUE(merged["source"] == "Batterlo");
    const cj::Value& b = merged["batterlo"];
    EXPECT_TRUE(b["author"] == "y");
    // bpm and teacherNote already exist in the original, so they are updated together with tempo
    // and note. A stale alias would otherwise contradict the new value.
    EXPECT_TRUE(b["bpm"] == 100.0);
    EXPECT_TRUE(b["tempo"] == 100.0);
    EXPECT_TRUE(b["teacherNote"] == "Slow");
    EXPECT_TRUE(b["note"] == "Slow");
    EXPECT_TRUE(b["meter"]["label"] == "four");
    ASSERT_EQ(b["measures"].size(), 2u);
    // Measures merge by position, so the first keeps its own id and label while its subdivisions
    // and cells come from the groove.
    EXPECT_TRUE(b["measures"][0]["id"] == "keep-me");
    EXPECT_TRUE(b["measures"][0]["label"] == "verse");
    EXPECT_TRUE(b["measures"][0]["data"]["kick"][0][0] == "accent");
    // A measure beyond the original's starts from an empty object.
    std::vector<std::string> secondKeys;
    for (const auto& [k, _] : b["measures"][1].items())
        secondKeys.push_back(k);
    // The groove's own measure id, m2, is not written out.
    EXPECT_EQ(secondKeys, (std::vector<std::string>{"data", "subdivisions"}));

    // Original entries beyond the groove's measures are dropped.
    const cj::Value fromThree = cj::parse(g.exportPWA(bytes(threeMeasures)));
    EXPECT_EQ(fromThree["batterlo"]["measures"].size(), 2u);

    // Without "bpm"/"teacherNote" in the original, none is added.
    const cj::Value plain = cj::parse(g.exportPWA(bytes(payload())));
    EXPECT_FALSE(plain.contains("bpm"));
    EXPECT_FALSE(plain.contains("teacherNote"));
}

TEST(GroovePayload, ExportRefusals) {
    ZaveGroove g = blankGroove();
    // An original that is valid JSON but not an object has no keys to merge into.
    EXPECT_EQ(outcome([&] { g.exportPWA(QByteArray("[1]")); }), "Original metadata could not be preserved for export");
    EXPECT_EQ(outcome([&] { g.exportPWA(QByteArray(33554433, ' ')); }),
              "Original metadata could not be preserved for export");
    EXPECT_THROW(g.exportPWA(QByteArray("{")), common::DecodingError);
    // Tick 0 lies on the grid, yet the event still blocks export: being in extraEvents is enough,
    // wherever it sits.
    g.extraEvents.push_back({"x", VTTimelineConsumer::drums, {"m1", 0}, 0, "native-editor.drums.floor.hit"});
    EXPECT_EQ(outcome([&] { g.exportPWA(std::nullopt); }),
              "PWA v1 cannot represent this setup's off-grid or additional events. The native setup and original are "
              "unchanged.");
    // The extra event is still there, so the range text shows that the groove is validated before
    // its extra events are considered.
    g.swingPercent = 80;
    EXPECT_EQ(outcome([&] { g.exportPWA(std::nullopt); }), "Unsupported groove range");
}

TEST(GroovePayload, PreservingTimeline) {
    VTMusicalTimeline t;
    // The second pulse of measure a is a triplet, so the same offset within a pulse can be on the
    // grid in one place and off it in another.
    t.measures = {{"a", {4, 4, {4}}, {4, 3, 4, 4}}, {"b", {4, 4, {4}}, {4, 4, 4, 4}}};
    auto hit = [](const char* id, const char* measure, qint64 tick, const char* ref,
                  VTTimelineConsumer consumer = VTTimelineConsumer::drums) {
        return VTTimelineEvent{id, consumer, {measure, tick}, 120, ref};
    };
    // A pulse is 960 ticks, so four cells are 240 apart and three are 320 apart. s1 at 1600 is
    // pulse 1 plus 640, and 640 / 320 gives cell 2. p1 at 2640 is pulse 2 plus 720, and 720 / 240
    // gives cell 3. Tick 100 is a multiple of neither step.
    t.events = {
        hit("k1", "a", 0, "native-editor.drums.kick.hit"),
        hit("k2", "a", 0, "native-editor.drums.kick.hit"),       // occupied → extra
        hit("s1", "a", 960 + 640, "native-editor.drums.snare.hit"), // triplet cell 2
        hit("h1", "b", 240, "native-editor.drums.hat.hit"),
        hit("off", "b", 100, "native-editor.drums.snare.hit"),   // off the grid → extra
        hit("c1", "b", 0, "click.beat", VTTimelineConsumer::click),
        hit("p1", "b", 2 * 960 + 720, "pwa-groove.stick.cross"),
        hit("pc", "b", 960, "pwa-groove.kick.normal", VTTimelineConsumer::click), // not a drum → extra
        hit("fl", "b", 960, "native-editor.drums.floor.hit"),    // unrecognised → extra
        hit("bad", "b", 960, "pwa-groove.snare.rimshot"),        // unknown articulation → extra
        hit("long", "b", 960, "pwa-groove.snare.ghost.x"),       // four parts → extra
    };
    const ZaveGroove g = ZaveGroove::preserving(t, 104);
    EXPECT_EQ(g.title, "Groove");
    EXPECT_EQ(g.tempo, 104);
    // The swing is 50, or straight, since preserving is given only a timeline and a tempo.
    EXPECT_EQ(g.swingPercent, 50);
    EXPECT_EQ(g.originalAssetID, std::nullopt);
    ASSERT_EQ(g.measures.size(), 2u);
    EXPECT_EQ(g.measures[0].id, "a");
    EXPECT_EQ(g.measures[0].subdivisions, (std::vector<qint64>{4, 3, 4, 4}));
    // k1 comes first and takes the cell, which is why k2 at the same place becomes an extra. A
    // native-editor reference names no articulation, so the hit is stored as normal.
    EXPECT_EQ(g.measures[0].cell(ZaveDrumRole::kick, 0, 0), ZaveArticulation::normal);
    EXPECT_EQ(g.measures[0].cell(ZaveDrumRole::snare, 1, 2), ZaveArticulation::normal);
    // The hat reference lands in the cym lane, the one whose grid title is Hat.
    EXPECT_EQ(g.measures[1].cell(ZaveDrumRole::cym, 0, 1), ZaveArticulation::normal);
    // A pwa-groove reference carries both lane and articulation, so cross is kept instead of
    // becoming normal.
    EXPECT_EQ(g.measures[1].cell(ZaveDrumRole::stick, 2, 3), ZaveArticulation::cross);
    std::vector<QString> extras;
    for (const auto& e : g.extraEvents)
        extras.push_back(e.id);
    // Extras keep the order of the timeline's events, so none is lost or moved.
    EXPECT_EQ(extras, (std::vector<QString>{"k2", "off", "c1", "pc", "fl", "bad", "long"}));
    // The whole event is kept as it was, including its id, position and reference.
    EXPECT_EQ(g.extraEvents[0], t.events[1]);

    // An unrecognised hit kept as an extra event blocks export.
    EXPECT_EQ(outcome([&] { g.exportPWA(std::nullopt); }).left(14), "PWA v1 cannot ");

    VTMusicalTimeline mixed = t;
    mixed.measures[1].meter = {3, 4, {3}};
    mixed.measures[1].subdivisionsPerPulse = {4, 4, 4};
    // With no events left, the differing meters are the one thing that can be refused.
    mixed.events.clear();
    EXPECT_EQ(outcome([&] { ZaveGroove::preserving(mixed, 100); }), "Save this setup before starting a new groove");
    VTMusicalTimeline many;
    // 33 measures with distinct ids and one shared meter, so only the count is over the limit of
    // 32.
    for (int i = 0; i < 33; ++i)
        many.measures.push_back({QString::number(i), {4, 4, {4}}, {4, 4, 4, 4}});
    EXPECT_EQ(outcome([&] { ZaveGroove::preserving(many, 100); }), "Save this setup before starting a new groove");
    VTMusicalTimeline broken = t;
    // The copy repeats the id k1. That is an error in the timeline itself and is not treated as a
    // second hit on an occupied cell, as k2 was.
    broken.events.push_back(broken.events[0]);
    EXPECT_EQ(outcome([&] { ZaveGroove::preserving(broken, 100); }), "Duplicate event identity");
    // 20 is below the lowest tempo of 30, and the text is the same one validate gives.
    EXPECT_EQ(outcome([&] { ZaveGroove::preserving(t, 20); }), "Unsupported groove range");
}

TEST(GroovePayload, PreservingUnusualMeterExportsButDoesNotReadBack) {
    VTMusicalTimeline t;
    // Grouping {2, 2} fills 4/4, so preserving and exportPWA both accept it. Only parse limits
    // which groupings it takes, so a groove can be exported and still be refused on the way back.
    t.measures = {{"a", {4, 4, {2, 2}}, {4, 4, 4, 4}}};
    const ZaveGroove g = ZaveGroove::preserving(t, 90);
    const QByteArray out = g.exportPWA(std::nullopt);
    EXPECT_EQ(outcome([&] { ZaveGroove::parse(out, kGrooveAsset); }), "Meter is not supported; original preserved");
}
