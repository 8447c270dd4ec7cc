/*
 * Holds a student's routine as plain values: an ordered list of timed steps, each with an optional
 * setup and guide. JSON conversion and equality both work from jsonFields(), so a new member has
 * to be added there to be stored and compared.
 */
#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Practice/ZavePracticeGuide.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// One timed step of a student's routine.
struct ZaveRoutineStep {
    // The member order matters: ZaveRoutineTemplate::makeRoutine() fills a step by position.
    QUuid id;
    QString title;
    // The default 0 lies outside this range, so a new step needs its minutes set.
    qint64 minutes = 0; // 1…720, checked with the document
    std::optional<QUuid> setupID;
    std::optional<ZavePracticeGuide> guide;

    static constexpr auto jsonFields() {
        using common::json::field;
        // The quoted names are the JSON keys; renaming one loses the match with documents already
        // saved.
        return std::tuple{field("id", &ZaveRoutineStep::id),
                          field("title", &ZaveRoutineStep::title),
                          field("minutes", &ZaveRoutineStep::minutes),
                          field("setupID", &ZaveRoutineStep::setupID),
                          field("guide", &ZaveRoutineStep::guide)};
    }
    bool operator==(const ZaveRoutineStep& other) const { return common::json::equalFields(*this, other); }

    static ZaveRoutineStep fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A practice routine of the student's: ordered timed steps, perhaps copied from a starting routine.
struct ZaveRoutine {
    QUuid id;
    QString title;
    std::vector<ZaveRoutineStep> steps;
    // Set by makeRoutine() to the id of the starting routine it copied.
    std::optional<QString> sourceTemplateID;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveRoutine::id),
                          field("title", &ZaveRoutine::title),
                          field("steps", &ZaveRoutine::steps),
                          field("sourceTemplateID", &ZaveRoutine::sourceTemplateID)};
    }
    bool operator==(const ZaveRoutine& other) const { return common::json::equalFields(*this, other); }

    static ZaveRoutine fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
