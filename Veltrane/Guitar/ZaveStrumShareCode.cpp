// The "zto-strum-pattern-v1" share code: writer, paste extraction and reader.

#include "Veltrane/Guitar/ZaveStrumPattern.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGrooveError.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace cj = common::json;

namespace {

constexpr const char* kFormat = "zto-strum-pattern-v1";

using grooveerror::refuse;

// A JSON number that is not a Boolean, is finite and integral and fits a signed 64-bit integer.
std::optional<qint64> integer(const cj::Value& v) {
    // Unsigned values are kept out of this branch because they need the range check below before
    // they can become signed.
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The upper bound is excluded because 2^63 is one more than the largest signed value,
        // while -2^63 itself fits. So 1.0 reads as 1, and 1.5 gives no value.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

bool isStringArray(const cj::Value& v) {
    if (!v.is_array())
        return false;
    for (const auto& e : v)
        if (!e.is_string())
            return false;
    return true;
}

std::vector<QString> strings(const cj::Value& v) {
    std::vector<QString> out;
    for (const auto& e : v)
        out.push_back(QString::fromStdString(e.get<std::string>()));
    return out;
}

// An entry that is not an integer is dropped, which leaves the bar shorter than sixteen; another
// integer such as 5 becomes 2. validate() refuses both results, so neither turns silently into a
// rest.
std::vector<int> barFrom(const cj::Value& array) {
    std::vector<int> out;
    for (const auto& e : array)
        if (auto i = integer(e)) {
            // Values outside int range can never be valid entries; keep them invalid.
            out.push_back(*i == 0 || *i == 1 ? int(*i) : 2);
        }
    return out;
}

} // namespace

QByteArray ZaveStrumPattern::exportData() const {
    // Validating first means a broken pattern throws here instead of producing a code that parse()
    // would refuse.
    validate();
    // On the eighth grid a hit at an odd position, say 3, is stored but not heard. Both bars are
    // searched, even if the chain uses just A.
    if (subdivision != QLatin1String("sixteenth"))
        for (const auto* b : {&A, &B})
            for (size_t i = 1; i < b->size(); i += 2)
                if ((*b)[i] != 0)
                    refuse("Hidden sixteenths are retained. Export in 16ths to keep every hit.");

    // The id and originalAssetID are not written, since parse() sets both itself. Format and
    // version go into the body as well as the outer document, and parse() checks them in both
    // places.
    cj::Value body = {{"format", kFormat},
                      {"version", 1},
                      {"A", cj::encode(A)},
                      {"B", cj::encode(B)},
                      {"chain", cj::encode(chain)},
                      {"current", cj::encode(current)},
                      {"subdivision", cj::encode(subdivision)}};
    // parse() reads a missing key as no list but refuses null, which is not an array of strings,
    // so an unset list has to stay out of the body.
    cj::putOptional(body, "articulationA", articulationA);
    cj::putOptional(body, "articulationB", articulationB);
    const cj::Value document = {{"format", kFormat}, {"version", 1}, {"title", cj::encode(title)}, {"snapshot", body}};
    return cj::writeBytes(document, {.pretty = true});
}

QByteArray ZaveStrumPattern::payload(const QString& text) {
    // Every UTF-16 unit is at least one UTF-8 byte, so a longer text is too large before encoding it.
    if (text.size() > kMaxPastedBytes || text.toUtf8().size() > kMaxPastedBytes)
        refuse("Strum text is too large");
    const QString trimmed = common::text::trimmed(text);
    // Plain JSON is returned unchecked here; parse() judges its size and content.
    if (trimmed.startsWith(QLatin1Char('{')))
        return trimmed.toUtf8();

    QString code = trimmed;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.hasQuery()) {
        const QUrlQuery query(url);
        // The first non-empty "strum" value wins. If the text is not a link, or has no such value,
        // the whole trimmed text goes on as the code.
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            if (name == QLatin1String("strum") && !value.isEmpty()) {
                code = value;
                break;
            }
    }

    QByteArray base64 = code.toUtf8();
    // Codes may use the URL-safe alphabet and lack padding, so both are restored before decoding:
    // a code of 10 characters gets two "=" to reach 12.
    base64.replace('-', '+').replace('_', '/');
    while (base64.size() % 4 != 0)
        base64.append('=');
    const auto bytes = common::base64::decode(base64);
    if (!bytes || bytes->isEmpty() || bytes->size() > kMaxDocumentBytes)
        refuse("No valid strum code found");
    return *bytes;
}

ZaveStrumPattern ZaveStrumPattern::parse(const QByteArray& bytes, std::optional<QUuid> assetID) {
    // payload() returns plain JSON before its own document limit applies, so the bound has to be
    // tested here too.
    if (bytes.size() > kMaxDocumentBytes)
        refuse("Unsupported strum format");
    const cj::Value top = cj::parse(bytes);
    // A bare JSON value such as 5 or "x" gets the decoding error, while an array or an empty
    // object counts as an unsupported format.
    if (!top.is_object() && !top.is_array())
        throw common::DecodingError(QStringLiteral("The data is not a JSON object or array."));
    if (!top.is_object() || top.empty())
        refuse("Unsupported strum format");

    const auto format = top.find("format");
    if (format == top.end() || !format->is_string() || format->get<std::string>() != kFormat)
        refuse("Unsupported strum format");
    const auto version = top.find("version");
    // integer() lets 1 and 1.0 pass; true or "1" gives no value, which is unequal to 1.
    if (version == top.end() || integer(*version) != std::optional<qint64>(1))
        refuse("Unsupported strum format");

    const auto snapshot = top.find("snapshot");
    // The fields may sit in a snapshot object or directly at the top level. A snapshot of another
    // type is ignored.
    const cj::Value& body = snapshot != top.end() && snapshot->is_object() ? *snapshot : top;

    // Inside a snapshot, version and format may be missing, but if present they must match.
    if (const auto v = body.find("version"); v != body.end() && integer(*v) != std::optional<qint64>(1))
        refuse("Unsupported strum version");
    if (const auto f = body.find("format");
        f != body.end() && (!f->is_string() || f->get<std::string>() != kFormat))
        refuse("Unsupported strum snapshot");

    const auto a = body.find("A");
    const auto b = body.find("B");
    const auto chain = body.find("chain");
    const auto current = body.find("current");
    const auto subdivision = body.find("subdivision");
    // Each end() test stands before the use of its iterator, and the types are settled here
    // because the get<std::string>() calls below throw on anything else. The chain's length is
    // left to validate().
    const bool fieldsOK = a != body.end() && a->is_array() && a->size() == 16 && b != body.end() && b->is_array()
        && b->size() == 16 && chain != body.end() && isStringArray(*chain) && current != body.end()
        && current->is_string() && subdivision != body.end() && subdivision->is_string();
    if (!fieldsOK)
        refuse("Missing strum fields");

    ZaveStrumPattern p;
    // The title is read from the outer document, not from the snapshot, and a missing or
    // non-string one is replaced rather than refused.
    const auto title = top.find("title");
    p.title = title != top.end() && title->is_string() ? QString::fromStdString(title->get<std::string>())
                                                       : QStringLiteral("Shared strum");
    p.A = barFrom(*a);
    p.B = barFrom(*b);
    // The id is new on each call, so importing the same code twice gives two distinct patterns.
    p.id = common::uuids::make();
    p.originalAssetID = assetID;
    p.chain = strings(*chain);
    p.current = QString::fromStdString(current->get<std::string>());
    p.subdivision = QString::fromStdString(subdivision->get<std::string>());

    for (const auto& [key, target] : {std::pair{"articulationA", &p.articulationA}, {"articulationB", &p.articulationB}}) {
        const auto it = body.find(key);
        if (it == body.end())
            continue;
        if (!isStringArray(*it))
            refuse("Invalid articulation");
        *target = strings(*it);
    }

    // The words, bar values and chain length have so far only been copied; this call is what keeps
    // an invalid pattern from being returned.
    p.validate();
    return p;
}
