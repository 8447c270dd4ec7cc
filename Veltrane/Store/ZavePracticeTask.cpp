#include "Veltrane/Store/ZavePracticeTask.h"
#include "Common/Json.h"

namespace cj = common::json;

ZavePracticeTask ZavePracticeTask::fromJson(const cj::Value& v) {
    return {cj::required<QUuid>(v, "id"), cj::required<QString>(v, "text"), cj::required<bool>(v, "isDone")};
}

cj::Value ZavePracticeTask::toJson() const {
    return {{"id", cj::encode(id)}, {"text", cj::encode(text)}, {"isDone", isDone}};
}
