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

    bool operator==(const ZavePracticeTask&) const = default;

    static ZavePracticeTask fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
