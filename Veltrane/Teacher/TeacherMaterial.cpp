/*
 * Maps lesson materials and drawn diagrams to and from JSON values, and unpacks a diagram's PNG
 * for use. Each reader and its writer share the same key strings, so a key must change in both.
 * Optional material fields pass through the optional and putOptional pair, which keeps an unset
 * field distinct from a false or empty one. Unpacking checks the cheap text properties first and
 * decodes only after they hold.
 */
#include "Veltrane/Teacher/TeacherMaterial.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Veltrane/Teacher/TeacherError.h"

namespace cj = common::json;

TeacherMaterial TeacherMaterial::fromJson(const cj::Value& v) {
    TeacherMaterial m;
    m.id = cj::required<QUuid>(v, "id");
    m.title = cj::required<QString>(v, "title");
    m.url = cj::required<QString>(v, "url");
    m.diagram = cj::optional<TeacherDiagram>(v, "diagram");
    m.aliases = cj::optional<QStringList>(v, "aliases");
    m.catalogueRevision = cj::optional<qint64>(v, "catalogueRevision");
    m.automatic = cj::optional<bool>(v, "automatic");
    m.reviewRequired = cj::optional<bool>(v, "reviewRequired");
    m.spokenEvidence = cj::optional<QString>(v, "spokenEvidence");
    return m;
}

cj::Value TeacherMaterial::toJson() const {
    cj::Value v = {{"id", cj::encode(id)}, {"title", cj::encode(title)}, {"url", cj::encode(url)}};
    cj::putOptional(v, "diagram", diagram);
    cj::putOptional(v, "aliases", aliases);
    cj::putOptional(v, "catalogueRevision", catalogueRevision);
    cj::putOptional(v, "automatic", automatic);
    cj::putOptional(v, "reviewRequired", reviewRequired);
    cj::putOptional(v, "spokenEvidence", spokenEvidence);
    return v;
}

QByteArray TeacherDiagramAttachment::png() const {
    const auto invalid = [] { return TeacherError::invalid(QStringLiteral("Invalid lesson diagram. Recording retained.")); };
    // The limit counts base64 characters, not image bytes: 4,000,000 characters decode to at most
    // 3,000,000 bytes.
    constexpr qsizetype kMaximumData = 4'000'000;
    if (!filename.endsWith(QStringLiteral(".png")) || filename.contains(QLatin1Char('/'))
        || teachertext::count(filename) > 200)
        throw invalid();
    // Characters never outnumber code units, so the grapheme count is needed only past the limit.
    if (data.size() > kMaximumData && teachertext::count(data) > kMaximumData)
        throw invalid();
    // A character outside Latin-1 becomes '?', which base64 refuses like any other stranger.
    const auto bytes = common::base64::decode(data.toLatin1());
    // The 24 bytes are the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // 4 bytes each of width and height. Without this check be32(20), which reads bytes 20 to 23,
    // could run past the end.
    if (!bytes || bytes->size() < 24)
        throw invalid();
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes->startsWith(signature))
        throw invalid();
    // PNG stores integers with the high byte first. Reading through unsigned char keeps bytes
    // above 0x7f from being sign-extended; 00 00 08 00 gives 2048, the largest side accepted
    // below.
    const auto be32 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes->constData() + at);
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    };
    const quint32 width = be32(16);
    const quint32 height = be32(20);
    if (width < 1 || width > 2048 || height < 1 || height > 2048)
        throw TeacherError::invalid(QStringLiteral("Lesson diagram too large. Recording retained."));
    return *bytes;
}

TeacherDiagramAttachment TeacherDiagramAttachment::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QUuid>(v, "materialID"), cj::required<QString>(v, "filename"),
            cj::required<QString>(v, "data")};
}

cj::Value TeacherDiagramAttachment::toJson() const {
    return {{"id", cj::encode(id)},
            {"materialID", cj::encode(materialID)},
            {"filename", cj::encode(filename)},
            {"data", cj::encode(data)}};
}
