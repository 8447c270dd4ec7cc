/*
 * Checks how a generated stem group is built, validated, merged into an audio library and carried
 * through JSON. The small builders make one source, four stem files and the document's file list,
 * and the tests start from the group that staged() makes of them. Validation cases break a good
 * group and compare the message, so they fix the order of the rules as well as the rules
 * themselves. Merge cases pass the group and the document's files to applying(), which returns a
 * new library. The stem order vocals, drums, bass, other is shared by files, items and tracks, and
 * the tests index into it directly.
 */
#include "Veltrane/Stems/ZaveGeneratedStemGroup.h"

#include "Common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace cj = common::json;

namespace {

using testsupport::at;
using testsupport::failure;
using testsupport::reason;
using testsupport::uuid;
using testsupport::valid;

// At the stems' 44,100 Hz this is 441,000 / 44,100 = 10.0, the sourceEnd that StagedValues expects
// of a track.
constexpr qint64 kFrames = 441'000; // 10 s

// The defaults describe a valid stem file: kind audio and extension "caf" in lower case. The size,
// 3,528,000 bytes, equals kFrames × 2 channels × 4 bytes.
ZaveAsset asset(int id, ZaveAssetKind kind = ZaveAssetKind::audio, const char* extension = "caf") {
    return {uuid(id), kind, QStringLiteral("stem.caf"), QString::fromUtf8(extension), 3'528'000,
            at("2026-01-01T00:00:00Z")};
}

// The source runs at 48 kHz while the stems run at 44.1 kHz. 480,000 / 48,000 is also 10 s, so the
// two differ in frame count but not in duration.
ZaveAudioItem source() {
    ZaveAudioItem s;
    s.id = uuid(1);
    s.assetID = uuid(101);
    s.title = QStringLiteral("Song");
    s.info = ZaveAudioInfo{48000, 480'000, 2};
    return s;
}

// Position decides the stem: 201 becomes vocals, 202 drums, 203 bass and 204 other.
std::vector<ZaveAsset> stemAssets() { return {asset(201), asset(202), asset(203), asset(204)}; }

ZaveGeneratedStemGroup group() {
    return ZaveGeneratedStemGroup::staged(source(), stemAssets(), kFrames, at("2026-01-02T03:04:05Z"));
}

// The document's assets: the source's original and the four stems.
std::vector<ZaveAsset> documentAssets() {
    // The original goes in front and the "other" stem stays last. The failure tests rely on this
    // when they erase the first entry or pop the last one.
    auto list = stemAssets();
    list.insert(list.begin(), asset(101, ZaveAssetKind::recording, "caf"));
    return list;
}

} // namespace

// Pins down what staged() derives from its inputs: titles, stem format, track names and roles, the
// links from track to item to file, and the default levels.
TEST(ZaveGeneratedStemGroup, StagedValues) {
    const auto g = group();
    EXPECT_EQ(failure([&] { g.validate(); }), valid);
    ASSERT_EQ(g.items.size(), 4u);
    // Item titles take the stem's name in lower case, while the track names checked below are
    // capitalised.
    EXPECT_EQ(g.items[1].title, QString::fromUtf8("Song · drums"));
    EXPECT_EQ(g.items[3].assetID, uuid(204));
    // The stem's facts come from the separation, 44,100 Hz and the given frame count, not from the
    // 48 kHz source.
    EXPECT_EQ(g.items[0].info, (ZaveAudioInfo{44100, kFrames, 2}));
    EXPECT_TRUE(g.items[0].note.isEmpty());
    EXPECT_TRUE(g.items[0].regions.empty());
    EXPECT_EQ(g.project.title, QString::fromUtf8("Song · stems"));
    EXPECT_EQ(g.project.originalID, uuid(1));
    QStringList names;
    for (const auto& t : g.project.tracks)
        names << t.name;
    EXPECT_EQ(names, (QStringList{"Vocals", "Drums", "Bass", "Other"}));
    EXPECT_EQ(g.project.tracks[2].role, ZaveStemRole::bass);
    // Tracks refer to the stem items by item id, and the items in turn refer to files by assetID,
    // so a track never names a file itself.
    EXPECT_EQ(g.project.tracks[2].audioID, g.items[2].id);
    EXPECT_DOUBLE_EQ(g.project.tracks[2].sourceEnd, 10.0);
    EXPECT_DOUBLE_EQ(g.project.tracks[2].level, 0.8);
    EXPECT_DOUBLE_EQ(g.project.masterLevel, 0.8);
    ASSERT_TRUE(g.project.generation.has_value());
    EXPECT_EQ(g.project.generation->weightsArchiveSHA256, ZaveStemGeneration::expectedWeightsArchiveSHA256);
    EXPECT_EQ(g.project.generation->frameCount, kFrames);
    EXPECT_EQ(g.project.generation->sourceAudioID, uuid(1));
}

// Each row changes a valid group and names the message validate() must give, or valid where the
// change is allowed. Where a change could break several rules, the expected message shows which is
// met first.
TEST(ZaveGeneratedStemGroup, ValidationRulesInOrder) {
    const char* groupReason = "Invalid generated stem group";
    const char* incomplete = "Incomplete generated stems";
    const struct {
        const char* name;
        std::function<void(ZaveGeneratedStemGroup&)> change;
        std::optional<QString> message;
    } cases[] = {
        {"three stems",
         [](auto& g) {
             // File, item and track go together, so the three lists still match each other and
             // only the count of four is broken.
             g.assets.pop_back();
             g.items.pop_back();
             g.project.tracks.pop_back();
         },
         reason(groupReason)},
        {"two assets share an id", [](auto& g) { g.assets[1].id = g.assets[0].id; }, reason(groupReason)},
        {"two items share an id", [](auto& g) { g.items[1].id = g.items[0].id; }, reason(groupReason)},
        {"project of another original", [](auto& g) { g.project.originalID = uuid(9); }, reason(groupReason)},
        {"project plays the original", [](auto& g) { g.project.mode = ZaveStemProject::Mode::original; },
         reason(groupReason)},
        {"project cut from a slice", [](auto& g) { g.project.sourceRegionID = uuid(9); }, reason(groupReason)},
        {"generation of another source", [](auto& g) { g.project.generation->sourceAudioID = uuid(9); },
         reason(groupReason)},
        {"no generation", [](auto& g) { g.project.generation.reset(); }, valid},
        {"stem reuses the source's id", [](auto& g) { g.items[2].id = uuid(1); }, reason(groupReason)},
        {"stem file reuses the source's file", [](auto& g) { g.assets[2].id = uuid(101); }, reason(groupReason)},
        {"first stem at 48 kHz", [](auto& g) { g.items[0].info->sampleRate = 48000; }, reason(groupReason)},
        {"first stem mono", [](auto& g) { g.items[0].info->channels = 1; }, reason(groupReason)},
        {"first stem uninspected", [](auto& g) { g.items[0].info.reset(); }, reason(groupReason)},
        {"generation of another length", [](auto& g) { g.project.generation->frameCount = kFrames + 1; },
         reason(groupReason)},
        {"extension CAF", [](auto& g) { g.assets[1].fileExtension = QStringLiteral("CAF"); },
         reason("Unsafe asset reference")},
        {"negative size", [](auto& g) { g.assets[3].byteCount = -1; }, reason("Unsafe asset reference")},
        {"extension wav", [](auto& g) { g.assets[1].fileExtension = QStringLiteral("wav"); }, reason(incomplete)},
        {"stem of kind recording", [](auto& g) { g.assets[1].kind = ZaveAssetKind::recording; }, reason(incomplete)},
        {"item of another file", [](auto& g) { g.items[1].assetID = uuid(999); }, reason(incomplete)},
        {"stem of another length", [](auto& g) { g.items[2].info->frameCount = kFrames - 1; }, reason(incomplete)},
        {"tracks drums, vocals, bass, other",
         [](auto& g) { std::swap(g.project.tracks[0].role, g.project.tracks[1].role); }, reason(incomplete)},
        {"track plays another item", [](auto& g) { std::swap(g.project.tracks[0].audioID, g.project.tracks[1].audioID); },
         reason(incomplete)},
        {"track trimmed", [](auto& g) { g.project.tracks[3].sourceEnd = 9.5; }, reason(incomplete)},
        {"track offset", [](auto& g) { g.project.tracks[3].offset = 1; }, reason(incomplete)},
        {"unsafe asset reported before an incomplete one",
         [](auto& g) {
             // A wav extension on its own gives the "incomplete" message. That message is expected
             // here too, so the first stem's trouble is what gets reported, whatever the second
             // stem's extension would lead to.
             g.assets[0].fileExtension = QStringLiteral("wav");
             g.assets[1].fileExtension = QStringLiteral("c.af");
         },
         reason(incomplete)},
        {"levels 0 and 1",
         [](auto& g) {
             // Both ends of the level range are allowed, and so is a muted track. The next row
             // shows that a master level of 2 is not.
             g.project.tracks[0].level = 0;
             g.project.tracks[1].level = 1;
             g.project.tracks[2].muted = true;
         },
         valid},
        {"project check passes through", [](auto& g) { g.project.masterLevel = 2; },
         reason("Invalid audio project references")},
        {"unknown model digest",
         [](auto& g) { g.project.generation->weightsArchiveSHA256 = QString(64, QLatin1Char('a')); },
         reason("Invalid generated stem provenance")},
    };
    for (const auto& c : cases) {
        // A new group for each row keeps one row's change from leaking into the next.
        auto g = group();
        c.change(g);
        EXPECT_EQ(failure([&] { g.validate(); }), c.message) << c.name;
    }
}

// The longest group is 79,380,000 frames, which at 44,100 Hz is 1,800 s or 30 minutes; one frame
// more is refused. Both groups are staged outside failure(), so the limit belongs to validate()
// and not to staged().
TEST(ZaveGeneratedStemGroup, LengthLimit) {
    const auto longest =
        ZaveGeneratedStemGroup::staged(source(), stemAssets(), 79'380'000, at("2026-01-02T03:04:05Z"));
    EXPECT_EQ(failure([&] { longest.validate(); }), valid);
    const auto tooLong =
        ZaveGeneratedStemGroup::staged(source(), stemAssets(), 79'380'001, at("2026-01-02T03:04:05Z"));
    EXPECT_EQ(failure([&] { tooLong.validate(); }), reason("Invalid generated stem group"));
}

// Merging the same group twice must leave the library as it was after the first time, without
// second copies of items or projects.
TEST(ZaveGeneratedStemGroup, MergeIsIdempotent) {
    const auto g = group();
    const auto assets = documentAssets();
    ZaveAudioLibrary empty;
    const auto once = g.applying(empty, assets);
    ASSERT_EQ(once.items.size(), 5u);
    EXPECT_EQ(once.items[0], g.source);
    // The stems follow the source in the group's own order.
    EXPECT_EQ(std::vector<ZaveAudioItem>(once.items.begin() + 1, once.items.end()), g.items);
    ASSERT_EQ(once.projects.size(), 1u);
    EXPECT_EQ(once.projects[0], g.project);
    EXPECT_EQ(once.selectedProjectID, g.project.id);

    EXPECT_EQ(g.applying(once, assets), once);

    // A later selection survives a repeated merge.
    auto chosen = once;
    // The first merge selects the new project. When the project is already in the library, merging
    // again must not select it a second time, so a cleared selection stays cleared.
    chosen.selectedProjectID.reset();
    EXPECT_EQ(g.applying(chosen, assets), chosen);
}

// Items are matched by their file, not by id. Where the library already lists a file, its item
// stays and the project is pointed at that item's id.
TEST(ZaveGeneratedStemGroup, MergeKeepsTheLibrarysOwnItems) {
    const auto g = group();
    const auto assets = documentAssets();

    // The library already lists the source file under another id, not yet inspected,
    // and one stem file under another id.
    ZaveAudioLibrary library;
    // This item shares file 101 with the group's source but has its own id and title and no info,
    // so the test can tell which fields are kept and which are filled in.
    ZaveAudioItem existing;
    existing.id = uuid(7);
    existing.assetID = uuid(101);
    existing.title = QStringLiteral("My song");
    // A copy of the drums item with only the id changed, so it still refers to file 202.
    ZaveAudioItem earlierStem = g.items[1];
    earlierStem.id = uuid(8);
    library.items = {existing, earlierStem};

    const auto merged = g.applying(library, assets);
    // Two items were there and three stems are new: 2 + 3 = 5. Neither the source nor the drums
    // stem is added again.
    ASSERT_EQ(merged.items.size(), 5u);
    EXPECT_EQ(merged.items[0].id, uuid(7));
    EXPECT_EQ(merged.items[0].title, QStringLiteral("My song"));
    EXPECT_EQ(merged.items[0].info, g.source.info); // takes the source's facts
    EXPECT_EQ(merged.items[1].id, uuid(8));
    const auto& project = merged.projects.at(0);
    // The group says uuid(1), but the library knows that file as uuid(7). Both the project and its
    // generation record must follow, because validation demands that they name the same source.
    EXPECT_EQ(project.originalID, uuid(7));
    EXPECT_EQ(project.generation->sourceAudioID, uuid(7));
    EXPECT_EQ(project.tracks[0].audioID, g.items[0].id);
    // The drums track now plays the library's item 8, while the vocals track above keeps the
    // group's own id.
    EXPECT_EQ(project.tracks[1].audioID, uuid(8));
    // The group still carries its own ids while the merged project carries the library's, yet a
    // second merge must recognise the project and change nothing.
    EXPECT_EQ(g.applying(merged, assets), merged);

    // An item that carries an inspection error keeps it and gets no facts.
    library.items[0].inspectionError = QStringLiteral("Audio needs attention");
    const auto withError = g.applying(library, assets);
    EXPECT_EQ(withError.items[0].info, std::nullopt);
    EXPECT_EQ(withError.items[0].inspectionError, QStringLiteral("Audio needs attention"));
}

// Covers the reasons applying() refuses a merge: an id taken by another file, an original that is
// absent or not audio, a stem file that is absent, and a group that is itself invalid.
TEST(ZaveGeneratedStemGroup, MergeFailuresChangeNothing) {
    const auto g = group();
    const auto assets = documentAssets();

    ZaveAudioItem unrelated;
    unrelated.id = uuid(1); // the source's id on another file
    unrelated.assetID = uuid(150);
    ZaveAudioLibrary sourceClash;
    sourceClash.items = {unrelated};
    EXPECT_EQ(failure([&] { g.applying(sourceClash, assets); }), reason("Conflicting source identity"));

    ZaveAudioItem stemClash = unrelated;
    // Still file 150, but now under the bass stem's id, so the clash is with a generated item and
    // gives a different message.
    stemClash.id = g.items[2].id;
    ZaveAudioLibrary stemLibrary;
    stemLibrary.items = {stemClash};
    EXPECT_EQ(failure([&] { g.applying(stemLibrary, assets); }), reason("Conflicting generated audio identity"));

    auto withoutOriginal = assets;
    // Drops file 101, the original, which documentAssets() puts first.
    withoutOriginal.erase(withoutOriginal.begin());
    EXPECT_EQ(failure([&] { g.applying({}, withoutOriginal); }),
              reason("The generated stems' original needs recovery"));
    auto documentOriginal = assets;
    // The file is present but is a document, which counts the same as having no original.
    documentOriginal[0].kind = ZaveAssetKind::document;
    EXPECT_EQ(failure([&] { g.applying({}, documentOriginal); }),
              reason("The generated stems' original needs recovery"));

    // The merged library must pass the library check: here a stem file is missing.
    auto missingStem = assets;
    // Drops file 204, so the "other" item would refer to a file the document lacks.
    missingStem.pop_back();
    EXPECT_EQ(failure([&] { g.applying({}, missingStem); }), reason("Missing original audio"));

    // An invalid group is refused before anything else.
    auto broken = g;
    // An empty file list would by itself give the message about the original. Getting the group
    // message instead proves that validation runs first.
    broken.assets.pop_back();
    EXPECT_EQ(failure([&] { broken.applying({}, {}); }), reason("Invalid generated stem group"));
}

// A group must survive writing and parsing unchanged, and a missing part or unknown value must
// throw rather than be filled with a default.
TEST(ZaveGeneratedStemGroup, Json) {
    const auto g = group();
    const auto json = g.toJson();
    EXPECT_EQ(json["assets"][0]["kind"], "audio");
    EXPECT_EQ(json["assets"][0]["importedAt"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(ZaveGeneratedStemGroup::fromJson(cj::parse(cj::write(json))), g);
    for (const char* key : {"source", "assets", "items", "project"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(ZaveGeneratedStemGroup::fromJson(missing), common::DecodingError) << key;
    }
    auto badKind = json;
    // Kinds are matched by exact case: "audio" decodes and "Audio" does not.
    badKind["assets"][1]["kind"] = "Audio";
    EXPECT_THROW(ZaveGeneratedStemGroup::fromJson(badKind), common::DecodingError);
    auto noSize = json;
    noSize["assets"][1].erase("byteCount");
    EXPECT_THROW(ZaveGeneratedStemGroup::fromJson(noSize), common::DecodingError);
}
