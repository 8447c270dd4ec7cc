/*
 * Checks portable kits from validation through JSON encoding and decoding to the handoff envelope,
 * and then the picker that chooses among the samples of a role. One valid sample kit is copied and
 * spoiled in one place at a time, and the resulting message shows which rule fired. Validation
 * happens on encoding and in read, whereas fromJson and wrapping a kit in a handoff only move
 * data. Tests that depend on the current time install a virtual clock for their own scope. The
 * picker tests use seeded generators, so their choices repeat from run to run.
 */
#include "BatterloCore/GrooveVariation.h"
#include "Common/Json.h"
#include "BatterloCore/Kit.h"

#include "Common/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace batterlo;
namespace json = common::json;

namespace {

// A valid kit chosen to exercise awkward cases: a slash in the name, a fractional time, binary
// audio bytes, a sample listed twice and a role with no samples. It has two assets, so positions 0
// and 1 are the valid references. Its text values contain no spaces, which the check for compact
// JSON relies on.
PortableKit sampleKit() {
    PortableKit kit;
    kit.name = "Wood/Tight";
    kit.createdAt = 1767225600123.25;
    // The explicit length keeps exactly these six bytes. Six bytes encode to eight base64
    // characters without padding.
    kit.assets = {{"Wood-Kick.wav", "audio/wav", QByteArray("RIFF\x01\x02", 6)},
                  {"Wood-Snare.wav", "audio/wav", QByteArray(300, '\xfe')}};
    kit.mapping = {{"kick", {0}}, {"snare", {1, 1}}, {"ride", {}}};
    KitShape shape;
    shape.tune = -3.5;
    shape.level = 1.25;
    kit.shapes = {{"snare", shape}, {"kick", KitShape{}}};
    return kit;
}

// Returns an empty string when the kit is valid, so a table row with no message means that
// validation must pass. Exceptions of another type are not caught and fail the test.
QString validationMessage(const PortableKit& kit) {
    try {
        kit.validate();
    } catch (const KitError& e) {
        EXPECT_EQ(e.kind(), KitError::Kind::invalid);
        return e.message();
    }
    return {};
}

// Works like validationMessage for any call, but does not check the error kind. A decoding error
// passes straight through, so an empty result means the call finished without throwing.
template <class F>
QString kitErrorOf(F&& f) {
    try {
        f();
    } catch (const KitError& e) {
        return e.message();
    }
    return {};
}

// Installs a virtual clock for the lifetime of the object. The member is built before the
// constructor body runs and destroyed after the destructor body, so the installed pointer does not
// outlive the clock.
class ClockScope {
public:
    ClockScope() { common::Clock::install(&clock); }
    ~ClockScope() { common::Clock::install(nullptr); }
    common::VirtualClock clock;
};

} // namespace

TEST(PortableKit, Defaults) {
    ClockScope scope;
    const PortableKit kit;
    EXPECT_EQ(kit.format, "zto-drum-kit-v3");
    EXPECT_EQ(kit.version, 3);
    EXPECT_TRUE(kit.portable);
    EXPECT_EQ(kit.name, "My Kit");
    EXPECT_EQ(kit.sourceFormat, "zto-drum-kit-v1");
    EXPECT_EQ(kit.variationMode, "no-immediate-repeat");
    EXPECT_EQ(kit.source, "files");
    EXPECT_EQ(kit.shapeEngine, "zto-kit-shape-v1");
    // The creation time comes from the installed clock, in milliseconds since 1970. Without the
    // scope this value would change from run to run.
    EXPECT_EQ(kit.createdAt, 1767225600000.0);
    EXPECT_TRUE(kit.mapping.empty() && kit.shapes.empty() && kit.assets.empty());
    // A kit with no samples, mapping or shapes is still valid.
    EXPECT_NO_THROW(kit.validate());
    // Length and level are neutral at 1 and the other five settings at 0.
    EXPECT_EQ(KitShape{}, (KitShape{1, 0, 1, 0, 0, 0, 0}));
}

TEST(PortableKit, ValidationRulesInOrder) {
    const QString format = "This beta reads portable Zto v3 kits.";
    const QString engine = "Unsupported kit shaping engine.";
    const QString mode = "Unsupported sample variation mode.";
    const QString reference = "The kit has an invalid role or sample reference.";
    const QString shapes = "Invalid Shape Kit settings.";
    const QString empty = "An audio asset is empty.";
    struct Case {
        const char* what;
        std::function<void(PortableKit&)> spoil;
        QString message;
    };
    // Rules are checked in the order of the messages above, and the first broken one is reported.
    // Rows that break several rules at once pin that order. Mapping keys must be exact role names
    // even when their list is empty, while shape keys may be any text as long as the settings are
    // in range.
    const std::vector<Case> cases{
        {"valid", [](PortableKit&) {}, {}},
        {"version 2", [](PortableKit& k) { k.version = 2; }, format},
        {"not portable", [](PortableKit& k) { k.portable = false; }, format},
        {"v1 format", [](PortableKit& k) { k.format = "zto-drum-kit-v1"; }, format},
        {"format first", [](PortableKit& k) { k.format = "x"; k.shapeEngine = "y"; k.assets[0].data.clear(); }, format},
        {"engine", [](PortableKit& k) { k.shapeEngine = "zto-kit-shape-v2"; }, engine},
        {"engine before mode", [](PortableKit& k) { k.shapeEngine = "x"; k.variationMode = "random"; }, engine},
        {"mode", [](PortableKit& k) { k.variationMode = "No-Immediate-Repeat"; }, mode},
        {"role in other case", [](PortableKit& k) { k.mapping["HatClosed"] = {0}; }, reference},
        {"unknown role with empty list", [](PortableKit& k) { k.mapping["bell"] = {}; }, reference},
        {"position equal to count", [](PortableKit& k) { k.mapping["kick"] = {0, 2}; }, reference},
        {"negative position", [](PortableKit& k) { k.mapping["clap"] = {-1}; }, reference},
        {"reference before shapes", [](PortableKit& k) { k.mapping["kick"] = {5}; k.shapes["kick"].tune = 99; }, reference},
        {"shape keyed by no role", [](PortableKit& k) { k.shapes["anything at all"] = KitShape{}; }, {}},
        {"bad shape", [](PortableKit& k) { k.shapes["whatever"].drive = 1.01; }, shapes},
        {"shape before empty asset", [](PortableKit& k) { k.shapes["kick"].level = -0.1; k.assets[1].data.clear(); }, shapes},
        {"unreferenced empty asset", [](PortableKit& k) { k.assets.push_back({"x.wav", "audio/wav", {}}); }, empty},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh valid kit, so damage from one row cannot hide the result of
        // the next.
        PortableKit kit = sampleKit();
        c.spoil(kit);
        EXPECT_EQ(validationMessage(kit), c.message) << c.what;
        const PortableKit before = kit;
        // Encoding runs the same validation and reports the same message. The comparison after it
        // shows that encoding leaves the kit unchanged, whether it succeeds or throws.
        EXPECT_EQ(kitErrorOf([&] { (void)kit.encoded(); }), c.message) << c.what;
        EXPECT_EQ(kit, before);
    }
}

TEST(PortableKit, ShapeBounds) {
    const double nan = std::nan("");
    struct Case {
        // A pointer to a member lets one loop test each setting by name, without a separate block
        // per field.
        double KitShape::*field;
        std::vector<double> pass, fail;
    };
    // Both ends of each range are allowed. Length stops at 0.001, so zero is rejected there,
    // although zero is valid for the other settings. NaN fails for each field.
    const Case cases[] = {
        {&KitShape::length, {0.001, 1}, {0.0009, 1.0001, 0, nan}},
        {&KitShape::tune, {-24, 24}, {24.5, -24.01, nan}},
        {&KitShape::level, {0, 1.5}, {1.51, -0.1, nan}},
        {&KitShape::drive, {0, 1}, {1.01, -0.01, nan}},
        {&KitShape::tone, {-1, 1}, {1.1, -1.1, nan}},
        {&KitShape::filter, {-1, 1}, {1.1, -1.1, nan}},
        {&KitShape::reverb, {0, 1}, {1.01, -0.01, nan}},
    };
    for (const auto& c : cases) {
        for (double x : c.pass) {
            KitShape s;
            s.*c.field = x;
            EXPECT_TRUE(s.isInRange()) << x;
        }
        for (double x : c.fail) {
            PortableKit kit;
            // The other settings keep their defaults, so the message can only come from the field
            // under test.
            kit.shapes["kick"].*c.field = x;
            EXPECT_EQ(validationMessage(kit), "Invalid Shape Kit settings.") << x;
        }
    }
}

TEST(PortableKit, EncodedForm) {
    const PortableKit kit = sampleKit();
    const QByteArray bytes = kit.encoded();
    // Keys are written in alphabetical order, so assets comes first and version last. Files with
    // equal content therefore have equal bytes.
    EXPECT_TRUE(bytes.startsWith("{\"assets\":[{\"data\":\"")) << bytes.left(40).constData();
    EXPECT_TRUE(bytes.endsWith("\"version\":3}"));
    EXPECT_FALSE(bytes.contains(' ') || bytes.contains('\n'));
    // The slash is written as a backslash followed by a slash, which JSON allows and parsers read
    // back as a plain slash.
    EXPECT_TRUE(bytes.contains("\"name\":\"Wood\\/Tight\""));
    // This is the untouched kick shape. Whole numbers are written without a decimal point, so 1.0
    // becomes 1.
    EXPECT_TRUE(bytes.contains("{\"drive\":0,\"filter\":0,\"length\":1,\"level\":1,\"reverb\":0,\"tone\":0,\"tune\":0}"));
    EXPECT_TRUE(bytes.contains("\"level\":1.25"));
    EXPECT_TRUE(bytes.contains("\"tune\":-3.5"));
    EXPECT_TRUE(bytes.contains("\"createdAt\":1767225600123.25"));
    EXPECT_TRUE(bytes.contains("\"mapping\":{\"kick\":[0],\"ride\":[],\"snare\":[1,1]}"));
    EXPECT_TRUE(bytes.contains("\"data\":\"UklGRgEC\""));
    EXPECT_EQ(PortableKit::fromJson(json::parse(bytes)), kit);
    EXPECT_EQ(PortableKit::read(bytes), kit);

    PortableKit whole = kit;
    whole.createdAt = 1767225600000;
    // The trailing comma proves that the number ends there, with no fraction or exponent.
    EXPECT_TRUE(whole.encoded().contains("\"createdAt\":1767225600000,"));

    PortableKit bad = kit;
    // JSON has no form for NaN, so encoding must throw instead of writing something that cannot be
    // read back.
    bad.createdAt = std::nan("");
    EXPECT_THROW((void)bad.encoded(), common::UserFacingError);
}

TEST(PortableKit, DecodingRequiresEveryKey) {
    const json::Value good = json::parse(sampleKit().encoded());
    EXPECT_NO_THROW(PortableKit::fromJson(good));
    json::Value extra = good;
    // Unknown keys are ignored at the top level and inside an asset.
    extra["comment"] = "ignored";
    extra["assets"][0]["extra"] = 1;
    EXPECT_NO_THROW(PortableKit::fromJson(extra));
    // Keys with a default in the struct are still required, so a missing one is an error and is
    // not filled in silently.
    for (const char* key : {"format", "version", "portable", "name", "sourceFormat", "mapping", "variationMode",
                            "source", "createdAt", "shapeEngine", "shapes", "assets"}) {
        json::Value v = good;
        v.erase(key);
        EXPECT_THROW(PortableKit::fromJson(v), common::DecodingError) << key;
    }
    struct Case {
        const char* what;
        std::function<void(json::Value&)> spoil;
    };
    // Decoding is strict about nested data too. Base64 must have no line breaks and must be
    // padded, so the seven-character text fails. Values are not converted between types: 1 is not
    // accepted as true, nor "3" as 3.
    const std::vector<Case> cases{
        {"shape key", [](json::Value& v) { v["shapes"]["kick"].erase("reverb"); }},
        {"asset type", [](json::Value& v) { v["assets"][0].erase("type"); }},
        {"base64 with line break", [](json::Value& v) { v["assets"][0]["data"] = "UklG\nRgEC"; }},
        {"base64 unpadded", [](json::Value& v) { v["assets"][0]["data"] = "UklGRgE"; }},
        {"mapping of strings", [](json::Value& v) { v["mapping"]["kick"] = json::Value::array({"0"}); }},
        {"mapping not an object", [](json::Value& v) { v["mapping"] = json::Value::array(); }},
        {"number as portable", [](json::Value& v) { v["portable"] = 1; }},
        {"string version", [](json::Value& v) { v["version"] = "3"; }},
    };
    for (const auto& c : cases) {
        json::Value v = good;
        c.spoil(v);
        EXPECT_THROW(PortableKit::fromJson(v), common::DecodingError) << c.what;
    }
}

TEST(KitHandoff, MadeFromAKit) {
    ClockScope scope;
    // One millisecond before the next second: the handoff date drops the fraction and does not
    // round up to 00:00:01.
    scope.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600999, Qt::UTC));
    PortableKit kit = sampleKit();
    kit.version = 7; // wrapping never validates
    const KitHandoff h(kit);
    EXPECT_EQ(h.contract, "zto-zave-handoff-v1");
    EXPECT_EQ(h.kind, "drum-kit");
    EXPECT_EQ(h.sourceZave, "batterlo");
    EXPECT_EQ(h.targetZave, "any");
    EXPECT_EQ(h.createdAt, "2026-01-01T00:00:00Z");
    EXPECT_EQ(h.resource.format, "zto-drum-kit-v3");
    EXPECT_EQ(h.resource.data, kit);
    EXPECT_EQ(KitHandoff::fromJson(h.toJson()), h);
    EXPECT_TRUE(h.toJson()["resource"]["data"].is_object());
    // The bad version survives wrapping and the round trip through fromJson, and is caught only
    // when read validates the kit.
    EXPECT_EQ(kitErrorOf([&] { PortableKit::read(json::writeBytes(h.toJson())); }), "This beta reads portable Zto v3 kits.");
}

TEST(KitHandoff, Reading) {
    const PortableKit kit = sampleKit();
    const json::Value envelope = KitHandoff(kit).toJson();
    // The same read call accepts a bare kit or an envelope around one, and returns just the kit in
    // both cases.
    EXPECT_EQ(PortableKit::read(json::writeBytes(envelope)), kit);
    EXPECT_EQ(PortableKit::read(json::writeBytes(envelope, {.escapeSlashes = true})), kit);

    struct Case {
        const char* what;
        std::function<void(json::Value&)> change;
        QString message; // empty: reads
    };
    const QString unsupported = "Unsupported zave handoff.";
    // Target, source and date may hold any text, but contract and kind must match. A resource
    // format that differs from the format of the kit inside is an envelope error. When both say v1
    // the envelope is accepted, and the kit's own format rule rejects it instead.
    const std::vector<Case> cases{
        {"other target", [](json::Value& v) { v["targetZave"] = "tuner"; }, {}},
        {"empty source", [](json::Value& v) { v["sourceZave"] = ""; }, {}},
        {"odd date", [](json::Value& v) { v["createdAt"] = "yesterday"; }, {}},
        {"contract v2", [](json::Value& v) { v["contract"] = "zto-zave-handoff-v2"; }, unsupported},
        {"kind", [](json::Value& v) { v["kind"] = "groove"; }, unsupported},
        {"resource format", [](json::Value& v) { v["resource"]["format"] = "zto-drum-kit-v1"; }, unsupported},
        {"both v1",
         [](json::Value& v) {
             v["resource"]["format"] = "zto-drum-kit-v1";
             v["resource"]["data"]["format"] = "zto-drum-kit-v1";
         },
         "This beta reads portable Zto v3 kits."},
        {"invalid kit inside", [](json::Value& v) { v["resource"]["data"]["mapping"]["kick"] = {9}; },
         "The kit has an invalid role or sample reference."},
    };
    for (const auto& c : cases) {
        json::Value v = envelope;
        c.change(v);
        // An expected message that is empty means that reading succeeds, since a decoding error
        // would escape the helper.
        EXPECT_EQ(kitErrorOf([&] { PortableKit::read(json::writeBytes(v)); }), c.message) << c.what;
    }
}

TEST(KitHandoff, UndecodableBytesReportTheBareKitError) {
    json::Value v = KitHandoff(sampleKit()).toJson();
    // The envelope can no longer be decoded because the kit inside lacks a key, so the bytes are
    // tried as a bare kit. An envelope has no format key at its top level, and that is the error
    // the caller sees.
    v["resource"]["data"].erase("assets");
    try {
        PortableKit::read(json::writeBytes(v));
        FAIL() << "read succeeded";
    } catch (const KitError&) {
        FAIL() << "reported as a kit error";
    } catch (const common::DecodingError& e) {
        EXPECT_NE(e.message().indexOf("format"), -1) << e.what();
    }
    // Empty input, text that is not JSON, and JSON of the wrong shape all give a decoding error,
    // not a kit error.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not json"), QByteArray("[]"), QByteArray("{}")})
        EXPECT_THROW(PortableKit::read(bytes), common::DecodingError) << bytes.constData();
}

TEST(VariantPicker, NoImmediateRepeat) {
    PortableKit kit;
    kit.mapping = {{"snare", {2, 5}}, {"kick", {4}}, {"clap", {1, 1, 3}}, {"ride", {}}, {"crash", {0, 1, 2}}};
    VariantPicker picker{GrooveVariation::Generator(3)};

    const auto first = picker.next(DrumRole::snare, kit);
    ASSERT_TRUE(first == 2 || first == 5);
    auto last = *first;
    // With two samples, ruling out the last one leaves a single choice, so the picks must
    // alternate: 2, 5, 2 and so on, or the reverse.
    for (int i = 0; i < 10; ++i) {
        const auto next = picker.next(DrumRole::snare, kit);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, last);
        last = *next;
    }
    // A role with a single sample plays it each time, even when the caller asks to avoid that very
    // sample.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picker.next(DrumRole::kick, kit, 4), 4);
    // Choosing for other roles leaves the snare's memory alone.
    const auto clap = picker.next(DrumRole::clap, kit);
    EXPECT_TRUE(clap == 1 || clap == 3);
    // Sample 1 is listed twice for clap. Repeats are ruled out by sample number and not by place
    // in the list, so after a 1 only 3 can follow.
    EXPECT_NE(picker.next(DrumRole::clap, kit), clap);
    EXPECT_NE(picker.next(DrumRole::snare, kit), last);

    // An empty list and a role absent from the mapping both give no choice, not an error.
    EXPECT_FALSE(picker.next(DrumRole::ride, kit));
    EXPECT_FALSE(picker.next(DrumRole::cowbell, kit));
}

TEST(VariantPicker, NothingLeftKeepsTheMemory) {
    PortableKit kit;
    kit.mapping = {{"snare", {2, 5}}};
    VariantPicker picker{GrooveVariation::Generator(1)};
    auto chosen = picker.next(DrumRole::snare, kit, 2); // only 5 is left
    EXPECT_EQ(chosen, 5);
    // The caller rules out 2 and the memory rules out 5, so nothing remains. Unlike a role with
    // one sample, a longer list gives no result here.
    EXPECT_FALSE(picker.next(DrumRole::snare, kit, 2));
    EXPECT_EQ(picker.next(DrumRole::snare, kit), 2); // 5 is still remembered
}

TEST(VariantPicker, ChoosesEvenlyAmongTheRest) {
    PortableKit kit;
    kit.mapping = {{"crash", {0, 1, 2}}};
    int zeros = 0, twos = 0;
    // After a 1 the next pick must be 0 or 2 with equal chance, about 1000 each. A picker that
    // drew from all three and moved a repeated 1 on to 2 would give only about 667 zeros and fall
    // below the limit of 850.
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        VariantPicker picker{GrooveVariation::Generator(seed * 7919)};
        picker.next(DrumRole::crash, kit, std::nullopt);
        // Force 1 to be remembered, then look at the next choice.
        while (picker.next(DrumRole::crash, kit) != 1) {
        }
        const auto next = picker.next(DrumRole::crash, kit);
        zeros += next == 0;
        twos += next == 2;
        EXPECT_NE(next, 1);
    }
    EXPECT_EQ(zeros + twos, 2000);
    EXPECT_GT(zeros, 850);
    EXPECT_GT(twos, 850);

    VariantPicker system; // the system's random source
    // Without a seed the choice cannot be predicted, so only its presence is checked.
    EXPECT_TRUE(system.next(DrumRole::crash, kit).has_value());
}
