// The capture file a take is written into, the stand-in microphone and the file recorder on
// it: what reaches the file, what a full disk, a slow disk or a killed process leave behind,
// and that the audio thread's part allocates nothing.

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include "Platform/CaptureTestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/CaptureFile.h"
#include "Veltrane/Platform/FileRecorder.h"
#include "Veltrane/Platform/MicrophoneAccess.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace std::chrono_literals;
using platform::CaptureFile;
using platform::CaptureFileFormat;
using namespace capturetest;

namespace {

// The CAF description chunk: rate, format flags (1 float, 2 little-endian), channels, bits.
struct Description {
    double rate = 0;
    quint32 flags = 0;
    quint32 channels = 0;
    quint32 bits = 0;
};

// Reads the header by fixed offsets, with big-endian fields: 8 bytes of file header, 12 of chunk
// header, then the description from byte 20. The bytes-per-packet and frames-per-packet fields at
// 36 and 40 are passed over. The file must exist and be readable, since the result of readFile is
// dereferenced straight away.
Description describe(const QString& path) {
    const QByteArray bytes = *testsupport::readFile(path);
    // Each byte goes through quint8 first: char may be signed, and a byte of 0x80 or more would
    // otherwise fill the upper bits with ones.
    auto u32 = [&](int at) {
        return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
               (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
    };
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("caff"));
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("desc"));
    EXPECT_EQ(bytes.mid(28, 4), QByteArray("lpcm"));
    // The rate is a 64-bit float. Its bits are put together as an integer and then copied, not
    // converted: 44100 is stored as the words 0x40E58880 and 0.
    const quint64 rateBits = (quint64(u32(20)) << 32) | u32(24);
    Description d;
    std::memcpy(&d.rate, &rateBits, 8);
    d.flags = u32(32);
    d.channels = u32(44);
    d.bits = u32(48);
    return d;
}

// The phase is worked out from the absolute position from + i, so blocks made with successive
// values of from join without a jump.
std::vector<float> sine(double rate, double hz, double amplitude, std::int64_t from, int frames) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(from + i) / rate));
    return v;
}

class CaptureFiles : public ::testing::Test {
protected:
    QString path(const char* name = "take.caf") const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // The frame count is taken from the first channel, so there must be at least one and the
    // others must be as long. The ASSERT returns from this helper only: a refused push fails the
    // test but does not stop it.
    void push(CaptureFile& file, const std::vector<std::vector<float>>& channels) {
        std::vector<const float*> p;
        for (const auto& c : channels)
            p.push_back(c.data());
        ASSERT_TRUE(file.push(p.data(), int(p.size()), std::uint32_t(channels[0].size())));
    }
    QTemporaryDir dir;
};

TEST_F(CaptureFiles, AMicrophoneTakeIsSixteenBitLittleEndianMonoAndHoldsEverySample) {
    const auto signal = sine(44100, 441, 0.5, 0, 30000);
    {
        CaptureFile file(path(), {});
        // The input has the same rate as the file, so nothing is resampled and the samples can be
        // compared one by one further down.
        file.beginInput(44100);
        for (int at = 0; at < 30000; at += 1000)
            push(file, {std::vector<float>(signal.begin() + at, signal.begin() + at + 1000)});
        file.close();
        EXPECT_EQ(file.framesWritten(), 30000);
    }
    const Description d = describe(path());
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.flags, 2u) << "integer, little-endian";
    EXPECT_EQ(d.channels, 1u);
    EXPECT_EQ(d.bits, 16u);
    const Decoded read = decode(path());
    ASSERT_EQ(read.frames(), 30000);
    // Samples are scaled by 32767 on the way in and by 1/32768 on the way out, so the comparison
    // is with stored16 and not with the signal: 1.0 comes back as 32767/32768, while 0.5 becomes
    // 16383.5, rounds to 16384 and comes back as 0.5.
    for (size_t i = 0; i < signal.size(); ++i)
        ASSERT_EQ(read.channels[0][i], stored16(signal[i])) << "frame " << i;
    // Qt's permission flags use one hexadecimal digit for each class, so 0x0077 covers read, write
    // and execute for the group and for others.
    EXPECT_EQ(QFileInfo(path()).permissions() & 0x0077, 0) << "owner only";
}

TEST_F(CaptureFiles, AnAppMixTakeKeepsTheMixersFloatFrames) {
    const auto left = sine(48000, 300, 0.9, 0, 5000), right = sine(48000, 500, 0.25, 0, 5000);
    {
        // No close() here: the file is finished by its destructor at the end of the block, which
        // has to come before the file is read back.
        CaptureFile file(path(), {48000, 2, CaptureFileFormat::Encoding::float32});
        file.beginInput(48000);
        push(file, {left, right});
    }
    const Description d = describe(path());
    EXPECT_EQ(d.flags, 3u) << "float, little-endian";
    EXPECT_EQ(d.bits, 32u);
    const Decoded read = decode(path());
    EXPECT_EQ(read.rate, 48000);
    // Compared with ==, without a tolerance: 32-bit float storage at an unchanged rate leaves
    // nothing to round.
    EXPECT_EQ(read.channels, (std::vector<std::vector<float>>{left, right}));
}

TEST_F(CaptureFiles, InputAtAnotherRateIsConvertedToTheFilesRate) {
    // 96000 frames at 48000 Hz are 2 s, which makes 88200 frames at 44100 Hz. Samples written
    // without conversion would give 96000 frames, and the tone would read as 1000 * 44100 / 48000
    // = 918.75 Hz.
    const auto signal = sine(48000, 1000, 0.5, 0, 96000);
    {
        CaptureFile file(path(), {});
        file.beginInput(48000);
        for (int at = 0; at < 96000; at += 480)
            push(file, {std::vector<float>(signal.begin() + at, signal.begin() + at + 480)});
    }
    const Decoded read = decode(path());
    EXPECT_EQ(read.rate, 44100);
    EXPECT_NEAR(double(read.frames()), 88200.0, 2.0);
    EXPECT_NEAR(frequencyOf(read.channels[0], 44100), 1000.0, 1.0);
}

TEST_F(CaptureFiles, AFileOrLinkAlreadyAtThePathIsRefusedAndKept) {
    QFile existing(path("existing.caf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone's bytes");
    existing.close();
    // The link's target does not exist. QFile::exists follows links and gives false for such a
    // link, so a check of that kind alone would not notice it, and creating the file through the
    // link would make elsewhere.caf.
    ASSERT_TRUE(QFile::link(path("elsewhere.caf"), path("link.caf")));
    for (const char* name : {"existing.caf", "link.caf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::outcome([&] { CaptureFile file(path(name), {}); }),
                  QStringLiteral("The take's audio file already exists."));
    }
    EXPECT_EQ(*testsupport::readFile(path("existing.caf")), QByteArray("someone's bytes"));
    EXPECT_FALSE(QFile::exists(path("elsewhere.caf"))) << "the link was not followed";
}

TEST_F(CaptureFiles, AFullDiskEndsTheFileOnItsLastWholeFrameAndRefusesTheRest) {
    CaptureFile::Options options;
    // A mono 16-bit frame takes 2 bytes, so the limit is 6097 bytes, and the 3000 frames pushed
    // below would need 4096 + 6000 = 10096. The odd byte leaves room for half a frame, which must
    // not stay in the file.
    options.sizeLimit = 4096 + 2 * 1000 + 1; // the header, 1000 frames and a byte
    const auto signal = sine(44100, 441, 0.5, 0, 3000);
    // Declared outside the block because the failure handler holds a reference to it and must not
    // outlive it.
    QString reported;
    {
        CaptureFile file(path(), {}, options);
        file.setFailureHandler([&](const QString& reason) { reported = reason; });
        file.beginInput(44100);
        // This push is accepted although the disk has no room for all of it: it only hands the
        // frames over, and the failure shows once drain() has let them be written.
        push(file, {signal});
        file.drain();
        EXPECT_EQ(file.failure(), QStringLiteral("No space left on device"));
        const float* more[] = {signal.data()};
        EXPECT_FALSE(file.push(more, 1, 100)) << "nothing after the failure";
        file.close();
    }
    EXPECT_EQ(reported, QStringLiteral("No space left on device"));
    const Decoded read = decode(path());
    ASSERT_EQ(read.frames(), 1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(read.channels[0][i], stored16(signal[i]));
}

TEST_F(CaptureFiles, FramesThatFindTheRingFullEndTheFileWithoutAGap) {
    CaptureFile::Options options;
    // 0.1 s at 44100 Hz is 4410 frames. The first 4000 fit, and the 5000 after them are more than
    // that even if the first have already gone to disk, so the outcome does not hang on how fast
    // the writer is.
    options.ringSeconds = 0.1;
    CaptureFile file(path(), {}, options);
    file.beginInput(44100);
    const auto first = sine(44100, 441, 0.5, 0, 4000);
    push(file, {first});
    const auto tooMuch = sine(44100, 441, 0.5, 4000, 5000);
    const float* p[] = {tooMuch.data()};
    EXPECT_FALSE(file.push(p, 1, 5000));
    EXPECT_EQ(file.failure(), QStringLiteral("The disk did not keep up with the audio."));
    // Ten frames might well find room by now, but the failure is final: taking them would put
    // later audio right behind the first 4000 frames and hide the gap.
    const float* later[] = {first.data()};
    EXPECT_FALSE(file.push(later, 1, 10));
    file.close();
    EXPECT_EQ(decode(path()).frames(), 4000) << "what came before is kept, nothing after";
}

// The file as a process killed mid-take leaves it: copied without closing.
TEST_F(CaptureFiles, AnUnclosedFileReadsToWithinASecondOfWhatWasWritten) {
    CaptureFile file(path(), {});
    // The loop counts half seconds: five pushes of 22050 frames make 110250, or 2.5 s.
    file.beginInput(44100);
    for (int second = 0; second < 5; ++second)
        push(file, {sine(44100, 441, 0.5, second * 22050, 22050)});
    // Brings what was pushed into the file before it is copied. Without it the copy could miss
    // frames that were still waiting in memory, and the lower bound would test the timing of the
    // writer.
    file.drain();
    ASSERT_TRUE(QFile::copy(path(), path("killed.caf")));
    // 2.5 s written: the header names all but, at most, the last second.
    const auto frames = decode(path("killed.caf")).frames();
    EXPECT_GE(frames, 110250 - 44100);
    EXPECT_LE(frames, 110250);
}

TEST_F(CaptureFiles, TheAudioThreadsPartAllocatesNothing) {
    CaptureFile file(path(), {48000, 2, CaptureFileFormat::Encoding::float32});
    file.beginInput(48000);
    platform::CaptureInputCallback callback(file, 48000);
    const auto left = sine(48000, 300, 0.5, 0, 256), right = sine(48000, 300, 0.5, 0, 256);
    const float* input[] = {left.data(), right.data()};
    // Made after the file, the callback and the signals, so that what they allocate is not
    // counted.
    const testsupport::AllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
        // Both ways in are tried in each round: the direct push and the callback that an audio
        // stream calls.
        ASSERT_TRUE(file.push(input, 2, 256));
        callback.process({}, input, 2, nullptr, 0, 256);
    }
    EXPECT_EQ(counter.count(), 0u);
    // Comes after the count is checked, so that the work of draining is no part of it.
    file.drain();
}

// A stream may first hand over audio it captured before the take began (a server's buffered
// second): the take holds only what was captured between its two clicks, to the frame, and its
// count is what the file holds.
TEST_F(CaptureFiles, ATakeHoldsWhatWasCapturedBetweenItsTwoClicks) {
    constexpr double rate = 48000;
    constexpr int block = 480; // 10 ms
    // Each frame carries its place in the stream, which the stream began capturing at 8 s.
    const auto mark = [](std::int64_t frame) { return float(frame % 4096) / 4096.0f; };
    // Float storage at the input's own rate keeps the marks exact: a multiple of 1/4096 below 1
    // fits a float without rounding, so each frame's place can be read back from the file.
    CaptureFile file(path(), {rate, 1, CaptureFileFormat::Encoding::float32});
    file.beginInput(rate);
    platform::CaptureInputCallback callback(file, rate);
    // Block k starts at 8 + k * 0.01 s. The start falls in block 199, 360 frames in, at stream
    // frame 95880; the end falls in block 299, at frame 143880. The take is therefore 48000 frames
    // long and cuts both blocks.
    const double start = 9.9975, end = 10.9975; // inside the blocks at 9.99 and 10.99
    callback.beginAt(start);
    std::vector<float> samples(block);
    for (int k = 0; k <= 320; ++k) {
        for (int i = 0; i < block; ++i)
            samples[size_t(i)] = mark(std::int64_t(k) * block + i);
        const float* input[] = {samples.data()};
        // Block 250 starts at 10.5 s, before the end time. Blocks 250 to 298 must still be taken
        // whole and 299 in part, while 300 to 320 must be dropped.
        if (k == 250)
            callback.endAt(end); // clicked while the stream still owes what it took before
        callback.process({0, 8.0 + k * 0.01}, input, 1, nullptr, 0, block);
    }
    file.drain();
    file.close();
    EXPECT_NEAR(double(callback.frames()), rate * (end - start), 1.0);
    const Decoded read = decode(path());
    EXPECT_EQ(read.frames(), callback.frames()) << "the count is the take's length";
    ASSERT_GT(read.frames(), 0);
    const auto frameAt = [&](double host) { return std::int64_t(std::llround((host - 8.0) * rate)); };
    EXPECT_NEAR(read.channels[0].front() * 4096.0f, float(frameAt(start) % 4096), 1.5f) << "starts at the first click";
    EXPECT_NEAR(read.channels[0].back() * 4096.0f, float((frameAt(end) - 1) % 4096), 1.5f) << "ends at the second";
    // Frame after frame, nothing left out between the clicks.
    const auto place = [&](std::size_t i) { return std::lround(read.channels[0][i] * 4096.0f); };
    // The marks wrap after 4096 frames; adding 4096 before the remainder makes the step from 4095
    // to 0 count as 1 too. A gap of exactly 4096 frames would look like no gap here, but the
    // length check above catches it.
    for (std::size_t i = 1; i < read.channels[0].size(); ++i)
        if ((place(i) - place(i - 1) + 4096) % 4096 != 1) {
            ADD_FAILURE() << "a gap at frame " << i;
            break;
        }

    // Blocks without a host time are taken whole.
    CaptureFile plain(path("plain.caf"), {rate, 1, CaptureFileFormat::Encoding::float32});
    plain.beginInput(rate);
    platform::CaptureInputCallback untimed(plain, rate);
    // A begin time is set, yet there is no time on the blocks to hold against it, so all 10 * 480
    // = 4800 frames count.
    untimed.beginAt(start);
    const float* input[] = {samples.data()};
    for (int k = 0; k < 10; ++k)
        untimed.process({}, input, 1, nullptr, 0, block);
    EXPECT_EQ(untimed.frames(), 10 * block);
    plain.close();
}

// ---- The stand-in microphone and the recorder on it ----

class NullMicrophone : public CaptureFiles {
protected:
    // The body runs after the members below are built, so backend and microphone are ready to use
    // here.
    NullMicrophone() { backend->setInput(microphone); }

    // Lets queued Qt events be delivered before a test looks at signals or state. Several rounds,
    // because handling one event can post another.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Every recorder made here writes to the same take.caf. A file already at that path is
    // refused, so a test that makes a second recorder removes the file first.
    std::unique_ptr<platform::FileRecorder> recorder() {
        return platform::FileRecorder::make(session, path(), platform::FileRecorder::Settings{});
    }

    // Time in these tests moves only through advance(), so a second of audio needs no second of
    // waiting. Declared first because the backend and the session are built with it, and destroyed
    // last.
    common::VirtualClock clock;
    platform::NullAudioBackend::NullInput microphone{QStringLiteral("Desk microphone"), 44100, 441, 0.1, true, {}};
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession session{std::unique_ptr<platform::AudioBackend>(backend), clock};
};

TEST_F(NullMicrophone, AccessFollowsWhetherTheMachineHasAMicrophone) {
    EXPECT_TRUE(testsupport::await(platform::MicrophoneAccess::requestAccess(session)));
    EXPECT_EQ(session.currentInput()->name, QStringLiteral("Desk microphone"));
    backend->setInput(std::nullopt);
    EXPECT_FALSE(testsupport::await(platform::MicrophoneAccess::requestAccess(session)));
}

TEST_F(NullMicrophone, RecordsTheGeneratedSignalSampleForSample) {
    auto rec = recorder();
    QSignalSpy finished(rec.get(), &platform::FileRecorder::finished);
    ASSERT_TRUE(rec->prepareToRecord());
    ASSERT_TRUE(rec->record());
    clock.advance(1s);
    EXPECT_NEAR(rec->currentTime(), 1.0, 0.02);
    rec->stop();
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    const Decoded read = decode(path());
    // At least one second: frames delivered between the last advance and the stop may add to it.
    // The loop checks those as well, and index 0 has to be the generator's first sample.
    ASSERT_GE(read.frames(), 44100);
    for (std::int64_t i = 0; i < read.frames(); ++i)
        ASSERT_EQ(read.channels[0][size_t(i)], stored16(platform::NullAudioBackend::inputSample(microphone, i)))
            << "frame " << i;
}

TEST_F(NullMicrophone, TheMeterReadsTheAveragePowerOfTheInput) {
    // A sine's mean power is half its peak squared, 3.01 dB below the peak: an amplitude of 0.1 is
    // -20 dB at the peak and reads -23.01. Silence has no logarithm, so the meter gives its floor
    // of -160.
    const struct {
        const char* name;
        double amplitude;
        float power;
    } rows[] = {
        {"silence", 0.0, -160.0f},
        {"a sine at -20 dBFS peak", 0.1, -23.01f},
        {"a full-scale sine", 1.0, -3.01f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The take of the row before would make the next recorder refuse the path. In the first
        // round there is nothing to remove, and that does no harm.
        QFile::remove(path());
        microphone.amplitude = row.amplitude;
        backend->setInput(microphone);
        auto rec = recorder();
        rec->setMeteringEnabled(true);
        ASSERT_TRUE(rec->record());
        clock.advance(1s);
        // averagePower() is read after updateMeters() has taken a reading, and that after the
        // clock has delivered a second of signal.
        rec->updateMeters();
        EXPECT_NEAR(rec->averagePower(0), row.power, 0.2f);
        rec->stop();
    }
}

TEST_F(NullMicrophone, AMicrophoneThatWillNotOpenOrIsMissingRefusesToRecord) {
    microphone.opens = false;
    backend->setInput(microphone);
    auto refusing = recorder();
    EXPECT_FALSE(refusing->record());
    EXPECT_EQ(refusing->lastError(), QStringLiteral("The microphone could not be opened."));
    refusing.reset();
    // Clears the path, so that the next recorder can only be refused for the missing microphone
    // and not for a file that is in its way.
    QFile::remove(path());

    backend->setInput(std::nullopt);
    auto missing = recorder();
    EXPECT_FALSE(missing->record());
    EXPECT_EQ(missing->lastError(), QStringLiteral("No microphone was found."));
}

TEST_F(NullMicrophone, ALostInputIsReopenedOnceAndASecondLossEndsTheTake) {
    auto rec = recorder();
    QSignalSpy finished(rec.get(), &platform::FileRecorder::finished);
    ASSERT_TRUE(rec->record());
    clock.advance(500ms);
    backend->failInputs(QStringLiteral("The microphone was unplugged."));
    // The loss has to be dealt with before the clock moves on, or the next 500 ms would not come
    // from the reopened input.
    settle();
    EXPECT_EQ(finished.count(), 0) << "the first loss reopens the input";
    EXPECT_TRUE(rec->isRecording());
    clock.advance(500ms);
    backend->failInputs(QStringLiteral("The microphone was unplugged."));
    settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    EXPECT_FALSE(rec->isRecording());
    // Time after the second loss must add nothing: two runs of 500 ms at 44100 Hz make 22050 +
    // 22050 = 44100 frames, and a third would make 66150. The stop() that follows must not report
    // the end again.
    clock.advance(500ms);
    rec->stop();
    settle();
    EXPECT_EQ(finished.count(), 1) << "reported once";
    EXPECT_NEAR(double(decode(path()).frames()), 44100.0, 300.0)
        << "both streams' audio is in the one file, nothing after the second loss";
}

TEST_F(NullMicrophone, AReopenThatFailsEndsTheTakeAndKeepsWhatCameBefore) {
    auto rec = recorder();
    QSignalSpy finished(rec.get(), &platform::FileRecorder::finished);
    ASSERT_TRUE(rec->record());
    clock.advance(500ms);
    // Set while the first stream is already running, so recording has begun normally and only the
    // attempt to reopen meets a microphone that refuses.
    microphone.opens = false;
    backend->setInput(microphone);
    backend->failInputs(QStringLiteral("The microphone was unplugged."));
    settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    rec->stop();
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_NEAR(double(decode(path()).frames()), 22050.0, 300.0) << "what came before the failure is kept";
}

TEST_F(NullMicrophone, AFileThatCannotBeCreatedIsRefusedBeforeRecording) {
    // The file recorder makes its own file; a folder that cannot take it is the disk saying no.
    auto rec = platform::FileRecorder::make(session, dir.path() + QStringLiteral("/missing/take.caf"), {});
    // make() itself still gives a recorder; the missing folder shows only when the file is
    // created. The check covers just the start of the sentence, because the reason after it comes
    // from the system.
    EXPECT_FALSE(rec->prepareToRecord());
    EXPECT_TRUE(rec->lastError().startsWith(QStringLiteral("The take's audio file could not be created: ")))
        << rec->lastError().toStdString();
}

} // namespace
