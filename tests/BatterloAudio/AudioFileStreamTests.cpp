#include "AudioFixtures.h"

#include "BatterloCore/Audio/AudioFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using batterlo::AudioFileReader;

namespace {

// Frame i of channel c: a value that tells the frame apart within its neighbourhood.
float valueAt(std::int64_t i, int c) { return float((i * 7 + c * 13) % 4001 - 2000) / 32768.0f; }

class AudioFileStream : public ::testing::TestWithParam<audiofixtures::Container> {};

} // namespace

// A file read piece by piece gives the same frames as one whole read, and after a seek (ahead,
// far ahead, back, to the start, past the end) it goes on from exactly the frame asked for.
TEST_P(AudioFileStream, ReadsInOrderAndGoesOnFromWhereItWasSought) {
    const auto& container = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.") + QString::fromLatin1(container.extension));
    constexpr std::int64_t frames = 200000;
    ASSERT_TRUE(audiofixtures::write(path, container, 44100, 2, frames, valueAt));

    auto reader = AudioFileReader::open(path);
    EXPECT_EQ(reader.info().frames, frames);
    std::vector<float> left(frames + 100), right(frames + 100);
    std::int64_t got = 0;
    for (std::int64_t chunk : {1, 999, 4096, 70000, 200000}) {
        float* out[] = {left.data() + got, right.data() + got};
        got += reader.readFrames(out, chunk);
    }
    ASSERT_EQ(got, frames);
    for (std::int64_t i = 0; i < frames; ++i) {
        ASSERT_EQ(left[std::size_t(i)], valueAt(i, 0)) << container.name << " frame " << i;
        ASSERT_EQ(right[std::size_t(i)], valueAt(i, 1)) << container.name << " frame " << i;
    }

    for (std::int64_t target : {150000, 150100, 190000, 3, 0, 123457, 199990, 60000}) {
        SCOPED_TRACE(target);
        reader.seek(target);
        float* out[] = {left.data(), right.data()};
        const std::int64_t n = reader.readFrames(out, 50);
        ASSERT_EQ(n, std::min<std::int64_t>(50, frames - target));
        for (std::int64_t i = 0; i < n; ++i) {
            ASSERT_EQ(left[std::size_t(i)], valueAt(target + i, 0)) << "frame " << target + i;
            ASSERT_EQ(right[std::size_t(i)], valueAt(target + i, 1)) << "frame " << target + i;
        }
    }
    reader.seek(frames + 10);
    float* out[] = {left.data(), right.data()};
    EXPECT_EQ(reader.readFrames(out, 50), 0);
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioFileStream,
                         ::testing::Values(audiofixtures::kWav, audiofixtures::kAiff, audiofixtures::kFlac),
                         [](const auto& info) { return std::string(info.param.name); });
