#pragma once

// The app's editable drum groove: 1 to 32 measures in one meter, each a grid of six lanes ×
// pulses × four cells, every cell empty or holding one of ten articulations.

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveGrooveError.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace batterlo {
struct Groove;
}

// The six lanes of a groove; their raw values key a measure's cells. Every loop over lanes
// walks them in this order.
enum class ZaveDrumRole { cym, rack, floor, snare, kick, stick };

template <>
struct common::json::EnumTable<ZaveDrumRole> {
    static constexpr EnumEntry<ZaveDrumRole> entries[] = {
        {ZaveDrumRole::cym, "cym"},     {ZaveDrumRole::rack, "rack"}, {ZaveDrumRole::floor, "floor"},
        {ZaveDrumRole::snare, "snare"}, {ZaveDrumRole::kick, "kick"}, {ZaveDrumRole::stick, "stick"},
    };
};

namespace grooveroles {
inline constexpr std::array<ZaveDrumRole, 6> allCases{ZaveDrumRole::cym,   ZaveDrumRole::rack, ZaveDrumRole::floor,
                                                      ZaveDrumRole::snare, ZaveDrumRole::kick, ZaveDrumRole::stick};
QString rawValue(ZaveDrumRole role);
std::optional<ZaveDrumRole> fromRawValue(const QString& raw);
// Position in allCases (cym 0 … stick 5).
int index(ZaveDrumRole role);
} // namespace grooveroles

enum class ZaveArticulation { ghost, normal, accent, cross, open, ride, crash, flam, accentRide, accentCrash };

template <>
struct common::json::EnumTable<ZaveArticulation> {
    static constexpr EnumEntry<ZaveArticulation> entries[] = {
        {ZaveArticulation::ghost, "ghost"},           {ZaveArticulation::normal, "normal"},
        {ZaveArticulation::accent, "accent"},         {ZaveArticulation::cross, "cross"},
        {ZaveArticulation::open, "open"},             {ZaveArticulation::ride, "ride"},
        {ZaveArticulation::crash, "crash"},           {ZaveArticulation::flam, "flam"},
        {ZaveArticulation::accentRide, "accentRide"}, {ZaveArticulation::accentCrash, "accentCrash"},
    };
};

namespace articulations {
inline constexpr std::array<ZaveArticulation, 10> allCases{
    ZaveArticulation::ghost, ZaveArticulation::normal, ZaveArticulation::accent,     ZaveArticulation::cross,
    ZaveArticulation::open,  ZaveArticulation::ride,   ZaveArticulation::crash,      ZaveArticulation::flam,
    ZaveArticulation::accentRide, ZaveArticulation::accentCrash};
QString rawValue(ZaveArticulation articulation);
std::optional<ZaveArticulation> fromRawValue(const QString& raw);
// The short mark shown in grids and lesson text.
QString symbol(ZaveArticulation articulation);
} // namespace articulations

using ZaveCell = std::optional<ZaveArticulation>;
// One lane of a measure: per pulse, per cell (always four cells stored).
using ZaveLaneCells = std::vector<std::vector<ZaveCell>>;

inline constexpr qint64 kZaveCellsPerPulse = 4;

// A lane as stored: an array of pulses, each an array of cells, null where nothing sounds.
// Errors read "expected an array of pulses" / "expected an array of cells".
struct ZaveLaneCoding {
    static common::json::Value encode(const ZaveLaneCells& lane);
    static ZaveLaneCells decode(const common::json::Value& v);
    static void write(common::json::TextWriter& w, const ZaveLaneCells& lane);
    static ZaveLaneCells read(common::json::TextReader& r);
};

struct ZaveGrooveMeasure {
    QString id;
    std::vector<qint64> subdivisions;
    // Lane raw value → cells. Kept as a map so that a stored measure with a missing or foreign
    // lane survives decoding and is caught by validate.
    std::map<QString, ZaveLaneCells> data;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveGrooveMeasure::id),
                          field("subdivisions", &ZaveGrooveMeasure::subdivisions),
                          field<common::json::KeyedObject<ZaveLaneCoding>>("data", &ZaveGrooveMeasure::data)};
    }
    bool operator==(const ZaveGrooveMeasure& other) const { return common::json::equalFields(*this, other); }

    // numerator pulses of 2 cells in eighth-note meters, of 4 otherwise; every lane empty.
    static ZaveGrooveMeasure blank(const QString& id, const VTMeter& meter);

    // The lane's cells, or null when the lane key is missing.
    const ZaveLaneCells* lane(ZaveDrumRole role) const;
    // The cell's articulation; empty for a missing lane, pulse or cell.
    ZaveCell cell(ZaveDrumRole role, qint64 pulse, qint64 index) const;

    // Lesson text grid: the count row and one lane row, laid out in matching columns.
    QString lessonGridCounts() const;
    QString lessonGridRow(ZaveDrumRole role) const;

    static ZaveGrooveMeasure fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveGroove {
    QUuid id;
    std::optional<QUuid> originalAssetID;
    QString title;
    QString note;
    double tempo = 120;
    double swingPercent = 50;
    VTMeter meter;
    std::vector<ZaveGrooveMeasure> measures;
    std::vector<VTTimelineEvent> extraEvents;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveGroove::id),
                          field("originalAssetID", &ZaveGroove::originalAssetID),
                          field("title", &ZaveGroove::title),
                          field("note", &ZaveGroove::note),
                          field("tempo", &ZaveGroove::tempo),
                          field("swingPercent", &ZaveGroove::swingPercent),
                          field("meter", &ZaveGroove::meter),
                          field("measures", &ZaveGroove::measures),
                          field("extraEvents", &ZaveGroove::extraEvents)};
    }
    bool operator==(const ZaveGroove& other) const { return common::json::equalFields(*this, other); }

    // Throws the meter's VTFidelityError, or ZaveGrooveError "Unsupported groove range" /
    // "Unsupported role or measure shape".
    void validate() const;

    // Number readers over untyped JSON that never take a Boolean for a number.
    // integer: finite, whole, magnitude below 2^63. number: finite.
    static std::optional<qint64> integer(const common::json::Value* value);
    static std::optional<double> number(const common::json::Value* value);

    // ---- conversions (computed on demand, never stored) ----

    // The timeline of the grid plus the kept extra events; validated on both sides.
    VTMusicalTimeline timeline() const;
    // Whether timeline() would equal `timeline`, compared without building it. Throws as
    // validate() does.
    bool makesTimeline(const VTMusicalTimeline& timeline) const;
    // The swung play position of an event, in fractional ticks from the timeline's start.
    double scheduledTick(const VTTimelineEvent& event, const VTMusicalTimeline& timeline) const;
    // scheduledTick for many events of one timeline that passed validate(): each measure is
    // found once and each pulse's swing worked out once. Keeps references to both.
    class TickPlacer {
    public:
        TickPlacer(const ZaveGroove& groove, const VTMusicalTimeline& timeline);
        double operator()(const VTTimelineEvent& event);

    private:
        struct Place {
            qint64 start = 0;  // the measure's first absolute tick
            qint64 length = 0; // its length in ticks
            const ZaveGrooveMeasure* measure = nullptr;
            // Per pulse: how many fractions are known (0 until first asked), and them.
            std::vector<std::pair<int, std::array<double, 4>>> pulses;
        };
        const ZaveGroove& m_groove;
        const VTMusicalTimeline& m_timeline;
        QHash<QStringView, Place> m_places;
    };
    // The lane and articulation a drum event's content reference names: the three plain editor
    // hits ("native-editor.drums.kick.hit", snare, hat) as normal hits, or
    // "pwa-groove.<lane>.<articulation>"; none for any other reference.
    static std::optional<std::pair<ZaveDrumRole, ZaveArticulation>> gridHit(const QString& reference);
    // Positions of one pulse's cells as fractions of the pulse, swing applied.
    std::vector<double> fractions(const ZaveGrooveMeasure& measure, qint64 pulse) const;
    // The drum library's groove for notation.
    batterlo::Groove staffGroove() const;

    // ---- exchange payloads ----

    static ZaveGroove parse(const QByteArray& bytes, const QUuid& originalAssetID);
    QByteArray exportPWA(const std::optional<QByteArray>& original) const;
    static ZaveGroove preserving(const VTMusicalTimeline& timeline, double tempo);

    static ZaveGroove fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
