// The cloud service's replies: the kept session, the web sign-in's challenge and result, wrap-up
// jobs and their packets, studio summaries and invitations. The first byte chooses the reply.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Cloud/TeacherCloudRecords.h"

namespace cj = common::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const fuzzsupport::Choice input = fuzzsupport::choose(data, size, 7);
    if (input.which < 0)
        return 0;
    try {
        const cj::Value v = cj::parse(input.rest);
        switch (input.which) {
        case 0: (void)TeacherCloudSession::fromJson(v).toJson(); break;
        case 1: (void)TeacherWebChallenge::fromJson(v); break;
        case 2: (void)TeacherWebResult::fromJson(v); break;
        case 3: (void)TeacherCloudPacket::fromJson(v); break;
        case 4: (void)TeacherCloudJob::fromJson(v); break;
        case 5: (void)TeacherStudioSummary::fromJson(v); break;
        default: (void)TeacherStudioInvite::fromJson(v); break;
        }
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
