/*
 * Turns the bytes of a kit file into a record that describes the kit without holding its audio.
 * Inspection unwraps an optional envelope, checks the format, decodes each asset to measure it,
 * and then checks the role mapping against the asset list. Problems take one of two paths: refuse
 * abandons the whole file, while addIssue notes a reason and lets the reading go on. The collected
 * reasons end up in the record's issue, which status shows ahead of everything else.
 */
#include "Veltrane/Drums/ZaveDrumKit.h"

#include "Veltrane/Drums/DrumPayloadReading.h"
#include "Common/Base64.h"
#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGroove.h"

#include <set>

namespace cj = common::json;

// ---- stored form ----

ZaveKitSlice ZaveKitSlice::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveKitSlice>(v); }

cj::Value ZaveKitSlice::toJson() const { return common::json::encodeFields(*this); }

ZaveDrumKit::Sample ZaveDrumKit::Sample::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveDrumKit::Sample>(v); }

cj::Value ZaveDrumKit::Sample::toJson() const { return common::json::encodeFields(*this); }

ZaveDrumKit ZaveDrumKit::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveDrumKit>(v); }

cj::Value ZaveDrumKit::toJson() const { return common::json::encodeFields(*this); }

QString ZaveDrumKit::status() const {
    // The issue wins even when preparedAt is set, so a kit with a problem is not shown as
    // prepared.
    if (issue)
        return *issue;
    return preparedAt ? QStringLiteral("Prepared locally") : QStringLiteral("Available to prepare");
}

const std::array<QString, 9>& ZaveDrumKit::roles() {
    static const std::array<QString, 9> names{"kick", "snare", "cross", "hatClosed", "hatOpen",
                                              "ride", "crash", "rack",  "floor"};
    return names;
}

// ---- inspection ----

namespace {

using drumpayload::member;
using drumpayload::refuse;

bool isString(const cj::Value* v) { return v && v->is_string(); }
QString text(const cj::Value& v) { return QString::fromStdString(v.get<std::string>()); }

// "zto-drum-kit-v" + ASCII digits, nothing else; the version those digits give (0 when they
// do not fit in 64 bits).
std::optional<quint64> formatVersion(const cj::Value* format) {
    static const std::string prefix = "zto-drum-kit-v";
    if (!isString(format))
        return std::nullopt;
    const std::string& tag = format->get_ref<const std::string&>();
    if (tag.size() <= prefix.size() || tag.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // Leading zeros are accepted, so "v03" reads as version 3.
    quint64 version = 0;
    bool overflow = false;
    for (size_t i = prefix.size(); i < tag.size(); ++i) {
        const char c = tag[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const quint64 digit = quint64(c - '0');
        // Tests before multiplying, so the sum cannot pass the signed 64-bit maximum. After an
        // overflow the loop still runs on, because a later character that is no digit must reject
        // the tag altogether.
        if (version > (std::numeric_limits<qint64>::max() - digit) / 10)
            overflow = true;
        else
            version = version * 10 + digit;
    }
    return overflow ? 0 : version;
}

// Looks only at the container tags: bytes 0 to 3, and for RIFF and FORM also bytes 8 to 11, after
// the size field. Input that is too short gives shorter slices, which match nothing.
bool playableContainer(const QByteArray& bytes) {
    const QByteArray head = bytes.left(4);
    const QByteArray kind = bytes.mid(8, 4);
    return (head == "RIFF" && kind == "WAVE") || (head == "FORM" && (kind == "AIFF" || kind == "AIFC")) ||
           head == "caff";
}

} // namespace

ZaveDrumKit ZaveDrumKit::inspect(const QByteArray& bytes, const QUuid& assetID) {
    return inspect(bytes, assetID, kitfiles::maximumDecodedBytes);
}

ZaveDrumKit ZaveDrumKit::inspect(const QByteArray& bytes, const QUuid& assetID, qint64 decodedByteLimit) {
    // Measured before parsing, so an oversized file costs no parse; exactly the maximum still
    // passes.
    if (bytes.size() > kitfiles::maximumFileBytes)
        refuse("Expected a drum-kit JSON object");
    const cj::Value top = cj::parse(bytes); // its error passes through
    if (!top.is_object())
        refuse("Expected a drum-kit JSON object");

    // The set drops repeated reasons and fixes their order by text, not by discovery: a reason for
    // sample 10 comes before the same reason for sample 2.
    std::set<std::string> issues; // UTF-8 order is code-point order
    auto addIssue = [&](const QString& issue) { issues.insert(issue.toStdString()); };

    const cj::Value* kitObject = &top;
    // The mere presence of the key makes this an envelope, so a null contract is refused rather
    // than read as a bare kit.
    if (member(top, "contract")) {
        const cj::Value* contract = member(top, "contract");
        const cj::Value* kind = member(top, "kind");
        const cj::Value* resource = member(top, "resource");
        const cj::Value* data = resource && resource->is_object() ? member(*resource, "data") : nullptr;
        if (!isString(contract) || *contract != "zto-zave-handoff-v1" || !isString(kind) || *kind != "drum-kit" ||
            !data || !data->is_object())
            refuse("Unsupported handoff envelope; original preserved");
        kitObject = data;
        // Source and target are optional, and a value that is not a string is ignored. A wrong
        // name adds an issue but does not stop the reading.
        if (const cj::Value* source = member(top, "sourceZave"); isString(source) && text(*source).toLower() != "batterlo")
            addIssue(QStringLiteral("Unsupported source zave"));
        if (const cj::Value* target = member(top, "targetZave"); isString(target)) {
            const QString t = text(*target).toLower();
            if (t != QLatin1String("veltrane") && t != QLatin1String("any"))
                addIssue(QStringLiteral("Unsupported target zave"));
        }
    }
    const cj::Value& kit = *kitObject;

    const cj::Value* format = member(kit, "format");
    const auto version = formatVersion(format);
    if (!version)
        refuse("Unsupported drum-kit format; original preserved");
    // An overflowed version arrives here as 0, so it becomes an issue, unlike a malformed tag,
    // which is refused above.
    if (*version < 1 || *version > 3)
        addIssue(QStringLiteral("Kit version ") + QString::number(*version) + QStringLiteral(" is unavailable"));
    // A missing version field is fine. For a v2 format both 2 and 2.0 agree, while the string "2"
    // does not, since integer takes numbers only.
    if (const cj::Value* declared = member(kit, "version")) {
        const auto whole = ZaveGroove::integer(declared);
        if (!whole || *whole < 0 || quint64(*whole) != *version)
            addIssue(QStringLiteral("Kit version fields disagree"));
    }
    // Version 3 must name its shape engine; earlier versions may leave it out, but one they do
    // name is held to the same value.
    if (*version == 3 || member(kit, "shapeEngine")) {
        const cj::Value* engine = member(kit, "shapeEngine");
        if (!isString(engine) || *engine != "zto-kit-shape-v1")
            addIssue(QStringLiteral("Unsupported kit shape engine"));
    }

    const cj::Value* assets = member(kit, "assets");
    const cj::Value* mapping = member(kit, "mapping");
    // An empty asset array gets past this check and is reported as an issue further down.
    if (!assets || !assets->is_array() || qsizetype(assets->size()) > kitfiles::maximumAssets || !mapping ||
        !mapping->is_object())
        refuse("Missing kit assets or mapping");
    for (const auto& asset : *assets)
        if (!asset.is_object())
            refuse("Missing kit assets or mapping");

    ZaveDrumKit record;
    qint64 decodedTotal = 0;
    int n = 0;
    for (const auto& asset : *assets) {
        ++n;
        const cj::Value* name = member(asset, "name");
        const cj::Value* type = member(asset, "type");
        Sample sample{isString(name) ? text(*name) : QStringLiteral("Sample ") + QString::number(n),
                      isString(type) ? text(*type) : QStringLiteral("audio/wav"), 0};
        const cj::Value* data = member(asset, "data");
        std::optional<QByteArray> audio;
        if (isString(data))
            audio = common::base64::decode(QByteArray::fromStdString(data->get<std::string>()));
        if (!audio || audio->isEmpty()) {
            addIssue(QStringLiteral("Sample ") + QString::number(n) + QStringLiteral(" has no valid embedded audio"));
            // A sample without audio still takes its place with a byte count of 0, because the
            // mapping refers to samples by position and skipping one would shift all later
            // indexes.
            record.samples.push_back(sample);
            continue;
        }
        // The total includes the current sample before the test, so reaching the limit exactly is
        // allowed and one byte more abandons the whole file.
        decodedTotal += audio->size();
        if (decodedTotal > decodedByteLimit)
            refuse("Decoded kit exceeds the local safety limit");
        if (!playableContainer(*audio))
            addIssue(QStringLiteral("Sample ") + QString::number(n) + QStringLiteral(" needs an unsupported decoder"));
        sample.byteCount = audio->size();
        record.samples.push_back(sample);
    }

    const auto& allowed = roles();
    for (const auto& [key, value] : mapping->items()) {
        const QString role = QString::fromStdString(key);
        std::vector<cj::Value> list;
        // A bare value counts as a list of one: 3 is read like [3], and [0, 1] gives the role two
        // variants.
        if (value.is_array())
            list.assign(value.begin(), value.end());
        else
            list.push_back(value);
        std::vector<qint64> indexes;
        bool usable = std::find(allowed.begin(), allowed.end(), role) != allowed.end() && !list.empty();
        for (const auto& element : list) {
            const auto index = ZaveGroove::integer(&element);
            // One bad index discards the role's whole list: with 4 assets, [0, 4] leaves the role
            // unmapped instead of keeping 0. Other roles are unaffected.
            if (!index || *index < 0 || *index >= qint64(assets->size())) {
                usable = false;
                break;
            }
            indexes.push_back(*index);
        }
        if (usable)
            record.mapping[role] = std::move(indexes);
        else
            addIssue(QStringLiteral("Unsupported mapping: ") + role);
    }
    if (assets->empty() || record.mapping.empty())
        addIssue(QStringLiteral("Kit has no mapped embedded samples"));

    record.id = common::uuids::make();
    record.originalAssetID = assetID;
    const cj::Value* name = member(kit, "name");
    record.name = isString(name) ? text(*name) : QStringLiteral("Drum kit");
    // The format is known to be a string here, since formatVersion returned a value for it.
    record.format = text(*format);
    // Kept as written even when unfamiliar; ZaveKitVariants::pick treats unknown text as its
    // no-repeat mode.
    if (const cj::Value* mode = member(kit, "variationMode"); isString(mode))
        record.variationMode = text(*mode);
    // The issue stays absent when nothing was noted, which is what marks the kit as usable.
    if (!issues.empty()) {
        QStringList texts;
        for (const auto& issue : issues)
            texts << QString::fromStdString(issue);
        record.issue = texts.join(QStringLiteral("; "));
    }
    return record;
}
