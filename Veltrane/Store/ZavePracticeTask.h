#pragma once

// One entry of the student's practice list. Routines and their steps are the practice
// folder's ZaveRoutine and ZaveRoutineStep; the document keeps both lists.

#include "Common/JsonFwd.h"
#include "Common/UuidText.h"

#include <QString>
#include <QUuid>

struct ZavePracticeTask {
    QUuid id = common::uuids::make();
    QString text;
    bool isDone = false;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZavePracticeTask::id),
                          field("text", &ZavePracticeTask::text),
                          field("isDone", &ZavePracticeTask::isDone)};
    }
    bool operator==(const ZavePracticeTask& other) const { return common::json::equalFields(*this, other); }

    static ZavePracticeTask fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
