#pragma once

// The web exercise form of a groove: per measure a fixed grid of six named lanes, one entry
// per beat, four slots per beat, each slot a short word or empty. What the grid cannot hold
// travels in the `native…` side fields: play probabilities with their notes' ids, the
// variation seed and the percussion-family notes. Plain values, safe from any thread.

#include "BatterloCore/Groove.h"
#include "Common/Error.h"
#include "Common/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace batterlo {

// The error of exercise documents and exercise links; its sentence is the case's raw value.
class ExerciseFailure : public common::UserFacingError {
public:
    enum class Kind { invalid, collision };

    explicit ExerciseFailure(Kind kind) : common::UserFacingError(text(kind)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

    static QString text(Kind kind);
    // The case whose sentence is exactly `text`, or none.
    static std::optional<ExerciseFailure> fromText(const QString& text);

private:
    Kind m_kind;
};

struct ExerciseDocument {
    using Failure = ExerciseFailure;

    struct Meter {
        qint64 num = 4;
        qint64 den = 4;
        std::optional<std::vector<qint64>> grouping;

        bool operator==(const Meter&) const = default;
        static Meter fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    // One beat of a lane. A valid beat has exactly four slots; a document read from outside
    // may hold any number, which reading it back refuses.
    using Slots = std::vector<std::optional<QString>>;

    struct Measure {
        std::vector<qint64> subdivisions;
        std::map<QString, std::vector<Slots>> data; // lane name → one entry per beat

        bool operator==(const Measure&) const = default;
        static Measure fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    struct Chance {
        qint64 bar = 0;
        qint64 beat = 0;
        qint64 step = 0;
        DrumRole role = DrumRole::kick;
        double value = 0;
        QUuid noteID;

        bool operator==(const Chance&) const = default;
        static Chance fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    std::optional<std::vector<Chance>> nativeProbability;
    std::optional<std::uint64_t> nativeVariationSeed;
    std::optional<std::vector<GrooveNote>> nativeAuxiliary;
    qint64 version = 1;
    QString title;
    std::optional<QString> note;
    double tempo = 0;
    std::optional<double> swing;
    std::optional<double> swingPercent; // preferred over `swing` on reading
    Meter meter;
    std::vector<Measure> measures;
    std::optional<bool> showToms;
    std::optional<bool> showPercussion;
    std::optional<bool> showSticking;
    std::optional<bool> showCount;

    static constexpr qint64 maximumReadBytes = 2'000'000;

    ExerciseDocument() = default;
    // The document of a groove; throws ExerciseFailure when the format cannot carry it.
    explicit ExerciseDocument(const Groove& groove);

    bool operator==(const ExerciseDocument&) const = default;

    // The groove the document describes, checked strictly; throws ExerciseFailure (invalid).
    Groove groove() const;
    // The groove that JSON bytes describe. Oversized input fails before decoding; the JSON
    // reader's own errors (common::DecodingError) pass through.
    static Groove read(const QByteArray& bytes);
    // Pretty-printed, keys sorted. Does not validate.
    QByteArray encoded() const;

    static ExerciseDocument fromJson(const common::json::Value& v);
    common::json::Value toJson() const;

private:
    void put(const QString& value, const QString& lane, qint64 bar, qint64 beat, qint64 step);
};

} // namespace batterlo
