// PortAudio opens when audio first starts, with every function the backend calls; where it
// cannot be opened, the output is unavailable and says why, as when a device refuses to open.

#include "support/MappedLibraries.h"
#include "support/TestSupport.h"

#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/internal/PortAudioLibrary.h"

#include <gtest/gtest.h>

namespace {

using testsupport::mapped;

class Silence final : public platform::AudioIOCallback {
public:
    void process(const platform::AudioBlockTime&, const float* const*, int, float* const*, int,
                 int) noexcept override {}
};

constexpr const char* kMissing = "libveltrane-no-such-audio.so.1";

const platform::portaudio::Library& missingLibrary() {
    static const platform::portaudio::Library library = platform::portaudio::open(kMissing);
    return library;
}

TEST(PortAudioLibrary, OpensWhenAudioFirstStartsWithEveryFunction) {
    // This executable does not link it: making a backend opens nothing, asking for a device does.
    if (!platform::portaudio::isLoaded()) {
        auto backend = platform::makePortAudioBackend();
        EXPECT_FALSE(mapped("libportaudio.so"));
        backend->defaultOutput(false);
    }
    const platform::portaudio::Library& library = platform::portaudio::system();
    ASSERT_TRUE(library.ok) << library.reason.toStdString();
    EXPECT_TRUE(library.reason.isEmpty());
    EXPECT_TRUE(platform::portaudio::isLoaded());
    EXPECT_TRUE(mapped("libportaudio.so"));
#define VELTRANE_PORTAUDIO_CHECK(function)                                                                        \
    EXPECT_NE(reinterpret_cast<void*>(library.api.function), nullptr) << #function;
    VELTRANE_PORTAUDIO_FUNCTIONS(VELTRANE_PORTAUDIO_CHECK)
#undef VELTRANE_PORTAUDIO_CHECK
    // Calls go to the real library, and later calls hand out the same one.
    EXPECT_STREQ(library.api.Pa_GetErrorText(paInvalidDevice), "Invalid device");
    EXPECT_EQ(&platform::portaudio::system(), &library);
}

TEST(PortAudioLibrary, ALibraryThatCannotBeOpenedSaysWhy) {
    const struct {
        const char* file;
        const char* reason; // in the reason after the common start
    } rows[] = {
        {kMissing, "libveltrane-no-such-audio.so.1: cannot open shared object file"},
        // A library that is not PortAudio: its first function is missing.
        {"libm.so.6", "Pa_Initialize is missing from libm.so.6"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const platform::portaudio::Library library = platform::portaudio::open(row.file);
        EXPECT_FALSE(library.ok);
        EXPECT_TRUE(library.reason.startsWith(QStringLiteral("the PortAudio library could not be opened (")))
            << library.reason.toStdString();
        EXPECT_TRUE(library.reason.contains(QString::fromUtf8(row.reason))) << library.reason.toStdString();
    }
}

TEST(PortAudioLibrary, WithoutTheLibraryTheOutputIsUnavailableWithTheReason) {
    common::VirtualClock clock;
    auto backend = platform::makePortAudioBackend(&missingLibrary, clock);
    const QString reason = missingLibrary().reason;
    ASSERT_FALSE(reason.isEmpty());
    const QString problem = QStringLiteral("The audio system could not start: ") + reason;
    for (const bool rescan : {false, true}) {
        SCOPED_TRACE(rescan);
        const platform::AudioOutputRoute route = backend->defaultOutput(rescan);
        EXPECT_TRUE(route.isNull);
        EXPECT_EQ(route.problem, problem);
    }
    EXPECT_FALSE(backend->isAvailable());
    EXPECT_EQ(backend->defaultInput(), std::nullopt);

    // A device found earlier refuses to start with the same reason.
    Silence silence;
    platform::AudioOutputRoute output;
    output.name = QStringLiteral("Card");
    output.isNull = false;
    output.device = 0;
    auto speaker = backend->makeOutput(output, {48000, 2, 0, 240});
    EXPECT_EQ(testsupport::outcome([&] { speaker->start(&silence); }),
              QStringLiteral("The audio output could not start: ") + reason);
    EXPECT_FALSE(speaker->isRunning());
    platform::AudioInputRoute input;
    input.name = QStringLiteral("Microphone");
    input.device = 0;
    auto microphone = backend->makeInput(input, {48000, 0, 1, 240});
    EXPECT_EQ(testsupport::outcome([&] { microphone->start(&silence); }),
              QStringLiteral("The audio input could not start: ") + reason);

    // The session plays on the null device and tells the person why nothing is heard.
    platform::AudioSession session(platform::makePortAudioBackend(&missingLibrary, clock), clock);
    EXPECT_EQ(session.outputProblem(), problem);
    auto device = session.startOutput(48000, 2, &silence);
    EXPECT_TRUE(device->isNull());
    EXPECT_TRUE(device->isRunning());
    EXPECT_EQ(session.outputProblem(), problem);
}

} // namespace
