/*
 * Takes small drum-kit files built as JSON through inspection, which yields a ZaveDrumKit record,
 * and through ZaveKitPayload::parse, which also yields decoded samples, shapes and a variation
 * mode. Inspection has two ways to object: a problem that leaves the kit describable is written
 * into the record's issue, while a file whose structure cannot be read is refused with an
 * exception. Parsing is stricter and turns such an issue into a refusal. Most tests start from the
 * sound kit of kitFile() and change one thing, so the outcome can be put down to that change.
 */
#include "DrumsTestSupport.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Veltrane/Drums/ZaveDrumKit.h"
#include "Veltrane/Drums/ZaveKitPayload.h"

#include <gtest/gtest.h>

namespace cj = common::json;
using namespace drumstest;

namespace {

// A fixed id for the original asset, so that records from separate inspections differ in their own
// id alone.
const QUuid kAsset = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));

// The explicit length 12 is needed because the literal holds NUL bytes and would otherwise end at
// the first one. The result is 12 + extra bytes long: 20 by default, 32 for wav(20), 16 for
// wav(4).
QByteArray wav(int extra = 8) { return QByteArray("RIFF\x10\0\0\0WAVE", 12) + QByteArray(extra, '\0'); }

std::string b64(const QByteArray& bytes) { return common::base64::encode(bytes).toStdString(); }

cj::Value asset(const QByteArray& bytes, const char* name = "kick.wav") {
    return {{"name", name}, {"type", "audio/wav"}, {"data", b64(bytes)}};
}

// A sound version-3 kit: two kick variants and a snare.
cj::Value kitFile() {
    // The mapping uses both accepted spellings, a list of asset indices for the kick and a bare
    // index for the snare. The indices count from 0 into assets.
    return {{"format", "zto-drum-kit-v3"},
            {"version", 3},
            {"shapeEngine", "zto-kit-shape-v1"},
            {"name", "Garage"},
            {"portable", true},
            {"assets", cj::Value::array({asset(wav()), asset(wav(20), "kick2.wav"), asset(wav(4), "snare.wav")})},
            {"mapping", {{"kick", {0, 1}}, {"snare", 2}}},
            {"shapes", {{"kick", {{"tune", -2}}}}}};
}

// Wraps a kit for handoff between apps. The kit sits under resource.data with its own format field
// intact, so it can be compared with the bare file.
cj::Value envelope(const cj::Value& kit) {
    return {{"contract", "zto-zave-handoff-v1"}, {"kind", "drum-kit"},       {"sourceZave", "batterlo"},
            {"targetZave", "any"},               {"createdAt", "2026-01-01T00:00:00Z"},
            {"resource", {{"format", "zto-drum-kit-v3"}, {"data", kit}}}};
}

// Goes through written bytes, so the JSON reader takes part in each test.
ZaveDrumKit inspect(const cj::Value& v) { return ZaveDrumKit::inspect(cj::writeBytes(v), kAsset); }

// Folds the three outcomes into one text the tables can compare: "none" for a clean record, the
// issue itself, or "refused: " and the message when inspection throws.
QString issueOf(const cj::Value& v) {
    try {
        return inspect(v).issue.value_or(QStringLiteral("none"));
    } catch (const common::UserFacingError& e) {
        return QStringLiteral("refused: ") + e.message();
    }
}

} // namespace

TEST(ZaveDrumKit, StatusText) {
    ZaveDrumKit kit;
    EXPECT_EQ(kit.status(), "Available to prepare");
    kit.preparedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    kit.removedAt = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
    // A removal date, even a later one, does not alter the text. An issue set below outranks the
    // preparation date.
    EXPECT_EQ(kit.status(), "Prepared locally");
    kit.issue = "Kit version 4 is unavailable";
    EXPECT_EQ(kit.status(), "Kit version 4 is unavailable");
    EXPECT_EQ(ZaveDrumKit::roles(),
              (std::array<QString, 9>{"kick", "snare", "cross", "hatClosed", "hatOpen", "ride", "crash", "rack", "floor"}));
}

TEST(ZaveDrumKit, StoredForm) {
    ZaveDrumKit kit;
    kit.id = QUuid::createUuid();
    kit.originalAssetID = kAsset;
    kit.name = "Garage";
    kit.format = "zto-drum-kit-v3";
    kit.samples = {{"kick.wav", "audio/wav", 20}, {"Sample 2", "audio/aiff", 0}};
    kit.mapping = {{"kick", {0, 1}}, {"snare", {1}}};

    // With no optional field set, the stored object must leave those keys out altogether rather
    // than write them as null.
    const cj::Value bare = kit.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, _] : bare.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "id", "mapping", "name", "originalAssetID", "samples"}));
    // Written to text and parsed again, so the comparison covers the serialised form and not just
    // the in-memory value.
    EXPECT_EQ(ZaveDrumKit::fromJson(cj::parse(cj::write(bare))), kit);

    kit.variationMode = "round-robin";
    kit.issue = "Sample 2 has no valid embedded audio";
    kit.removedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    kit.preparedAt = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    kit.sourceSlice = ZaveKitSlice{QUuid::createUuid(), QUuid::createUuid(), 1.5, 2.25, "snare"};
    const cj::Value full = kit.toJson();
    // Dates are stored as UTC text in whole seconds: 1600000000 seconds after the epoch is
    // 2020-09-13T12:26:40Z.
    EXPECT_TRUE(full["preparedAt"] == "2020-09-13T12:26:40Z");
    EXPECT_EQ(ZaveDrumKit::fromJson(full), kit);

    // All six keys of the bare form are required; dropping one throws instead of filling in a
    // default.
    for (const char* key : {"samples", "mapping", "id", "originalAssetID", "name", "format"}) {
        cj::Value missing = bare;
        missing.erase(key);
        EXPECT_THROW(ZaveDrumKit::fromJson(missing), common::DecodingError) << key;
    }
    // The slice may be absent as a whole, but once present it must be complete.
    cj::Value badSlice = full;
    badSlice["sourceSlice"].erase("role");
    EXPECT_THROW(ZaveDrumKit::fromJson(badSlice), common::DecodingError);
}

TEST(KitInspection, SoundKitRecord) {
    const ZaveDrumKit kit = inspect(kitFile());
    EXPECT_EQ(kit.issue, std::nullopt);
    EXPECT_EQ(kit.status(), "Available to prepare");
    EXPECT_EQ(kit.originalAssetID, kAsset);
    EXPECT_EQ(kit.name, "Garage");
    EXPECT_EQ(kit.format, "zto-drum-kit-v3");
    // The sizes are those of the decoded audio, not of its base64 text: 12 + 8, 12 + 20 and 12 + 4
    // bytes.
    EXPECT_EQ(kit.samples, (std::vector<ZaveDrumKit::Sample>{
                               {"kick.wav", "audio/wav", 20}, {"kick2.wav", "audio/wav", 32}, {"snare.wav", "audio/wav", 16}}));
    // The snare's bare index 2 is stored as the list {2}, so users of the record meet one form.
    EXPECT_EQ(kit.mapping, (std::map<QString, std::vector<qint64>>{{"kick", {0, 1}}, {"snare", {2}}}));
    EXPECT_EQ(kit.variationMode, std::nullopt);
    EXPECT_FALSE(kit.removedAt || kit.preparedAt || kit.sourceSlice);
    // Each inspection makes a new record id, which is why the comparison with the wrapped kit
    // copies the id first.
    EXPECT_NE(inspect(kitFile()).id, kit.id);

    // Names and types default; the envelope gives the same record.
    cj::Value plain = kitFile();
    plain.erase("name");
    // With neither name nor type, the third asset is named from its position counted from 1,
    // "Sample 3", and its type becomes audio/wav.
    plain["assets"][2] = {{"data", b64(wav())}};
    plain["variationMode"] = "random";
    const ZaveDrumKit defaults = inspect(plain);
    EXPECT_EQ(defaults.name, "Drum kit");
    EXPECT_EQ(defaults.samples[2], (ZaveDrumKit::Sample{"Sample 3", "audio/wav", 20}));
    EXPECT_EQ(defaults.variationMode, "random");
    ZaveDrumKit wrapped = inspect(envelope(kitFile()));
    wrapped.id = kit.id;
    EXPECT_EQ(wrapped, kit);
}

TEST(KitInspection, IssuesSortedAndJoined) {
    struct Case {
        const char* name;
        std::function<void(cj::Value&)> change;
        const char* issue;
    };
    // The number in the format text decides the version. "v03" reads as 3, so it agrees with the
    // version field 3 and needs a shape engine, though versions 2 and 4 may omit one. A number too
    // large to hold reads as 0, and an absent version field counts as no disagreement. With three
    // assets, usable mapping indices are 0 to 2; booleans and fractions are not indices. A "caff"
    // signature is recognised from 4 bytes, whereas the WAV one cut to 11 bytes is not.
    const Case cases[] = {
        {"version 4 alone", [](cj::Value& k) { k["format"] = "zto-drum-kit-v4"; k["version"] = 4; k.erase("shapeEngine"); },
         "Kit version 4 is unavailable"},
        {"version 4 with foreign engine",
         [](cj::Value& k) { k["format"] = "zto-drum-kit-v4"; k["version"] = 4; k["shapeEngine"] = "other"; },
         "Kit version 4 is unavailable; Unsupported kit shape engine"},
        {"leading zeros need an engine", [](cj::Value& k) { k["format"] = "zto-drum-kit-v03"; k.erase("shapeEngine"); },
         "Unsupported kit shape engine"},
        {"huge version", [](cj::Value& k) { k["format"] = "zto-drum-kit-v99999999999999999999"; k.erase("version"); k.erase("shapeEngine"); },
         "Kit version 0 is unavailable"},
        {"v2 without engine", [](cj::Value& k) { k["format"] = "zto-drum-kit-v2"; k["version"] = 2; k.erase("shapeEngine"); }, "none"},
        {"v2 foreign engine", [](cj::Value& k) { k["format"] = "zto-drum-kit-v2"; k["version"] = 2; k["shapeEngine"] = "x"; },
         "Unsupported kit shape engine"},
        {"v3 engine not a string", [](cj::Value& k) { k["shapeEngine"] = 1; }, "Unsupported kit shape engine"},
        {"version 3.0 agrees", [](cj::Value& k) { k["version"] = 3.0; }, "none"},
        {"version text", [](cj::Value& k) { k["version"] = "3"; }, "Kit version fields disagree"},
        {"version true", [](cj::Value& k) { k["version"] = true; }, "Kit version fields disagree"},
        {"version 2", [](cj::Value& k) { k["version"] = 2; }, "Kit version fields disagree"},
        {"single index", [](cj::Value& k) { k["mapping"]["ride"] = 1; }, "none"},
        {"empty list", [](cj::Value& k) { k["mapping"]["ride"] = cj::Value::array(); }, "Unsupported mapping: ride"},
        {"fraction", [](cj::Value& k) { k["mapping"]["ride"] = {0.5}; }, "Unsupported mapping: ride"},
        {"negative", [](cj::Value& k) { k["mapping"]["ride"] = {-1}; }, "Unsupported mapping: ride"},
        {"index = count", [](cj::Value& k) { k["mapping"]["ride"] = 3; }, "Unsupported mapping: ride"},
        {"boolean", [](cj::Value& k) { k["mapping"]["ride"] = {true}; }, "Unsupported mapping: ride"},
        {"clap", [](cj::Value& k) { k["mapping"]["clap"] = 0; }, "Unsupported mapping: clap"},
        {"nothing mapped", [](cj::Value& k) { k["mapping"] = {{"clap", 0}}; },
         "Kit has no mapped embedded samples; Unsupported mapping: clap"},
        {"no assets", [](cj::Value& k) { k["assets"] = cj::Value::array(); k["mapping"] = cj::Value::object(); },
         "Kit has no mapped embedded samples"},
        {"whitespace in base64", [](cj::Value& k) { k["assets"][1]["data"] = b64(wav()).insert(8, "\n"); },
         "Sample 2 has no valid embedded audio"},
        {"empty data", [](cj::Value& k) { k["assets"][1]["data"] = ""; }, "Sample 2 has no valid embedded audio"},
        {"data missing", [](cj::Value& k) { k["assets"][1].erase("data"); }, "Sample 2 has no valid embedded audio"},
        {"short RIFF", [](cj::Value& k) { k["assets"][0]["data"] = b64(QByteArray("RIFF\0\0\0\0WAV", 11)); }, "Sample 1 needs an unsupported decoder"},
        {"short caff", [](cj::Value& k) { k["assets"][0]["data"] = b64("caff"); }, "none"},
        {"aiff", [](cj::Value& k) { k["assets"][0]["data"] = b64(QByteArray("FORM\0\0\0\0AIFC", 12)); }, "none"},
        {"mp3", [](cj::Value& k) { k["assets"][0]["data"] = b64("ID3\x04 some mp3 frames"); }, "Sample 1 needs an unsupported decoder"},
        {"sample 10 sorts before sample 2", [](cj::Value& k) {
             // Eight more assets make 11, so indices 1 and 9 are the samples reported as 2 and 10.
             // Issues are sorted as text, and "1" comes before "2", which puts sample 10 first.
             for (int i = 0; i < 8; ++i) k["assets"].push_back(asset(wav()));
             k["assets"][1]["data"] = 5;
             k["assets"][9]["data"] = 5;
         }, "Sample 10 has no valid embedded audio; Sample 2 has no valid embedded audio"},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh kit, so no change carries over into the next one.
        cj::Value k = kitFile();
        c.change(k);
        EXPECT_EQ(issueOf(k), QString::fromUtf8(c.issue)) << c.name;
    }
    // An issue-carrying record keeps only the usable mapping entries.
    cj::Value k = kitFile();
    k["mapping"]["clap"] = 0;
    EXPECT_EQ(inspect(k).mapping.count("clap"), 0u);
    // The bad entry is dropped from the mapping but still named in the status, so the user can
    // learn what was left out.
    EXPECT_EQ(inspect(k).status(), "Unsupported mapping: clap");
}

TEST(KitInspection, EnvelopeChecks) {
    struct Case {
        const char* name;
        std::function<void(cj::Value&)> change;
        const char* issue;
    };
    // Source and target are compared without regard to case, and a missing field or a number in
    // the target passes. A foreign name in either is an issue on a readable kit. A wrong kind,
    // contract or resource shape means the kit cannot be reached as expected, so the file is
    // refused.
    const Case cases[] = {
        {"mixed-case source and target", [](cj::Value& e) { e["sourceZave"] = "BatTerLo"; e["targetZave"] = "ANY"; }, "none"},
        {"target Veltrane", [](cj::Value& e) { e["targetZave"] = "Veltrane"; }, "none"},
        {"numeric target", [](cj::Value& e) { e["targetZave"] = 7; }, "none"},
        {"missing source and target", [](cj::Value& e) { e.erase("sourceZave"); e.erase("targetZave"); }, "none"},
        {"other target", [](cj::Value& e) { e["targetZave"] = "other-app"; }, "Unsupported target zave"},
        {"other source", [](cj::Value& e) { e["sourceZave"] = "x"; e["targetZave"] = "y"; },
         "Unsupported source zave; Unsupported target zave"},
        {"kind", [](cj::Value& e) { e["kind"] = "groove"; }, "refused: Unsupported handoff envelope; original preserved"},
        {"contract", [](cj::Value& e) { e["contract"] = "zto-zave-handoff-v2"; }, "refused: Unsupported handoff envelope; original preserved"},
        {"resource", [](cj::Value& e) { e["resource"] = "x"; }, "refused: Unsupported handoff envelope; original preserved"},
        {"data", [](cj::Value& e) { e["resource"]["data"] = cj::Value::array(); }, "refused: Unsupported handoff envelope; original preserved"},
    };
    for (const auto& c : cases) {
        cj::Value e = envelope(kitFile());
        c.change(e);
        EXPECT_EQ(issueOf(e), QString::fromUtf8(c.issue)) << c.name;
    }
}

TEST(KitInspection, Refusals) {
    struct Case {
        std::function<cj::Value()> make;
        const char* reason;
    };
    // The format must match to its last character: a missing "v", a missing number and a trailing
    // newline are each refused. One asset that is not an object refuses the whole kit, unlike an
    // asset object with bad data, which is just an issue.
    const Case cases[] = {
        {[] { return cj::Value::array({kitFile()}); }, "Expected a drum-kit JSON object"},
        {[] { auto k = kitFile(); k["format"] = "zto-drum-kit-3"; return k; }, "Unsupported drum-kit format; original preserved"},
        {[] { auto k = kitFile(); k["format"] = "zto-drum-kit-v"; return k; }, "Unsupported drum-kit format; original preserved"},
        {[] { auto k = kitFile(); k["format"] = "zto-drum-kit-v3\n"; return k; }, "Unsupported drum-kit format; original preserved"},
        {[] { auto k = kitFile(); k.erase("format"); return k; }, "Unsupported drum-kit format; original preserved"},
        {[] { auto k = kitFile(); k.erase("assets"); return k; }, "Missing kit assets or mapping"},
        {[] { auto k = kitFile(); k["assets"].push_back("x"); return k; }, "Missing kit assets or mapping"},
        {[] { auto k = kitFile(); k["mapping"] = cj::Value::array(); return k; }, "Missing kit assets or mapping"},
        // Refusals discard issues gathered before them.
        {[] { auto k = kitFile(); k["format"] = "zto-drum-kit-v9"; k.erase("mapping"); return k; }, "Missing kit assets or mapping"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(issueOf(c.make()), QString("refused: ") + QString::fromUtf8(c.reason)) << c.reason;

    EXPECT_THROW(ZaveDrumKit::inspect(QByteArray(), kAsset), common::DecodingError);
    // One byte more than 32 MiB, 33554432 + 1, gets the same message as a file whose top level is
    // not an object.
    EXPECT_EQ(outcome([] { ZaveDrumKit::inspect(QByteArray(33554433, ' '), kAsset); }), "Expected a drum-kit JSON object");

    // 256 assets pass, 257 are refused.
    cj::Value many = kitFile();
    many["assets"] = cj::Value::array();
    // Four-byte assets keep the file small, so it is the number of assets that is tested and not a
    // size limit. The mapping of the sound kit still points at indices 0 to 2, which exist here.
    for (int i = 0; i < 256; ++i)
        many["assets"].push_back(asset(QByteArray("caff")));
    EXPECT_EQ(issueOf(many), "none");
    many["assets"].push_back(asset(QByteArray("caff")));
    EXPECT_EQ(issueOf(many), "refused: Missing kit assets or mapping");
}

TEST(KitInspection, DecodedAudioLimit) {
    // The running total may reach the limit but not pass it; the refusal comes before the next
    // asset is looked at (the third one here is not even base64).
    cj::Value k = kitFile();
    // Each sample is 12 + 38 = 50 bytes, so the two together meet the limit of 100 passed below
    // exactly.
    k["assets"] = cj::Value::array({asset(wav(38)), asset(wav(38))}); // 50 + 50 bytes
    k["mapping"] = {{"kick", 0}};
    // Captures k by reference, so each later call inspects the kit as edited up to that point.
    auto run = [&] {
        try {
            return ZaveDrumKit::inspect(cj::writeBytes(k), kAsset, 100).issue.value_or("none");
        } catch (const ZaveGrooveError& e) {
            return QStringLiteral("refused: ") + e.message();
        }
    };
    EXPECT_EQ(run(), "none");
    // Now 50 + 51 = 101 bytes, one over the limit.
    k["assets"][1] = asset(wav(39));
    k["assets"].push_back({{"data", "not base64"}});
    EXPECT_EQ(run(), "refused: Decoded kit exceeds the local safety limit");
    // Invalid samples count nothing towards the total.
    k["assets"][1] = {{"data", 5}};
    // The second sample no longer adds its 51 bytes, so the total stays at 50. Inspection
    // therefore goes on to the third asset and reports both as issues instead of refusing the kit.
    EXPECT_EQ(run(), "Sample 2 has no valid embedded audio; Sample 3 has no valid embedded audio");

    // At the real limit the 32 MiB file cap is met first: base64 of 24 MiB is already 32 MiB.
    EXPECT_EQ((kitfiles::maximumDecodedBytes + 2) / 3 * 4, qint64(kitfiles::maximumFileBytes));
}

TEST(KitPayload, ReadsSamplesShapesAndVariation) {
    const QByteArray file = cj::writeBytes(kitFile());
    const ZaveKitPayload p = ZaveKitPayload::parse(file, kAsset);
    EXPECT_EQ(p.kit.name, "Garage");
    EXPECT_EQ(p.kit.issue, std::nullopt);
    // Samples are the decoded bytes in asset order, so the indices in the kit's mapping apply to
    // this vector directly.
    EXPECT_EQ(p.samples, (std::vector<QByteArray>{wav(), wav(20), wav(4)}));
    // The file names no mode, and the payload fills in this default. The inspected record leaves
    // its variationMode empty in the same case.
    EXPECT_EQ(p.variation, "no-immediate-repeat");
    ASSERT_EQ(p.shapes.size(), 1u);
    // The file gives just tune; the rest come from the defaults, which are 1 for length and level
    // and 0 for the others.
    EXPECT_EQ(p.shapes.at("kick"), (ZaveKitShape{1, -2, 1, 0, 0, 0, 0}));

    ZaveKitPayload wrapped = ZaveKitPayload::parse(cj::writeBytes(envelope(kitFile())), kAsset);
    // The two parses made different record ids; with those made equal, the envelope must leave no
    // other trace in the payload.
    wrapped.kit.id = p.kit.id;
    EXPECT_EQ(wrapped, p);

    for (const char* mode : {"round-robin", "random", "first"}) {
        cj::Value k = kitFile();
        k["variationMode"] = mode;
        EXPECT_EQ(ZaveKitPayload::parse(cj::writeBytes(k), kAsset).variation, mode);
    }
    cj::Value noShapes = kitFile();
    noShapes.erase("shapes");
    EXPECT_TRUE(ZaveKitPayload::parse(cj::writeBytes(noShapes), kAsset).shapes.empty());
    noShapes["shapes"] = cj::Value::object();
    noShapes["shapes"]["nobody"] = {{"level", 0.5}}; // a shape for an unmapped role is kept
    EXPECT_EQ(ZaveKitPayload::parse(cj::writeBytes(noShapes), kAsset).shapes.count("nobody"), 1u);
}

TEST(KitPayload, Refusals) {
    struct Case {
        std::function<void(cj::Value&)> change;
        const char* reason;
    };
    // A kit of version 4 yields a record with an issue on inspection but is refused here, since
    // its samples are about to be used. Mode names are case-sensitive. In the shape with "pan",
    // tune 24 and length 0.05 are both allowed limits, so the unknown field alone causes the
    // refusal. A null value is not read as a missing one.
    const Case cases[] = {
        {[](cj::Value& k) { k["format"] = "zto-drum-kit-v4"; k["version"] = 4; }, "Kit version 4 is unavailable"},
        {[](cj::Value& k) { k["variationMode"] = 1; }, "Invalid kit variation or shape fields; original retained"},
        {[](cj::Value& k) { k["shapes"] = cj::Value::array(); }, "Invalid kit variation or shape fields; original retained"},
        {[](cj::Value& k) { k["variationMode"] = "Random"; }, "Unsupported kit variation mode; original retained"},
        {[](cj::Value& k) { k["shapes"]["snare"] = 1; }, "Invalid kit shape"},
        {[](cj::Value& k) { k["shapes"]["snare"] = {{"tune", 24}, {"length", 0.05}, {"pan", 0}}; },
         "An imported kit shape uses unsupported fields; original retained"},
        {[](cj::Value& k) { k["shapes"]["snare"] = {{"tune", 24.5}}; }, "Unsupported kit shape value: tune"},
        {[](cj::Value& k) { k["shapes"]["snare"] = {{"level", true}}; }, "Unsupported kit shape value: level"},
        {[](cj::Value& k) { k["shapes"]["snare"] = {{"length", 0.04}}; }, "Unsupported kit shape value: length"},
        {[](cj::Value& k) { k["shapes"]["snare"] = {{"reverb", nullptr}}; }, "Unsupported kit shape value: reverb"},
    };
    for (const auto& c : cases) {
        cj::Value k = kitFile();
        c.change(k);
        // One bad shape refuses the whole payload, even when the other roles are sound.
        EXPECT_EQ(outcome([&] { ZaveKitPayload::parse(cj::writeBytes(k), kAsset); }), QString::fromUtf8(c.reason)) << c.reason;
    }
    EXPECT_THROW(ZaveKitPayload::parse("not json", kAsset), common::DecodingError);
}

TEST(KitShape, RangesAndDefaults) {
    // Both given values sit on a limit, the highest tune and the lowest length, and must be
    // accepted as they are. Fields not given keep their defaults.
    const ZaveKitShape partial = ZaveKitShape::parse({{"tune", 24}, {"length", 0.05}});
    EXPECT_EQ(partial, (ZaveKitShape{0.05, 24, 1, 0, 0, 0, 0}));
    // An empty object is a valid shape and equals a default-made one.
    EXPECT_EQ(ZaveKitShape::parse(cj::Value::object()), ZaveKitShape{});
    // Takes the other ends of the ranges, such as length 1 and tune -24. Level may go up to 1.5,
    // above the limit of 1 that length has.
    const ZaveKitShape bounds = ZaveKitShape::parse(
        {{"length", 1}, {"tune", -24}, {"level", 1.5}, {"drive", 1}, {"tone", -1}, {"filter", 1}, {"reverb", 0}});
    EXPECT_EQ(bounds, (ZaveKitShape{1, -24, 1.5, 1, -1, 1, 0}));
    // These three start at 0, so a value just below is refused, and the message names the field at
    // fault.
    for (const char* key : {"level", "drive", "reverb"})
        EXPECT_EQ(outcome([&] { ZaveKitShape::parse({{key, -0.01}}); }),
                  QString("Unsupported kit shape value: ") + key);
    EXPECT_EQ(outcome([] { ZaveKitShape::parse({{"tone", 1.01}}); }), "Unsupported kit shape value: tone");
    // Text holding a number is not converted, even when its value would be in range.
    EXPECT_EQ(outcome([] { ZaveKitShape::parse({{"filter", "0"}}); }), "Unsupported kit shape value: filter");
}

TEST(KitPayload, SamplesComeFromTheInspectedObject) {
    // A bare kit that also carries a "resource" object: inspection checks the top-level kit,
    // so its samples are the top-level ones, never the unchecked inner object's.
    cj::Value inner = kitFile();
    // The inner kit differs in two visible ways, one unreadable sample and the mode "first", so
    // taking either from the wrong object would fail a check below.
    inner["assets"] = cj::Value::array({asset(QByteArray("not audio at all, unchecked"))});
    inner["variationMode"] = "first";
    cj::Value bare = kitFile();
    bare["resource"] = {{"data", inner}};
    // The outer object carries the kit's own format and no contract or kind, so the "resource" key
    // by itself must not make it count as an envelope.
    const ZaveKitPayload p = ZaveKitPayload::parse(cj::writeBytes(bare), kAsset);
    EXPECT_EQ(p.samples, (std::vector<QByteArray>{wav(), wav(20), wav(4)}));
    EXPECT_EQ(p.variation, "no-immediate-repeat");
}
