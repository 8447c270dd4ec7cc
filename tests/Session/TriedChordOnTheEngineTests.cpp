// A chord tried in the running loop, on the real audio engine over a null output and virtual
// time: the progression layer is compared sample by sample with a run in which nothing was
// tried, so the first sample that differs is where the tried chord is first heard.

#include "SessionFixture.h"

#include "Audio/NullEngineSupport.h"
#include "Veltrane/Audio/ZaveAudioScheduler.h"

#include <cmath>

using namespace sessiontest;

namespace {

class TriedChordOnTheEngine : public EngineSessionTest {
protected:
    static constexpr double tempo = 240; // one 4/4 bar a second
    static constexpr double rate = 48000;

    void SetUp() override {
        startOnTheEngine();
        editTempo(tempo);
        session->editCore([](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.kind == VTLayerKind::progression)
                    l.enabled = true;
        });
        // Two one-bar chords, C then Am; the second is edited.
        session->editComposition([](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("progression");
            c.harmony.progressionSteps = {ZaveProgressionStep::make(0), ZaveProgressionStep::make(5)};
            c.harmony.selectedStep = 1;
        });
        settle();
        graph = &engine->ensureGraph();
    }

    void run(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }

    struct Run {
        std::vector<std::pair<std::int64_t, float>> samples; // frame from the run's start, value
        std::optional<std::int64_t> scheduledAtTry;          // the first frame not yet queued
    };
    // Plays for `length` seconds from the loop start; at `tryAt` (seconds after the run's
    // origin) the selected chord is tried as D minor seventh.
    Run play(std::optional<double> tryAt, double length) {
        Run out;
        auto recorder = std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->compositionNodes[1]);
        session->play(true);
        settle();
        const double origin = engine->scheduler()->snapshot().origin;
        if (tryAt) {
            run(*tryAt - (audio::hostSeconds(clock) - origin));
            const ZaveHarmony& h = session->composition().harmony;
            session->tryProgressionStep(*h.independentStep(h.progressionSteps[1].id, 2, ZaveProgressionQuality::m7));
            EXPECT_TRUE(session->progressionPreview());
            out.scheduledAtTry =
                std::llround((engine->scheduler()->snapshot().scheduledUntil - origin) * rate);
        }
        run(length - (audio::hostSeconds(clock) - origin));
        // What left the output before the end of the run; the last block may be cut anywhere.
        const std::int64_t end = std::llround((length - 0.1) * rate);
        for (const auto& s : recorder->samples())
            if (const std::int64_t frame = std::llround((s.host - origin) * rate); frame < end)
                out.samples.push_back({frame, s.value});
        recorder.reset();
        session->stop();
        settle();
        run(0.5); // let every tail end before the next run
        return out;
    }

    // The first frame at which the two runs differ.
    static std::optional<std::int64_t> firstDifference(const Run& a, const Run& b) {
        const std::size_t n = std::min(a.samples.size(), b.samples.size());
        for (std::size_t i = 0; i < n; ++i)
            if (a.samples[i].first != b.samples[i].first || std::fabs(a.samples[i].second - b.samples[i].second) > 1e-6f)
                return std::min(a.samples[i].first, b.samples[i].first);
        if (a.samples.size() != b.samples.size())
            return (a.samples.size() > n ? a : b).samples[n].first;
        return std::nullopt;
    }

    ZaveAudioEngine::Graph* graph = nullptr;
};

TEST_F(TriedChordOnTheEngine, ATriedChordIsFirstHeardAtTheNextStartOfItsSlotBeyondTheQueuedAudio) {
    const std::int64_t bar = std::int64_t(rate * 60 / tempo * 4);
    const Run untouched = play(std::nullopt, 3.5);
    ASSERT_FALSE(untouched.samples.empty()) << "the progression layer sounds";
    EXPECT_EQ(firstDifference(untouched, play(std::nullopt, 3.5)), std::nullopt) << "two runs sound the same";

    const struct {
        const char* name;
        double tryAt;
        std::int64_t heardAt;
    } rows[] = {
        // Bar 1 (the edited slot) is not queued yet: heard from its start.
        {"early in the first bar", 0.3, bar},
        // Bar 1 is already queued with the stored chord: heard from the slot's next pass.
        {"just before the edited slot", 0.85, 3 * bar},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Run tried = play(row.tryAt, 3.5);
        ASSERT_TRUE(tried.scheduledAtTry);
        // The exact frame: the first start of the slot that the queue had not reached.
        std::int64_t expected = bar;
        while (expected < *tried.scheduledAtTry)
            expected += 2 * bar;
        EXPECT_EQ(expected, row.heardAt) << "queued until frame " << *tried.scheduledAtTry;
        EXPECT_EQ(firstDifference(untouched, tried), std::optional(row.heardAt));
    }
}

} // namespace
