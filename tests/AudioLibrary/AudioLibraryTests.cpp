/*
 * Pins the limits and the JSON form of audio facts, regions and the whole library. The validation
 * tests are tables: failure() runs validate() and its result is compared with valid or with the
 * expected sentence, so the wording counts as much as the refusal. Library cases start from
 * baseLibrary(), change it through a lambda and then validate against the asset list. The JSON
 * test works on the encoded value instead, removing or replacing single keys to separate what
 * decoding refuses from what it leaves to validate().
 */
#include "Fixtures.h"

#include <cmath>
#include <limits>

using namespace fixtures;

// Limits are tested on both sides: 8000 and 384000 Hz pass while 7999 and 384001 fail. NaN needs
// its own case because comparisons with it are false, so a check that only asks whether the rate
// is too low or too high would let it through.
TEST(ZaveAudioInfo, Validation) {
    const char* pcm = "Audio must decode as mono or stereo PCM";
    const struct {
        ZaveAudioInfo info;
        std::optional<QString> message;
    } cases[] = {
        {{8000, 8000, 1}, valid},
        {{384000, 384000, 2}, valid},
        {{48000, 48000LL * 86400, 2}, valid}, // exactly 24 hours
        {{7999, 8000, 1}, reason(pcm)},
        {{384001, 8000, 1}, reason(pcm)},
        {{44100, 44100, 3}, reason(pcm)},
        {{44100, 44100, 0}, reason(pcm)},
        {{44100, 0, 2}, reason(pcm)},
        {{44100, -5, 2}, reason(pcm)},
        {{10000, 864'001'000, 2}, reason(pcm)}, // 86400.1 s
        {{std::nan(""), 44100, 2}, reason(pcm)},
        {{std::numeric_limits<double>::infinity(), 44100, 2}, reason(pcm)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { c.info.validate(); }), c.message)
            << c.info.sampleRate << " " << c.info.frameCount << " " << c.info.channels;
}

// The region is checked against a length of 60 seconds. An end at 60.000001 still fits and one at
// 60.00001 does not, so the rounding allowance lies between those two. Equal start and end are
// refused: a region must have a positive length.
TEST(ZaveAudioRegion, SpanTest) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        double start, end;
        bool fits;
    } cases[] = {
        {0, 60, true},          {59, 60.000001, true}, {59, 60.00001, false}, {10, 10, false},
        {11, 10, false},        {-0.5, 10, false},     {nan, 10, false},      {0, nan, false},
        {0, inf, false},        {-inf, 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure([&] { region(1, c.start, c.end).validate(60); }),
                  c.fits ? valid : reason("Invalid audio region"))
            << c.start << "…" << c.end;
    }
}

namespace {

struct LibraryCase {
    const char* name;
    // Gets both the library and its assets, so a case can break either one, or both at once to
    // show which rule answers first.
    std::function<void(ZaveAudioLibrary&, std::vector<ZaveAsset>&)> change;
    std::optional<QString> message;
};

// Two inspected items with their originals and one project playing the first item.
void baseLibrary(ZaveAudioLibrary& library, std::vector<ZaveAsset>& assets) {
    // Items, regions, projects, tracks and assets take their numbers from separate ranges, so a
    // lookup in the wrong list finds nothing instead of passing by accident.
    library.items = {item(1, 101), item(2, 102)};
    // The two regions meet at 5 and together fill the 60 seconds, so moving the second end to
    // 60.01 is enough to leave the audio.
    library.items[1].regions = {region(20, 0, 5), region(21, 5, 60)};
    ZaveStemProject project;
    project.id = uuid(50);
    project.title = QStringLiteral("Song · stems");
    // The project and its track refer to the item's id, 1, and not to the id of its asset, 101.
    project.originalID = uuid(1);
    project.tracks = {{uuid(60), uuid(1), QStringLiteral("Song"), ZaveStemRole::custom, 0, 60, 0, false, false, 0.8}};
    library.projects = {project};
    library.selectedProjectID = uuid(50);
    // The second original is a recording, so the unchanged base case also shows that audio is not
    // the only kind accepted.
    assets = {asset(uuid(101)), asset(uuid(102), ZaveAssetKind::recording, "caf")};
}

} // namespace

// The order under test is library-wide references first, then the items in list order, then the
// projects. Cases with two faults expect the sentence of the earlier rule, so reordering the
// checks fails here even if each rule still works.
TEST(ZaveAudioLibrary, ValidationRulesInOrder) {
    const char* reference = "Duplicate or missing audio library reference";
    const char* original = "Missing original audio";
    const LibraryCase cases[] = {
        {"base library", [](auto&, auto&) {}, valid},
        {"empty library, no assets", [](auto& l, auto& a) { l = {}; a = {}; }, valid},
        {"empty library with assets", [](auto& l, auto&) { l = {}; }, valid},
        {"duplicate item ids", [](auto& l, auto&) { l.items[1].id = l.items[0].id; }, reason(reference)},
        {"two items share an original, one removed",
         [](auto& l, auto&) {
             // Marking an item removed does not release its asset: the two items still clash over
             // asset 101.
             l.items[1].assetID = l.items[0].assetID;
             l.items[1].removedAt = at("2026-02-01T00:00:00Z");
         },
         reason(reference)},
        {"duplicate project ids", [](auto& l, auto&) { l.projects.push_back(l.projects[0]); }, reason(reference)},
        {"selected project missing", [](auto& l, auto&) { l.selectedProjectID = uuid(999); }, reason(reference)},
        {"selected project with no projects", [](auto& l, auto&) { l.projects.clear(); }, reason(reference)},
        {"no selection, no projects",
         [](auto& l, auto&) {
             l.projects.clear();
             // Without this reset the selection would point at a project that is gone, which is
             // the refused case just above.
             l.selectedProjectID.reset();
         },
         valid},
        {"original missing", [](auto&, auto& a) { a.erase(a.begin()); }, reason(original)},
        {"original missing from empty asset list", [](auto&, auto& a) { a.clear(); }, reason(original)},
        {"original missing on a removed item",
         [](auto& l, auto& a) {
             // A removed item must still have its original in the asset list.
             l.items[1].removedAt = at("2026-02-01T00:00:00Z");
             a.pop_back();
         },
         reason(original)},
        {"original of kind sample", [](auto&, auto& a) { a[0].kind = ZaveAssetKind::sample; }, reason(original)},
        {"original of kind document", [](auto&, auto& a) { a[0].kind = ZaveAssetKind::document; }, reason(original)},
        // The library takes the asset list as given; a repeated id is the document's own check.
        {"original's id also on a document listed first",
         [](auto&, auto& a) {
             const ZaveAsset copy = a[0];
             // The document now comes first and the real audio asset second, so a lookup that
             // stops at the first matching id would wrongly refuse this library.
             a.insert(a.begin(), copy);
             a[0].kind = ZaveAssetKind::document;
         },
         valid},
        {"original's id also on a document listed after it",
         [](auto&, auto& a) {
             const ZaveAsset copy = a[0];
             // The mirror case: a lookup in which the last entry with an id replaces the earlier
             // ones would fail here.
             a.push_back(copy);
             a.back().kind = ZaveAssetKind::document;
         },
         valid},
        {"original's id only on two documents",
         [](auto&, auto& a) {
             a[0].kind = ZaveAssetKind::document;
             a.push_back(a[0]);
         },
         reason(original)},
        {"invalid info", [](auto& l, auto&) { l.items[0].info->channels = 3; },
         reason("Audio must decode as mono or stereo PCM")},
        {"128 regions",
         [](auto& l, auto&) {
             l.items[1].regions.clear();
             // The last region runs from 12.7 to 12.8 seconds, well inside the item, so the count
             // of 128 is the only limit being touched.
             for (int i = 0; i < 128; ++i)
                 l.items[1].regions.push_back(region(1000 + i, i * 0.1, i * 0.1 + 0.1));
         },
         valid},
        {"129 regions, counted before any region is looked at",
         [](auto& l, auto&) {
             l.items[1].regions.clear();
             // Each region is invalid by itself, with start -1 and end -2. The plural sentence is
             // the one for the list, so getting it shows that the count was checked before the
             // regions.
             for (int i = 0; i < 129; ++i)
                 l.items[1].regions.push_back(region(1000 + i, -1, -2));
         },
         reason("Invalid audio regions")},
        {"duplicate region ids", [](auto& l, auto&) { l.items[1].regions[1].id = l.items[1].regions[0].id; },
         reason("Invalid audio regions")},
        {"region past the end", [](auto& l, auto&) { l.items[1].regions[1].end = 60.01; },
         reason("Invalid audio region")},
        {"region on an item never inspected",
         [](auto& l, auto&) {
             // With no info the length counts as zero and only the rounding allowance is left: an
             // end at 0.000001 passes, one at 0.01 in the next case does not.
             l.items[1].info.reset();
             l.items[1].regions = {region(20, 0, 0.000001)};
         },
         valid},
        {"longer region on an item never inspected",
         [](auto& l, auto&) {
             l.items[1].info.reset();
             l.items[1].regions = {region(20, 0, 0.01)};
         },
         reason("Invalid audio region")},
        {"earlier item decides",
         [](auto& l, auto& a) {
             l.items[0].info->channels = 5; // first item: bad info
             a.pop_back();                  // second item: missing original
         },
         reason("Audio must decode as mono or stereo PCM")},
        {"library-wide rule before item rules",
         [](auto& l, auto& a) {
             // Clearing the assets leaves both items without an original, yet the unknown
             // selection is reported, because references are checked first.
             a.clear();
             l.selectedProjectID = uuid(998);
         },
         reason(reference)},
        {"project error passes through", [](auto& l, auto&) { l.projects[0].masterLevel = 2; },
         reason("Invalid audio project references")},
        {"item rules before project rules",
         [](auto& l, auto&) {
             l.projects[0].masterLevel = 2;
             l.items[1].regions[0].start = -1;
         },
         reason("Invalid audio region")},
    };
    for (const auto& c : cases) {
        ZaveAudioLibrary library;
        std::vector<ZaveAsset> assets;
        // Built anew for each case, so a change made by one lambda cannot reach the next.
        baseLibrary(library, assets);
        c.change(library, assets);
        EXPECT_EQ(failure([&] { library.validate(assets); }), c.message) << c.name;
    }
}

TEST(ZaveAudioLibrary, Json) {
    ZaveAudioLibrary library;
    std::vector<ZaveAsset> assets;
    baseLibrary(library, assets);
    // Fills fields the base library leaves empty, so the round trip covers optionals that are
    // present as well as absent ones.
    library.items[0].inspectionError = QStringLiteral("Audio needs attention");
    library.items[0].removedAt = at("2026-02-01T00:00:00Z");
    library.items[1].regions[0].role = ZaveStemRole::drums;
    EXPECT_EQ(roundTrip(library), library);

    // Absent optionals are left out and read back absent.
    ZaveAudioItem bare = item(3, 103, std::nullopt);
    const auto json = bare.toJson();
    for (const char* key : {"info", "inspectionError", "removedAt"})
        EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(roundTrip(bare), bare);
    EXPECT_FALSE(region(1, 0, 1).toJson().contains("role"));
    EXPECT_FALSE(ZaveAudioLibrary{}.toJson().contains("selectedProjectID"));
    EXPECT_EQ(roundTrip(ZaveAudioLibrary{}), ZaveAudioLibrary{});

    auto noRegions = json;
    // A missing list is a decoding error and is not read as an empty one.
    noRegions.erase("regions");
    EXPECT_THROW(ZaveAudioItem::fromJson(noRegions), common::DecodingError);

    auto noProjects = library.toJson();
    noProjects.erase("projects");
    EXPECT_THROW(ZaveAudioLibrary::fromJson(noProjects), common::DecodingError);

    auto badRole = region(1, 0, 1).toJson();
    // An unknown role is refused rather than treated as no role.
    badRole["role"] = "Vocals";
    EXPECT_THROW(ZaveAudioRegion::fromJson(badRole), common::DecodingError);

    // The inspected file's size and digest are kept; a record written before they were has
    // neither and still reads.
    const ZaveAudioInfo identified{44100, 100, 2, 4096, QString(64, QLatin1Char('a'))};
    EXPECT_EQ(ZaveAudioInfo::fromJson(identified.toJson()), identified);
    const auto older = cj::parse(QByteArrayLiteral(R"({"channels":2,"frameCount":100,"sampleRate":44100})"));
    EXPECT_EQ(ZaveAudioInfo::fromJson(older), (ZaveAudioInfo{44100, 100, 2}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((ZaveAudioInfo{44100, 100, 2}.toJson()), older);

    auto fractionalFrames = ZaveAudioInfo{44100, 100, 2}.toJson();
    // A frame count must be whole; 100.5 is refused rather than rounded.
    fractionalFrames["frameCount"] = 100.5;
    EXPECT_THROW(ZaveAudioInfo::fromJson(fractionalFrames), common::DecodingError);

    // Decoding does not validate.
    auto broken = bare.toJson();
    // This region starts at 5 and ends at 1, which validate() would refuse. Code that loads an
    // item has to call validate() itself.
    broken["regions"] = cj::Value::array({region(1, 5, 1).toJson()});
    EXPECT_NO_THROW(ZaveAudioItem::fromJson(broken));
}
