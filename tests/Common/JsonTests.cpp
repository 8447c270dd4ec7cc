/*
 * Checks the JSON layer that works on whole trees: text is parsed into a cj::Value and decoded
 * into typed values, and the way back is encode and then write. Sample shows how a record joins
 * in, with fromJson and toJson built on the key helpers, and decodeText runs parsing and decoding
 * in one step. Text, types and values that do not fit are all expected to surface as
 * DecodingError. Colour joins through a specialisation of EnumTable, which has to stand before the
 * first use of its codec. The tests share no state.
 */
#include "Common/Json.h"

#include <gtest/gtest.h>

namespace cj = common::json;

namespace {

struct Sample {
    QString name;
    std::optional<qint64> count;
    std::vector<bool> flags;

    bool operator==(const Sample&) const = default;

    static Sample fromJson(const cj::Value& v) {
        // The values fill the fields by position, so they must follow the order in which Sample
        // declares them.
        return {cj::required<QString>(v, "name"), cj::optional<qint64>(v, "count"),
                cj::required<std::vector<bool>>(v, "flags")};
    }
    cj::Value toJson() const {
        cj::Value v = {{"name", name.toStdString()}, {"flags", cj::encode(flags)}};
        // Adds the key only when there is a value; an empty count is left out and not written as
        // null.
        cj::putOptional(v, "count", count);
        return v;
    }
};

Sample decodeText(const char* text) { return cj::decode<Sample>(cj::parse(std::string_view(text))); }

} // namespace

TEST(Json, RequiredAndOptionalKeys) {
    // The unknown key "extra" is ignored, so text with additional keys still decodes.
    EXPECT_EQ(decodeText(R"({"name":"a","flags":[true],"extra":1})"), (Sample{"a", std::nullopt, {true}}));
    EXPECT_EQ(decodeText(R"({"name":"a","flags":[],"count":null})").count, std::nullopt);
    // A number with a zero fraction counts as whole: 3.0 is read as 3, while 1.5 is refused below.
    EXPECT_EQ(decodeText(R"({"name":"a","flags":[],"count":3.0})").count, 3);

    const char* refused[] = {
        R"({"flags":[]})",                       // missing required key
        R"({"name":null,"flags":[]})",           // null for required
        R"({"name":1,"flags":[]})",              // wrong type
        R"({"name":"a","flags":[1]})",           // number is not a Boolean
        R"({"name":"a","flags":[true],"count":true})", // Boolean is not a number
        R"({"name":"a","flags":[true],"count":1.5})",  // not whole
        R"({"name":"a","flags":[null]})",
        R"([1])",
    };
    for (const char* text : refused)
        EXPECT_THROW(decodeText(text), common::DecodingError) << text;
}

TEST(Json, AbsentOptionalIsLeftOut) {
    const auto text = cj::write(Sample{"a", std::nullopt, {}}.toJson());
    EXPECT_EQ(text, R"({"flags":[],"name":"a"})");
}

TEST(Json, KeysSortedByCodePoint) {
    cj::Value v = {{"b", 1}, {"a", 2}, {"B", 3}, {"é", 4}, {"z", {{"y", 1}, {"x", 2}}}};
    // The order is that of the UTF-8 bytes: "B" is 0x42, "a" 0x61, "z" 0x7A, and "é" starts with
    // 0xC3 and comes last. Inner objects are sorted too.
    EXPECT_EQ(cj::write(v), "{\"B\":3,\"a\":2,\"b\":1,\"z\":{\"x\":2,\"y\":1},\"\xC3\xA9\":4}");
}

TEST(Json, UnsignedSixtyFourBitStaysExact) {
    // This is 2^64 - 1. Passing through a double would round it up to 2^64, so an exact result
    // shows that it stayed an integer.
    const std::uint64_t big = 18446744073709551615ull;
    cj::Value v = {{"seed", big}};
    const auto back = cj::parse(cj::write(v));
    EXPECT_EQ(cj::required<std::uint64_t>(back, "seed"), big);
    // The value is beyond the largest qint64, 9223372036854775807, and -1 is below the unsigned
    // range. Both are refused, not wrapped round.
    EXPECT_THROW(cj::required<qint64>(back, "seed"), common::DecodingError);
    EXPECT_THROW(cj::required<std::uint64_t>(cj::parse(std::string_view(R"({"seed":-1})")), "seed"),
                 common::DecodingError);
}

TEST(Json, SlashEscapingAndNonFinite) {
    cj::Value v = {{"path", "a/b"}};
    EXPECT_EQ(cj::write(v, {.escapeSlashes = true}), R"({"path":"a\/b"})");
    EXPECT_EQ(cj::write(v), R"({"path":"a/b"})");
    EXPECT_EQ(cj::parse(cj::write(v, {.escapeSlashes = true}))["path"], "a/b");
    cj::Value bad = {{"x", std::nan("")}};
    // JSON has no way to write NaN. The library's own dump would put null there, which would read
    // back as a different value.
    EXPECT_THROW(cj::write(bad), common::DecodingError);
}

TEST(Json, MalformedTextAndBadUtf8Refused) {
    EXPECT_THROW(cj::parse(std::string_view("{")), common::DecodingError);
    // The byte 0xFF does not occur in UTF-8, so the text is refused even though its quotes match.
    EXPECT_THROW(cj::parse(std::string_view("\"\xff\"")), common::DecodingError);
}

TEST(Json, DatesAndUuids) {
    const auto date = cj::decode<QDateTime>(cj::Value("2026-03-04T05:06:07Z"));
    EXPECT_EQ(date.toSecsSinceEpoch(), 1772600767);
    EXPECT_EQ(cj::encode(date), "2026-03-04T05:06:07Z");
    // Only the form we write reads back: no fractions, no offsets, no missing zone.
    for (const char* bad : {"2026-03-04T05:06:07.5Z", "2026-03-04T05:06:07", "2026-02-30T00:00:00Z", "2026-03-04 05:06:07Z",
                            "2026-03-04T06:06:07+01:00", "2026-03-04T05:06:07+00:00", "2026-03-04T05:06:07z",
                            "+2026-03-04T05:06:07Z", "2026-03-04T24:00:00Z", "2026-3-04T05:06:07Z"})
        EXPECT_THROW(cj::decode<QDateTime>(cj::Value(bad)), common::DecodingError) << bad;

    const auto uuid = cj::decode<QUuid>(cj::Value("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    // Lower case is accepted when reading, but writing gives capitals.
    EXPECT_EQ(cj::encode(uuid), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // QUuid::fromString takes the form with braces, so the codec has to be stricter than Qt here.
    for (const char* bad : {"{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}", "e621e1f8c36c495a93fc0c247a3e6e5f", "g621e1f8-c36c-495a-93fc-0c247a3e6e5f"})
        EXPECT_THROW(cj::decode<QUuid>(cj::Value(bad)), common::DecodingError) << bad;
}

enum class Colour { red, deepBlue };
template <>
struct common::json::EnumTable<Colour> {
    // The text is independent of the enumerator's name: deepBlue is written as "Deep Blue".
    // Matching is by exact case, and a number is not taken as an index.
    static constexpr EnumEntry<Colour> entries[] = {{Colour::red, "red"}, {Colour::deepBlue, "Deep Blue"}};
};

TEST(Json, EnumsByRawValue) {
    EXPECT_EQ(cj::encode(Colour::deepBlue), "Deep Blue");
    EXPECT_EQ(cj::decode<Colour>(cj::Value("red")), Colour::red);
    EXPECT_THROW(cj::decode<Colour>(cj::Value("Red")), common::DecodingError);
    EXPECT_THROW(cj::decode<Colour>(cj::Value(0)), common::DecodingError);
}
