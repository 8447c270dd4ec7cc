/*
 * Writes audio files into temporary folders and checks what SourceAudio reads back, what it
 * refuses and with which message, then tests its measures, slicing and float WAV output. Reading
 * is run against WAV, AIFF and FLAC through one parameterised fixture, with a few further
 * containers at the end. Refusals come in two kinds: a file that yields no usable audio or too
 * much of it gets the limit message, while links, folders, missing files and foreign content throw
 * AudioFileError.
 */
#include "AudioFixtures.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Kit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using batterlo::AudioFileError;
using batterlo::SourceAudio;

namespace {

// Empty files, files with three channels and files that are too long share this text. The limit of
// 30,000,000 frames is 625 seconds at 48 kHz.
const QString kLimitMessage = QStringLiteral("Use a mono or stereo recording of up to about ten minutes at 48 kHz.");

// Turns a user-facing error into its text so it can be compared. Other exceptions pass through and
// fail the test, and a call that succeeds returns a marker that matches no expected message.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const common::UserFacingError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

class SourceAudioRead : public ::testing::TestWithParam<audiofixtures::Container> {
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own folder, deleted
    // along with it.
    QTemporaryDir dir;
    QString path(const char* stem) const {
        return dir.filePath(QString::fromLatin1(stem) + "." + QString::fromLatin1(GetParam().extension));
    }
};

TEST_P(SourceAudioRead, DecodesAtTheFilesOwnRateAndChannels) {
    const auto& c = GetParam();
    const QString file = path("tone");
    // 16-bit steps are exact in float: value k / 32768.
    ASSERT_TRUE(audiofixtures::write(file, c, 44100, 2, 1000, [](std::int64_t i, int ch) {
        // Channel 1 is shifted by 7 steps, so swapped or merged channels would show up.
        return float((i % 200) - 100 + ch * 7) / 32768.0f;
    }));
    const SourceAudio audio = SourceAudio::read(file);
    EXPECT_EQ(audio.sampleRate, 44100);
    ASSERT_EQ(audio.channels.size(), 2u);
    ASSERT_EQ(audio.channels[0].size(), 1000u);
    ASSERT_EQ(audio.channels[1].size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(audio.channels[0][size_t(i)], float((i % 200) - 100) / 32768.0f) << c.name << " frame " << i;
        ASSERT_EQ(audio.channels[1][size_t(i)], float((i % 200) - 100 + 7) / 32768.0f) << c.name << " frame " << i;
    }
}

TEST_P(SourceAudioRead, RefusesEmptyAndThreeChannelFiles) {
    const auto& c = GetParam();
    const QString empty = path("empty"); // (libsndfile writes no bytes at all for an empty FLAC)
    ASSERT_TRUE(audiofixtures::write(empty, c, 48000, 1, 0));
    EXPECT_THROW(SourceAudio::read(empty), batterlo::KitError) << c.name;
    EXPECT_EQ(messageOf([&] { SourceAudio::read(empty); }), kLimitMessage) << c.name;

    const QString three = path("three");
    // The length is well within the limit, which leaves the third channel as the reason for the
    // refusal.
    ASSERT_TRUE(audiofixtures::write(three, c, 48000, 3, 480));
    EXPECT_EQ(messageOf([&] { SourceAudio::read(three); }), kLimitMessage) << c.name;
}

TEST_P(SourceAudioRead, AcceptsExactlyThirtyMillionFramesAndNoMore) {
    const auto& c = GetParam();
    const QString atLimit = path("limit");
    ASSERT_TRUE(audiofixtures::write(atLimit, c, 48000, 1, 30'000'000));
    {
        // The braces free the decoded audio, 30,000,000 floats or 120 MB, before the next large
        // file is written and read.
        const SourceAudio audio = SourceAudio::read(atLimit);
        ASSERT_EQ(audio.channels.size(), 1u);
        EXPECT_EQ(audio.channels[0].size(), 30'000'000u);
    }
    // Removed at once so that both large files never occupy the disk together.
    QFile::remove(atLimit);

    const QString over = path("over");
    ASSERT_TRUE(audiofixtures::write(over, c, 48000, 1, 30'000'001));
    EXPECT_EQ(messageOf([&] { SourceAudio::read(over); }), kLimitMessage) << c.name;
}

// Runs each fixture test once per container. The container's name becomes part of the test name,
// so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Containers, SourceAudioRead,
                         ::testing::Values(audiofixtures::kWav, audiofixtures::kAiff, audiofixtures::kFlac),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceAudioReadFailures, RefusesLinksFoldersGarbageAndPlaylists) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.wav");
    ASSERT_TRUE(audiofixtures::write(real, audiofixtures::kWav, 48000, 1, 100));
    // The link has a fitting extension and points to a readable file, so a refusal can only be due
    // to its being a link.
    const QString link = dir.filePath("link.wav");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);

    // The QFile closes when the lambda returns, so the text is on disk before the returned path is
    // read.
    auto writeText = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString garbage = writeText("noise.wav", QByteArray(4096, '\x5a'));
    const QString zeroBytes = writeText("zero.wav", {});
    // A playlist naming the real file must never be followed.
    const QString playlist = writeText("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" +
                                                        QFile::encodeName(real) + "\n#EXT-X-ENDLIST\n");
    const QString concat = writeText("list.ffconcat", "ffconcat version 1.0\nfile '" + QFile::encodeName(real) + "'\n");

    // These throw AudioFileError, unlike the zero-byte file below, which gets the limit message as
    // an empty recording does.
    for (const QString& p : {link, dir.path(), dir.filePath("missing.wav"), garbage, playlist, concat}) {
        EXPECT_THROW(SourceAudio::read(p), AudioFileError) << p.toStdString();
    }
    EXPECT_EQ(messageOf([&] { SourceAudio::read(zeroBytes); }), kLimitMessage);
    // The target of the link and playlists is itself readable, so the refusals above were not
    // caused by a bad file.
    EXPECT_EQ(SourceAudio::read(real).channels[0].size(), 100u);
}

TEST(SourceAudioMeasures, DurationAndEnvelope) {
    EXPECT_EQ(SourceAudio{}.duration(), 0);
    EXPECT_EQ((SourceAudio{{std::vector<float>(48000)}, 48000}).duration(), 1.0);

    const SourceAudio two{{{0.5f, -0.7f}, {-0.9f, 0.1f}}, 48000};
    // The envelope takes the largest absolute value across channels in each frame: max(0.5, 0.9)
    // and max(0.7, 0.1).
    EXPECT_EQ(two.envelope(), (std::vector<float>{0.9f, 0.7f}));
    EXPECT_TRUE(SourceAudio{}.envelope().empty());
    EXPECT_TRUE((SourceAudio{{{}}, 48000}).envelope().empty());
}

// Channel 1 holds its own frame index, so the first sample of a slice tells where it was cut;
// channel 0 is constant and would reveal a fade.
SourceAudio ramp(int frames, double rate = 48000) {
    SourceAudio a{{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))}, rate};
    for (int i = 0; i < frames; ++i) {
        a.channels[0][size_t(i)] = 1.0f;
        a.channels[1][size_t(i)] = float(i);
    }
    return a;
}

TEST(SourceAudioSlice, BoundsAreClamped) {
    const SourceAudio a = ramp(100, 100); // one frame per 10 ms
    // Times become frames by cutting off the fraction: at 100 Hz, 0.105 s is frame 10 and 0.309 s
    // is frame 30, which leaves 20 frames. A NaN start counts as 0.
    struct Case {
        double start, end;
        size_t first, length;
    } cases[] = {
        {0.5, 0.2, 50, 0},   // end before start
        {-1.0, 0.1, 0, 10},  // negative start
        {0.9, 5.0, 90, 10},  // end past the last frame
        {0.105, 0.309, 10, 20}, // truncation toward zero
        {std::nan(""), 0.05, 0, 5},
    };
    for (const auto& c : cases) {
        const SourceAudio s = a.slice(c.start, c.end, false);
        ASSERT_EQ(s.channels.size(), 2u);
        EXPECT_EQ(s.sampleRate, 100);
        ASSERT_EQ(s.channels[1].size(), c.length) << c.start << " " << c.end;
        // An empty slice has no first sample to look at.
        if (c.length) {
            EXPECT_EQ(s.channels[1][0], float(c.first));
        }
        EXPECT_EQ(s.channels[0], std::vector<float>(c.length, 1.0f)); // unfaded: every sample kept
    }
    const SourceAudio none = SourceAudio{{}, 44100}.slice(0, 1, true);
    EXPECT_TRUE(none.channels.empty());
    EXPECT_EQ(none.sampleRate, 44100);
}

TEST(SourceAudioSlice, FadesRiseAndFall) {
    // The input is all ones, so the slice is the gain curve itself.
    auto gains = [](int frames, double rate) {
        SourceAudio a{{std::vector<float>(size_t(frames), 1.0f)}, rate};
        return a.slice(0, frames / rate, true).channels[0];
    };
    // The first and last frames go to 0, so two frames vanish entirely, while a single frame is
    // left whole.
    EXPECT_EQ(gains(3, 48000), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(gains(2, 48000), (std::vector<float>{0, 0}));
    EXPECT_EQ(gains(1, 48000), (std::vector<float>{1}));

    // The fade in takes 96 frames with gain i / 96. The fade out would take 576 but is held to a
    // quarter of the slice, 1000 / 4 = 250, and its gain is the distance from the last frame
    // divided by 250.
    const auto g = gains(1000, 48000);
    ASSERT_EQ(g.size(), 1000u);
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_EQ(g[48], 0.5f);
    EXPECT_EQ(g[95], 95.0f / 96.0f);
    EXPECT_EQ(g[96], 1.0f);
    EXPECT_EQ(g[999 - 250], 1.0f);
    EXPECT_EQ(g[999 - 249], 249.0f / 250.0f);
    EXPECT_EQ(g[999], 0.0f);

    // At 44.1 kHz the ramps are 88 and 529 frames.
    const auto cd = gains(44100, 44100);
    // 2 ms and 12 ms come to 88.2 and 529.2 frames and are cut to whole ones. A second of audio is
    // long enough for the full fade out.
    EXPECT_EQ(cd[87], 87.0f / 88.0f);
    EXPECT_EQ(cd[88], 1.0f);
    EXPECT_EQ(cd[44099 - 528], 528.0f / 529.0f);
    EXPECT_EQ(cd[44099 - 529], 1.0f);
}

TEST(SourceAudioWav, MinimalFloatWaveReadsBack) {
    SourceAudio mono{{std::vector<float>(4800)}, 48000};
    for (size_t i = 0; i < 4800; ++i)
        mono.channels[0][i] = std::sin(float(i) * 0.01f) * 0.8f;
    const QByteArray bytes = mono.wav();
    // A 44-byte header is followed by four bytes per sample, with no further chunks.
    ASSERT_EQ(bytes.size(), 44 + 4800 * 4);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    // Fields are little-endian. The length of 2 is passed because the second byte is zero and
    // would otherwise end the string.
    EXPECT_EQ(bytes.mid(20, 2), QByteArray("\x03\x00", 2));  // IEEE float
    EXPECT_EQ(bytes.mid(34, 2), QByteArray("\x20\x00", 2));  // 32 bits
    EXPECT_EQ(bytes.mid(36, 4), "data");

    QTemporaryDir dir;
    QFile f(dir.filePath("mono.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data, so the reader sees the complete file.
    f.close();
    const SourceAudio back = SourceAudio::read(f.fileName());
    // Samples are stored as the same 32-bit floats, so the comparison can be exact.
    EXPECT_EQ(back, mono);

    const SourceAudio stereo{{{0.25f, -1.5f}, {0.5f, 2.0f}}, 44100};
    QFile g(dir.filePath("stereo.wav"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(stereo.wav());
    g.close();
    EXPECT_EQ(SourceAudio::read(g.fileName()), stereo); // values beyond full scale survive
}

TEST(SourceAudioWav, RefusesBuffersWithoutAFormat) {
    const QString invalid = QStringLiteral("Invalid audio buffer.");
    // A buffer needs at least one channel and a positive rate that is a number; wav() and buffer()
    // refuse with the same message.
    EXPECT_EQ(messageOf([] { SourceAudio{}.wav(); }), invalid);
    EXPECT_EQ(messageOf([] { SourceAudio{{{0.0f}}, 0}.wav(); }), invalid);
    EXPECT_EQ(messageOf([] { SourceAudio{{{0.0f}}, std::nan("")}.wav(); }), invalid);
    EXPECT_EQ(messageOf([] { SourceAudio{{{0.0f}}, -48000}.buffer(); }), invalid);
    const auto pcm = SourceAudio{{{1, 2}, {3, 4}}, 48000}.buffer();
    // Samples are interleaved frame by frame, so channels {1, 2} and {3, 4} become 1, 3, 2, 4. The
    // frame length counts frames, not samples.
    EXPECT_EQ(pcm.samples, (std::vector<float>{1, 3, 2, 4}));
    EXPECT_EQ(pcm.frameLength, 2);
}

} // namespace

namespace {

TEST(SourceAudioReadOtherContainers, CafOggAndMp3) {
    QTemporaryDir dir;
    auto tone = [](std::int64_t i, int ch) { return float(0.3 * std::sin(0.05 * double(i) + ch)); };
    const audiofixtures::Container caf{"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "caf"};
    ASSERT_TRUE(audiofixtures::write(dir.filePath("a.caf"), caf, 32000, 2, 3200, tone));
    const SourceAudio fromCaf = SourceAudio::read(dir.filePath("a.caf"));
    EXPECT_EQ(fromCaf.sampleRate, 32000);
    ASSERT_EQ(fromCaf.channels.size(), 2u);
    EXPECT_EQ(fromCaf.channels[1].size(), 3200u);

    // Lossy codecs: only the shape of the result is checked.
    const audiofixtures::Container lossy[] = {
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "mp3"},
    };
    for (const auto& c : lossy) {
        const QString path = dir.filePath(QStringLiteral("b.") + c.extension);
        // A codec that can't be written is recorded as a failure, but the loop goes on, so the
        // other one is still tested.
        if (!audiofixtures::write(path, c, 44100, 1, 44100, tone)) {
            ADD_FAILURE() << "libsndfile cannot write " << c.name;
            continue;
        }
        const SourceAudio audio = SourceAudio::read(path);
        EXPECT_EQ(audio.sampleRate, 44100) << c.name;
        ASSERT_EQ(audio.channels.size(), 1u) << c.name;
        // Lossy encoders may pad or trim the ends, so the length may be off by 2000 frames, about
        // 45 ms.
        EXPECT_NEAR(double(audio.channels[0].size()), 44100.0, 2000.0) << c.name;
    }
}

} // namespace
