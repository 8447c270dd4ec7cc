/*
 * Runs the whole separation on small sound files written by the tests, with a test model runtime
 * in place of a real one. The writers build WAV and AIFF bytes by hand so that a header can claim
 * a length the file does not have. Fixture ties together a temporary folder, the runtime, the
 * reported free space and the files object, and render() drives them. The tests then read the stem
 * files back, or check which error came out and that the staging folder is empty again. The last
 * test covers the question asked before rendering: whether a usable model is there.
 */
#include "Veltrane/Stems/ZaveSeparationFiles.h"
#include "Veltrane/Stems/ZaveSeparationModel.h"
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include "Stems/TestMaskModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace {

using FilesFailure = ZaveSeparationFiles::Failure;

// A 32-bit float WAV file; `declaredFrames` lets the header claim more frames than it holds.
void writeWav(const QString& path, int channels, int rate, const std::vector<float>& interleaved,
              std::optional<qint64> declaredFrames = std::nullopt) {
    // Interleaved samples hold one value per channel and frame, so 88,200 floats in stereo are
    // 44,100 frames.
    const qint64 frames = qint64(interleaved.size()) / channels;
    // Only the sizes in the header follow declaredFrames; the samples written at the end are
    // exactly those passed in.
    const quint32 dataBytes = quint32(declaredFrames.value_or(frames) * channels * 4);
    QByteArray b;
    // Copies the number's bytes as the machine stores them. WAV is little-endian, so this relies
    // on a little-endian machine.
    const auto u32 = [&](quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    b.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    b.append("WAVEfmt ");
    u32(16);
    // Format tag 3 means floating-point samples; with 1 a reader would take the same bytes for
    // integers.
    u16(3);
    u16(quint16(channels));
    u32(quint32(rate));
    // Bytes per second, for example 44,100 × 2 × 4 = 352,800 for stereo at 44.1 kHz.
    u32(quint32(rate * channels * 4));
    u16(quint16(channels * 4));
    u16(32);
    b.append("data");
    u32(dataBytes);
    b.append(reinterpret_cast<const char*>(interleaved.data()), qsizetype(interleaved.size() * 4));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(b);
}

// A 16-bit AIFF file whose header claims `declaredFrames` frames whatever it holds: the
// container's length is what the decoder announces.
void writeAiff(const QString& path, int channels, int rate, qint64 frames, qint64 declaredFrames) {
    QByteArray b;
    // AIFF is big-endian, so the highest byte goes first whatever the machine's own order.
    const auto be32 = [&](quint32 v) {
        for (int i = 3; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    const auto be16 = [&](quint16 v) {
        b.append(char(v >> 8));
        b.append(char(v & 0xff));
    };
    // Counts the frames really written. Only the COMM chunk below uses declaredFrames, which is
    // how the header comes to disagree with the content.
    const quint32 dataBytes = quint32(frames * channels * 2);
    b.append("FORM");
    // 4 bytes for "AIFF", 26 for the COMM chunk (8 + 18), 16 for the SSND header with its two zero
    // fields, then the samples.
    be32(4 + 26 + 16 + dataBytes);
    b.append("AIFFCOMM");
    be32(18);
    be16(quint16(channels));
    be32(quint32(declaredFrames));
    be16(16);
    // The rate as an 80-bit extended float.
    int exponent = 0;
    // frexp splits the rate into m × 2^exponent with m from 0.5 up to 1. The format wants a
    // leading 1 before the point, hence the "- 1" below. For 8,000, m is 0.9765625 and the
    // exponent 13, so the stored field is 16383 + 12 = 16395.
    double m = std::frexp(double(rate), &exponent);
    be16(quint16(16383 + exponent - 1));
    // As m is at least 0.5, scaling by 2^64 sets the top bit, the leading 1 that this format
    // stores explicitly.
    const quint64 mantissa = quint64(std::ldexp(m, 64));
    be32(quint32(mantissa >> 32));
    be32(quint32(mantissa & 0xffffffffu));
    b.append("SSND");
    be32(8 + dataBytes);
    be32(0);
    be32(0);
    for (qint64 i = 0; i < frames * channels; ++i)
        be16(quint16(qint16(1000 * ((i / channels) % 50))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(b);
}

// How loud each side of the test song is: the right half the left, so a swap is heard.
constexpr std::array<float, 2> sideGain{1.0f, 0.5f};

// A 440 Hz tone with a click every quarter second, on every channel at its side's gain.
std::vector<float> toneAndClicks(int channels, int rate, qint64 frames) {
    std::vector<float> x(size_t(frames * channels));
    for (qint64 j = 0; j < frames; ++j) {
        float v = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(j) / rate));
        // One click in each quarter second, a single frame wide. At 44.1 kHz the period is 11,025
        // frames and the first click is at frame 5,512. The separation test repeats these numbers
        // to find the clicks again.
        if (j % (rate / 4) == rate / 8)
            v += 0.8f;
        // Channel 0 gets the full level and any later channel half, so a mono file is at full
        // level.
        for (int c = 0; c < channels; ++c)
            x[size_t(j * channels + c)] = v * sideGain[size_t(std::min(c, 1))];
    }
    return x;
}

struct StemFile {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
};

// If the file can't be opened, the expectation fails and an empty stem comes back, so a caller
// should check the sample count before indexing.
StemFile readStem(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path.toStdString();
    StemFile out;
    if (!f)
        return out;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.format = info.format;
    out.samples.resize(size_t(info.frames * info.channels));
    sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    return out;
}

// Declaration order matters: the paths are built from dir, and files takes the runtime's address
// and callbacks that read model and available through this. A test can therefore change those
// members after construction and the next call sees the new values.
struct Fixture {
    QTemporaryDir dir;
    QString staging = dir.path() + QStringLiteral("/SeparationWork");
    QString model = dir.path() + QStringLiteral("/Model.mlmodelc");
    QString source = dir.path() + QStringLiteral("/song.wav");
    testsupport::TestModelRuntime runtime;
    // The free space reported to the code under test. Left empty, it does not stop a render, as
    // the tests that never set it show.
    std::optional<qint64> available;
    ZaveSeparationFiles files{{&runtime, [this] { return std::optional<QString>(model); },
                               [this](const QString&) { return available; }}};
    std::vector<double> progress;

    Fixture() {
        QDir().mkpath(model);
        QDir().mkpath(staging);
    }
    ZaveSeparationFiles::Render render(const ZaveSeparationFiles::IsCancelled& isCancelled = {}) {
        return files.render(source, model, staging, [this](double f) { progress.push_back(f); }, isCancelled);
    }
    // What is still in the staging folder; an empty list means a failed render has cleaned up
    // after itself.
    QStringList leftovers() const { return QDir(staging).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }
};

// Gives the kind of a ZaveSeparationFiles error, or nothing when no error was thrown. Other
// exception types pass through and fail the test.
template <class F>
std::optional<FilesFailure> filesFailureOf(F&& f) {
    try {
        f();
    } catch (const ZaveSeparationFiles::Error& e) {
        return e.kind();
    }
    return std::nullopt;
}

} // namespace

// The test song mixes a steady tone with short clicks because the test model sends the first to
// vocals and the second to drums. Checks the returned paths, the file format, the content of the
// stems and the progress reports.
TEST(SeparationFiles, RendersFourStemsThatSplitToneFromClicks) {
    Fixture fx;
    const qint64 frames = 44100 * 3;
    const auto input = toneAndClicks(2, 44100, frames);
    writeWav(fx.source, 2, 44100, input);
    const auto render = fx.render();

    EXPECT_TRUE(QFileInfo(render.directory).fileName().startsWith(QStringLiteral("separation-")));
    EXPECT_EQ(QFileInfo(render.directory).absolutePath(), QFileInfo(fx.staging).absoluteFilePath());
    EXPECT_EQ(render.frames, frames);
    ASSERT_EQ(render.stems.size(), 4);
    EXPECT_EQ(QFileInfo(render.stems[0]).fileName(), QStringLiteral("vocals.caf"));
    EXPECT_EQ(QFileInfo(render.stems[3]).fileName(), QStringLiteral("other.caf"));
    EXPECT_FALSE(QFile::exists(render.directory + QStringLiteral("/normalized.caf")));
    EXPECT_EQ(fx.runtime.lastUnits, platform::ComputeUnits::cpuOnly);
    EXPECT_TRUE(QFile::exists(fx.source));

    std::array<StemFile, 4> stems;
    for (int s = 0; s < 4; ++s) {
        stems[size_t(s)] = readStem(render.stems[s]);
        EXPECT_EQ(stems[size_t(s)].rate, 44100);
        EXPECT_EQ(stems[size_t(s)].channels, 2);
        // The mask keeps the container and the sample type and ignores the remaining format bits,
        // such as byte order.
        EXPECT_EQ(stems[size_t(s)].format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), SF_FORMAT_CAF | SF_FORMAT_FLOAT);
        ASSERT_EQ(stems[size_t(s)].samples.size(), size_t(2 * frames));
    }
    // Away from the clicks the vocals stem is the tone, the drums stem nearly silent; at a click
    // the drums stem holds it. Each side at its own level: the sides are not swapped or mixed.
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const float gain = sideGain[size_t(c)];
        double toneError = 0, drumsQuiet = 0, count = 0;
        // The first and last 8,192 frames are left out, so what happens at the ends of the song
        // does not count.
        for (qint64 j = 8192; j < frames - 8192; ++j) {
            // Distance in frames to the click of the same quarter second. Frame 12,000 gives |975
            // - 5,512| = 4,537 and is measured; frame 14,000 gives |2,975 - 5,512| = 2,537 and is
            // skipped.
            const qint64 fromClick = std::abs((j % 11025) - 5512);
            if (fromClick < 4000)
                continue;
            const float tone = gain * float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(j) / 44100));
            toneError += std::abs(stems[0].samples[size_t(2 * j + c)] - tone);
            drumsQuiet += std::abs(stems[1].samples[size_t(2 * j + c)]);
            ++count;
        }
        // Limits scale with the side's gain, so the quieter right side is held to the same
        // relative error as the left.
        EXPECT_LT(toneError / count, 0.03 * gain);
        EXPECT_LT(drumsQuiet / count, 0.03 * gain);
        // Frame 49,612, the fifth click: 4 × 11,025 + 5,512.
        const qint64 click = 44100 + 5512;
        EXPECT_GT(stems[1].samples[size_t(2 * click + c)], 0.3f * gain);
        EXPECT_LT(stems[1].samples[size_t(2 * click + c)], 1.2f * gain);
        // The stems add up to the input below the kept band.
        double sumError = 0;
        for (qint64 j = 8192; j < frames - 8192; ++j) {
            float sum = 0;
            for (const auto& s : stems)
                sum += s.samples[size_t(2 * j + c)];
            sumError += std::abs(sum - input[size_t(2 * j + c)]);
        }
        EXPECT_LT(sumError / double(frames), 0.02 * gain);
    }
    for (float v : stems[2].samples)
        ASSERT_LT(std::abs(v), 1e-4f); // bass gets only the masks' floor

    // Progress: up to 0.15 while converting, then rising to 1, then 1 once more.
    ASSERT_GE(fx.progress.size(), 4u);
    EXPECT_TRUE(std::is_sorted(fx.progress.begin(), fx.progress.end()));
    EXPECT_DOUBLE_EQ(fx.progress.back(), 1.0);
    EXPECT_DOUBLE_EQ(fx.progress[fx.progress.size() - 2], 1.0);
    EXPECT_TRUE(std::find(fx.progress.begin(), fx.progress.end(), 0.15) != fx.progress.end());
}

// One second of mono at 48 kHz must come out as one second of stereo at 44.1 kHz. The converter
// may end one frame short, hence 44,099 or 44,100.
TEST(SeparationFiles, ConvertsRateAndMono) {
    Fixture fx;
    writeWav(fx.source, 1, 48000, toneAndClicks(1, 48000, 48000));
    const auto render = fx.render();
    EXPECT_GE(render.frames, 44099);
    EXPECT_LE(render.frames, 44100);
    const StemFile vocals = readStem(render.stems[0]);
    ASSERT_EQ(vocals.samples.size(), size_t(2 * render.frames));
    // Both sides come from the same mono channel, so they must be equal to the bit and not merely
    // close.
    for (qint64 j = 0; j < render.frames; ++j)
        ASSERT_EQ(vocals.samples[size_t(2 * j)], vocals.samples[size_t(2 * j + 1)]);
    double energy = 0;
    for (float v : vocals.samples)
        energy += double(v) * v;
    // A sine of amplitude 0.3 has a mean square of 0.3² / 2 = 0.045, so 0.02 leaves room for loss
    // but fails on silence.
    EXPECT_GT(energy / double(vocals.samples.size()), 0.02); // the tone came through
}

// Every row must fail with its own kind, before the model is loaded, and leave the staging folder
// empty. A source that doesn't exist must clean up as well.
TEST(SeparationFiles, RefusesSourcesItCannotSeparateAndLeavesNothing) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> prepare;
        FilesFailure expected;
    };
    const Case cases[] = {
        {"three channels", [](Fixture& fx) { writeWav(fx.source, 3, 44100, std::vector<float>(3 * 1000, 0.1f)); },
         FilesFailure::format},
        {"longer than 30 minutes",
         [](Fixture& fx) {
             fx.source = fx.dir.path() + QStringLiteral("/long.aiff");
             // 8,000 × 1,800 = 14,400,000 frames are 30 minutes, and the header claims one more.
             // The file holds only 1,000 frames, so the refusal has to come from the announced
             // length.
             writeAiff(fx.source, 1, 8000, 1000, 8000LL * 1800 + 1);
         },
         FilesFailure::duration},
        {"exactly 30 minutes passes the length check",
         [](Fixture& fx) {
             fx.source = fx.dir.path() + QStringLiteral("/long.aiff");
             writeAiff(fx.source, 1, 8000, 1000, 8000LL * 1800);
             // With no space at all, the render stops at the space check. That shows the length
             // was accepted, and that space is checked before decoding could notice the missing
             // frames.
             fx.available = 0;
         },
         FilesFailure::diskSpace},
        {"decoder stops early",
         [](Fixture& fx) {
             fx.source = fx.dir.path() + QStringLiteral("/short.aiff");
             // The header announces 90,000 frames but decoding ends after 50,000; this must be an
             // error and not a shorter result.
             writeAiff(fx.source, 2, 44100, 50000, 90000);
         },
         FilesFailure::truncated},
        {"not enough space",
         [](Fixture& fx) {
             writeWav(fx.source, 2, 44100, std::vector<float>(2 * 44100, 0.1f));
             // For 44,100 frames the need is 44,100 × 40 + 67,108,864 = 68,872,864 bytes. This is
             // one byte less, and the same sum without the "- 1" is accepted below.
             fx.available = 44100 * 40 + 67'108'864 - 1;
         },
         FilesFailure::diskSpace},
    };
    for (const Case& c : cases) {
        Fixture fx;
        c.prepare(fx);
        EXPECT_EQ(filesFailureOf([&] { fx.render(); }), c.expected) << c.name;
        EXPECT_EQ(fx.leftovers(), QStringList()) << c.name;
        EXPECT_EQ(fx.runtime.loads, 0) << c.name;
    }
    // Exactly enough space goes ahead.
    Fixture fx;
    writeWav(fx.source, 2, 44100, std::vector<float>(2 * 44100, 0.1f));
    fx.available = 44100 * 40 + 67'108'864;
    EXPECT_NO_THROW(fx.render());

    // No source file was written here, so opening it fails; which exception comes out is left
    // open.
    Fixture missing;
    EXPECT_ANY_THROW(missing.render());
    EXPECT_EQ(missing.leftovers(), QStringList());
}

TEST(SeparationFiles, SentencesOfItsOwnFailures) {
    const std::pair<FilesFailure, const char*> sentences[] = {
        {FilesFailure::format, "Choose audio that decodes as mono or stereo."},
        {FilesFailure::duration, "Local separation supports audio up to 30 minutes."},
        {FilesFailure::allocation, "The audio working buffer could not be allocated."},
        {FilesFailure::truncated, "The decoded audio ended before its declared duration."},
        {FilesFailure::conversion, "The audio could not be converted to the model's sample rate."},
        {FilesFailure::diskSpace, "More device storage is needed for the working audio and four stems."},
    };
    for (const auto& [kind, sentence] : sentences)
        EXPECT_EQ(common::errorSentence(ZaveSeparationFiles::Error(kind)), QString::fromUtf8(sentence));
}

TEST(SeparationFiles, CancellingOrAModelFailureRemovesTheWorkingFolder) {
    // While converting.
    {
        Fixture fx;
        writeWav(fx.source, 2, 44100, toneAndClicks(2, 44100, 44100 * 2));
        // Answers no three times and yes from the fourth time on. The load count of 0 below shows
        // that the render was still converting then.
        int asked = 0;
        EXPECT_THROW(fx.render([&] { return ++asked > 3; }), common::CancellationError);
        EXPECT_EQ(fx.leftovers(), QStringList());
        EXPECT_EQ(fx.runtime.loads, 0);
    }
    // While separating: the flag is raised as the first block goes to the model.
    {
        Fixture fx;
        writeWav(fx.source, 2, 44100, toneAndClicks(2, 44100, 44100 * 20));
        bool cancelled = false;
        // The flag goes up inside the model call, so the render has to ask again after a block has
        // started. It must then stop with the same cancellation error as during conversion.
        fx.runtime.configure = [&](testsupport::TestMaskModel& m) { m.beforePredict = [&] { cancelled = true; }; };
        EXPECT_THROW(fx.render([&] { return cancelled; }), common::CancellationError);
        EXPECT_EQ(fx.leftovers(), QStringList());
    }
    // A model outside the contract.
    {
        Fixture fx;
        writeWav(fx.source, 2, 44100, toneAndClicks(2, 44100, 4410));
        fx.runtime.configure = [](testsupport::TestMaskModel& m) {
            // One output's element type is changed, which the contract check must catch after the
            // runtime has loaded the model without complaint.
            m.outputFeatures[0].type = platform::MultiArray::ElementType::float16;
        };
        try {
            fx.render();
            ADD_FAILURE();
        } catch (const ZaveSeparationModel::Error& e) {
            EXPECT_EQ(e.kind(), ZaveSeparationModel::Failure::contract);
        }
        EXPECT_EQ(fx.leftovers(), QStringList());
    }
    // No model where the bundle points.
    {
        Fixture fx;
        writeWav(fx.source, 2, 44100, toneAndClicks(2, 44100, 4410));
        // Fixture creates the model folder, so it has to be removed again before the runtime can
        // fail to find it.
        QDir(fx.model).removeRecursively();
        EXPECT_THROW(fx.render(), platform::ModelRuntimeError);
        EXPECT_EQ(fx.leftovers(), QStringList());
    }
}

// A model whose files verify is offered only when the runtime loads it and it meets the model
// contract; the answer is worked out once and kept.
TEST(SeparationFiles, AVerifiedModelIsAvailableOnlyWhenTheRuntimeLoadsIt) {
    const QString available = QStringLiteral("Local separation · vocals / drums / bass / other");
    const QString unavailable = QStringLiteral("Separation unavailable · no verified model installed");
    const struct {
        const char* name;
        std::function<void(testsupport::TestModelRuntime&)> prepare;
        bool usable;
    } cases[] = {
        {"loads and meets the contract", [](auto&) {}, true},
        {"the runtime refuses the model", [](auto& r) { r.refuses = true; }, false},
        {"loads, but with an output missing",
         [](auto& r) { r.configure = [](testsupport::TestMaskModel& m) { m.outputFeatures.pop_back(); }; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        c.prepare(fx.runtime);
        // The first question is the one that makes the runtime load the model; status() must then
        // agree with its answer.
        EXPECT_EQ(fx.files.modelURL(), c.usable ? std::optional<QString>(fx.model) : std::nullopt);
        EXPECT_EQ(fx.files.status(), c.usable ? available : unavailable);
        // Counted after the first questions, so any increase below would mean a second load. This
        // holds for refusals too: a failed answer is kept just like a good one.
        const int loads = fx.runtime.loads;
        EXPECT_EQ(fx.files.modelURL().has_value(), c.usable) << "asked again";
        EXPECT_EQ(fx.runtime.loads, loads) << "the runtime's answer is kept";
    }
}
