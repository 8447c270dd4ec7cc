/*
 * Checks the session core, mixer, source reference and drum lane types through their public
 * functions. The larger tests are tables: each row holds complete input plus the exact string
 * `outcome` must give, "ok" for accepted input or the error text for refused input. Some rows
 * carry several faults at once, so the string also pins which check runs first. Shared values such
 * as `transport`, `drums` and `original` are copied before being altered, which keeps rows
 * independent. The rest cover default values, equality, raw enumeration text and the JSON form.
 */
#include "Veltrane/Model/DrumLane.h"
#include "Common/Json.h"
#include "Veltrane/Model/VTSessionCore.h"
#include "Veltrane/Model/ZaveFixture.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using sessiontest::outcome;

// Sets identity and kind only; level, tone, flags and source keep the defaults of the type. The
// "original and its stem" row relies on those defaults leaving a layer enabled.
VTAudioLayer layer(const QString& id, VTLayerKind kind) {
    VTAudioLayer l;
    l.id = id;
    l.kind = kind;
    return l;
}

// Only the revision can vary, so `source()` and `source("r2")` differ in exactly one field.
VTSourceReference source(const QString& revision = "r1") { return {"ns", "song", revision, "asset", "audio/wav"}; }

} // namespace

// Pins what `make` accepts and, through rows with two or more faults, the order of its checks.
// Timeline comes before everything else, position before tempo, and loop before mixer.
TEST(VTSessionCore, CheckedInitialiserOrder) {
    const auto& t = ZaveFixture::timeline();
    const VTMeasureSelection selection{"measure-1", std::nullopt, true};
    const VTTransportState transport{false, 92, {"measure-1", 0}, VTMeasureLoop{"measure-1", "measure-3"}};
    const auto mixer = VTMixer::defaultMixer();
    const double inf = std::numeric_limits<double>::infinity();

    // Both helpers copy `transport` and change one field, so any error comes from that field
    // alone. The rows using `withTempo` show that a tempo must be finite and above zero: 0.5 and
    // 1000 pass, while 0, -5, NaN and infinity do not.
    auto withTempo = [&](double bpm) { auto tr = transport; tr.tempoBPM = bpm; return tr; };
    // The position stays in measure-1, whose valid ticks run from 0 to 3839; 3840 is already
    // outside.
    auto atTick = [&](qint64 tick) { auto tr = transport; tr.position.tick = tick; return tr; };
    auto badMixer = mixer;
    // Just one layer is out of range, since levels run from 0 to 1.
    badMixer.layers[0].level = 2;
    auto reversed = transport;
    // Both ends name measures that the accepted loop also uses, so the order of the ends is the
    // sole fault.
    reversed.loop = VTMeasureLoop{"measure-3", "measure-1"};
    auto badTimeline = t;
    badTimeline.measures[0].meter.denominator = 3;

    // Holds all four arguments of `make` by value, so a row can combine faults from different
    // arguments. With "nope", tempo 0, a bad mixer and a bad timeline together, "Unsupported
    // denominator" must win.
    struct Case {
        const char* name;
        VTMeasureSelection selection;
        VTTransportState transport;
        VTMixer mixer;
        VTMusicalTimeline timeline;
        const char* expected;
    } cases[] = {
        {"fixture", selection, transport, mixer, t, "ok"},
        {"missing selected measure", {"nope", std::nullopt, true}, transport, mixer, t, "unknown:nope"},
        {"tempo 0", selection, withTempo(0), mixer, t, "Invalid tempo"},
        {"negative tempo", selection, withTempo(-5), mixer, t, "Invalid tempo"},
        {"NaN tempo", selection, withTempo(std::nan("")), mixer, t, "Invalid tempo"},
        {"infinite tempo", selection, withTempo(inf), mixer, t, "Invalid tempo"},
        {"tempo 0.5", selection, withTempo(0.5), mixer, t, "ok"},
        {"tempo 1000", selection, withTempo(1000), mixer, t, "ok"},
        {"tick = length", selection, atTick(3840), mixer, t, "Position outside measure"},
        {"last tick", selection, atTick(3839), mixer, t, "ok"},
        {"reversed loop", selection, reversed, mixer, t, "Reversed loop"},
        {"empty mixer", selection, transport, VTMixer{}, t, "ok"},
        {"bad mixer", selection, transport, badMixer, t, "Invalid level"},
        // A bad timeline is reported before anything else.
        {"bad timeline first", {"nope", std::nullopt, true}, withTempo(0), badMixer, badTimeline, "Unsupported denominator"},
        // A bad position before a bad tempo, a bad loop before a bad mixer.
        {"position before tempo", selection, [&] { auto tr = atTick(9999); tr.tempoBPM = 0; return tr; }(), mixer, t, "Position outside measure"},
        {"loop before mixer", selection, reversed, badMixer, t, "Reversed loop"},
        // A sounding position naming a missing measure is kept unchecked.
        {"sounding elsewhere", {"measure-1", VTMusicalPosition{"ghost", 5}, false}, transport, mixer, t, "ok"},
    };
    // `EXPECT_EQ` does not stop the loop, so one run reports each failing row by its name.
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { VTSessionCore::make(c.selection, c.transport, c.mixer, c.timeline); }),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(VTSessionCore, FreshCoreHasFixedDefaults) {
    const auto core = ZaveFixture::core();
    EXPECT_EQ(core.destination, VTDestination::practice);
    EXPECT_FALSE(core.activeTool.has_value());
    EXPECT_EQ(core.selection, (VTMeasureSelection{"measure-1", std::nullopt, true}));
    EXPECT_FALSE(core.transport.isRunning);
    EXPECT_EQ(core.transport.tempoBPM, 92);
    EXPECT_EQ(core.transport.position, (VTMusicalPosition{"measure-1", 0}));
    EXPECT_EQ(core.transport.loop, (VTMeasureLoop{"measure-1", "measure-3"}));
    EXPECT_EQ(core.mixer, VTMixer::defaultMixer());
    // Comparing with a default-constructed state would still pass if the defaults changed; the
    // literal checks that follow pin octave, placement and closed state.
    EXPECT_EQ(core.keyboard, VTKeyboardState{});
    EXPECT_EQ(core.keyboard.octave, 4);
    EXPECT_EQ(core.keyboard.placement, VTKeyboardPlacement::harmony);
    EXPECT_FALSE(core.keyboard.isOpen);
    EXPECT_FALSE(core.microphoneActive);
}

// Equality reaches into the nested keyboard and transport values, so a single held note is enough
// to make two cores differ.
TEST(VTSessionCore, Equality) {
    auto a = ZaveFixture::core();
    auto b = a;
    b.keyboard.heldNotes.insert(60);
    EXPECT_NE(a, b);
    a.keyboard.chordTonePitchClasses = {7, 0, 4};
    // Resets `b`, dropping the held note, so that the pitch classes alone decide the next
    // comparison.
    b = a;
    b.keyboard.chordTonePitchClasses.clear();
    // Refills the set as 4, 7, 0 where `a` was given 7, 0, 4; the cores must still be equal,
    // whatever the insertion order.
    for (int pc : {4, 7, 0})
        b.keyboard.chordTonePitchClasses.insert(pc);
    EXPECT_EQ(a, b);
    b.transport.tempoBPM = std::nan("");
    a.transport.tempoBPM = std::nan("");
    EXPECT_NE(a, b); // NaN tempo is unequal to itself
}

// Raw text cannot be derived from enumerator names: `myMusic` maps to "My Music", `record` to
// "record". Lookup is case-sensitive and gives an empty optional for unknown text.
TEST(VTSessionCore, EnumerationRawValues) {
    EXPECT_EQ(common::json::rawValue(VTDestination::myMusic), "My Music");
    EXPECT_EQ(common::json::fromRawValue<VTDestination>("Rhythm"), VTDestination::rhythm);
    EXPECT_FALSE(common::json::fromRawValue<VTDestination>("rhythm").has_value());
    EXPECT_EQ(common::json::rawValue(VTGlobalTool::record), "record");
    EXPECT_EQ(common::json::rawValue(VTKeyboardPlacement::toolDock), "toolDock");
}

// Duplicate identities are looked for across the whole mixer before other checks: a level of 5 in
// the first layer still loses to a repeated "X" after it. Likewise two empty ids count as
// duplicates, while a single one counts as missing.
TEST(VTMixer, ValidationRulesInOrder) {
    auto mixerOf = [](std::vector<VTAudioLayer> layers) { return VTMixer{std::move(layers)}; };
    // Takes the layer by value and returns the edited copy, leaving `drums`, `original` and `stem`
    // intact for later rows.
    auto with = [](VTAudioLayer l, auto edit) { edit(l); return l; };
    const auto drums = layer("Drums", VTLayerKind::drums);
    auto original = layer("Song", VTLayerKind::originalAudio);
    original.original = source();
    auto stem = layer("Stems", VTLayerKind::stem);
    // Same source as `original`, which makes the two clash when both are enabled. The last rows
    // each lift one condition: a layer switched off, another revision, or two originals in place
    // of an original and a stem. "Song 2" is needed there because a repeated id would be refused
    // first.
    stem.original = source();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();

    struct Case {
        const char* name;
        VTMixer mixer;
        const char* expected;
    } cases[] = {
        {"empty", {}, "ok"},
        {"defaults", VTMixer::defaultMixer(), "ok"},
        {"duplicate ids", mixerOf({drums, drums}), "Duplicate channel identity"},
        {"two empty ids", mixerOf({layer("", VTLayerKind::drums), layer("", VTLayerKind::click)}), "Duplicate channel identity"},
        {"duplicate beats earlier bad level", mixerOf({with(drums, [](auto& l) { l.level = 5; }), layer("X", VTLayerKind::click), layer("X", VTLayerKind::click)}), "Duplicate channel identity"},
        {"empty id", mixerOf({layer("", VTLayerKind::drums)}), "Missing channel identity"},
        {"level 0", mixerOf({with(drums, [](auto& l) { l.level = 0; })}), "ok"},
        {"level 1", mixerOf({with(drums, [](auto& l) { l.level = 1; })}), "ok"},
        {"level -0.01", mixerOf({with(drums, [](auto& l) { l.level = -0.01; })}), "Invalid level"},
        {"level 1.01", mixerOf({with(drums, [](auto& l) { l.level = 1.01; })}), "Invalid level"},
        {"level NaN", mixerOf({with(drums, [&](auto& l) { l.level = nan; })}), "Invalid level"},
        {"level inf", mixerOf({with(drums, [&](auto& l) { l.level = inf; })}), "Invalid level"},
        {"tone 1.01", mixerOf({with(drums, [](auto& l) { l.tone = 1.01; })}), "Invalid tone"},
        {"tone NaN", mixerOf({with(drums, [&](auto& l) { l.tone = nan; })}), "Invalid tone"},
        {"level before tone", mixerOf({with(drums, [](auto& l) { l.tone = 2; l.level = 2; })}), "Invalid level"},
        {"stem without source", mixerOf({layer("S", VTLayerKind::stem)}), "Missing source"},
        {"original without source", mixerOf({layer("O", VTLayerKind::originalAudio)}), "Missing source"},
        {"incomplete source", mixerOf({with(original, [](auto& l) { l.original->mediaType.clear(); })}), "Incomplete original source identity"},
        {"drums ignore bad source", mixerOf({with(drums, [](auto& l) { l.original = VTSourceReference{}; })}), "ok"},
        {"original and its stem", mixerOf({original, stem}), "Choose original reference or its stem mix"},
        {"original off", mixerOf({with(original, [](auto& l) { l.enabled = false; }), stem}), "ok"},
        {"stem off", mixerOf({original, with(stem, [](auto& l) { l.enabled = false; })}), "ok"},
        {"other revision", mixerOf({original, with(stem, [](auto& l) { l.original = source("r2"); })}), "ok"},
        {"two originals", mixerOf({original, with(original, [](auto& l) { l.id = "Song 2"; })}), "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { c.mixer.validate(); }), QString::fromUtf8(c.expected)) << c.name;
}

TEST(VTMixer, DefaultLayers) {
    const auto m = VTMixer::defaultMixer();
    const char* ids[] = {"Drums", "Click", "Drone", "Progression", "Strum", "Keyboard"};
    const bool enabled[] = {true, true, false, true, false, true};
    // Must be an assertion that ends the test, since the loop indexes six layers.
    ASSERT_EQ(m.layers.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m.layers[i].id, ids[i]);
        EXPECT_EQ(m.layers[i].enabled, enabled[i]);
        // Exact comparison of doubles, with no tolerance.
        EXPECT_EQ(m.layers[i].level, 0.7);
        EXPECT_EQ(m.layers[i].tone, 0.5);
        EXPECT_FALSE(m.layers[i].muted || m.layers[i].soloed || m.layers[i].original);
    }
}

TEST(VTMixer, JsonForm) {
    auto stem = layer("Stems", VTLayerKind::stem);
    stem.original = source();
    const VTMixer m{{layer("Drums", VTLayerKind::drums), stem}};
    const auto json = m.toJson();
    EXPECT_FALSE(json["layers"][0].contains("original"));
    EXPECT_EQ(json["layers"][1]["original"]["namespace"], "ns");
    EXPECT_EQ(json["layers"][1]["kind"], "stem");
    // Goes through written text and back, so the writer and parser are covered as well as the
    // field mapping.
    EXPECT_EQ(VTMixer::fromJson(common::json::parse(common::json::write(json))), m);

    // Each damaged document starts from a fresh copy of the good one, so a single fault must cause
    // the throw.
    auto noKind = json;
    noKind["layers"][0].erase("kind");
    EXPECT_THROW(VTMixer::fromJson(noKind), common::DecodingError);
    auto unknownKind = json;
    unknownKind["layers"][0]["kind"] = "bass";
    EXPECT_THROW(VTMixer::fromJson(unknownKind), common::DecodingError);
    auto partialSource = json;
    // A source key that is absent fails while decoding; one that is present but empty is reported
    // by `validate` instead.
    partialSource["layers"][1]["original"].erase("mediaType");
    EXPECT_THROW(VTMixer::fromJson(partialSource), common::DecodingError);
    auto numberFlag = json;
    // A number is not taken as a flag, not even 0 for false.
    numberFlag["layers"][0]["muted"] = 0;
    EXPECT_THROW(VTMixer::fromJson(numberFlag), common::DecodingError);
}

TEST(VTSourceReference, HashAndEquality) {
    // Two equal entries must collapse into one, which needs equal references to hash alike as well
    // as compare equal.
    QSet<VTSourceReference> set{source(), source(), source("r2")};
    EXPECT_EQ(set.size(), 2);
}

TEST(DrumLane, RawValuesAndTitles) {
    // Entry i of both arrays describes `allCases[i]`, so a new or moved lane needs the same change
    // in each.
    const char* raws[] = {"Kick", "Snare", "Hat", "Perc", "Floor", "Stick"};
    const char* titles[] = {"Kick", "Snare", "Hat", "Rack tom", "Floor tom", "Stick"};
    for (size_t i = 0; i < drumlanes::allCases.size(); ++i) {
        EXPECT_EQ(drumlanes::rawValue(drumlanes::allCases[i]), raws[i]);
        EXPECT_EQ(drumlanes::title(drumlanes::allCases[i]), titles[i]);
        EXPECT_EQ(drumlanes::fromRawValue(raws[i]), drumlanes::allCases[i]);
    }
    // The `rack` lane has raw text "Perc" and title "Rack tom"; neither its enumerator name nor
    // other casing is accepted as raw text.
    EXPECT_EQ(drumlanes::fromRawValue("Perc"), DrumLane::rack);
    EXPECT_FALSE(drumlanes::fromRawValue("Rack").has_value());
    EXPECT_FALSE(drumlanes::fromRawValue("kick").has_value());
}
