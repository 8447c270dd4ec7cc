#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Practice/ZavePracticeGuide.h"
#include "Veltrane/Model/VTSessionCore.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The idea categories; the raw value is the title shown. `all` is a filter only.
enum class ZavePracticeCategory { all, listening, rhythm, harmony, modes, creating, awareness };

template <>
struct common::json::EnumTable<ZavePracticeCategory> {
    static constexpr EnumEntry<ZavePracticeCategory> entries[] = {
        {ZavePracticeCategory::all, "All ideas"},
        {ZavePracticeCategory::listening, "Ear & listening"},
        {ZavePracticeCategory::rhythm, "Rhythm & feel"},
        {ZavePracticeCategory::harmony, "Harmony & fretboard"},
        {ZavePracticeCategory::modes, "Modes"},
        {ZavePracticeCategory::creating, "Create & explore"},
        {ZavePracticeCategory::awareness, "Body & touch"},
    };
};

namespace practicecategory {
inline constexpr std::array<ZavePracticeCategory, 7> allCases{
    ZavePracticeCategory::all,     ZavePracticeCategory::listening, ZavePracticeCategory::rhythm,
    ZavePracticeCategory::harmony, ZavePracticeCategory::modes,     ZavePracticeCategory::creating,
    ZavePracticeCategory::awareness};
QString rawValue(ZavePracticeCategory category);
// Only the seven exact titles.
std::optional<ZavePracticeCategory> fromRawValue(const QString& raw);
// The category of an idea id (the tag plays no part); unknown ids are harmony.
ZavePracticeCategory forIdeaID(const QString& ideaID);
} // namespace practicecategory

// A built-in practice idea: constant data compiled into the app.
struct ZavePracticeIdea {
    QString id;
    QString tag;
    QString title;
    QString body;
    std::vector<QString> steps;
    QString question;
    std::optional<VTDestination> jump; // the main page the idea works with

    bool operator==(const ZavePracticeIdea&) const = default;

    QString help() const;
    ZavePracticeCategory category() const { return practicecategory::forIdeaID(id); }
    // The idea as practice instructions: every text copied, the jump dropped.
    ZavePracticeGuide guide() const;

    // The 28 built-in ideas ("dorian" sixth, between "repeat" and "one-note").
    static const std::vector<ZavePracticeIdea>& all();
    // "see-chord-everywhere".
    static const std::vector<ZavePracticeIdea>& recovered();
    static const ZavePracticeIdea& advancedModes();
    // What the student is offered: `all` without "dorian", then `recovered`, the modes'
    // additional ideas and `advancedModes` (30 ideas).
    static std::vector<ZavePracticeIdea> catalog();
    // Catalogue ideas of the category whose title, tag and help hold every word of the query.
    static std::vector<ZavePracticeIdea> matching(const QString& query, ZavePracticeCategory category);

    // Exact, case-sensitive look-ups by id; the first match wins.
    static std::optional<ZavePracticeIdea> inCatalog(const QString& id);
    static std::optional<ZavePracticeIdea> inAll(const QString& id);
};

namespace practicemode {
// The catalogue idea offered with the modes: "explore-modes".
const std::vector<ZavePracticeIdea>& additionalIdeas();
} // namespace practicemode
