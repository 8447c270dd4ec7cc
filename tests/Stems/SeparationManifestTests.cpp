/*
 * Checks which separation adapter manifests are accepted and how the others are refused. Tests
 * start from one valid manifest, change it, turn it into bytes and pass it through a local
 * inspect() that reduces the result to one of four outcomes. The outcomes keep apart a manifest
 * that is too large, one that can't be decoded and one that decodes but breaks a rule.
 */
#include "Veltrane/Stems/ZaveSeparationManifest.h"

#include "Common/Json.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <gtest/gtest.h>

#include <functional>

namespace cj = common::json;

namespace {

// A manifest that passes every rule, so a table row that changes one value shows the effect of
// that value alone.
cj::Value manifest() {
    return {{"format", "veltrane-separation-adapter-v1"},
            {"modelID", "four-stem"},
            {"version", "1.0"},
            {"weightsSHA256", std::string(64, 'a')},
            {"licenseURL", "https://example.org/licence"},
            {"licenseText", "MIT"},
            {"sampleRate", 44100},
            {"channels", 2},
            {"inputName", "mix"},
            {"outputNames", {"vocals", "drums", "bass", "other"}},
            {"preprocessingRevision", "p1"},
            {"reconstructionRevision", "r1"}};
}

QByteArray bytes(const cj::Value& v) { return cj::writeBytes(v); }

// 64 hexadecimal "a" digits with the given text in place of the last (or first) ones.
std::string digestEndingIn(const std::string& tail) {
    // Only one "a" is replaced, whatever the byte length of the tail. A full-width letter takes 3
    // bytes in UTF-8, which gives 66 bytes but still 64 characters, so such a digest can't be
    // refused by counting characters; the digit itself must be checked.
    std::string d(64, 'a');
    return d.replace(64 - 1, 1, tail);
}
std::string digestStartingWith(const std::string& head) {
    std::string d(64, '0');
    return d.replace(0, 1, head);
}

enum class Outcome { accepted, incomplete, tooLarge, undecodable };

// Turns the exceptions of the real inspect() into an outcome. A store error that isn't about size
// must also have the expected kind and reason, or the test fails here; other exception types pass
// through.
Outcome inspect(const QByteArray& data) {
    try {
        ZaveSeparationManifest::inspect(data);
        return Outcome::accepted;
    } catch (const ZaveStoreError& e) {
        if (e.kind() == ZaveStoreError::Kind::importTooLarge)
            return Outcome::tooLarge;
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        EXPECT_EQ(e.reason(), QStringLiteral("Incomplete separation adapter manifest"));
        return Outcome::incomplete;
    } catch (const common::DecodingError&) {
        return Outcome::undecodable;
    }
}

} // namespace

TEST(ZaveSeparationManifest, Rules) {
    const std::string fullWidthA = "\xEF\xBC\xA1"; // U+FF21, full-width A
    const std::string fullWidthOne = "\xEF\xBC\x91"; // U+FF11, full-width 1
    const struct {
        const char* name;
        std::function<void(cj::Value&)> change;
        Outcome outcome;
    } cases[] = {
        {"base", [](auto&) {}, Outcome::accepted},
        {"upper-case digest", [](auto& m) { m["weightsSHA256"] = std::string(64, 'F'); }, Outcome::accepted},
        {"63 digits", [](auto& m) { m["weightsSHA256"] = std::string(63, 'a'); }, Outcome::incomplete},
        {"65 digits", [](auto& m) { m["weightsSHA256"] = std::string(65, 'a'); }, Outcome::incomplete},
        {"a g", [](auto& m) { m["weightsSHA256"] = digestEndingIn("g"); }, Outcome::incomplete},
        {"full-width letter", [&](auto& m) { m["weightsSHA256"] = digestEndingIn(fullWidthA); },
         Outcome::incomplete},
        {"full-width digit", [&](auto& m) { m["weightsSHA256"] = digestStartingWith(fullWidthOne); },
         Outcome::incomplete},
        {"format in other case", [](auto& m) { m["format"] = "Veltrane-separation-adapter-v1"; }, Outcome::incomplete},
        {"empty model", [](auto& m) { m["modelID"] = ""; }, Outcome::incomplete},
        {"empty version and licence address",
         [](auto& m) {
             // These two may be empty but not absent: a later row removes licenseURL and gets a
             // decoding error.
             m["version"] = "";
             m["licenseURL"] = "";
         },
         Outcome::accepted},
        {"empty licence text", [](auto& m) { m["licenseText"] = ""; }, Outcome::incomplete},
        {"48 kHz", [](auto& m) { m["sampleRate"] = 48000; }, Outcome::accepted},
        {"rate 0", [](auto& m) { m["sampleRate"] = 0; }, Outcome::incomplete},
        {"mono", [](auto& m) { m["channels"] = 1; }, Outcome::incomplete},
        {"empty input", [](auto& m) { m["inputName"] = ""; }, Outcome::incomplete},
        {"outputs reordered", [](auto& m) { m["outputNames"] = {"drums", "vocals", "bass", "other"}; },
         Outcome::incomplete},
        {"fifth output", [](auto& m) { m["outputNames"] = {"vocals", "drums", "bass", "other", "piano"}; },
         Outcome::incomplete},
        {"empty preprocessing", [](auto& m) { m["preprocessingRevision"] = ""; }, Outcome::incomplete},
        {"empty reconstruction", [](auto& m) { m["reconstructionRevision"] = ""; }, Outcome::incomplete},
        {"missing licence address", [](auto& m) { m.erase("licenseURL"); }, Outcome::undecodable},
        {"rate as text", [](auto& m) { m["sampleRate"] = "44100"; }, Outcome::undecodable},
        {"unknown key", [](auto& m) { m["extra"] = true; }, Outcome::accepted},
    };
    for (const auto& c : cases) {
        auto m = manifest();
        c.change(m);
        EXPECT_EQ(inspect(bytes(m)), c.outcome) << c.name;
    }
    // Text that isn't JSON ends in the same outcome as a missing key or a wrong type.
    EXPECT_EQ(inspect(QByteArray("{not json")), Outcome::undecodable);

    const auto checked = ZaveSeparationManifest::inspect(bytes(manifest()));
    EXPECT_EQ(checked.sampleRate, 44100);
    EXPECT_EQ(checked.outputNames.size(), 4u);
    // Writing the checked manifest and reading it back must lose nothing.
    EXPECT_EQ(ZaveSeparationManifest::fromJson(checked.toJson()), checked);
}

// The limit is inclusive: 262,144 bytes pass and one more is refused.
TEST(ZaveSeparationManifest, SizeLimit) {
    QByteArray exact = bytes(manifest());
    // JSON allows spaces after the value, so padding brings the manifest to the exact limit
    // without changing what it says.
    exact.append(QByteArray(ZaveSeparationManifest::maximumBytes - exact.size(), ' '));
    ASSERT_EQ(exact.size(), 262'144);
    EXPECT_EQ(inspect(exact), Outcome::accepted);
    EXPECT_EQ(inspect(exact + ' '), Outcome::tooLarge);
    // Refused by size before any decoding.
    EXPECT_EQ(inspect(QByteArray(262'145, '{')), Outcome::tooLarge);
}
