// Ten minutes of a microphone take and of an app-mix take at once, on the null devices and the
// real clock: the stand-in microphone at 48 kHz into a 44.1 kHz 16-bit file (converted on the
// writer thread), and the graph's output mix, with a player sounding, into a float file
// through the output tap. Reports the blocks the devices delivered late while the takes ran
// (the graph has run for a second before they begin), the frames the files
// did not take (a ring the disk could not drain) and whether each file reads back as long as
// what was handed over; all should be 0 and true.
// VELTRANE_SOAK_SECONDS shortens or lengthens the run (default 600).

#include "BenchMain.h"
#include "SoakSeconds.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/CaptureFile.h"
#include "Veltrane/Platform/FileRecorder.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Recording/ZaveRecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::int64_t framesIn(const QString& path) {
    auto reader = batterlo::AudioFileReader::open(path);
    const int channels = reader.info().channelCount;
    std::vector<float> scratch(size_t(65536) * size_t(channels));
    std::vector<float*> planes;
    for (int c = 0; c < channels; ++c)
        planes.push_back(scratch.data() + size_t(c) * 65536);
    std::int64_t frames = 0;
    for (;;) {
        const auto got = reader.readFrames(planes.data(), 65536);
        frames += got;
        if (got < 65536)
            return frames;
    }
}

void recorderSoak(benchmark::State& state) {
    auto& clock = common::Clock::shared();
    QTemporaryDir dir;
    auto* backend = new platform::NullAudioBackend(48000, clock);
    platform::NullAudioBackend::NullInput microphone;
    microphone.frequency = 440;
    microphone.amplitude = 0.3;
    backend->setInput(microphone);
    platform::AudioSession session(std::unique_ptr<platform::AudioBackend>(backend), clock);
    session.setPreferredIOBufferDuration(0.005);

    ZaveAudioEngine engine(&session, clock);
    engine.setAppCaptureFactory(&ZaveAppAudioCapture::make);

    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        // The app's mix, a player sounding through it.
        auto& graph = engine.ensureGraph();
        auto noise = audio::AudioBuffer::make({graph.sampleRate(), 1}, 48000);
        std::uint32_t seed = 7;
        for (std::uint32_t i = 0; i < noise->frameLength(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            noise->channel(0)[i] = float(double(seed >> 8) / double(1u << 24) - 0.5) * 0.5f;
        }
        graph.auditionNodes[0]->scheduleBuffer(noise, std::nullopt, true);
        graph.auditionNodes[0]->play();
        // The graph runs a moment before the takes begin, as it does when someone presses record.
        std::this_thread::sleep_for(std::chrono::seconds(1));

        // The microphone: what the file recorder runs, with its device in reach.
        const QString micPath = dir.filePath(QStringLiteral("microphone.caf"));
        platform::CaptureFile micFile(micPath, {44100, 1, platform::CaptureFileFormat::Encoding::pcm16});
        micFile.beginInput(48000);
        platform::CaptureInputCallback micCallback(micFile, 48000);
        auto microphone = session.makeInput(48000, 1);
        microphone->start(&micCallback);

        const QString mixPath = dir.filePath(QStringLiteral("mix.caf"));
        auto mix = std::dynamic_pointer_cast<ZaveAppAudioCapture>(engine.beginAppCapture(mixPath));
        const auto lateBefore = graph.engine->lateBlocks();

        std::this_thread::sleep_for(std::chrono::duration<double>(soakSeconds()));

        microphone->stop();
        const std::uint64_t micBlocks = microphone->renderedBlocks();
        const std::uint64_t micLate = microphone->lateBlocks();
        micFile.close();
        engine.endAppCapture();
        const auto mixReading = mix->read();
        mix->close();
        const std::uint64_t mixLate = graph.engine->lateBlocks() - lateBefore;

        const auto micDelivered = std::int64_t(micBlocks) * microphone->format().blockFrames;
        const std::int64_t micFileFrames = framesIn(micPath);
        const std::int64_t mixFileFrames = framesIn(mixPath);
        state.counters["seconds"] = soakSeconds();
        state.counters["mic_late_blocks"] = double(micLate);
        state.counters["mic_dropped_frames"] = double(micDelivered - micCallback.frames());
        state.counters["mic_file_seconds"] = double(micFileFrames) / 44100.0;
        state.counters["mic_failed"] = micFile.failure() ? 1 : 0;
        state.counters["mix_late_blocks"] = double(mixLate);
        state.counters["mix_failed"] = mixReading.failure ? 1 : 0;
        state.counters["mix_file_matches"] = mixFileFrames == mixReading.frames ? 1 : 0;
        state.counters["mix_file_seconds"] = double(mixFileFrames) / 48000.0;
        QFile::remove(micPath);
        QFile::remove(mixPath);
    }
}

} // namespace

BENCHMARK(recorderSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
