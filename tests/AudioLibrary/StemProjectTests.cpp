/*
 * Checks the rules for stem projects: which references, levels and spans validation accepts, how
 * loud a track plays, how long a project lasts and what survives a trip through JSON. The helpers
 * build a project and a generation that pass validation against the small library from items().
 * Validation rows change that valid start and name the exact outcome expected, and both tables
 * build a fresh object for each row, so no change carries over. The numbers tie the helpers
 * together: item 1 is the project's original and holds slice region 30, so changing an id in one
 * helper breaks cases that rely on another.
 */
#include "Fixtures.h"

#include <cmath>

using namespace fixtures;

namespace {

// By default a track plays 60 s of its audio from offset 0, which exactly fills items 1 and 3.
// Cases can therefore push a span past the end of the audio with a tiny change.
ZaveStemTrack track(int id, int audio, double start = 0, double end = 60) {
    return {uuid(id), uuid(audio), QStringLiteral("Track"), ZaveStemRole::other, start, end, 0, false, false, 0.8};
}

// Model, digest and revision come from the type's own constants, so provenance holds until a case
// alters one. The 30-minute case below implies 44'100 frames a second, which makes 2'646'000
// frames 60 s.
ZaveStemGeneration generation(int source) {
    return {uuid(source),
            ZaveStemGeneration::modelIdentifier,
            ZaveStemGeneration::expectedWeightsArchiveSHA256,
            ZaveStemGeneration::adapterRevisionID,
            2'646'000,
            at("2026-01-02T03:04:05Z")};
}

// Items: 1 (60 s, with slice region 30), 2 (uninspected), 3 (60 s).
std::vector<ZaveAudioItem> items() {
    auto one = item(1, 101);
    one.regions = {region(30, 1, 2)};
    return {one, item(2, 102, std::nullopt), item(3, 103)};
}

// The tracks play items 1 and 3, both inspected. Item 2 would be refused for a track, yet it is
// accepted as the original.
ZaveStemProject project() {
    ZaveStemProject p;
    p.id = uuid(50);
    p.title = QStringLiteral("Song · stems");
    p.originalID = uuid(1);
    p.tracks = {track(60, 1), track(61, 3)};
    return p;
}

} // namespace

TEST(ZaveStemProject, ValidationRules) {
    const char* refs = "Invalid audio project references";
    const char* mix = "Missing prepared stem or invalid mix";
    // This local name hides the fixture function region() for the rest of the test, lambdas
    // included, which is why the cases below call fixtures::region in full.
    const char* region = "Invalid audio region";
    const struct {
        const char* name;
        std::function<void(ZaveStemProject&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"base", [](auto&) {}, valid},
        {"16 tracks",
         [](auto& p) {
             // The ids run from 100 to 115, all distinct, and every track plays item 1: sharing
             // one recording between tracks is allowed.
             p.tracks.clear();
             for (int i = 0; i < 16; ++i)
                 p.tracks.push_back(track(100 + i, 1));
         },
         valid},
        {"17 tracks",
         [](auto& p) {
             // Too many tracks and duplicate track ids give the same message, so the ids must stay
             // distinct for this row to test the count alone.
             p.tracks.clear();
             for (int i = 0; i < 17; ++i)
                 p.tracks.push_back(track(100 + i, 1));
         },
         reason(refs)},
        {"master 0", [](auto& p) { p.masterLevel = 0; }, valid},
        {"master 1", [](auto& p) { p.masterLevel = 1; }, valid},
        {"master above 1", [](auto& p) { p.masterLevel = 1.0000001; }, reason(refs)},
        {"master negative", [](auto& p) { p.masterLevel = -0.1; }, reason(refs)},
        {"master NaN", [](auto& p) { p.masterLevel = std::nan(""); }, reason(refs)},
        {"duplicate track ids", [](auto& p) { p.tracks[1].id = p.tracks[0].id; }, reason(refs)},
        {"unknown original", [](auto& p) { p.originalID = uuid(999); }, reason(refs)},
        {"uninspected original is fine", [](auto& p) { p.originalID = uuid(2); }, valid},
        {"slice item without slice", [](auto& p) { p.sourceAudioID = uuid(1); },
         reason("Missing source slice identity")},
        {"slice in the original", [](auto& p) { p.sourceRegionID = uuid(30); }, valid},
        {"slice in a named item",
         [](auto& p) {
             // The original, item 3, does not hold region 30, but the named item 1 does. The row
             // passes only because a named slice item takes precedence over the original.
             p.sourceRegionID = uuid(30);
             p.sourceAudioID = uuid(1);
             p.originalID = uuid(3);
         },
         valid},
        {"slice not in its item",
         [](auto& p) {
             // The reverse of the row above: the original, item 1, does hold region 30, but naming
             // item 3 rules it out. There is no second lookup in the original.
             p.sourceRegionID = uuid(30);
             p.sourceAudioID = uuid(3);
         },
         reason("Missing source slice reference")},
        {"slice with no item at all",
         [](auto& p) {
             // With neither a named slice item nor an original, there is nowhere to look for
             // region 30, and it is reported like a slice missing from its item.
             p.sourceRegionID = uuid(30);
             p.originalID.reset();
         },
         reason("Missing source slice reference")},
        {"offset exactly 86400", [](auto& p) { p.tracks[0].offset = 86400; }, valid},
        {"offset 86400.5", [](auto& p) { p.tracks[0].offset = 86400.5; }, reason(mix)},
        {"offset negative", [](auto& p) { p.tracks[0].offset = -1; }, reason(mix)},
        {"level above 1", [](auto& p) { p.tracks[0].level = 1.5; }, reason(mix)},
        {"track item uninspected", [](auto& p) { p.tracks[0].audioID = uuid(2); }, reason(mix)},
        {"track item missing", [](auto& p) { p.tracks[0].audioID = uuid(999); }, reason(mix)},
        {"span just inside tolerance", [](auto& p) { p.tracks[0].sourceEnd = 60.0000005; }, valid},
        {"span past tolerance", [](auto& p) { p.tracks[0].sourceEnd = 60.00001; }, reason(region)},
        {"empty span", [](auto& p) { p.tracks[0].sourceEnd = p.tracks[0].sourceStart; }, reason(region)},
        {"tracks in order: first track's span before second's mix",
         [](auto& p) {
             // The first track has a bad span and the second a bad level. Getting the region
             // message shows that each track is checked in full before the next; a pass over all
             // levels first would report the mix.
             p.tracks[0].sourceStart = -1;
             p.tracks[1].level = 2;
         },
         reason(region)},
        {"playback region inside the project", [](auto& p) { p.region = fixtures::region(70, 10, 60); }, valid},
        {"playback region past the project",
         [](auto& p) {
             p.tracks[1].offset = 5; // the project lasts 65 s
             // The playback region is bound by the project's length, so 65.5 fails against 65.
             // Saved regions are not: a later row accepts one of 48 hours in this one-minute
             // project.
             p.region = fixtures::region(70, 10, 65.5);
         },
         reason(region)},
        {"128 saved regions",
         [](auto& p) {
             for (int i = 0; i < 128; ++i)
                 p.regions.push_back(fixtures::region(200 + i, 0, 1));
         },
         valid},
        {"129 saved regions",
         [](auto& p) {
             // Ids 200 to 328 are distinct, so the count is the only thing wrong; duplicates share
             // this message.
             for (int i = 0; i < 129; ++i)
                 p.regions.push_back(fixtures::region(200 + i, 0, 1));
         },
         reason("Too many or duplicate audio regions")},
        {"duplicate saved region ids",
         [](auto& p) { p.regions = {fixtures::region(200, 0, 1), fixtures::region(200, 1, 2)}; },
         reason("Too many or duplicate audio regions")},
        {"saved region at 48 hours in a one-minute project",
         [](auto& p) { p.regions = {fixtures::region(200, 0, 172800)}; }, valid},
        {"saved region past 48 hours", [](auto& p) { p.regions = {fixtures::region(200, 0, 172800.01)}; },
         reason(region)},
        {"generation checked first",
         [](auto& p) {
             // Two rules are broken at once, the frame count and the master level, so the message
             // tells which one is checked first.
             p.generation = generation(1);
             p.generation->frameCount = 0;
             p.masterLevel = 5;
         },
         reason("Invalid generated stem provenance")},
        {"valid generation", [](auto& p) { p.generation = generation(1); }, valid},
    };
    const auto library = items();
    for (const auto& c : cases) {
        auto p = project();
        c.change(p);
        // The message is compared as well as the failure, so a row that is refused by the wrong
        // rule does not pass.
        EXPECT_EQ(failure([&] { p.validate(library); }), c.message) << c.name;
    }
}

TEST(ZaveStemGeneration, Provenance) {
    const char* bad = "Invalid generated stem provenance";
    const struct {
        const char* name;
        std::function<void(ZaveStemGeneration&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"as staged", [](auto&) {}, valid},
        {"one frame", [](auto& g) { g.frameCount = 1; }, valid},
        {"30 minutes", [](auto& g) { g.frameCount = 79'380'000; }, valid},
        {"no frames", [](auto& g) { g.frameCount = 0; }, reason(bad)},
        {"one frame past 30 minutes", [](auto& g) { g.frameCount = 79'380'001; }, reason(bad)},
        {"model id in other case", [](auto& g) { g.modelID = QStringLiteral("Spleeter-4stems-v1.4.0"); }, reason(bad)},
        {"other revision", [](auto& g) { g.adapterRevision += QStringLiteral("2"); }, reason(bad)},
        {"digest in upper case", [](auto& g) { g.weightsArchiveSHA256 = g.weightsArchiveSHA256.toUpper(); },
         reason(bad)},
        {"unknown digest", [](auto& g) { g.weightsArchiveSHA256 = QString(64, QLatin1Char('0')); }, reason(bad)},
        {"source item missing", [](auto& g) { g.sourceAudioID = uuid(999); }, reason(bad)},
        {"source item uninspected is fine", [](auto& g) { g.sourceAudioID = uuid(2); }, valid},
    };
    const auto library = items();
    for (const auto& c : cases) {
        auto g = generation(1);
        c.change(g);
        EXPECT_EQ(failure([&] { g.validate(library); }), c.message) << c.name;
    }
    // Every digest this build knows is accepted, the current one among them.
    EXPECT_TRUE(ZaveStemGeneration::knownWeightsArchiveSHA256.contains(ZaveStemGeneration::expectedWeightsArchiveSHA256));
    for (const auto& digest : ZaveStemGeneration::knownWeightsArchiveSHA256) {
        // Only the digest changes, so a project made with any known weights archive still
        // validates, not just one made with the expected archive.
        auto g = generation(1);
        g.weightsArchiveSHA256 = digest;
        EXPECT_EQ(failure([&] { g.validate(library); }), valid) << digest.toStdString();
    }
}

TEST(ZaveStemProject, Gain) {
    auto p = project();
    p.tracks.push_back(track(62, 1));
    // The references are taken after the push_back, because growing the list can move its elements
    // and leave earlier references dangling.
    auto& a = p.tracks[0];
    auto& b = p.tracks[1];
    auto& c = p.tracks[2];
    a.level = 0.5;
    b.level = 0.7;
    c.level = 0.9;
    EXPECT_FLOAT_EQ(p.gain(a, std::nullopt), 0.5f);

    // One solo silences every track that is not soloed, while the soloed track keeps its own level
    // and is not raised.
    a.soloed = true;
    EXPECT_FLOAT_EQ(p.gain(a, std::nullopt), 0.5f);
    EXPECT_EQ(p.gain(b, std::nullopt), 0.0f);
    c.muted = true;
    c.soloed = true;
    EXPECT_EQ(p.gain(c, std::nullopt), 0.0f); // muted wins over solo

    // Auditioning B: A is silent although soloed, B sounds although another track is soloed.
    EXPECT_EQ(p.gain(a, b.id), 0.0f);
    EXPECT_FLOAT_EQ(p.gain(b, b.id), 0.7f);
    // Muting also wins over auditioning: C is soloed and is the track being auditioned, yet stays
    // silent.
    EXPECT_EQ(p.gain(c, c.id), 0.0f);
    // Without the audition B falls silent again, since A is still soloed.
    EXPECT_EQ(p.gain(b, std::nullopt), 0.0f);
    // The double level narrowed to a float.
    b.level = 0.1;
    EXPECT_EQ(p.gain(b, b.id), 0.1f);
}

TEST(ZaveStemProject, DurationAndSliceSource) {
    const auto library = items();
    auto p = project();
    // A track ends at its offset plus the length of its span, here 5 + (40 - 10) = 35, and the
    // project lasts until the latest end, not the sum.
    p.tracks[0] = track(60, 1, 10, 40);
    p.tracks[0].offset = 5; // plays to 35
    p.tracks[1] = track(61, 3, 0, 20);
    p.tracks[1].offset = 30; // plays to 50
    EXPECT_DOUBLE_EQ(p.duration(library), 50);
    p.tracks.clear();
    EXPECT_EQ(p.duration(library), 0);

    // In this mode the length comes from the original item, so the empty track list no longer
    // matters.
    p.mode = ZaveStemProject::Mode::original;
    EXPECT_DOUBLE_EQ(p.duration(library), 60);
    // An original that is uninspected, unknown or unset gives a length of 0 rather than an error.
    p.originalID = uuid(2); // uninspected
    EXPECT_EQ(p.duration(library), 0);
    p.originalID = uuid(999);
    EXPECT_EQ(p.duration(library), 0);
    p.originalID.reset();
    EXPECT_EQ(p.duration(library), 0);

    auto slice = project();
    // An original alone does not make a slice source; a source region must be set first.
    EXPECT_EQ(slice.sliceSourceAudioID(), std::nullopt);
    slice.sourceRegionID = uuid(30);
    EXPECT_EQ(slice.sliceSourceAudioID(), uuid(1));
    // The named item wins over the original. It is returned without checking that it holds region
    // 30, which is left to validate().
    slice.sourceAudioID = uuid(3);
    EXPECT_EQ(slice.sliceSourceAudioID(), uuid(3));
}

TEST(ZaveStemProject, SetOriginalReferenceKeepsTheSlice) {
    const auto library = items();
    auto p = project();
    // The slice is tied to item 1 only through the original here, since no slice item is named.
    // Replacing the original would lose that tie.
    p.sourceRegionID = uuid(30);
    p.region = region(70, 0, 10);
    ASSERT_EQ(failure([&] { p.validate(library); }), valid);

    p.setOriginalReference(uuid(3));
    EXPECT_EQ(p.originalID, uuid(3));
    // The old original has been written down as the slice item before being replaced. Otherwise
    // region 30 would be looked up in item 3 and validation would fail.
    EXPECT_EQ(p.sourceAudioID, uuid(1));
    EXPECT_EQ(p.sliceSourceAudioID(), uuid(1));
    // The playback region is dropped with the old original.
    EXPECT_EQ(p.region, std::nullopt);
    EXPECT_EQ(failure([&] { p.validate(library); }), valid);

    // A slice item already named stays; a project without a slice gains no slice item.
    p.setOriginalReference(std::nullopt);
    EXPECT_EQ(p.sourceAudioID, uuid(1));
    auto plain = project();
    plain.setOriginalReference(uuid(3));
    EXPECT_EQ(plain.sourceAudioID, std::nullopt);
}

TEST(ZaveStemProject, Json) {
    auto bare = project();
    // project() sets an original, so it has to be cleared for the check below that unset optional
    // fields are left out of the JSON, not written as null.
    bare.originalID.reset();
    const auto json = bare.toJson();
    for (const char* key : {"generation", "region", "removedAt", "sourceRegionID", "sourceAudioID", "originalID"})
        EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(roundTrip(bare), bare);

    auto full = project();
    full.mode = ZaveStemProject::Mode::original;
    full.region = region(70, 0, 10);
    full.regions = {region(71, 1, 2)};
    full.loop = true;
    full.removedAt = at("2026-02-02T00:00:00Z");
    full.sourceRegionID = uuid(30);
    full.sourceAudioID = uuid(1);
    full.generation = generation(1);
    EXPECT_EQ(roundTrip(full), full);

    // Each broken document starts from its own copy of the good one. An empty list of regions is
    // still written and must be there when read, unlike the optional fields.
    auto noRegions = json;
    noRegions.erase("regions");
    EXPECT_THROW(ZaveStemProject::fromJson(noRegions), common::DecodingError);

    auto badMode = json;
    // An unknown mode is an error; it does not fall back to a default.
    badMode["mode"] = "Stems";
    EXPECT_THROW(ZaveStemProject::fromJson(badMode), common::DecodingError);

    auto trackJson = track(1, 1).toJson();
    trackJson.erase("soloed");
    EXPECT_THROW(ZaveStemTrack::fromJson(trackJson), common::DecodingError);

    auto generationJson = generation(1).toJson();
    generationJson.erase("createdAt");
    EXPECT_THROW(ZaveStemGeneration::fromJson(generationJson), common::DecodingError);

    // Every role reads back from its raw text, in case order.
    QStringList raws;
    for (auto role : stemrole::allCases)
        raws << common::json::rawValue(role);
    EXPECT_EQ(raws, (QStringList{"vocals", "drums", "bass", "other", "custom"}));
}
