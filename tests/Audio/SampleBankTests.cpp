// The sampled piano and nylon guitar: manifest rules, note decoding, clamping, the piano
// cache and rendering, on small fixture banks and on the bundled one.

#include "VoiceTestSupport.h"
#include "support/PartialFit.h"

#include "BatterloCore/Audio/AudioFile.h"

#include "Common/Json.h"
#include "Veltrane/Audio/ZaveSampleBank.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace audiotest;
namespace cj = common::json;

namespace {

// A resource folder holding one short note file per manifest entry.
struct FixtureBank {
    QTemporaryDir dir;
    ZaveSampleBank::Manifest manifest;
    std::vector<float> note;

    static std::vector<float> ramp(int n) {
        std::vector<float> s(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            s[size_t(i)] = 0.5f * float(i) / float(n);
        return s;
    }

    explicit FixtureBank(std::vector<float> notes = ramp(100), double rate = 44100) : note(std::move(notes)) {
        QDir(dir.path()).mkpath(ZaveSampleBank::folder);
        const QByteArray wav = batterlo::SourceAudio{{note}, rate}.wav();
        auto add = [&](const char* instrument, int midi) {
            const QString file = QStringLiteral("%1-%2.wav").arg(QLatin1String(instrument)).arg(midi);
            manifest.entries.push_back({instrument, midi, file, qint64(note.size()), rate});
            writeFile(file, wav);
        };
        for (int m = 21; m <= 108; ++m)
            add("piano", m);
        for (int m = 40; m <= 83; ++m)
            add("nylon", m);
    }

    QString path(const QString& name) const { return dir.filePath(QString(ZaveSampleBank::folder) + "/" + name); }

    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Writes the manifest; nothing is read until the bank's first request.
    ZaveSampleBank bank() {
        writeFile("manifest.json", cj::writeBytes(manifest.toJson()));
        return ZaveSampleBank(zavebundle::folder(dir.path()));
    }

    ZaveSampleBank::Entry& entry(const char* instrument, int midi) {
        for (auto& e : manifest.entries)
            if (e.instrument == QLatin1String(instrument) && e.midi == midi)
                return e;
        throw std::logic_error("no entry");
    }
};

} // namespace

TEST(SampleBank, ClampsToTheRecordedRangeAndTransposes) {
    FixtureBank fixture;
    auto bank = fixture.bank();
    const struct {
        int midi;
        bool nylon;
        int root;
    } cases[] = {{20, false, 21}, {115, false, 108}, {60, false, 60}, {30, true, 40}, {90, true, 83}, {0, false, 21},
                 {127, true, 83}};
    for (const auto& c : cases) {
        const auto [root, pcm] = bank.source(c.midi, c.nylon);
        EXPECT_EQ(root, c.root) << c.midi;
        EXPECT_EQ(pcm->samples, fixture.note);
        EXPECT_EQ(pcm->sampleRate, 44100);
    }
    for (bool nylon : {false, true}) {
        EXPECT_EQ(audioOutcome([&] { bank.source(-1, nylon); }), "buffer");
        EXPECT_EQ(audioOutcome([&] { bank.source(128, nylon); }), "buffer");
    }
    // A note below the range plays the lowest recording slower: more frames than it has.
    const auto low = samples(bank.buffer(20, false, mono(44100), std::nullopt, 1));
    EXPECT_EQ(low.size(), size_t(std::ceil(100 / std::pow(2.0, -1 / 12.0))));
    const auto high = samples(bank.buffer(115, false, mono(44100), std::nullopt, 1));
    EXPECT_EQ(high.size(), size_t(std::ceil(100 / std::pow(2.0, 7 / 12.0))));
    const auto guitar = samples(bank.buffer(30, true, mono(44100), std::nullopt, 1));
    EXPECT_EQ(guitar.size(), size_t(std::ceil(100 / std::pow(2.0, -10 / 12.0))));
}

TEST(SampleBank, RendersWithFadesGainAndDuration) {
    FixtureBank fixture(std::vector<float>(44100, 0.4f));
    auto bank = fixture.bank();
    const double rate = 44100;
    const auto piano = samples(bank.buffer(60, false, mono(rate), std::nullopt, 0.5));
    const auto nylon = samples(bank.buffer(60, true, mono(rate), std::nullopt, 0.5));
    ASSERT_EQ(piano.size(), 44100u);
    EXPECT_EQ(piano.front(), 0.0f);
    EXPECT_EQ(piano.back(), 0.0f);
    EXPECT_FLOAT_EQ(nylon[20000], 0.2f);
    EXPECT_FLOAT_EQ(piano[20000], 2.2f * nylon[20000]);
    EXPECT_NEAR(nylon[132], 0.2 * 132 / (0.006 * rate), 1e-6); // half way up the 6 ms rise

    // Longer than the recording: silence after it, and the fall still ends at the last frame.
    const auto longer = samples(bank.buffer(60, true, mono(rate), 2.0, 1));
    ASSERT_EQ(longer.size(), 88200u);
    EXPECT_FLOAT_EQ(longer[44000], 0.4f);
    EXPECT_EQ(longer[44100], 0.0f);
    EXPECT_EQ(longer.back(), 0.0f);
    EXPECT_EQ(samples(bank.buffer(60, true, mono(rate), 0.5, 1)).size(), 22050u);

    // One frame is a single 0 and a whole minute is rendered; nothing, more than a minute or a
    // gain that is no number fails.
    EXPECT_EQ(samples(bank.buffer(60, true, mono(rate), 1 / rate, 1)), std::vector<float>{0.0f});
    EXPECT_EQ(samples(bank.buffer(60, true, mono(rate), 60, 1)).size(), size_t(60 * rate));
    for (auto duration : {0.0, 60.001, (60 * rate + 1.5) / rate /* a frame more than a minute */, std::nan("")})
        EXPECT_EQ(audioOutcome([&] { bank.buffer(60, true, mono(rate), duration, 1); }), "buffer") << duration;
    EXPECT_EQ(audioOutcome([&] { bank.buffer(60, true, mono(rate), 1, INFINITY); }), "buffer");
}

// Each recording's correction moves the notes made from it, up to a semitone either way; a
// correction past that makes the map unusable.
TEST(SampleBank, TuningCorrectionsMoveTheNotesAndStayWithinASemitone) {
    const ZaveSampleBank::Entry corrected{"piano", 60, "piano-60.wav", 100, 44100, -13.5};
    EXPECT_EQ(ZaveSampleBank::Entry::fromJson(corrected.toJson()), corrected);
    EXPECT_FALSE(ZaveSampleBank::Entry{}.toJson().contains("cents"));
    for (double cents : {100.0, -100.0}) {
        FixtureBank fixture(std::vector<float>(4410, 0.1f));
        fixture.entry("piano", 60).cents = cents;
        auto bank = fixture.bank();
        // Read faster (or slower) by the correction: fewer (or more) frames at the same rate.
        EXPECT_EQ(bank.note(60, false, 44100)->samples.size(), size_t(std::ceil(4410 / std::pow(2.0, cents / 1200))))
            << cents;
        EXPECT_EQ(bank.note(61, false, 44100)->samples.size(), 4410u) << "another recording, uncorrected";
    }
    for (double cents : {100.01, -100.01}) {
        FixtureBank fixture;
        fixture.entry("nylon", 50).cents = cents;
        auto bank = fixture.bank();
        EXPECT_EQ(audioOutcome([&] { bank.note(60, false, 48000); }), "The bundled instrument map is incomplete.")
            << cents;
    }
}

// A partial swept across a 32 kHz bank's band, played at 48 kHz at its own pitch and an octave
// above the highest recording: the partial alone, with every image and fold-back more than
// 70 dB below it, and what an octave up would put past 24 kHz removed instead of folded back.
TEST(SampleBank, NotesPlayWithoutImagesOrFoldBack) {
    constexpr double kBank = 32000, kOutput = 48000;
    for (double hz = 1000; hz < kBank / 2; hz += 1500) {
        SCOPED_TRACE(hz);
        std::vector<float> recording(16000);
        for (std::size_t i = 0; i < recording.size(); ++i)
            recording[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / kBank));
        FixtureBank fixture(recording, kBank);
        auto bank = fixture.bank();
        const double level = 0.5 / std::sqrt(2.0);
        for (int octaves : {0, 1}) {
            SCOPED_TRACE(octaves ? "an octave up" : "at its pitch");
            const auto note = bank.note(108 + 12 * octaves, false, kOutput)->samples;
            const double heard = hz * (octaves ? 2 : 1);
            const std::size_t from = 2000, n = note.size() - 4000;
            const auto parts = testsupport::fitPartial(note, kOutput, heard, from, n);
            if (heard < 0.9 * kBank / 2 * (octaves ? 2 : 1) && heard < 0.9 * kOutput / 2) {
                EXPECT_NEAR(testsupport::decibels(parts.partial / level), 0, 0.05);
                EXPECT_LT(testsupport::decibels(parts.rest / level), -70);
            } else if (heard > kOutput / 2) {
                EXPECT_LT(testsupport::decibels(std::hypot(parts.partial, parts.rest) / level), -70);
            }
        }
    }
}

// Converted notes are kept up to the cache's size, the one asked for least recently going
// first; asking again for a kept note makes it the newest.
TEST(SampleBank, KeepsTheNotesAskedForMostRecently) {
    FixtureBank fixture;
    auto bank = fixture.bank();
    const int n = int(ZaveSampleBank::noteCacheSize);
    std::vector<std::shared_ptr<const ZaveKitPCM>> made;
    for (int i = 0; i < n; ++i)
        made.push_back(bank.note(21 + i, false, 44100));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(bank.note(21 + i, false, 44100), made[size_t(i)]) << "all " << n << " are kept";
    EXPECT_EQ(bank.note(21, false, 44100), made[0]); // now the newest
    const auto another = bank.note(21 + n, false, 44100); // one more: the least recent (MIDI 22) goes
    EXPECT_EQ(bank.note(21, false, 44100), made[0]);
    EXPECT_EQ(bank.note(21 + n, false, 44100), another);
    EXPECT_NE(bank.note(22, false, 44100), made[1]) << "made again";
    // Another rate or instrument is another note.
    EXPECT_NE(bank.note(21, false, 48000), made[0]);
    EXPECT_EQ(bank.note(21, false, 48000)->sampleRate, 48000);
    // Rates of 8 to 384 kHz.
    EXPECT_EQ(bank.note(60, false, 8000)->sampleRate, 8000);
    EXPECT_EQ(bank.note(60, false, 384000)->sampleRate, 384000);
    EXPECT_EQ(audioOutcome([&] { bank.note(60, false, 7999); }), "buffer");
    EXPECT_EQ(audioOutcome([&] { bank.note(60, false, 384001); }), "buffer");
    EXPECT_EQ(audioOutcome([&] { bank.note(128, true, 48000); }), "buffer");
}

TEST(SampleBank, KeepsTheSixteenNewestPianoNotes) {
    FixtureBank fixture;
    auto bank = fixture.bank();
    for (int m = 40; m < 56; ++m)
        bank.source(m, false);
    bank.source(40, false); // a hit does not refresh the note
    bank.source(56, false);
    auto cached = bank.cachedPianoNotes();
    ASSERT_EQ(cached.size(), 16u);
    EXPECT_EQ(cached.front(), 41);
    EXPECT_EQ(cached.back(), 56);

    // Note 40 is decoded again: a file changed meanwhile shows it.
    fixture.writeFile("piano-40.wav", batterlo::SourceAudio{{std::vector<float>(100, 0.25f)}, 44100}.wav());
    EXPECT_EQ(bank.source(40, false).second->samples, std::vector<float>(100, 0.25f));
    cached = bank.cachedPianoNotes();
    EXPECT_EQ(cached.front(), 42);
    EXPECT_EQ(cached.back(), 40);
}

TEST(SampleBank, ManifestFailuresStayForEveryRequest) {
    {
        FixtureBank fixture;
        std::erase_if(fixture.manifest.entries, [](const auto& e) { return e.instrument == "piano" && e.midi == 60; });
        auto bank = fixture.bank();
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(audioOutcome([&] { bank.source(61, false); }), "The bundled instrument map is incomplete.");
            EXPECT_EQ(audioOutcome([&] { bank.source(50, true); }), "The bundled instrument map is incomplete.");
        }
    }
    {
        FixtureBank fixture;
        fixture.manifest.version = 2;
        auto bank = fixture.bank();
        EXPECT_EQ(audioOutcome([&] { bank.source(61, false); }), "The bundled instrument map is incomplete.");
    }
    {
        // A note listed twice does not break the rule; extra instruments are carried.
        FixtureBank fixture;
        fixture.manifest.entries.push_back({"piano", 60, "piano-60.wav", 100, 44100});
        fixture.manifest.entries.push_back({"harp", 60, "piano-60.wav", 100, 44100});
        auto bank = fixture.bank();
        EXPECT_EQ(audioOutcome([&] { bank.source(60, false); }), "ok");
    }
    QTemporaryDir empty;
    ZaveSampleBank missing(zavebundle::folder(empty.path()));
    EXPECT_EQ(audioOutcome([&] { missing.source(60, true); }), "The bundled instrument samples are missing.");
    EXPECT_EQ(audioOutcome([&] { missing.source(60, false); }), "The bundled instrument samples are missing.");

    FixtureBank garbled;
    auto bank = garbled.bank();
    garbled.writeFile("manifest.json", R"({"version":1,"entries":[{"instrument":"piano","midi":60}]})");
    ZaveSampleBank unreadable(zavebundle::folder(garbled.dir.path()));
    EXPECT_THROW(unreadable.source(60, false), common::DecodingError);
}

TEST(SampleBank, NoteFilesAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        std::function<void(FixtureBank&)> change;
        const char* piano;
    };
    const Case cases[] = {
        {"empty name", [](FixtureBank& f) { f.entry("piano", 60).file = ""; }, "A bundled instrument note is missing."},
        {"dot", [](FixtureBank& f) { f.entry("piano", 60).file = "."; }, "A bundled instrument note is missing."},
        {"dot dot", [](FixtureBank& f) { f.entry("piano", 60).file = ".."; }, "A bundled instrument note is missing."},
        {"slash", [](FixtureBank& f) { f.entry("piano", 60).file = "../manifest.json"; },
         "A bundled instrument note is missing."},
        {"backslash", [](FixtureBank& f) { f.entry("piano", 60).file = "a\\b.wav"; },
         "A bundled instrument note is missing."},
        {"absent", [](FixtureBank& f) { f.entry("piano", 60).file = "nowhere.wav"; },
         "A bundled instrument note is missing."},
        {"rate", [](FixtureBank& f) { f.entry("piano", 60).sampleRate = 48000; },
         "Invalid bundled sample metadata: piano-60.wav"},
        {"more frames than the file", [](FixtureBank& f) { f.entry("piano", 60).frames = 101; },
         "Invalid bundled sample metadata: piano-60.wav"},
        {"no frames", [](FixtureBank& f) { f.entry("piano", 60).frames = 0; },
         "Invalid bundled sample metadata: piano-60.wav"},
        {"stereo",
         [](FixtureBank& f) {
             f.writeFile("piano-60.wav", batterlo::SourceAudio{{f.note, f.note}, 44100}.wav());
         },
         "Invalid bundled sample metadata: piano-60.wav"},
        {"beyond full scale",
         [](FixtureBank& f) {
             auto loud = f.note;
             loud[50] = 1.5f;
             f.writeFile("piano-60.wav", batterlo::SourceAudio{{loud}, 44100}.wav());
         },
         "buffer"},
        {"the start of a file", [](FixtureBank& f) { f.entry("piano", 60).frames = 99; }, "ok"},
        // A note reads at most thirty seconds, in a file that holds one frame more.
        {"thirty seconds",
         [](FixtureBank& f) {
             f.writeFile("piano-60.wav", batterlo::SourceAudio{{std::vector<float>(30 * 44100 + 1, 0.1f)}, 44100}.wav());
             f.entry("piano", 60).frames = 30 * 44100;
         },
         "ok"},
        {"thirty seconds and a frame",
         [](FixtureBank& f) {
             f.writeFile("piano-60.wav", batterlo::SourceAudio{{std::vector<float>(30 * 44100 + 1, 0.1f)}, 44100}.wav());
             f.entry("piano", 60).frames = 30 * 44100 + 1;
         },
         "Invalid bundled sample metadata: piano-60.wav"},
    };
    for (const auto& c : cases) {
        FixtureBank fixture;
        c.change(fixture);
        auto bank = fixture.bank();
        EXPECT_EQ(audioOutcome([&] { bank.source(60, false); }), c.piano) << c.name;
        // A failed piano note is not cached: asking again fails again.
        EXPECT_EQ(audioOutcome([&] { bank.source(60, false); }), c.piano) << c.name;
        EXPECT_EQ(audioOutcome([&] { bank.source(61, false); }), "ok") << c.name;
    }

    // One broken guitar note fails the whole guitar, for good.
    FixtureBank fixture;
    auto loud = fixture.note;
    loud[3] = -1.5f;
    fixture.writeFile("nylon-70.wav", batterlo::SourceAudio{{loud}, 44100}.wav());
    auto bank = fixture.bank();
    EXPECT_EQ(audioOutcome([&] { bank.source(45, true); }), "buffer");
    fixture.writeFile("nylon-70.wav", batterlo::SourceAudio{{fixture.note}, 44100}.wav());
    EXPECT_EQ(audioOutcome([&] { bank.source(45, true); }), "buffer");
    EXPECT_EQ(audioOutcome([&] { bank.source(45, false); }), "ok");
}

namespace {

// The strongest frequency of a stretch of samples, by a plain DFT over whole hertz.
double strongestFrequency(const std::vector<float>& s, double rate, double from, double to) {
    const size_t n = std::min<size_t>(s.size(), size_t(rate / 2));
    double best = 0, bestPower = -1;
    for (double f = from; f <= to; f += 0.5) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            re += s[i] * std::cos(2 * std::numbers::pi * f * double(i) / rate);
            im += s[i] * std::sin(2 * std::numbers::pi * f * double(i) / rate);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

} // namespace

TEST(BundledSampleBank, EveryNoteDecodesAtItsPitch) {
    auto& bank = ZaveSampleBank::shared();
    for (int m = 21; m <= 108; ++m) {
        const auto [root, pcm] = bank.source(m, false);
        ASSERT_EQ(root, m);
        ASSERT_GT(pcm->samples.size(), 32000u * 2 - 1) << m;
        ASSERT_GT(peak(pcm->samples), 0.01f) << m;
    }
    for (int m = 40; m <= 83; ++m)
        ASSERT_GT(peak(bank.source(m, true).second->samples), 0.01f) << m;
    EXPECT_EQ(bank.cachedPianoNotes().size(), 16u);

    // The recordings sound at their notes: A4 and the guitar's open E (E2 is MIDI 40).
    const auto a4 = bank.source(69, false).second;
    EXPECT_NEAR(strongestFrequency(a4->samples, a4->sampleRate, 400, 480), 440, 2);
    const auto e3 = bank.source(52, true).second;
    EXPECT_NEAR(strongestFrequency(e3->samples, e3->sampleRate, 140, 190), 164.8, 2);
}
