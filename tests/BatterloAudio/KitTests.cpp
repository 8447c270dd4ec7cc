/*
 * Checks the built-in drum kits and the comparison that decides whether a kit still equals a
 * factory one. The first part makes kits, some from resource pieces altered in memory, and looks
 * at their mapping, samples, shapes and errors. The second part changes one kit in small ways and
 * asks FactoryKitIdentity::matches about the result. Kits are plain values, so a case alters its
 * own copy and leaves the shared starting kit as it was. A kit's mapping holds positions in its
 * asset list, so whoever adds or reorders assets must keep the two in step.
 */
#include "AudioFixtures.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Audio/BuiltinKits.h"
#include "BatterloCore/Audio/FactoryKitIdentity.h"
#include "Common/Digest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace batterlo;

namespace {

// Turns a KitError into its message for comparison. When f returns normally the marker text comes
// back, so a missing error shows up as a mismatch; other exceptions pass through and fail the
// test.
QString kitError(const std::function<void()>& f) {
    try {
        f();
    } catch (const KitError& e) {
        return e.message();
    }
    return QStringLiteral("<no kit error>");
}

// SourceAudio::read takes a path, so the bytes go through a file in a temporary directory that is
// removed on return. The file is closed before reading so that no bytes are still waiting in its
// buffer.
SourceAudio decodeBytes(const QByteArray& bytes, const char* ext = "wav") {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("sample.") + ext));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    return SourceAudio::read(f.fileName());
}

// A resource bundle in memory, for kits built from altered pieces.
struct FakeBundle {
    // Keyed by name and extension joined with a dot, the same way reader() builds its lookup key.
    std::map<QString, QByteArray> files;

    // The results are dereferenced at once, so the given reader must have all three pieces and the
    // tight kick.
    static FakeBundle from(const BuiltinKits::ResourceReader& real) {
        FakeBundle b;
        for (const char* name : {"wood-kit-0", "wood-kit-1", "wood-kit-2"})
            b.files[QString::fromLatin1(name) + ".ztopart"] = *real(name, "ztopart");
        b.files["wood-kick-tight.wav"] = *real("wood-kick-tight", "wav");
        return b;
    }
    // Replaces the three pieces by the kit's encoding.
    void setKit(const PortableKit& kit) {
        const QByteArray bytes = kit.encoded();
        // Rounded up so that three pieces hold everything: 10 bytes give a third of 4 and pieces
        // of 4, 4 and 2, as mid stops at the end of the data.
        const qsizetype third = (bytes.size() + 2) / 3;
        for (int n = 0; n < 3; ++n)
            files[QStringLiteral("wood-kit-%1.ztopart").arg(n)] = bytes.mid(n * third, third);
    }
    BuiltinKits::ResourceReader reader() const {
        // The lambda holds its own copy of the files, so it outlives the bundle and does not see
        // later changes to it. An absent file gives nullopt, the answer that make turns into an
        // error.
        return [files = files](const QString& name, const QString& ext) -> std::optional<QByteArray> {
            const auto it = files.find(name + "." + ext);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        };
    }
};

// The kit the pieces hold, before the factory renames it and upgrades its kick.
PortableKit shippedPieces() {
    const auto real = BuiltinKits::bundledResources();
    QByteArray bytes;
    // The pieces are cuts of one encoding, so they are joined in number order before being read as
    // a kit.
    for (int n = 0; n < 3; ++n)
        bytes += *real(QStringLiteral("wood-kit-%1").arg(n), "ztopart");
    return PortableKit::read(bytes);
}

TEST(BuiltinKits, Choices) {
    const std::vector<BuiltinKits::Choice> expected = {
        {"studio", "Dry Studio"},           {"wood", "Wood Kit"},
        {"analog808", "Analog 808-style"},  {"rhythm78", "Vintage Rhythm Box"},
        {"earlyDigital", "Early '80s Digital"},
    };
    EXPECT_EQ(BuiltinKits::choices(), expected);
    EXPECT_EQ(BuiltinKits::woodKickShape(), (KitShape{1, 0, 0.63, 0, 0, 0, 0}));
}

TEST(BuiltinKits, SynthesisedKitsHaveOneVoicePerRole) {
    for (const char* id : {"studio", "analog808", "rhythm78", "earlyDigital"}) {
        const PortableKit kit = BuiltinKits::make(id);
        EXPECT_NO_THROW(kit.validate());
        EXPECT_EQ(kit.source, QStringLiteral("builtin:") + id);
        EXPECT_TRUE(kit.shapes.empty());
        ASSERT_EQ(kit.assets.size(), 13u);
        ASSERT_EQ(kit.mapping.size(), 13u);
        for (size_t i = 0; i < 13; ++i) {
            const QString raw = drumroles::rawValue(drumroles::allCases[i]);
            // Asset i belongs to role i of allCases, so each role maps to a list with just that
            // one position.
            EXPECT_EQ(kit.mapping.at(raw), std::vector<qint64>{qint64(i)});
            EXPECT_EQ(kit.assets[i].name, raw + ".wav");
            EXPECT_EQ(kit.assets[i].type, "audio/wav");
        }
    }
    EXPECT_EQ(BuiltinKits::make("studio").name, "Dry Studio");
}

TEST(BuiltinKits, VoiceLengthsThroughTheKitFiles) {
    struct Case {
        const char* kit;
        size_t asset;
        size_t frames;
    } cases[] = {{"studio", 0, 9120}, {"analog808", 0, 16321}, {"analog808", 5, 3666}, {"analog808", 8, 40608}};
    for (const auto& c : cases) {
        const SourceAudio voice = decodeBytes(BuiltinKits::make(c.kit).assets[c.asset].data);
        EXPECT_EQ(voice.sampleRate, 48000);
        ASSERT_EQ(voice.channels.size(), 1u);
        EXPECT_EQ(voice.channels[0].size(), c.frames) << c.kit << " " << c.asset;
        // A voice ends on exact silence, so that it does not break off with a step.
        EXPECT_EQ(voice.channels[0].back(), 0.0f);
    }
}

// Each kit is made twice and its assets are compared by name, type and bytes. Noise that came out
// differently on each call would fail here.
TEST(BuiltinKits, RenderingIsByteIdentical) {
    for (const char* id : {"studio", "analog808", "rhythm78", "earlyDigital", "wood"})
        EXPECT_EQ(BuiltinKits::make(id).assets, BuiltinKits::make(id).assets) << id;
}

// Identifiers are compared exactly. A prefix, another case or a trailing space gives the error and
// not a similar kit.
TEST(BuiltinKits, UnknownIdentifiers) {
    for (const char* id : {"bt-studio", "bt-wood", "Wood", "", "studio "})
        EXPECT_EQ(kitError([&] { BuiltinKits::make(id); }), "Unknown built-in kit.") << id;
}

TEST(BuiltinKits, WoodKitFromTheBundle) {
    const PortableKit kit = BuiltinKits::make("wood");
    EXPECT_NO_THROW(kit.validate());
    EXPECT_EQ(kit.name, "Wood Kit");
    EXPECT_EQ(kit.source, "builtin:wood");
    ASSERT_EQ(kit.assets.size(), 9u);
    // The kick is found through the mapping, since its position among the assets is not fixed by
    // its role.
    const qint64 kick = kit.mapping.at("kick").at(0);
    EXPECT_EQ(kit.assets[size_t(kick)].name, "Wood-Kick-Tight.wav");
    EXPECT_EQ(kit.assets[size_t(kick)].type, "audio/wav");
    EXPECT_EQ(kit.assets[size_t(kick)].data, *BuiltinKits::bundledResources()("wood-kick-tight", "wav"));
    EXPECT_EQ(kit.shapes.at("kick"), BuiltinKits::woodKickShape());

    // The shipped pieces still carry the earlier kick, whose digest the factory knows.
    const PortableKit pieces = shippedPieces();
    EXPECT_EQ(common::digest::sha256Hex(pieces.assets[size_t(pieces.mapping.at("kick").at(0))].data),
              BuiltinKits::earlierWoodKickDigest());

    // Every sample decodes: mono or stereo, at its own rate.
    for (const auto& asset : kit.assets) {
        const SourceAudio audio = decodeBytes(asset.data);
        // The lower limit catches a sample that opens without error but yields next to no audio.
        EXPECT_GT(audio.duration(), 0.05) << asset.name.toStdString();
    }
}

TEST(BuiltinKits, WoodKitWithMissingOrAlteredPieces) {
    const FakeBundle real = FakeBundle::from(BuiltinKits::bundledResources());

    FakeBundle missing = real;
    missing.files.erase("wood-kit-1.ztopart");
    EXPECT_EQ(kitError([&] { BuiltinKits::make("wood", missing.reader()); }), "The built-in Wood Kit is missing.");

    FakeBundle noTight = real;
    noTight.files.erase("wood-kick-tight.wav");
    EXPECT_EQ(kitError([&] { BuiltinKits::make("wood", noTight.reader()); }), "The Wood Kit kick sample is missing.");

    // Whatever kick shape the pieces carry, the built kit gets the factory's.
    PortableKit other = shippedPieces();
    other.shapes["kick"] = KitShape{0.5, 2, 1, 0.3, 0, 0, 0.2};
    FakeBundle reshaped = real;
    reshaped.setKit(other);
    // The next test shows that updatingFactorySamples leaves an unknown kick shape alone, so make
    // has to set the shape itself and cannot rely on the update for it.
    EXPECT_EQ(BuiltinKits::make("wood", reshaped.reader()).shapes.at("kick"), BuiltinKits::woodKickShape());
}

// The update replaces the kick only when the source fits and every kick position exists and
// carries the earlier sample. The shape is judged apart from the sample and changes only if it is
// exactly the earlier one.
TEST(BuiltinKits, UpdatingFactorySamples) {
    const PortableKit pieces = shippedPieces();
    const qint64 kick = pieces.mapping.at("kick").at(0);
    const QByteArray earlier = pieces.assets[size_t(kick)].data;
    const QByteArray tight = *BuiltinKits::bundledResources()("wood-kick-tight", "wav");

    {   // only kick carries the digest: replaced; shape exactly the earlier one: replaced too
        PortableKit k = pieces;
        const PortableKit up = BuiltinKits::updatingFactorySamples(k);
        // Name and type change together with the bytes, while the position stays, so the mapping
        // remains valid.
        EXPECT_EQ(up.assets[size_t(kick)], (KitAsset{"Wood-Kick-Tight.wav", "audio/wav", tight}));
        EXPECT_EQ(up.shapes.at("kick"), BuiltinKits::woodKickShape());
        EXPECT_EQ(up.mapping, k.mapping);
        for (size_t i = 0; i < k.assets.size(); ++i)
            if (qint64(i) != kick) {
                EXPECT_EQ(up.assets[i], k.assets[i]);
            }
    }
    {   // a kick shape other than the earlier one stays
        PortableKit k = pieces;
        k.shapes["kick"].tune = -0.2;
        EXPECT_EQ(BuiltinKits::updatingFactorySamples(k).shapes.at("kick").tune, -0.2);
        k.shapes.erase("kick");
        // A kit without a kick shape does not get one added.
        EXPECT_EQ(BuiltinKits::updatingFactorySamples(k).shapes.count("kick"), 0u);
    }
    // Kits that must come back untouched. In the row with two kicks the second position is any
    // asset but the kick, so one position carries the earlier sample and the other does not; even
    // the fitting one must then stay.
    struct Unchanged {
        const char* what;
        std::function<void(PortableKit&)> alter;
    } unchanged[] = {
        {"another source", [](PortableKit& k) { k.source = "builtin:studio"; }},
        {"two kicks, one not earlier",
         [&](PortableKit& k) { k.mapping["kick"] = {kick, qint64(kick == 0 ? 1 : 0)}; }},
        {"kick outside the assets", [](PortableKit& k) { k.mapping["kick"] = {qint64(k.assets.size())}; }},
        {"no kick position", [](PortableKit& k) { k.mapping["kick"] = {}; }},
        {"no kick", [](PortableKit& k) { k.mapping.erase("kick"); }},
    };
    for (const auto& c : unchanged) {
        PortableKit k = pieces;
        c.alter(k);
        // The whole kit is compared, so a partial update fails as well.
        EXPECT_EQ(BuiltinKits::updatingFactorySamples(k), k) << c.what;
    }
    {   // two kick positions that both carry the earlier sample: both replaced
        PortableKit k = pieces;
        k.assets.push_back(KitAsset{"copy.wav", "audio/wav", earlier});
        // The copy has been appended by now, so size() - 1 is its position.
        k.mapping["kick"] = {kick, qint64(k.assets.size() - 1)};
        const PortableKit up = BuiltinKits::updatingFactorySamples(k);
        EXPECT_EQ(up.assets.back().data, tight);
        EXPECT_EQ(up.assets[size_t(kick)].data, tight);
    }
}

// ---- factory kit identity ----

PortableKit smallKit(std::vector<float> samples, double rate = 48000) {
    // One role on one asset, with name and mapping the same each time, so two such kits can differ
    // only in their audio.
    PortableKit k;
    k.name = "Tiny";
    k.mapping["kick"] = {0};
    k.assets.push_back(KitAsset{"kick.wav", "audio/wav", SourceAudio{{std::move(samples)}, rate}.wav()});
    return k;
}

TEST(FactoryKitIdentity, SameLayout) {
    const PortableKit factory = BuiltinKits::make("wood");
    EXPECT_TRUE(FactoryKitIdentity::matches(factory, factory));

    PortableKit renamed = factory;
    renamed.name = "Wood Kit 2";
    EXPECT_FALSE(FactoryKitIdentity::matches(renamed, factory));

    // Identical bytes need no decoding: even bytes no decoder reads match themselves.
    PortableKit opaque = smallKit({0.1f});
    opaque.assets[0].data = "not audio at all";
    EXPECT_TRUE(FactoryKitIdentity::matches(opaque, opaque));
    PortableKit otherOpaque = opaque;
    // Both texts are 16 bytes long, so the length does not tell them apart. As the bytes differ
    // and neither decodes, there is no match.
    otherOpaque.assets[0].data = "not audio either";
    EXPECT_FALSE(FactoryKitIdentity::matches(otherOpaque, opaque));

    // The accepted difference lies between the first two rows: 0.0000005 passes and 0.001 does
    // not. Infinity minus infinity is NaN, and comparisons with NaN are false, so a check for too
    // large a difference would let such a first sample through; the second samples, 0.5 against
    // 0.25, must still be noticed. An extra frame counts even when it is silent.
    struct Case {
        const char* what;
        std::vector<float> kit, factory;
        double kitRate;
        bool match;
    } cases[] = {
        {"within tolerance", {1.0f, 0.5f}, {0.9999995f, 0.5f}, 48000, true},
        {"outside tolerance", {1.0f, 0.5f}, {0.999f, 0.5f}, 48000, false},
        {"NaN on both sides", {std::nanf(""), 0.5f}, {std::nanf(""), 0.25f}, 48000, false},
        {"infinity", {INFINITY, 0.5f}, {INFINITY, 0.25f}, 48000, false},
        {"one frame longer", {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f}, 48000, false},
        {"another rate", {0.5f, 0.25f}, {0.5f, 0.5f}, 44100, false},
    };
    for (const auto& c : cases) {
        // The second kit keeps the default rate of 48000, so only kitRate can make the rates
        // differ.
        const PortableKit a = smallKit(c.kit, c.kitRate), b = smallKit(c.factory);
        EXPECT_EQ(FactoryKitIdentity::matches(a, b), c.match) << c.what;
    }
}

TEST(FactoryKitIdentity, ReEncodedSample) {
    const PortableKit factory = BuiltinKits::make("wood");
    const size_t snare = size_t(factory.mapping.at("snare").at(0));
    const SourceAudio decoded = decodeBytes(factory.assets[snare].data);

    // Replaces the snare's name, type and bytes together and leaves the other assets identical, so
    // the snare alone decides the result. The matches below show that neither name nor type counts
    // when the audio agrees.
    auto withSnare = [&](const QByteArray& bytes, const QString& name) {
        PortableKit k = factory;
        k.assets[snare] = KitAsset{name, "audio/flac", bytes};
        return k;
    };
    // Writes the first channel as 16-bit FLAC, which is lossless, and returns the bytes before the
    // temporary directory goes away. The rate is only declared in the file; nothing is resampled.
    auto flacOf = [](const SourceAudio& audio, int rate) {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.flac");
        EXPECT_TRUE(audiofixtures::write(path, audiofixtures::kFlac, rate, 1, std::int64_t(audio.channels[0].size()),
                                         [&](std::int64_t i, int) { return audio.channels[0][size_t(i)]; }));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const int rate = int(decoded.sampleRate);
    EXPECT_TRUE(FactoryKitIdentity::matches(withSnare(flacOf(decoded, rate), "Wood-Snare.flac"), factory));
    // The file's own extension does not matter; a hostile one is never used for the file.
    EXPECT_TRUE(FactoryKitIdentity::matches(withSnare(flacOf(decoded, rate), "../../x/snare.fl ac"), factory));
    EXPECT_TRUE(FactoryKitIdentity::matches(withSnare(decoded.wav(), "snare.wav"), factory));
    // The same samples under another declared rate are not the same sound. The check needs a snare
    // whose own rate is not 48000.
    EXPECT_FALSE(FactoryKitIdentity::matches(withSnare(flacOf(decoded, 48000), "s.flac"), factory));

    SourceAudio shorter = decoded;
    shorter.channels[0].pop_back();
    EXPECT_FALSE(FactoryKitIdentity::matches(withSnare(shorter.wav(), "s.wav"), factory));
}

TEST(FactoryKitIdentity, DecodingLeavesNoFileBehind) {
    // The second samples differ by 0.0000001, within what the table above accepts. They are not
    // equal, because identical bytes would match without any decoding and the test would watch
    // nothing.
    const PortableKit a = smallKit({0.5f, 0.25f}), b = smallKit({0.5f, 0.2500001f});
    QTemporaryDir privateTemp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    // Confirms that temporary files really go to the private directory; without this the empty
    // listing at the end would prove nothing.
    ASSERT_EQ(QDir::tempPath(), privateTemp.path());
    EXPECT_TRUE(FactoryKitIdentity::matches(a, b));
    PortableKit broken = b;
    // A header with no audio behind it makes decoding fail, so the clean-up is checked on the
    // failing path too.
    broken.assets[0].data = "RIFF????WAVE";
    EXPECT_FALSE(FactoryKitIdentity::matches(a, broken));
    qputenv("TMPDIR", saved);
    EXPECT_TRUE(QDir(privateTemp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(FactoryKitIdentity, RenumberedLayout) {
    const PortableKit factory = BuiltinKits::make("wood");
    ASSERT_EQ(factory.assets.size(), 9u);

    // The nine samples stored in reverse order, mapping renumbered to follow them.
    PortableKit reversed = factory;
    reversed.assets.assign(factory.assets.rbegin(), factory.assets.rend());
    // Positions run from 0 to 8, so in the reversed list p becomes 8 - p: 0 goes to 8, 2 to 6, and
    // 4 stays.
    for (auto& [role, positions] : reversed.mapping)
        for (auto& p : positions)
            p = 8 - p;
    EXPECT_TRUE(FactoryKitIdentity::matches(reversed, factory));

    PortableKit swapped = reversed;
    // The samples change places but the mapping does not, so the roles that used them now play the
    // wrong sound.
    std::swap(swapped.assets[0], swapped.assets[1]);
    EXPECT_FALSE(FactoryKitIdentity::matches(swapped, factory));

    PortableKit tenthRole = reversed;
    // A role with no positions still counts as a role, although it adds no sample.
    tenthRole.mapping["cowbell"] = {};
    EXPECT_FALSE(FactoryKitIdentity::matches(tenthRole, factory));

    PortableKit noCrash = reversed;
    noCrash.mapping.erase("crash");
    EXPECT_FALSE(FactoryKitIdentity::matches(noCrash, factory));

    PortableKit outside = reversed;
    // With nine assets, 9 is the first position past the end. It has to give a plain false and
    // must not be used as an index.
    outside.mapping["ride"] = {9};
    EXPECT_FALSE(FactoryKitIdentity::matches(outside, factory));
}

} // namespace
