#pragma once

// Portable drum kits: the kit file "zto-drum-kit-v3" with embedded samples and per-role
// shaping settings, its checking rules, the hand-off envelope that may wrap it, the one kit
// reader, and the no-immediate-repeat variant picker.

#include "BatterloCore/DrumRole.h"
#include "Common/Error.h"
#include "Common/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace batterlo {

// The library's kit error. Its one kind is `invalid`; message() is the sentence shown.
class KitError : public common::UserFacingError {
public:
    enum class Kind { invalid };

    static KitError invalid(QString message) { return KitError(Kind::invalid, std::move(message)); }
    Kind kind() const { return m_kind; }

private:
    KitError(Kind kind, QString message) : common::UserFacingError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
};

// Per-role shaping settings of the shaping engine "zto-kit-shape-v1".
struct KitShape {
    double length = 1;  // 0.001 … 1
    double tune = 0;    // −24 … 24 semitones
    double level = 1;   // 0 … 1.5
    double drive = 0;   // 0 … 1
    double tone = 0;    // −1 … 1
    double filter = 0;  // −1 … 1
    double reverb = 0;  // 0 … 1

    bool operator==(const KitShape&) const = default;

    // Every field inside its inclusive range (a NaN never is).
    bool isInRange() const;

    static KitShape fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// One embedded sample file.
struct KitAsset {
    QString name; // file name; its extension tells the file type
    QString type; // media type, such as "audio/wav"
    QByteArray data;

    bool operator==(const KitAsset&) const = default;

    static KitAsset fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct PortableKit {
    static constexpr const char* kFormat = "zto-drum-kit-v3";
    static constexpr const char* kShapeEngine = "zto-kit-shape-v1";
    static constexpr const char* kVariationMode = "no-immediate-repeat";

    QString format = QString::fromLatin1(kFormat);
    qint64 version = 3;
    bool portable = true;
    QString name = QStringLiteral("My Kit");
    QString sourceFormat = QStringLiteral("zto-drum-kit-v1");
    std::map<QString, std::vector<qint64>> mapping; // role raw value → positions in assets
    QString variationMode = QString::fromLatin1(kVariationMode);
    QString source = QStringLiteral("files");
    double createdAt = 0; // milliseconds since 1970 (UTC), fraction kept
    QString shapeEngine = QString::fromLatin1(kShapeEngine);
    std::map<QString, KitShape> shapes; // keyed by role raw value (keys are not checked)
    std::vector<KitAsset> assets;

    // The defaults, created now by the shared clock.
    PortableKit();

    bool operator==(const PortableKit&) const = default;

    // Checks the ordered rules and throws KitError (invalid) with the first broken rule's sentence.
    void validate() const;
    // Validates, then writes compact JSON with sorted keys, whole numbers without a fraction
    // and "/" written as "\/".
    QByteArray encoded() const;

    // The one kit reader: the bytes of a hand-off envelope or of a bare kit file. Throws
    // KitError or common::DecodingError.
    static PortableKit read(const QByteArray& bytes);

    // Strict reader: every key required at every level; unknown keys ignored.
    static PortableKit fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The zave hand-off envelope "zto-zave-handoff-v1" around one kit.
struct KitHandoff {
    struct Resource {
        QString format; // copy of the kit's own format
        PortableKit data;

        bool operator==(const Resource&) const = default;

        static Resource fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    QString contract = QStringLiteral("zto-zave-handoff-v1");
    QString kind = QStringLiteral("drum-kit");
    QString sourceZave = QStringLiteral("batterlo");
    QString targetZave = QStringLiteral("any");
    QString createdAt; // ISO 8601 UTC, whole seconds, "Z"
    Resource resource;

    KitHandoff(); // an envelope around a default kit, created now
    // Wraps the kit as it is (no validation), created now by the shared clock.
    explicit KitHandoff(const PortableKit& kit);

    bool operator==(const KitHandoff&) const = default;

    static KitHandoff fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// Remembers the variant chosen last per role, so a player never strikes the same sample
// twice in a row when another is available.
class VariantPicker {
public:
    // Uniform 64-bit random source; the default is the system's.
    using RandomSource = std::function<std::uint64_t()>;

    VariantPicker();
    explicit VariantPicker(RandomSource random);

    // The next asset position for the role, or none when no variant can be chosen.
    std::optional<qint64> next(DrumRole role, const PortableKit& kit, std::optional<qint64> excluding = std::nullopt);

private:
    std::map<QString, qint64> m_previous;
    RandomSource m_random;
};

} // namespace batterlo
