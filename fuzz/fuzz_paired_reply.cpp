// The teacher's computer's replies: job states, engine health (with its catalogue answer),
// roster and lesson history pages, preferences and wrap-up results. The first byte chooses the
// reply; the rest is its body, as the client reads it.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherClient.h"
#include "Veltrane/Teacher/TeacherHistory.h"
#include "Veltrane/Teacher/TeacherResult.h"
#include "Veltrane/Teacher/TeacherStudent.h"

namespace cj = common::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const fuzzsupport::Choice input = fuzzsupport::choose(data, size, 6);
    if (input.which < 0)
        return 0;
    try {
        const cj::Value v = cj::parse(input.rest);
        switch (input.which) {
        case 0: (void)TeacherJobState::fromJson(v); break;
        case 1: (void)EngineCapabilities::fromJson(v); break;
        case 2: (void)TeacherRoster::fromJson(v); break;
        case 3: (void)TeacherHistoryPage::fromJson(v); break;
        case 4: (void)TeacherHistoryEntry::fromJson(v); break;
        default: {
            const TeacherResult result = TeacherResult::fromJson(v);
            (void)result.requiresAudioReview();
            (void)result.toJson();
        }
        }
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
