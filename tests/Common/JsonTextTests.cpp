// Our JSON text reader and writer against the JSON library's own parser and serialiser:
// they must accept, refuse and produce exactly the same, and refuse deep nesting early.

#include "Common/JsonStream.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

namespace cj = common::json;

namespace {

// The library's verdict: the value, or nothing when it refuses the text.
std::optional<cj::Value> libraryParse(std::string_view text) {
    // The library's exceptions cover syntax errors and numbers out of range alike; both count as a
    // refusal.
    try {
        return cj::Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<cj::Value> ourParse(std::string_view text) {
    try {
        return cj::parse(text);
    } catch (const common::DecodingError&) {
        return std::nullopt;
    }
}

// Same value and same number types (the decoders tell signed, unsigned and double apart).
bool identical(const cj::Value& a, const cj::Value& b) {
    // The library's == treats 1 and 1.0 as equal, so the types are compared first.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Objects keep their keys sorted, so two equal ones can be walked side by side. The sizes
        // were compared before, so ib does not run past its end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !identical(*ia, *ib))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!identical(a[i], b[i]))
                return false;
        return true;
    }
    // Compares the bits, because == holds -0.0 and 0.0 to be equal and would miss a lost sign.
    if (a.is_number_float())
        return std::memcmp(&a.get_ref<const double&>(), &b.get_ref<const double&>(), sizeof(double)) == 0;
    return a == b;
}

} // namespace

TEST(JsonText, ReadsAndRefusesWhatTheLibraryDoes) {
    // Several numbers sit on the edge of a type: 18446744073709551615 still fits an unsigned
    // integer and one more becomes a double, as does -9223372036854775809, one below the signed
    // minimum.
    const char* texts[] = {
        // accepted
        "{}", "[]", "0", "-0", "7", "-7", "1.5", "-0.0", "1e5", "1E+2", "2e-3", "0.1", "123456789012345678",
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e400", "1e-400",
        "true", "false", "null", "\"\"", "\"a\\/b\"", R"("\u00e9\u20ac\ud83d\ude00")", R"("\b\f\n\r\t\"\\")",
        "\"\\u0000\"", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", "\"\x7f\"", " \t\r\n[1 , 2]\n ", "\xEF\xBB\xBF{}",
        R"({"b":1,"a":2,"c":{"z":[],"y":{}}})", R"({"a":1,"a":2})", R"({"a":{"x":1},"a":[3]})", "[[[[]]]]",
        R"({"\u0069d":"key with an escape"})", "[1,[2,[3,{\"k\":null}]]]",
        // refused
        "", " ", "{", "}", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{\"a\":}", "01", "-01", "1.", ".5", "+1",
        "-", "1e", "1e+", "0x10", "NaN", "Infinity", "tru", "nul", "[1 2]", "{} {}", "[]x", "\"abc", "\"a\nb\"", "\"\x01\"",
        R"("\x")", R"("\u12")", R"("\u12G4")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")", R"("\ud800x")",
        "\"\xc3\"", "\"\xc0\x80\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xff\"", "\"\xe2\x82\"", "\xEF\xBB{}",
        "[1]\0", "'a'", "[1]//c", "/*c*/[1]",
    };
    for (const char* text : texts) {
        // Built from a C string, the view ends at the first NUL byte. The text with a NUL inside
        // is therefore checked after the loop, with its length given.
        const std::string_view view(text);
        const auto library = libraryParse(view);
        const auto ours = ourParse(view);
        // The expected verdict is the library's, taken at run time; the headings in the table are
        // not consulted. An assertion and not an expectation, because both optionals are
        // dereferenced below.
        ASSERT_EQ(library.has_value(), ours.has_value()) << '<' << text << '>';
        if (library) {
            EXPECT_TRUE(identical(*library, *ours)) << '<' << text << "> " << library->dump() << " vs " << ours->dump();
        }
    }
    // A NUL byte inside the text, after a whole value.
    EXPECT_FALSE(ourParse(std::string_view("[1]\0", 4)).has_value());
}

TEST(JsonText, WritesWhatTheLibraryWrites) {
    const cj::Value values[] = {
        cj::Value::parse(R"({"zeta":[1,-2,3.25,-0.0,1e300,5e-324,0.1,100.0,1e21,123456789.125],"alpha":{"b":true,"a":null},
                             "text":"q\"b\\s/c\u0001\u001f\u007f\u00e9\u20ac\ud83d\ude00\b\f\n\r\t","":[],"e":{}})"),
        cj::Value(18446744073709551615ull), cj::Value(std::int64_t(-9223372036854775807LL - 1)), cj::Value("/"),
        cj::Value::array(), cj::Value::object(),
    };
    for (const auto& v : values) {
        // An indent of -1 gives the compact form, and the strict handler throws on invalid UTF-8
        // instead of replacing it.
        EXPECT_EQ(cj::write(v), v.dump(-1, ' ', false, cj::Value::error_handler_t::strict));
        std::string slashed = v.dump(-1, ' ', false, cj::Value::error_handler_t::strict);
        // The search goes on two characters further, past the backslash and the slash just put in.
        // From "a/b" with the slash at 1 it makes "a\/b" and continues at 3; going on from 2 would
        // find the same slash without end.
        for (size_t at = slashed.find('/'); at != std::string::npos; at = slashed.find('/', at + 2))
            slashed.replace(at, 1, "\\/");
        EXPECT_EQ(cj::write(v, {.escapeSlashes = true}), slashed);
        // Reading the text back must give the same bits, so the shortest form that the writer
        // picks for a double such as 5e-324 may not lose any.
        EXPECT_TRUE(identical(cj::parse(cj::write(v)), v));
    }
    EXPECT_THROW(cj::write(cj::Value(std::string("\xff"))), common::DecodingError);
    // The NaN is inside an array, so the refusal comes after part of the text has been written.
    EXPECT_THROW(cj::write(cj::Value::array({1.0, std::nan("")})), common::DecodingError);
}

// Progress reports while writing: each one a beginning of the final text, about `every`
// bytes apart, and the text itself as without them, in a fresh buffer or a kept one.
TEST(JsonText, ProgressReportsAreBeginningsOfTheSameText) {
    // Used for the plain writer and the reporting ones alike, so a difference between the texts
    // can only come from the reports or the buffer.
    const auto write = [](cj::TextWriter& w) {
        w.beginArray();
        for (int i = 0; i < 3000; ++i) {
            w.beginObject();
            w.field("i", std::int64_t(i));
            // The lengths run from 0 to 49 letters, which moves the ends of the records against
            // the reporting span. The accent and the slash take two bytes each in the output, so a
            // report could split them.
            w.field("text", QString(i % 50, QLatin1Char('a')) + QStringLiteral("caf\u00e9/"));
            w.endObject();
            if (i == 1500)
                w.string(QString(20000, QLatin1Char('x'))); // one piece far longer than a report's span
        }
        w.endArray();
    };
    cj::TextWriter plain({.escapeSlashes = true});
    write(plain);
    const std::string expected = plain.takeString();

    // The text is about 176000 bytes, so the three buffers are an empty one, one with room for
    // everything and one that has to grow. The question marks would show up if old contents were
    // kept.
    for (std::string storage : {std::string(), std::string(size_t(200000), '?'), std::string(size_t(16), '?')}) {
        std::vector<std::string> reports;
        cj::TextWriter writer({.escapeSlashes = true}, std::move(storage));
        // The text is copied in the callback: the view looks into the writer's buffer, which may
        // move as it grows.
        writer.reportProgress(4096, [&](std::string_view text) { reports.emplace_back(text); });
        write(writer);
        const std::string text = writer.takeString();
        EXPECT_EQ(text, expected);
        // Ordinary reports are at most 4096 + 64 = 4160 bytes apart. The single string of 20000
        // bytes may swallow nearly five of them, which the 6 allows for.
        ASSERT_GE(reports.size(), expected.size() / (4096 + 64) - 6);
        size_t last = 0;
        for (const auto& report : reports) {
            EXPECT_EQ(report, expected.substr(0, report.size()));
            // Each report has to bring something new; a repeated one would fail here.
            EXPECT_GT(report.size(), last);
            // The widest gap allowed is the long string plus one ordinary span, since that string
            // goes in as one piece.
            EXPECT_LE(report.size() - last, size_t(20000 + 4096 + 64)) << "no long stretch without a report";
            last = report.size();
        }
    }
}

TEST(JsonText, TextsOfQStringsAreTheirUtf8) {
    for (const QString& s : {QStringLiteral("plain"), QStringLiteral("caf\u00e9/\"\\\n"), QString(300, QLatin1Char('x')),
                             QString::fromUtf16(u"\U0001F600 and a lone \xD800 surrogate")}) {
        cj::TextWriter writer({.escapeSlashes = true});
        writer.string(s);
        // The expected text passes through toStdString(), so the writer's own conversion from
        // UTF-16 has to treat the lone surrogate as Qt does, and to join the pair of the emoji
        // into one character.
        EXPECT_EQ(writer.take().toStdString(), cj::write(cj::Value(s.toStdString()), {.escapeSlashes = true})) << s.toStdString();
    }
}

TEST(JsonText, DeepNestingIsRefusedAtOnce) {
    // Exactly the permitted depth, opened and closed, so the limit itself still counts as
    // accepted.
    std::string ok(cj::maximumNesting, '[');
    ok += std::string(cj::maximumNesting, ']');
    EXPECT_NO_THROW(cj::parse(ok));
    // 32 MiB of opening brackets: refused after the 65th, without building anything.
    std::string deep(32u << 20, '[');
    try {
        cj::parse(deep);
        FAIL() << "deep nesting was accepted";
    } catch (const common::DecodingError& e) {
        // The message is compared because the unclosed brackets are a syntax error in any case;
        // only the text shows that the depth was the reason.
        EXPECT_EQ(e.message(), QStringLiteral("JSON nested too deeply"));
    }
    // Skipping builds no values but has to count the depth as well. The two texts open one and two
    // levels a round, so they reach 200 and 400.
    for (const char* nested : {"{\"a\":", "[{\"a\":["}) {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += nested;
        cj::TextReader reader(text);
        EXPECT_THROW(reader.skip(), cj::SyntaxError) << nested;
    }
}

namespace {

// A record with both ways in and out: fromJson and toJson work on a tree, readJson and writeJson
// on the text directly. A change to one pair needs the same change in the other, which the tests
// below compare.
struct Point {
    qint64 x = 0;
    std::optional<QString> label;
    std::vector<double> weights;
    bool operator==(const Point&) const = default;

    static Point fromJson(const cj::Value& v) {
        return {cj::required<qint64>(v, "x"), cj::optional<QString>(v, "label"), cj::required<std::vector<double>>(v, "weights")};
    }
    cj::Value toJson() const {
        cj::Value v = {{"x", x}, {"weights", cj::encode(weights)}};
        cj::putOptional(v, "label", label);
        return v;
    }
    static Point readJson(cj::TextReader& r) {
        Point p;
        cj::RequiredMembers seen;
        // The callback has to consume the value of every key it is handed. That is why unknown
        // keys end in skip(); otherwise the reader would still stand before the value when it
        // looks for the next key.
        r.readObject([&](std::string_view key) {
            if (key == "x")
                cj::readRequired(r, "x", 0, seen, p.x);
            else if (key == "weights")
                cj::readRequired(r, "weights", 1, seen, p.weights);
            else if (key == "label")
                cj::readOptional(r, "label", p.label);
            else
                r.skip();
        });
        // The names stand in the order of the numbers given to readRequired: 0 for "x", 1 for
        // "weights". Missing keys can be told only once the whole object is read.
        seen.check({"x", "weights"});
        return p;
    }
    void writeJson(cj::TextWriter& w) const {
        // The streaming writer puts fields out in the order of the calls, whereas the tree sorts
        // its keys. The calls must therefore stay alphabetical for both texts to match.
        w.beginObject();
        w.optionalField("label", label);
        w.field("weights", weights);
        w.field("x", x);
        w.endObject();
    }
};

// The decoder's outcome for one text: the value, or the error's message.
template <class Decode>
std::string decodeOutcome(Decode&& decode) {
    // Turns each result into one string, so that values and errors can be compared alike. A
    // decoded list starts with "{" or is empty, so it is not confused with the "error: " prefix.
    try {
        const auto points = decode();
        std::string out;
        for (const auto& p : points)
            out += cj::write(p.toJson()) + ";";
        return out;
    } catch (const common::DecodingError& e) {
        return "error: " + e.message().toStdString();
    }
}

} // namespace

TEST(JsonText, StreamingRecordsDecodeAsTheirTreesDo) {
    // The rows with repeated keys matter most: a tree keeps the last value, so "x":1 followed by
    // "x":null must fail, and a label followed by null must end up empty, although the stream had
    // already stored the first value.
    const char* texts[] = {
        R"([{"x":1,"weights":[0.5]}])",
        R"([{"x":1,"weights":[],"label":"a/b","future":{"deep":[1,2,{"x":"ignored"}]}}])",
        R"([{"x":1,"weights":[],"label":null}])",
        R"([{"x":3.0,"weights":[1]}])",
        R"([{"x":1,"x":2,"weights":[1]}])",
        R"([{"x":1,"weights":[1],"x":null}])",
        R"([{"x":1,"label":"a","label":null,"weights":[]}])",
        R"([{"weights":[]}])",
        R"([{"x":null,"weights":[]}])",
        R"([{"x":"1","weights":[]}])",
        R"([{"x":1,"weights":[null]}])",
        R"([{"x":1,"weights":{}}])",
        R"([{"x":true,"weights":[]}])",
        R"([{"x":1.5,"weights":[]}])",
        R"([{"x":18446744073709551615,"weights":[]}])",
        R"([{"x":1,"weights":[],"label":5}])",
        R"([null])",
        R"([[1]])",
        R"({"x":1})",
    };
    for (const char* text : texts) {
        const std::string tree = decodeOutcome([&] { return cj::decode<std::vector<Point>>(cj::parse(std::string_view(text))); });
        const std::string streamed = decodeOutcome([&] {
            cj::TextReader reader(text);
            auto points = cj::readFrom<std::vector<Point>>(reader);
            // Reading the list stops after its closing bracket; finish() is what refuses further
            // text behind it.
            reader.finish();
            return points;
        });
        // Only whether both fail is compared, as the messages may differ between the two ways.
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(streamed.rfind("error", 0) == 0, tree.rfind("error", 0) == 0) << text << ": " << streamed << " vs " << tree;
        if (tree.rfind("error", 0) != 0) {
            EXPECT_EQ(streamed, tree) << text;
        }
    }
    const std::vector<Point> points{{1, QStringLiteral("one/two"), {0.1, 2}}, {-5, std::nullopt, {}}};
    cj::TextWriter writer({.escapeSlashes = true});
    cj::writeTo(writer, points);
    EXPECT_EQ(writer.take().toStdString(), cj::write(cj::encode(points), {.escapeSlashes = true}));
}

TEST(JsonText, QStringTextsAtEveryPositionOfALongRun) {
    // Plain runs are scanned and copied in blocks: a character that needs escaping, or one
    // beyond ASCII, must be caught wherever it falls in or after a block.
    const char16_t specials[] = {u'"', u'\\', u'/', u'\n', 0x01, 0x1F, 0x7F, 0x80, 0xE9, 0x20AC, 0xD83D};
    // Up to 40 characters, with the special one at each position. When at equals length nothing is
    // replaced, and the plain run is tested.
    for (int length = 0; length <= 40; ++length)
        for (int at = 0; at <= length; ++at)
            for (const char16_t special : specials) {
                QString s(length, QLatin1Char('a'));
                // Changing letters make a block copied from the wrong place visible, which a run
                // of equal letters would not.
                for (int i = 0; i < length; ++i)
                    s[i] = QLatin1Char(char('a' + i % 26));
                if (at < length)
                    s[at] = QChar(special);
                for (const bool slashes : {false, true}) {
                    cj::TextWriter writer({.escapeSlashes = slashes});
                    writer.string(s);
                    ASSERT_EQ(writer.take().toStdString(), cj::write(cj::Value(s.toStdString()), {.escapeSlashes = slashes}))
                        << length << " " << at << " " << int(special);
                }
            }
}

TEST(JsonText, IdsAndDatesAsTheirCodecsWriteAndReadThem) {
    // createUuid gives another id in each run, so the expectation comes from the codec and not
    // from fixed text.
    const QUuid ids[] = {QUuid(), QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
                         QUuid::fromString(QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")), QUuid::createUuid()};
    for (const QUuid& id : ids) {
        cj::TextWriter writer;
        writer.uuid(id);
        EXPECT_EQ(writer.take().toStdString(), cj::write(cj::encode(id))) << id.toString().toStdString();
    }
    // The instants before 1970 test the rounding: -1 ms lies in 1969-12-31T23:59:59, but a
    // division towards zero would make it the epoch. Others test an offset of 3600 * 5 + 1800 =
    // 19800 seconds, the leap day of 2000, the missing one of 1900, and years outside four digits.
    const QDateTime dates[] = {
        QDateTime(),
        QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(-1001, Qt::UTC),
        QDateTime::fromSecsSinceEpoch(-86400, Qt::UTC),
        QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(1'780'000'000'999, Qt::UTC),
        QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone(3600 * 5 + 1800)),
        QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(1900, 3, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
    };
    for (const QDateTime& date : dates) {
        cj::TextWriter writer;
        writer.date(date);
        EXPECT_EQ(writer.take().toStdString(), cj::write(cj::encode(date))) << date.toString(Qt::ISODateWithMs).toStdString();
    }

    // Reading: the value, or the codec's error, for each text.
    const char* texts[] = {"\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"",
                           "\"00000000-0000-0000-0000-000000000000\"", "\"E621E1F8C36C495A93FC0C247A3E6E5F\"",
                           "\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\"", "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5G\"",
                           "\"E621E1F8-C36C-495A-93FC_0C247A3E6E5F\"", "\"\"", "5", "null", "[]",
                           "\"2026-05-28T20:26:45Z\"", "\"0001-01-01T00:00:00Z\"", "\"2024-02-29T00:00:00Z\"",
                           "\"2023-02-29T00:00:00Z\"", "\"2026-05-28T24:00:00Z\"", "\"2026-05-28T20:26:45.5Z\"",
                           "\"2026-05-28T20:26:45+01:00\"", "\"2026-05-28 20:26:45Z\"", "\"0000-01-01T00:00:00Z\"",
                           "\"2026-05-28T20:26:4\\u0035Z\"", "\"\\u00e9026-05-28T20:26:45Z\""};
    // Keeps the error's message in the result, so unlike the records above the two ways must agree
    // on the wording too.
    const auto outcome = [](auto&& read) -> std::string {
        try {
            return read();
        } catch (const common::DecodingError& e) {
            return "error: " + e.message().toStdString();
        }
    };
    for (const char* text : texts) {
        // Parsed outside outcome(): each of these texts is well-formed JSON, and only the decoding
        // may refuse it.
        const cj::Value tree = cj::parse(std::string_view(text));
        EXPECT_EQ(outcome([&] {
                      cj::TextReader reader(text);
                      return reader.uuid().toString().toStdString();
                  }),
                  outcome([&] { return cj::decode<QUuid>(tree).toString().toStdString(); }))
            << text;
        EXPECT_EQ(outcome([&] {
                      cj::TextReader reader(text);
                      return reader.date().toString(Qt::ISODateWithMs).toStdString();
                  }),
                  outcome([&] { return cj::decode<QDateTime>(tree).toString(Qt::ISODateWithMs).toStdString(); }))
            << text;
    }
}
