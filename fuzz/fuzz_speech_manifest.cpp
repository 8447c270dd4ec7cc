// The downloadable speech model's manifest.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Speech/LessonSpeechAssetManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    // Writing the parsed manifest back exercises toJson too; a UserFacingError is an ordinary
    // refusal and the run goes on.
    try {
        (void)LessonSpeechAssetManifest::parse(fuzzsupport::bytes(data, size)).toJson();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
