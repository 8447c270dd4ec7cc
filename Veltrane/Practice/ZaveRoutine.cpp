#include "Veltrane/Practice/ZaveRoutine.h"
#include "Common/Json.h"

ZaveRoutineStep ZaveRoutineStep::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZaveRoutineStep s;
    s.id = required<QUuid>(v, "id");
    s.title = required<QString>(v, "title");
    s.minutes = required<qint64>(v, "minutes");
    s.setupID = optional<QUuid>(v, "setupID");
    s.guide = optional<ZavePracticeGuide>(v, "guide");
    return s;
}

common::json::Value ZaveRoutineStep::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["id"] = encode(id);
    v["title"] = encode(title);
    v["minutes"] = encode(minutes);
    putOptional(v, "setupID", setupID);
    putOptional(v, "guide", guide);
    return v;
}

ZaveRoutine ZaveRoutine::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZaveRoutine r;
    r.id = required<QUuid>(v, "id");
    r.title = required<QString>(v, "title");
    r.steps = required<std::vector<ZaveRoutineStep>>(v, "steps");
    r.sourceTemplateID = optional<QString>(v, "sourceTemplateID");
    return r;
}

common::json::Value ZaveRoutine::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["id"] = encode(id);
    v["title"] = encode(title);
    v["steps"] = encode(steps);
    putOptional(v, "sourceTemplateID", sourceTemplateID);
    return v;
}
