/*
 * Covers how a strum pattern leaves as text and comes back. exportData writes a JSON document,
 * payload turns pasted text (JSON, a bare code or a link) into bytes, and parse builds a new
 * pattern from those bytes. Exporting refuses a pattern whose hits its grid would hide, payload
 * refuses text that is unreadable or too large, and parse names the rule a document broke. The
 * helpers turn these failures into strings, so that tables of cases can compare them.
 */
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Veltrane/Drums/ZaveGrooveError.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"

#include <algorithm>
#include <functional>
#include <string>

using testsupport::outcome;
using Texts = std::vector<QString>;
namespace cj = common::json;

namespace {

// Every field but the identity and the asset link.
void expectSameMusic(const ZaveStrumPattern& a, const ZaveStrumPattern& b) {
    // Copies the two excluded fields across and then uses plain equality, so the rest of the
    // pattern is compared without naming its fields here.
    auto copy = b;
    copy.id = a.id;
    copy.originalAssetID = a.originalAssetID;
    EXPECT_EQ(copy, a);
}

// Turns both kinds of failure into text: a ZaveGrooveError gives its own message, a decoding error
// the fixed text "JSON error". An exception of another type is not caught here and fails the test.
QString parseOutcome(const QByteArray& bytes) {
    try {
        ZaveStrumPattern::parse(bytes);
        return "ok";
    } catch (const ZaveGrooveError& e) {
        return e.message();
    } catch (const common::DecodingError&) {
        return "JSON error";
    }
}

QString parseOutcome(const cj::Value& document) { return parseOutcome(cj::writeBytes(document)); }

QString payloadOutcome(const QString& text) {
    return outcome([&] { ZaveStrumPattern::payload(text); });
}

// Exports and parses back, so a caller gets its own valid tree to damage. The title differs from
// the default one, which lets a test see where a title was read from.
cj::Value document() {
    auto p = ZaveStrumPattern::makeDefault();
    p.title = "Shared title";
    return cj::parse(p.exportData());
}

// Most fields differ from the default, so one that gets lost on the way shows up in the
// comparison. Sixteenths are required here: A[3] and B[15] are odd slots, and exportData would
// refuse them on eighths. The slash and curly quotes put characters beyond plain letters into the
// title.
ZaveStrumPattern sample() {
    auto p = ZaveStrumPattern::makeDefault();
    p.title = "Campfire / “strum”";
    p.subdivision = "sixteenth";
    p.A[3] = 1;
    p.B[15] = 1;
    p.chain = {"B", "A"};
    p.current = "B";
    p.articulationB = Texts(16, "normal");
    (*p.articulationB)[3] = "palm";
    (*p.articulationB)[6] = "muted";
    p.originalAssetID = QUuid::createUuid();
    return p;
}

} // namespace

TEST(ZaveStrumShareCode, ExportedDocument) {
    const auto p = sample();
    const QByteArray bytes = p.exportData();
    EXPECT_TRUE(bytes.contains('\n')); // pretty
    const auto doc = cj::parse(bytes);
    EXPECT_EQ(doc["format"], "zto-strum-pattern-v1");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_TRUE(doc["version"].is_number_integer());
    EXPECT_EQ(doc["title"], "Campfire / “strum”");
    EXPECT_EQ(doc.size(), 4u);
    const auto& body = doc["snapshot"];
    EXPECT_EQ(body["format"], "zto-strum-pattern-v1");
    EXPECT_EQ(body["version"], 1);
    EXPECT_EQ(body["chain"], cj::parse(std::string(R"(["B","A"])")));
    EXPECT_EQ(body["current"], "B");
    EXPECT_FALSE(body.contains("articulationA"));
    EXPECT_TRUE(body.contains("articulationB"));
    // The id is not shared, since a reader gets a new one, and the title is written only at the
    // top level.
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("title"));
    // Keys are sorted: "A" comes before "B", "format" before "snapshot".
    EXPECT_LT(bytes.indexOf("\"format\""), bytes.indexOf("\"snapshot\""));
}

TEST(ZaveStrumShareCode, RoundTripsThroughEveryPastedForm) {
    const auto p = sample();
    const QByteArray bytes = p.exportData();
    const QByteArray code = common::base64::encodeURL(bytes);
    ASSERT_FALSE(code.contains('='));

    // Raw JSON, the bare code, the code inside white space, and two links. The first link has
    // another parameter before strum; the second has strum twice, and the first value must win.
    const QString forms[] = {
        QString::fromUtf8(bytes),
        QString::fromLatin1(code),
        "  \n" + QString::fromLatin1(code) + "\r\n\t ",
        "veltrane://strum?name=x&strum=" + QString::fromLatin1(code),
        "https://example.com/share?strum=" + QString::fromLatin1(code) + "&strum=ignored",
    };
    const QUuid asset = QUuid::createUuid();
    for (const auto& text : forms) {
        // The asset id comes from the caller, not from the text. Without one it stays unset, as
        // the check after the loop shows.
        const auto read = ZaveStrumPattern::parse(ZaveStrumPattern::payload(text), asset);
        expectSameMusic(p, read);
        EXPECT_EQ(read.originalAssetID, asset);
        EXPECT_NE(read.id, p.id);
    }
    EXPECT_EQ(ZaveStrumPattern::parse(bytes).originalAssetID, std::nullopt);
}

TEST(ZaveStrumShareCode, ExportRefusals) {
    auto p = ZaveStrumPattern::makeDefault();
    // Each bar's first and last hidden sixteenth: a shared eighth-grid code never carries one.
    for (const bool inB : {false, true})
        for (const std::size_t slot : {std::size_t(1), std::size_t(15)}) {
            SCOPED_TRACE((inB ? "B, slot " : "A, slot ") + std::to_string(slot));
            auto hidden = p;
            // Clears both bars, so the single hit set next is the sole cause of the refusal.
            std::fill(hidden.A.begin(), hidden.A.end(), 0);
            std::fill(hidden.B.begin(), hidden.B.end(), 0);
            (inB ? hidden.B : hidden.A)[slot] = 1;
            EXPECT_EQ(outcome([&] { hidden.exportData(); }),
                      "Hidden sixteenths are retained. Export in 16ths to keep every hit.");
        }
    p.B[3] = 1;
    EXPECT_EQ(outcome([&] { p.exportData(); }),
              "Hidden sixteenths are retained. Export in 16ths to keep every hit.");
    p.subdivision = "sixteenth";
    EXPECT_EQ(outcome([&] { p.exportData(); }), "ok");
    p.A[0] = 3;
    EXPECT_EQ(outcome([&] { p.exportData(); }), "Invalid zto-strum-pattern-v1 fields");
    // Puts the valid value back, so the next refusal comes from the two-entry articulation list.
    p.A[0] = 1;
    p.articulationA = Texts(2, "palm");
    EXPECT_EQ(outcome([&] { p.exportData(); }), "Invalid stroke articulation");
}

TEST(ZaveStrumShareCode, PayloadRefusals) {
    const QByteArray bytes = ZaveStrumPattern::makeDefault().exportData();
    const QString code = QString::fromLatin1(common::base64::encodeURL(bytes));

    EXPECT_EQ(payloadOutcome("veltrane://strum?strum="), "No valid strum code found");
    EXPECT_EQ(payloadOutcome("veltrane://strum?strum"), "No valid strum code found");
    EXPECT_EQ(payloadOutcome("veltrane://strum?other=" + code), "No valid strum code found");
    // A line break inside the code spoils it, while white space around the code is accepted.
    EXPECT_EQ(payloadOutcome(code.left(40) + "\n" + code.mid(40)), "No valid strum code found");
    EXPECT_EQ(payloadOutcome(code + "!"), "No valid strum code found");
    EXPECT_EQ(payloadOutcome(""), "No valid strum code found");
    EXPECT_EQ(payloadOutcome("   "), "No valid strum code found");

    // Unpadded lengths: 4n+2 and 4n+3 decode, 4n+1 cannot.
    EXPECT_EQ(ZaveStrumPattern::payload("YWI"), QByteArray("ab"));
    EXPECT_EQ(ZaveStrumPattern::payload("YQ"), QByteArray("a"));
    EXPECT_EQ(payloadOutcome("YWJjZ"), "No valid strum code found");
    // The link-safe alphabet writes - for + and _ for /, so both spellings give the same bytes.
    EXPECT_EQ(ZaveStrumPattern::payload("-_-_"), QByteArray::fromBase64("+/+/"));

    // Limits: pasted text over 2 MiB, decoded bytes over 1 MiB.
    EXPECT_EQ(payloadOutcome(QString(2 * 1024 * 1024 + 1, 'A')), "Strum text is too large");
    // Few characters but too many UTF-8 bytes (two each).
    EXPECT_EQ(payloadOutcome(QString(1024 * 1024 + 1, QChar(0x00E9))), "Strum text is too large");
    // Exactly 2 MiB is still read, in one-byte and in two-byte characters.
    const QString json = QStringLiteral("{\"a\":1}");
    // The limit counts the text as pasted, before trimming: 7 characters of JSON and 2097145
    // spaces make exactly 2 MiB, and only the JSON comes back.
    EXPECT_EQ(ZaveStrumPattern::payload(json + QString(2 * 1024 * 1024 - json.size(), ' ')), json.toUtf8());
    EXPECT_EQ(payloadOutcome(json + QString(2 * 1024 * 1024 - json.size() + 1, ' ')), "Strum text is too large");
    // 8 bytes of ASCII around 1048572 two-byte letters give 8 + 2097144 = 2097152 bytes, the limit
    // itself.
    const QString accented = QStringLiteral("{\"a\":\"") + QString(1024 * 1024 - 4, QChar(0x00E9)) + QStringLiteral("\"}");
    ASSERT_EQ(accented.toUtf8().size(), 2 * 1024 * 1024);
    EXPECT_EQ(ZaveStrumPattern::payload(accented), accented.toUtf8());
    // 1048577 bytes become 1398103 characters, under the 2 MiB text limit, so it is the decoded
    // size that refuses here, with the general message.
    const QString big = QString::fromLatin1(common::base64::encodeURL(QByteArray(1024 * 1024 + 1, 'x')));
    EXPECT_EQ(payloadOutcome(big), "No valid strum code found");
    const QString exact = QString::fromLatin1(common::base64::encodeURL(QByteArray(1024 * 1024, 'x')));
    // payload does not judge the decoded bytes: a run of x is no JSON and still comes through.
    EXPECT_EQ(payloadOutcome(exact), "ok");

    EXPECT_EQ(ZaveStrumPattern::payload("  {\"a\":1}  "), QByteArray("{\"a\":1}"));
}

TEST(ZaveStrumShareCode, ParseMessages) {
    const auto base = document();
    const auto body = base["snapshot"];
    using Edit = std::function<void(cj::Value&)>;
    // Besides the messages, the rows fix which check speaks first. The snapshot's version is
    // judged before its format. A field that is absent or has the wrong shape, such as 17 entries
    // in A or a number for current, gives "Missing strum fields"; the right shape with a bad
    // entry, such as the text "1" or a null in A, gives the "Invalid" message. A number like 1.0
    // counts as the whole number 1.
    struct Case {
        const char* name;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"as exported", [](cj::Value&) {}, "ok"},
        {"empty object", [](cj::Value& d) { d = cj::Value::object(); }, "Unsupported strum format"},
        {"array", [](cj::Value& d) { d = cj::Value::array({1, 2}); }, "Unsupported strum format"},
        {"scalar", [](cj::Value& d) { d = 5; }, "JSON error"},
        {"no format", [](cj::Value& d) { d.erase("format"); }, "Unsupported strum format"},
        {"other format", [](cj::Value& d) { d["format"] = "zto-groove-v1"; }, "Unsupported strum format"},
        {"format not a string", [](cj::Value& d) { d["format"] = 1; }, "Unsupported strum format"},
        {"no version", [](cj::Value& d) { d.erase("version"); }, "Unsupported strum format"},
        {"version 2", [](cj::Value& d) { d["version"] = 2; }, "Unsupported strum format"},
        {"version text", [](cj::Value& d) { d["version"] = "1"; }, "Unsupported strum format"},
        {"version true", [](cj::Value& d) { d["version"] = true; }, "Unsupported strum format"},
        {"version 1.0", [](cj::Value& d) { d["version"] = 1.0; }, "ok"},
        {"snapshot version 2", [](cj::Value& d) { d["snapshot"]["version"] = 2; }, "Unsupported strum version"},
        {"snapshot version 1.0", [](cj::Value& d) { d["snapshot"]["version"] = 1.0; }, "ok"},
        {"snapshot version 1.5", [](cj::Value& d) { d["snapshot"]["version"] = 1.5; }, "Unsupported strum version"},
        {"snapshot without version", [](cj::Value& d) { d["snapshot"].erase("version"); }, "ok"},
        {"snapshot format", [](cj::Value& d) { d["snapshot"]["format"] = "other"; }, "Unsupported strum snapshot"},
        {"snapshot format number", [](cj::Value& d) { d["snapshot"]["format"] = 3; }, "Unsupported strum snapshot"},
        {"version before snapshot format",
         [](cj::Value& d) { d["snapshot"]["format"] = "other"; d["snapshot"]["version"] = 3; },
         "Unsupported strum version"},
        {"A of seventeen", [](cj::Value& d) { d["snapshot"]["A"].push_back(0); }, "Missing strum fields"},
        {"B missing", [](cj::Value& d) { d["snapshot"].erase("B"); }, "Missing strum fields"},
        {"chain of numbers", [](cj::Value& d) { d["snapshot"]["chain"] = cj::Value::array({0, 1}); },
         "Missing strum fields"},
        {"current number", [](cj::Value& d) { d["snapshot"]["current"] = 0; }, "Missing strum fields"},
        {"subdivision missing", [](cj::Value& d) { d["snapshot"].erase("subdivision"); }, "Missing strum fields"},
        {"string one in A", [](cj::Value& d) { d["snapshot"]["A"][0] = "1"; }, "Invalid zto-strum-pattern-v1 fields"},
        {"null in A", [](cj::Value& d) { d["snapshot"]["A"][0] = nullptr; }, "Invalid zto-strum-pattern-v1 fields"},
        {"1.0 in A", [](cj::Value& d) { d["snapshot"]["A"][0] = 1.0; }, "ok"},
        {"huge in A", [](cj::Value& d) { d["snapshot"]["A"][0] = 1e30; }, "Invalid zto-strum-pattern-v1 fields"},
        {"chain of three", [](cj::Value& d) { d["snapshot"]["chain"].push_back("A"); },
         "Invalid zto-strum-pattern-v1 fields"},
        {"articulation null", [](cj::Value& d) { d["snapshot"]["articulationA"] = nullptr; }, "Invalid articulation"},
        {"articulation numbers", [](cj::Value& d) { d["snapshot"]["articulationB"] = cj::Value::array({1}); },
         "Invalid articulation"},
        {"articulation fifteen",
         [](cj::Value& d) { d["snapshot"]["articulationA"] = cj::Value(std::vector<std::string>(15, "normal")); },
         "Invalid stroke articulation"},
        {"snapshot that is a string", [&](cj::Value& d) { d["snapshot"] = "x"; }, "Missing strum fields"},
    };
    for (const auto& c : cases) {
        // A copy for each case, because edits such as erase must not reach the next row.
        auto d = base;
        c.edit(d);
        EXPECT_EQ(parseOutcome(d), c.expected) << c.name;
    }

    EXPECT_EQ(parseOutcome(QByteArray("{\"format\": ")), "JSON error");
    QByteArray oversized = cj::writeBytes(base);
    // Trailing spaces leave the JSON valid, so the size alone causes the refusal. It is reported
    // as an unsupported format, not as a JSON error.
    oversized.append(QByteArray(1024 * 1024, ' '));
    EXPECT_EQ(parseOutcome(oversized), "Unsupported strum format");
    // A document of exactly 1 MiB is read; one byte more is not.
    QByteArray exact = cj::writeBytes(base);
    exact.append(QByteArray(1024 * 1024 - exact.size(), ' '));
    EXPECT_EQ(parseOutcome(exact), "ok");
    EXPECT_EQ(parseOutcome(exact + ' '), "Unsupported strum format");
}

TEST(ZaveStrumShareCode, FlatDocumentsAndTitles) {
    // The snapshot has a format and version of its own, so it can stand alone as a document once a
    // title is put beside its fields.
    auto flat = document()["snapshot"];
    flat["title"] = "Flat one";
    const auto read = ZaveStrumPattern::parse(cj::writeBytes(flat));
    EXPECT_EQ(read.title, "Flat one");
    EXPECT_EQ(read.A, ZaveStrumPattern::makeDefault().A);

    auto ignored = document();
    // A snapshot that is not an object is passed over when the fields stand at the top level. The
    // same kind of value without those fields ends in "Missing strum fields" in the table above.
    ignored["snapshot"] = "not an object";
    for (const char* key : {"A", "B", "chain", "current", "subdivision"})
        ignored[key] = document()["snapshot"][key];
    EXPECT_EQ(ZaveStrumPattern::parse(cj::writeBytes(ignored)).title, "Shared title");

    auto untitled = document();
    untitled.erase("title");
    // A title inside the snapshot is not used: with none at the top level, or one that is not a
    // string, the fallback title applies.
    untitled["snapshot"]["title"] = "inside the body";
    EXPECT_EQ(ZaveStrumPattern::parse(cj::writeBytes(untitled)).title, "Shared strum");
    untitled["title"] = 7;
    EXPECT_EQ(ZaveStrumPattern::parse(cj::writeBytes(untitled)).title, "Shared strum");
}
