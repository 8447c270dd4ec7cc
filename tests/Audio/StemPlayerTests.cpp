#include "support/TestSupport.h"

#include "StemTestSupport.h"

#include "Veltrane/Platform/SerialQueue.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>

#include <future>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace stemtest;
using Session = platform::AudioSession;

namespace {

constexpr double rate = 48000;

// The four stems of the test song: a tone each, told apart by frequency.
struct StemTone {
    double hz;
    double amplitude;
};
constexpr std::array<StemTone, 4> tones{{{440, 0.2}, {220, 0.15}, {110, 0.25}, {660, 0.1}}};

struct FourStems : testing::Test {
    // Four tones of `seconds`, one per stem, in a project over them.
    void makeSong(double seconds, bool loop = false) {
        items.clear();
        for (const auto& t : tones)
            items.push_back(rig.library.add(sine(t.hz, t.amplitude, seconds)));
        project = rig.library.project(items, loop);
    }

    // Each stem's amplitude in what was heard between two times after the origin.
    std::array<double, 4> levels(double origin, double from, double to) const {
        const auto x = rig.heard.span(origin + from, origin + to);
        std::array<double, 4> a{};
        for (std::size_t i = 0; i < tones.size(); ++i)
            a[i] = amplitudeAt(x, tones[i].hz, rate);
        return a;
    }

    PlayerRig rig;
    std::vector<ZaveAudioItem> items;
    ZaveStemProject project;
};

const QString playing = QStringLiteral("Playing · Tones");

} // namespace

// Each stem sounds at its track's level times the master level; mute, solo and audition
// silence the tracks they leave out, also when the mix changes while the project plays.
TEST_F(FourStems, StemsSoundAtTheirLevelsThroughMuteSoloAndAudition) {
    struct Case {
        const char* name;
        std::function<void(ZaveStemProject&)> mix;
        std::optional<std::size_t> audition;
        std::array<double, 4> gains;
        QString status;
        bool changeWhilePlaying = false;
        double speed = 1;
    };
    const std::vector<Case> cases{
        {"levels and master", [](auto& p) {
             p.masterLevel = 0.8;
             p.tracks[1].level = 0.5;
             p.tracks[2].level = 0.25;
         }, std::nullopt, {0.8, 0.4, 0.2, 0.8}, playing},
        {"mute", [](auto& p) { p.tracks[1].muted = true; }, std::nullopt, {1, 0, 1, 1}, playing},
        {"solo", [](auto& p) { p.tracks[2].soloed = true; }, std::nullopt, {0, 0, 1, 0}, playing},
        {"muted solo", [](auto& p) {
             p.tracks[2].soloed = true;
             p.tracks[2].muted = true;
             p.tracks[3].soloed = true;
         }, std::nullopt, {0, 0, 0, 1}, playing},
        {"audition over solo", [](auto& p) { p.tracks[2].soloed = true; }, 3, {0, 0, 0, 1},
         QStringLiteral("Auditioning · Track 4")},
        {"mute and solo while playing", [](auto& p) {
             p.tracks[0].muted = true;
             p.tracks[3].soloed = true;
             p.tracks[1].soloed = true;
         }, std::nullopt, {0, 1, 0, 1}, playing, true},
        // Every stem is stretched on its own, so a solo still acts at once.
        {"solo while playing slowed down", [](auto& p) { p.tracks[2].soloed = true; }, std::nullopt, {0, 0, 1, 0},
         playing, true, 0.75},
    };
    makeSong(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.player->setSpeedAndPitch(c.speed, 0);
        ZaveStemProject mixed = project;
        c.mix(mixed);
        const auto audition = c.audition ? std::optional(mixed.tracks[*c.audition].id) : std::nullopt;
        const double origin = rig.play(c.changeWhilePlaying ? project : mixed, audition);
        rig.run(0.3);
        if (c.changeWhilePlaying)
            rig.player->updateMix(mixed);
        rig.run(0.5);
        EXPECT_TRUE(rig.player->isPlaying());
        EXPECT_EQ(rig.player->status(), c.status);
        const auto heard = levels(origin, 0.4, 0.75);
        for (std::size_t i = 0; i < tones.size(); ++i)
            EXPECT_NEAR(heard[i], tones[i].amplitude * c.gains[i], 0.002) << "stem " << i;
        rig.player->stop();
    }
}

// At speed 1 every file frame is heard on its own output frame: offsets, file start times,
// regions and loop wraps land exactly.
TEST(StemTimeline, FilesAreHeardFrameForFrameAtSpeedOne) {
    struct Case {
        const char* name;
        double offset, sourceStart;
        std::optional<std::pair<double, double>> region;
        bool loop;
    };
    const std::vector<Case> cases{
        {"whole file", 0, 0, std::nullopt, false},
        {"a track placed after the region's start, from a later file time", 0.5, 0.1, std::pair{0.3, 1.5}, false},
        {"a region looping three times", 0, 0, std::pair{0.4, 0.6}, true},
        {"a looping region the track enters late", 0.25, 0, std::pair{0.1, 0.45}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        const auto item = rig.library.add(ramp(1.5));
        auto project = rig.library.project({item}, c.loop);
        project.tracks[0].offset = c.offset;
        project.tracks[0].sourceStart = c.sourceStart;
        if (c.region)
            project.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Part"), c.region->first,
                                             c.region->second, std::nullopt};
        const double origin = rig.play(project);
        rig.run(0.9);
        const auto& track = project.tracks[0];
        const double start = c.region ? c.region->first : 0;
        const auto length = std::llround(((c.region ? c.region->second : project.duration(rig.library.items)) - start) * rate);
        const auto heard = rig.heard.span(origin, origin + 0.75);
        ASSERT_EQ(heard.size(), std::size_t(0.75 * rate));
        for (std::int64_t k = 0; k < std::int64_t(heard.size()); ++k) {
            const std::int64_t into = c.loop ? k % length : k;
            // Project frame heard, then the track's file frame there.
            const std::int64_t projectFrame = std::llround(start * rate) + into;
            const std::int64_t trackFrame = projectFrame - std::llround(track.offset * rate);
            const bool sounds = (c.loop || k < length) && trackFrame >= 0 &&
                                trackFrame < std::llround((track.sourceEnd - track.sourceStart) * rate);
            const float expected =
                sounds ? float(double(trackFrame + std::llround(track.sourceStart * rate) + 1) / 1048576.0) : 0.0f;
            ASSERT_EQ(heard[std::size_t(k)], expected) << "heard frame " << k;
        }
    }
}

// The position is the region's start plus what has been heard, wrapped while looping; a
// project that does not loop stops at its region's end with the position there.
TEST_F(FourStems, PositionFollowsWhatIsHeardAndAProjectEndsAtItsRegionsEnd) {
    makeSong(2.0, true);
    project.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Verse"), 0.5, 1.0, std::nullopt};
    const double origin = rig.play(project);
    EXPECT_EQ(rig.player->position(), 0.5);
    for (int step = 0; step < 30; ++step) {
        rig.run(0.05);
        // The last report was made at most one tick ago, of what the output is about to play.
        const double heard = rig.now() - origin;
        const double expected = 0.5 + std::fmod(std::max(heard, 0.0), 0.5);
        double diff = std::fabs(rig.player->position() - expected);
        diff = std::min(diff, 0.5 - diff); // across a wrap
        ASSERT_LT(diff, 0.07) << "at " << heard;
        ASSERT_GE(rig.player->position(), 0.5);
        ASSERT_LT(rig.player->position(), 1.0);
    }
    EXPECT_TRUE(rig.player->isPlaying());

    project.loop = false;
    rig.play(project);
    rig.run(0.8);
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(rig.player->projectID(), std::nullopt);
    EXPECT_EQ(rig.player->position(), 1.0);
    EXPECT_EQ(rig.player->status(), QStringLiteral("Audio stopped"));
}

// Slower and faster playback keeps every stem's pitch and changes the length by the speed;
// transposition moves every stem's pitch and keeps the length.
TEST_F(FourStems, SpeedChangesTheLengthAndPitchChangesTheFrequency) {
    struct Case {
        double speed;
        double semitones;
    };
    makeSong(3.0);
    for (const Case& c : {Case{0.5, 0}, Case{1.5, 0}, Case{1, 2}, Case{1, -2}, Case{0.75, 2}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.semitones << " semitones");
        rig.player->setSpeedAndPitch(c.speed, c.semitones);
        EXPECT_EQ(rig.player->speed(), c.speed);
        EXPECT_EQ(rig.player->semitones(), c.semitones);
        const double length = 3.0 / c.speed;
        const double origin = rig.play(project);
        rig.run(length + 0.5);
        EXPECT_FALSE(rig.player->isPlaying());

        // Length: from the first to the last 5 ms whose level is half the steady level or more.
        const auto heard = rig.heard.span(origin - 0.1, origin + length + 0.3);
        const std::size_t window = std::size_t(0.005 * rate);
        std::vector<double> envelope;
        for (std::size_t i = 0; i + window <= heard.size(); i += window) {
            double sum = 0;
            for (std::size_t j = i; j < i + window; ++j)
                sum += double(heard[j]) * heard[j];
            envelope.push_back(std::sqrt(sum / double(window)));
        }
        const double steady = *std::max_element(envelope.begin(), envelope.end());
        std::size_t first = 0, last = 0;
        for (std::size_t i = 0; i < envelope.size(); ++i)
            if (envelope[i] >= 0.5 * steady) {
                if (!first)
                    first = i;
                last = i;
            }
        const double measured = double(last - first + 1) * 0.005;
        EXPECT_NEAR(measured / length, 1.0, 0.01) << "heard " << measured << " s of " << length;

        const auto middle = rig.heard.span(origin + length * 0.4, origin + length * 0.4 + 0.5);
        const double shift = std::pow(2.0, c.semitones / 12.0);
        for (const auto& t : tones)
            EXPECT_NEAR(cents(frequencyNear(middle, t.hz * shift, rate), t.hz * shift), 0, 5) << t.hz << " Hz";
    }
}

// A stereo stem keeps its sides through every path a frame can take: read as it is, stretched,
// transposed and converted from another rate. Each side carries its own tone, so a swap or a
// side copied onto the other is heard.
TEST(StemTimeline, AStereoStemKeepsItsLeftAndRight) {
    struct Case {
        const char* name;
        double speed, semitones, fileRate;
    };
    const std::vector<Case> cases{
        {"as it is", 1, 0, 48000},
        {"slowed down", 0.75, 0, 48000},
        {"transposed", 1, 3, 48000},
        {"from a 44.1 kHz file", 1, 0, 44100},
    };
    constexpr double leftHz = 440, rightHz = 660;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        const double fileRate = c.fileRate;
        const Tone tone{fileRate, std::llround(2.0 * fileRate), 2, [=](std::int64_t n, int channel) {
                            const double t = double(n) / fileRate;
                            return float(channel == 0 ? 0.2 * std::sin(2 * std::numbers::pi * leftHz * t)
                                                      : 0.1 * std::sin(2 * std::numbers::pi * rightHz * t));
                        }};
        const auto project = rig.library.project({rig.library.add(tone)});
        rig.player->setSpeedAndPitch(c.speed, c.semitones);
        const double origin = rig.play(project);
        rig.run(1.2);
        const double shift = std::pow(2.0, c.semitones / 12.0);
        const auto left = rig.heard.span(origin + 0.4, origin + 0.9, 0);
        const auto right = rig.heard.span(origin + 0.4, origin + 0.9, 1);
        EXPECT_NEAR(amplitudeAt(left, leftHz * shift, rate), 0.2, 0.01);
        EXPECT_LT(amplitudeAt(left, rightHz * shift, rate), 0.002);
        EXPECT_NEAR(amplitudeAt(right, rightHz * shift, rate), 0.1, 0.01);
        EXPECT_LT(amplitudeAt(right, leftHz * shift, rate), 0.002);
    }
}

// Speed runs from a quarter to twice as fast and transposition an octave either way: a value at
// an end is taken as it is, one just past is held at that end.
TEST(StemPlayer, SpeedAndTranspositionAreHeldToTheirRanges) {
    struct Case {
        double speed, semitones;
        double keptSpeed, keptSemitones;
    };
    const std::vector<Case> cases{
        {0.25, -12, 0.25, -12},
        {0.249, -12.01, 0.25, -12},
        {2.0, 12, 2.0, 12},
        {2.001, 12.01, 2.0, 12},
        {1.0, 0, 1.0, 0},
    };
    PlayerRig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.semitones << " semitones");
        rig.player->setSpeedAndPitch(c.speed, c.semitones);
        EXPECT_EQ(rig.player->speed(), c.keptSpeed);
        EXPECT_EQ(rig.player->semitones(), c.keptSemitones);
    }
}

// A hit is heard once, where the speed puts it, also transposed and from a file at another
// rate than the output's.
TEST(StemTimeline, HitsAreHeardWhereTheSpeedPutsThem) {
    struct Case {
        double speed;
        double semitones;
    };
    constexpr double fileRate = 44100;
    const std::vector<double> hits{0.3, 0.65, 1.0, 1.35};
    // Short bursts of noise that die away within a few milliseconds, over silence.
    auto burst = std::make_shared<std::vector<float>>(std::size_t(0.03 * fileRate));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.6f, 0.6f);
    for (std::size_t n = 0; n < burst->size(); ++n)
        (*burst)[n] = noise(random) * float(std::exp(-double(n) / fileRate / 0.004));
    const Tone drums{fileRate, std::llround(1.8 * fileRate), 1, [=](std::int64_t n, int) {
                         for (double t : hits) {
                             const std::int64_t k = n - std::llround(t * fileRate);
                             if (k >= 0 && k < std::int64_t(burst->size()))
                                 return (*burst)[std::size_t(k)];
                         }
                         return 0.0f;
                     }};
    for (const Case& c : {Case{0.75, 0}, Case{0.75, 2}, Case{1.5, 0}, Case{0.5, -2}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.semitones << " semitones");
        PlayerRig rig;
        const auto item = rig.library.add(drums);
        rig.player->setSpeedAndPitch(c.speed, c.semitones);
        const double origin = rig.play(rig.library.project({item}));
        rig.run(1.8 / c.speed + 0.3);
        const auto& heard = rig.heard.left;
        for (double t : hits) {
            const double place = origin + t / c.speed;
            const auto from = std::size_t(rig.heard.frameAt(place - 0.02));
            const auto to = std::size_t(rig.heard.frameAt(place + 0.02));
            ASSERT_LT(to, heard.size());
            const std::size_t first = hitStart(heard, from, to);
            EXPECT_NEAR(double(std::int64_t(first) - rig.heard.frameAt(place)) / rate, 0, 0.002) << "hit at " << t << " s";
            // Between this hit's (stretched) decay and the next hit, silence: nothing of it again.
            const auto quietTo = std::size_t(rig.heard.frameAt(place + 0.33 / c.speed));
            ASSERT_LE(quietTo, heard.size());
            double loudest = 0;
            for (auto n = std::size_t(rig.heard.frameAt(place + 0.035 / c.speed)); n < quietTo; ++n)
                loudest = std::max(loudest, double(std::fabs(heard[n])));
            EXPECT_LT(loudest, 0.01) << "after the hit at " << t << " s";
        }
    }
}

// A stem whose file is missing, refused or unreadable falls silent with the reason as the
// status; the other stems play on.
TEST_F(FourStems, ABrokenStemFileFallsSilentAndTheOthersPlayOn) {
    struct Case {
        const char* name;
        std::function<void(FourStems&)> breakVocals;
        QString reason;
    };
    const QString missing = QStringLiteral("The original file is missing. Your other music has not been changed.");
    const QString changed = QStringLiteral("Original audio metadata changed. Inspect it again before playing.");
    const QString unsafe = QStringLiteral("Saved music could not be read: Unsafe asset reference. Your files have not been changed.");
    const std::vector<Case> cases{
        {"file deleted", [](FourStems& f) { QFile::remove(f.rig.library.path(f.items[0])); }, missing},
        {"no file given", [](FourStems& f) { f.rig.library.urls.remove(f.items[0].id); }, missing},
        {"file cut short", [](FourStems& f) {
             const QString path = f.rig.library.path(f.items[0]);
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() / 2), 0);
         }, changed},
        {"not audio", [](FourStems& f) {
             QFile file(f.rig.library.path(f.items[0]));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, '\x5a'));
         }, QStringLiteral("The audio file's format is not supported.")},
        {"other bytes of the same length, with the digest kept", [](FourStems& f) {
             const QString path = f.rig.library.path(f.items[0]);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray bytes = file.readAll();
             for (auto& item : f.rig.library.items)
                 if (item.id == f.items[0].id) {
                     item.info->byteCount = bytes.size();
                     item.info->sha256 = QString::fromLatin1(
                         QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
                 }
             file.close();
             // One sample changed: the header, the rate and every frame count stay the same.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(bytes.size() - 4);
             file.write(QByteArray(4, '\0'));
         }, changed},
        {"recorded at another rate", [](FourStems& f) {
             for (auto& item : f.rig.library.items)
                 if (item.id == f.items[0].id)
                     item.info->sampleRate = 44100;
         }, changed},
        {"outside the asset folder", [](FourStems& f) {
             const QString outside = f.rig.library.dir.path() + QStringLiteral("/vocals.wav");
             QFile::copy(f.rig.library.path(f.items[0]), outside);
             f.rig.library.urls[f.items[0].id] = outside;
         }, unsafe},
        {"a link out of the asset folder", [](FourStems& f) {
             const QString path = f.rig.library.path(f.items[0]);
             const QString outside = f.rig.library.dir.path() + QStringLiteral("/linked.wav");
             ASSERT_TRUE(QFile::rename(path, outside));
             ASSERT_TRUE(QFile::link(outside, path));
         }, QStringLiteral("The audio file could not be opened.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong(2.0);
        c.breakVocals(*this);
        const double origin = rig.play(project);
        rig.run(0.6);
        EXPECT_TRUE(rig.player->isPlaying());
        EXPECT_EQ(rig.player->status(), QStringLiteral("Audio unavailable · ") + c.reason);
        const auto heard = levels(origin, 0.1, 0.5);
        EXPECT_LT(heard[0], 0.001);
        for (std::size_t i = 1; i < tones.size(); ++i)
            EXPECT_NEAR(heard[i], tones[i].amplitude, 0.002) << "stem " << i;
        rig.player->stop();
        EXPECT_EQ(rig.player->status(), QStringLiteral("Audio stopped"));
    }
}

// A file cut short while it plays: that stem falls silent where its data ends, the others
// play to the end.
TEST_F(FourStems, AStemCutShortWhilePlayingFallsSilentThere) {
    makeSong(3.0);
    const double origin = rig.play(project);
    rig.run(0.2);
    const QString path = rig.library.path(items[0]);
    // Keep the header and one second of the vocals.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - std::int64_t(2 * rate * 4)), 0);
    rig.run(2.0);
    EXPECT_TRUE(rig.player->isPlaying());
    EXPECT_EQ(rig.player->status(), QStringLiteral("Audio unavailable · Original audio metadata changed. Inspect it again before playing."));
    const auto early = levels(origin, 0.3, 0.7);
    const auto late = levels(origin, 1.5, 2.0);
    EXPECT_NEAR(early[0], tones[0].amplitude, 0.002);
    EXPECT_LT(late[0], 0.001);
    for (std::size_t i = 1; i < tones.size(); ++i)
        EXPECT_NEAR(late[i], tones[i].amplitude, 0.002) << "stem " << i;
}

// When no stem can play, or the project itself cannot, nothing plays and the status says why.
TEST_F(FourStems, ProjectsThatCannotPlayAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(FourStems&)> change;
        QString status;
    };
    const std::vector<Case> cases{
        {"every file missing", [](FourStems& f) {
             for (const auto& item : f.items)
                 QFile::remove(f.rig.library.path(item));
         }, QStringLiteral("Audio unavailable · The original file is missing. Your other music has not been changed.")},
        {"a region under 0.1 s", [](FourStems& f) {
             f.project.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Bit"), 0.5, 0.5999, std::nullopt};
         }, QStringLiteral("Audio unavailable · Choose at least 0.1 seconds of audio")},
        {"a region past the end", [](FourStems& f) {
             f.project.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Far"), 1.5, 2.5, std::nullopt};
         }, QStringLiteral("Audio unavailable · Saved music could not be read: Invalid audio region. Your files have not been changed.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong(2.0);
        c.change(*this);
        rig.play(project);
        EXPECT_FALSE(rig.player->isPlaying());
        EXPECT_EQ(rig.player->projectID(), std::nullopt);
        EXPECT_EQ(rig.player->status(), c.status);
    }
    // A region of exactly 0.1 s plays.
    makeSong(2.0);
    project.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Bit"), 0.5, 0.6, std::nullopt};
    rig.play(project);
    EXPECT_TRUE(rig.player->isPlaying());
}

// A new play stops the old project first; a mix for a project that is not playing is ignored.
TEST_F(FourStems, ANewProjectReplacesTheOldAndOnlyThePlayingProjectTakesAMix) {
    makeSong(3.0);
    const auto first = project;
    const auto other = rig.library.add(sine(880, 0.3, 3.0));
    auto second = rig.library.project({other});
    second.title = QStringLiteral("Other");
    rig.play(first);
    rig.run(0.3);
    const double origin = rig.play(second);
    EXPECT_EQ(rig.player->status(), QStringLiteral("Playing · Other"));
    EXPECT_EQ(rig.player->projectID(), second.id);
    auto muted = first;
    for (auto& t : muted.tracks)
        t.muted = true;
    muted.masterLevel = 0;
    rig.player->updateMix(muted);
    rig.run(0.6);
    const auto x = rig.heard.span(origin + 0.1, origin + 0.5);
    EXPECT_NEAR(amplitudeAt(x, 880, rate), 0.3, 0.002);
    for (const auto& t : tones)
        EXPECT_LT(amplitudeAt(x, t.hz, rate), 0.001);
}

// Seeking at speed 1 lands on the exact frame; at another speed, and at a loop's wrap away from
// speed 1, the change fades instead of jumping.
TEST(StemTimeline, SeeksAreExactAtSpeedOneAndFadeAtOtherSpeeds) {
    PlayerRig rig;
    const auto item = rig.library.add(ramp(2.0));
    const auto project = rig.library.project({item});
    const double origin = rig.play(project);
    rig.run(0.3);
    rig.player->seek(1.2);
    EXPECT_NEAR(rig.player->position(), 1.2, 1e-9);
    rig.run(0.3);
    const auto heard = rig.heard.span(origin, origin + 0.55);
    std::size_t jumps = 0;
    for (std::size_t k = 1; k < heard.size(); ++k) {
        const auto step = rampFrame(heard[k]) - rampFrame(heard[k - 1]);
        if (step != 1) {
            ++jumps;
            // The first frame after the seek is the file's frame at 1.2 s.
            EXPECT_EQ(rampFrame(heard[k]), std::llround(1.2 * rate));
        }
    }
    EXPECT_EQ(jumps, 1u);

    // A 440 Hz tone whose region length is not a whole number of periods: any cut jumps.
    struct Case {
        const char* name;
        bool loop;
        bool seek;
    };
    for (const Case& c : {Case{"seek", false, true}, Case{"loop wrap", true, false}}) {
        SCOPED_TRACE(c.name);
        PlayerRig slow;
        const auto tone = slow.library.add(sine(440, 0.5, 2.0));
        auto p = slow.library.project({tone}, c.loop);
        p.region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("Part"), 0.2, c.loop ? 0.5013 : 1.5,
                                   std::nullopt};
        slow.player->setSpeedAndPitch(0.75, 0);
        const double start = slow.play(p);
        slow.run(0.2);
        if (c.seek)
            slow.player->seek(0.9317);
        slow.run(1.0);
        const auto x = slow.heard.span(start + 0.05, start + 0.9);
        // A sine of amplitude A moves at most 2πfA/rate per frame; a cut moves by up to 2A.
        const double steadyStep = 2 * std::numbers::pi * 440 * 0.5 / rate;
        double largest = 0;
        for (std::size_t k = 1; k < x.size(); ++k)
            largest = std::max(largest, double(std::fabs(x[k] - x[k - 1])));
        EXPECT_LT(largest, 2 * steadyStep);
    }
}

// The player ignores states older than the last it applied and publishes only changes.
TEST(StemPlayer, AppliesOnlyNewerStatesAndPublishesOnlyChanges) {
    PlayerRig rig;
    auto& player = *rig.player;
    QSignalSpy changes(&player, &ZaveStemPlayer::changed);
    QSignalSpy positions(&player, &ZaveStemPlayer::positionChanged);
    const QUuid id = QUuid::createUuid();
    player.receive({100, true, 1.5, QStringLiteral("Playing · A"), id, std::nullopt});
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.projectID(), id);
    const int afterFirst = int(changes.count());
    EXPECT_EQ(afterFirst, 4); // playing, position, status, project

    player.receive({100, false, 9, QStringLiteral("Audio stopped"), std::nullopt, std::nullopt});
    player.receive({99, false, 9, QStringLiteral("Audio stopped"), std::nullopt, std::nullopt});
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.position(), 1.5);

    player.receive({101, true, 1.5, QStringLiteral("Playing · A"), id, std::nullopt});
    EXPECT_EQ(int(changes.count()), afterFirst);
    player.receive({102, true, std::nan(""), QStringLiteral("Playing · A"), id, std::nullopt});
    player.receive({103, true, std::nan(""), QStringLiteral("Playing · A"), id, std::nullopt});
    EXPECT_EQ(positions.count(), 3);
}

// Interruptions, route changes other than a new category, media-service resets and going to the
// background stop what plays and say so; while stopped they change nothing.
TEST(StemPlayer, SystemEventsStopPlaybackWithTheirStatus) {
    struct Case {
        const char* name;
        std::function<void(Session&)> post;
        bool stops;
    };
    const std::vector<Case> cases{
        {"interruption begins", [](Session& s) { s.postInterruption(Session::InterruptionType::began); }, true},
        {"interruption ends", [](Session& s) { s.postInterruption(Session::InterruptionType::ended); }, false},
        {"old device gone", [](Session& s) { s.postRouteChange(Session::RouteChangeReason::oldDeviceUnavailable); }, true},
        {"new device", [](Session& s) { s.postRouteChange(Session::RouteChangeReason::newDeviceAvailable); }, true},
        {"category change", [](Session& s) { s.postRouteChange(Session::RouteChangeReason::categoryChange); }, false},
        {"media services reset", [](Session& s) { s.postMediaServicesReset(); }, true},
        {"background", [](Session&) { emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden); }, true},
        {"another window active", [](Session&) { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        const auto item = rig.library.add(sine(440, 0.2, 2.0));
        const auto project = rig.library.project({item});

        c.post(*rig.session);
        rig.run(0.05);
        EXPECT_EQ(rig.player->status(), QStringLiteral("Audio stopped"));

        rig.play(project);
        rig.run(0.2);
        c.post(*rig.session);
        rig.run(0.1);
        EXPECT_EQ(rig.player->isPlaying(), !c.stops);
        EXPECT_EQ(rig.player->status(), c.stops ? QStringLiteral("Audio stopped · session changed") : playing);
    }
}

// The renderer gives the audio session back only when it set the session to playback itself
// and the session is still in playback.
TEST(StemRenderer, GivesTheSessionBackOnlyWhenItTookIt) {
    struct Case {
        const char* name;
        Session::Category before;
        std::optional<Session::Category> duringPlay;
        bool activeAfter;
    };
    for (const Case& c : {Case{"idle session", Session::Category::soloAmbient, std::nullopt, false},
                          Case{"a recording holds it", Session::Category::playAndRecord, std::nullopt, true},
                          Case{"a recording took it meanwhile", Session::Category::soloAmbient,
                               Session::Category::playAndRecord, true}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        const auto item = rig.library.add(sine(440, 0.2, 2.0));
        rig.session->setCategory(c.before);
        if (c.before == Session::Category::playAndRecord)
            rig.session->setActive(true);
        rig.play(rig.library.project({item}));
        EXPECT_EQ(rig.session->category(), c.before == Session::Category::soloAmbient ? Session::Category::playback : c.before);
        EXPECT_TRUE(rig.session->isActive());
        rig.run(0.1);
        if (c.duringPlay)
            rig.session->setCategory(*c.duringPlay);
        rig.player->stop();
        EXPECT_EQ(rig.session->isActive(), c.activeAfter);
    }
}

// Setting the report hands it to the queue and returns: a player is made with the session,
// and waiting there for the queue's just-started thread held up the app's start.
TEST(StemRenderer, SettingTheReportDoesNotWaitForTheQueue) {
    common::VirtualClock clock;
    Session session(std::make_unique<SilentBackend>(), clock);
    Library library;
    ZaveStemRenderer renderer({library.folder, &session});
    std::promise<void> release;
    renderer.queue().async([held = release.get_future().share()] { held.wait(); });
    auto set = std::async(std::launch::async, [&] { renderer.setReport([](const ZaveStemRenderState&) {}); });
    const bool returned = set.wait_for(10s) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(returned) << "setReport waited for the busy queue";
}

// The feeder runs on the renderer's own thread; its reports reach the player on the player's.
TEST(StemRenderer, FeedsOnItsOwnThread) {
    PlayerRig rig;
    const auto item = rig.library.add(sine(440, 0.2, 2.0));
    std::set<QThread*> feeders;
    rig.player->renderer().setReport([&](const ZaveStemRenderState&) { feeders.insert(QThread::currentThread()); });
    rig.play(rig.library.project({item}));
    rig.run(0.3);
    ASSERT_EQ(feeders.size(), 1u);
    EXPECT_NE(*feeders.begin(), QThread::currentThread());
}

// An output that never plays a frame stops playback once a second has passed since the first
// frame was due (0.15 s after play), at the feeder's next 50 ms tick: the one at 1.2 s.
TEST(StemRenderer, StopsWhenTheOutputGivesNoClock) {
    common::VirtualClock clock;
    Session session(std::make_unique<SilentBackend>(), clock);
    Library library;
    const auto item = library.add(sine(440, 0.2, 2.0));
    ZaveStemPlayer player({library.folder, &session, &clock});
    player.play(library.project({item}), library.items, library.urls);
    EXPECT_TRUE(player.isPlaying());
    auto runTo = [&](std::chrono::milliseconds end) {
        while (clock.uptime() < end) {
            clock.advance(std::chrono::milliseconds(10));
            QCoreApplication::processEvents();
        }
    };
    runTo(std::chrono::milliseconds(1140));
    EXPECT_TRUE(player.isPlaying());
    runTo(std::chrono::milliseconds(1210));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.status(), QStringLiteral("Audio stopped · no output clock"));
}
