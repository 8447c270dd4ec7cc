// The media libraries open on first use, and every function the program calls resolves.

#include "support/MappedLibraries.h"
#include "support/TestSupport.h"

#include "Common/Ffmpeg.h"

#include <gtest/gtest.h>

namespace {

using testsupport::mapped;

TEST(Ffmpeg, OpensOnFirstUseWithEveryFunction) {
    // This executable does not link them: nothing has mapped them until they are asked for.
    if (!common::ffmpeg::isLoaded()) {
        EXPECT_FALSE(mapped("libavcodec.so"));
    }

    const common::ffmpeg::Api* api = common::ffmpeg::api();
    ASSERT_NE(api, nullptr) << common::ffmpeg::unavailableReason().toStdString();
    EXPECT_TRUE(common::ffmpeg::isLoaded());
    EXPECT_TRUE(common::ffmpeg::unavailableReason().isEmpty());
    for (const char* library : {"libavutil.so", "libswresample.so", "libavcodec.so", "libavformat.so"})
        EXPECT_TRUE(mapped(library)) << library;
#define VELTRANE_FFMPEG_CHECK(library, function) EXPECT_NE(reinterpret_cast<void*>(api->function), nullptr) << #function;
    VELTRANE_FFMPEG_FUNCTIONS(VELTRANE_FFMPEG_CHECK)
#undef VELTRANE_FFMPEG_CHECK

    // Calls go to the real library.
    EXPECT_EQ(api->av_rescale_q(3, AVRational{1, 2}, AVRational{1, 8}), 12);
    AVDictionary* options = nullptr;
    ASSERT_GE(api->av_dict_set(&options, "format_whitelist", "wav", 0), 0);
    EXPECT_NE(options, nullptr);
    api->av_dict_free(&options);
    EXPECT_EQ(options, nullptr);
    // Later calls hand out the same table.
    EXPECT_EQ(common::ffmpeg::api(), api);
}

} // namespace
