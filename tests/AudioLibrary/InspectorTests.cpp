// The inspector: every kind of file the library imports decodes into its facts and peaks;
// the length is what the decoder gives; cut-short, empty, foreign and damaged files are
// refused with the inspector's sentences.

#include "AudioLibrary/EncodedAudio.h"
#include "support/TestSupport.h"

#include "Common/Error.h"
#include "Veltrane/AudioLibrary/ZaveAudioInspector.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace encodedaudio;

// Each test gets its own temporary directory, deleted along with the fixture, so file names may
// repeat between tests.
class Inspector : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // Closed when the function returns, so the bytes are on file before the path is used. An
        // existing file of the same name is replaced.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString encoded(const Kind& kind, const Channels& audio, int rate, const QString& stem = QStringLiteral("take")) {
        // The same stem and kind give the same path and overwrite the earlier file. A test that
        // needs two at once must pass its own stem.
        const QString path = dir.path() + QLatin1Char('/') + stem + QLatin1Char('.') + QString::fromUtf8(kind.extension);
        write(kind, path, audio, rate);
        return path;
    }
    // The default size matches none of the files on purpose of the test; decode() accepts it, so
    // pass the real size where byte counts are compared.
    static ZaveAsset asset(qint64 bytes = 1234) {
        ZaveAsset a;
        a.id = QUuid::createUuid();
        a.kind = ZaveAssetKind::audio;
        a.byteCount = bytes;
        return a;
    }
    // The sentence decode() fails with; "ok" when it does not.
    static QString outcome(const QString& path) {
        // Turns success and failure into one string, so a table can compare either with a single
        // check.
        try {
            ZaveAudioInspector::decode(path, asset());
            return QStringLiteral("ok");
        } catch (const std::exception& e) {
            return common::errorSentence(e);
        }
    }

    QTemporaryDir dir;
};

TEST_F(Inspector, EveryAllowedKindDecodesWithItsFactsAndPeaks) {
    for (const Kind& kind : kinds()) {
        for (int channels : {1, 2}) {
            const QString path = encoded(kind, halfSilentTone(channels, 44100, 44100), 44100);
            const ZaveAsset a = asset(QFileInfo(path).size());
            ZaveWaveform w;
            try {
                w = ZaveAudioInspector::decode(path, a);
            } catch (const std::exception& e) {
                // Records the failure and moves on, so one kind that does not decode does not hide
                // the results of the others.
                ADD_FAILURE() << kind.name << " " << channels << ": " << e.what();
                continue;
            }
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(channels));
            EXPECT_EQ(w.info.channels, channels);
            EXPECT_EQ(w.info.sampleRate, 44100);
            // Lossy codecs give back exactly what was encoded once their delay is trimmed.
            if (kind.lossless)
                EXPECT_EQ(w.info.frameCount, 44100);
            else
                EXPECT_NEAR(double(w.info.frameCount), 44100, 2112);
            EXPECT_EQ(w.assetID, a.id);
            EXPECT_EQ(w.byteCount, a.byteCount);
            // What identifies the file for playback: the bytes decoded.
            QFile bytes(path);
            ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
            EXPECT_EQ(w.info.byteCount, QFileInfo(path).size());
            EXPECT_EQ(w.info.sha256, QString::fromLatin1(
                                         QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256).toHex()));
            // One second has 44100 frames, more than the 2048 peaks a waveform holds, so each peak
            // covers 21 or 22 frames.
            ASSERT_EQ(w.peaks.size(), 2048u);
            EXPECT_TRUE(w.matches(a));
            // Peak 200 lies near frame 4306 and peak 1700 near 36606, on either side of the tone's
            // start at 22050. The margin leaves room for the noise of lossy codecs.
            EXPECT_LT(w.peaks[200], 0.02f) << "the silent half";
            EXPECT_NEAR(w.peaks[1700], 0.5f, 0.06f) << "the tone, the louder channel";
        }
    }
}

TEST_F(Inspector, PeaksFollowTheFramesTheyCover) {
    // A mono file of 1000 frames: one clamped peak per frame.
    std::vector<float> ramp(1000);
    // The sign alternates, so the peaks must use absolute values: sample 251 is -0.502 and gives
    // 0.502, while sample 750 is 1.5 and is cut to 1.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (i % 2 ? -1.0f : 1.0f) * float(i) / 500.0f; // up to 2.0: clamped at 1
    ZaveWaveform w = ZaveAudioInspector::decode(file("ramp.wav", floatWav(1, 8000, 1000, ramp)), asset());
    ASSERT_EQ(w.peaks.size(), 1000u);
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_FLOAT_EQ(w.peaks[i], std::min(1.0f, std::fabs(ramp[i]))) << i;

    struct Case {
        long frames;
        size_t peaks;
    } cases[] = {{2048, 2048}, {2049, 2048}, {65536, 2048}};
    // The counts cover one frame per peak, one frame too many for that, and an even 32 frames per
    // peak.
    for (const auto& c : cases) {
        std::vector<float> samples(size_t(c.frames), 0.0f);
        samples.back() = 0.75f; // the last frame lands in the last bucket
        samples[31] = 0.25f;    // frame 31: bucket 0 of 65536 frames (32 frames each)
        std::vector<double> progress;
        w = ZaveAudioInspector::decode(file("n.wav", floatWav(1, 8000, c.frames, samples)), asset(),
                                       [&](double f) { progress.push_back(f); });
        ASSERT_EQ(w.peaks.size(), c.peaks) << c.frames;
        EXPECT_EQ(w.info.frameCount, c.frames);
        EXPECT_FLOAT_EQ(w.peaks.back(), 0.75f) << c.frames;
        if (c.frames == 65536) {
            // Two reports for 65536 frames put a chunk at 32768 frames, with progress given as the
            // share done.
            EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
            EXPECT_FLOAT_EQ(w.peaks[0], 0.25f);
            // Frame 31 is the last of the first bucket, so a boundary off by one would move its
            // value here.
            EXPECT_FLOAT_EQ(w.peaks[1], 0.0f);
        }
    }

    // Stereo: the louder channel of each frame.
    w = ZaveAudioInspector::decode(file("st.wav", floatWav(2, 8000, 2, {0.1f, -0.6f, 0.9f, 0.2f})), asset());
    // The samples are interleaved: the first frame is 0.1 and -0.6, the second 0.9 and 0.2.
    EXPECT_EQ(w.peaks, (std::vector<float>{0.6f, 0.9f}));
}

TEST_F(Inspector, RefusedFilesGetTheirSentence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> tone(40000, 0.25f);
    std::vector<float> withNaN = tone;
    // Lies beyond the first 32768 frames, so checking only the first chunk would miss it. The
    // infinite sample at 5 covers the start.
    withNaN[39000] = nan;
    std::vector<float> withInf = tone;
    withInf[5] = -inf;

    // A day and a bit at 8 kHz, 8-bit mono: the header alone is refused, nothing decoded.
    const QString tooLong = dir.path() + QStringLiteral("/long.wav");
    {
        QByteArray header = floatWav(1, 8000, 0, {});
        // At 8000 one-byte frames a second this is 87500 seconds, over the limit of 86400.
        const uint32_t frames = 700'000'000;
        // Patch to 8-bit PCM with a data chunk of `frames` bytes.
        const uint16_t pcm = 1, bits = 8, align = 1;
        const uint32_t rate = 8000, bytesPerSecond = 8000, riff = 36 + frames;
        // The offsets follow the order in which floatWav() writes its fields: total size at 4,
        // format at 20, rate at 24, bytes per second at 28, frame size at 32, bits at 34 and data
        // size at 40. A change to that layout must be repeated here.
        memcpy(header.data() + 4, &riff, 4);
        memcpy(header.data() + 20, &pcm, 2);
        memcpy(header.data() + 28, &bytesPerSecond, 4);
        memcpy(header.data() + 24, &rate, 4);
        memcpy(header.data() + 32, &align, 2);
        memcpy(header.data() + 34, &bits, 2);
        memcpy(header.data() + 40, &frames, 4);
        QFile f(tooLong);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header);
        // Gives the file the full length its header declares, so it is refused for its duration
        // and not for missing data.
        ASSERT_TRUE(f.resize(qint64(header.size()) + frames)); // sparse: no disk used
    }

    // The same sentence ZaveAudioInfo gives when it fails validation, here for files that open but
    // have unusable facts.
    const QString facts = QStringLiteral("Audio must decode as mono or stereo PCM");
    // The files are written while the table is being built, before the first one is decoded, so
    // each needs its own name.
    struct Case {
        const char* name;
        QString path;
        QString expected;
    } cases[] = {
        {"a text file named .mp3", file("notes.mp3", "These are my practice notes, not a song.\n"),
         QStringLiteral("The audio file's format is not supported.")},
        {"an empty file", file("empty.wav", {}), QStringLiteral("The audio file's format is not supported.")},
        {"zero-length audio", file("zero.wav", floatWav(1, 8000, 0, {})), facts},
        {"three channels", encoded(kind("wav"), halfSilentTone(3, 8000, 800), 8000, QStringLiteral("three")), facts},
        {"4000 Hz", file("slow.wav", floatWav(1, 4000, 4000, std::vector<float>(4000, 0.1f))), facts},
        {"longer than a day", tooLong, facts},
        {"a NaN sample", file("nan.wav", floatWav(1, 8000, 40000, withNaN)), ZaveAudioInspector::invalidPCMMessage},
        {"an infinite sample", file("inf.wav", floatWav(1, 8000, 40000, withInf)), ZaveAudioInspector::invalidPCMMessage},
        {"a missing file", dir.path() + QStringLiteral("/gone.wav"), QStringLiteral("The audio file could not be opened.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.path), c.expected) << c.name;

    // A link is never followed, even to a good file.
    const QString good = file("good.wav", floatWav(1, 8000, 100, std::vector<float>(100, 0.1f)));
    const QString link = dir.path() + QStringLiteral("/link.wav");
    // Has to stop the test on failure: without the link the path would be missing, which gives the
    // same sentence, and the check below would pass for the wrong reason.
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(outcome(link), QStringLiteral("The audio file could not be opened."));
}

// A file cut short keeps what decodes before the cut, marked as ending early; a whole file is
// not marked.
TEST_F(Inspector, FilesCutShortKeepWhatDecodes) {
    // Ten seconds at 44100 Hz, the first five of them silent.
    const long frames = 441000;
    for (const char* extension : {"flac", "mp3", "wav", "aiff"}) {
        SCOPED_TRACE(extension);
        const QString whole = encoded(kind(extension), halfSilentTone(2, 44100, frames), 44100,
                                      QStringLiteral("whole-") + QString::fromUtf8(extension));
        const ZaveWaveform full = ZaveAudioInspector::decode(whole, asset());
        EXPECT_FALSE(full.endsEarly);
        const QString path = encoded(kind(extension), halfSilentTone(2, 44100, frames), 44100);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Halves the bytes, not the frames. Silence packs tighter than a tone in FLAC, so the
        // frames kept need not be half, and the bounds below run from a quarter to three quarters.
        ASSERT_TRUE(f.resize(f.size() / 2));
        f.close();
        ZaveWaveform cut;
        ASSERT_NO_THROW(cut = ZaveAudioInspector::decode(path, asset()));
        EXPECT_TRUE(cut.endsEarly);
        EXPECT_GT(cut.info.frameCount, frames / 4);
        EXPECT_LT(cut.info.frameCount, frames * 3 / 4);
        EXPECT_EQ(cut.info.channels, 2);
        EXPECT_EQ(cut.peaks.size(), ZaveWaveform::maximumPeaks);
    }
    // A WAV that announces more than it holds plays what it holds.
    const std::vector<float> tone(8000, 0.3f);
    // The header declares 80000 frames and only 8000 follow. The reported count has to come from
    // decoding, not from the header.
    const ZaveWaveform announced = ZaveAudioInspector::decode(file("cut.wav", floatWav(1, 8000, 80000, tone)), asset());
    EXPECT_TRUE(announced.endsEarly);
    EXPECT_EQ(announced.info.frameCount, 8000);
}

TEST_F(Inspector, CancellingStopsAtTheNextChunk) {
    const QString path = file("long.wav", floatWav(1, 8000, 200000, std::vector<float>(200000, 0.1f)));
    int reports = 0;
    bool cancelled = false;
    try {
        // Cancelling becomes true after the second report. At 32768 frames a chunk, 200000 frames
        // would give more than two, so a count of exactly 2 shows that no further chunk was
        // finished.
        ZaveAudioInspector::decode(
            path, asset(), [&](double) { ++reports; }, [&] { return reports >= 2; });
    } catch (const common::CancellationError&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(reports, 2);
}

TEST_F(Inspector, TheActorDecodesOnItsOwnThread) {
    ZaveAudioInspector inspector;
    const QString path = file("a.wav", floatWav(1, 8000, 3000, std::vector<float>(3000, 0.5f)));
    // Both callbacks are left empty, so progress and cancelling are optional. The inspector is a
    // local that outlives the wait.
    const ZaveWaveform w = testsupport::await(inspector.inspect(path, asset(), {}, {}));
    EXPECT_EQ(w.info.frameCount, 3000);
    EXPECT_EQ(w.peaks.size(), 2048u);
}

} // namespace
