/*
 * Converts routines and their steps to and from JSON through each type's jsonFields() list; no
 * value ranges are checked here.
 */
#include "Veltrane/Practice/ZaveRoutine.h"
#include "Common/Json.h"

ZaveRoutineStep ZaveRoutineStep::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveRoutineStep>(v); }

common::json::Value ZaveRoutineStep::toJson() const { return common::json::encodeFields(*this); }

ZaveRoutine ZaveRoutine::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveRoutine>(v); }

common::json::Value ZaveRoutine::toJson() const { return common::json::encodeFields(*this); }
