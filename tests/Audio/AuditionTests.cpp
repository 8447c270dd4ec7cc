// Auditions: what a chord, a chord sequence or a scale plays and when, and how the engine
// sounds them on its audition players, on the null device and virtual time.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveAuditions.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveToneSynth.h"

#include <cmath>

namespace auditiontest {

// One millisecond is 48 frames at this rate, so the tests' delays fall on whole frames: 12 ms is
// 576.
constexpr double kRate = 48000;

// The arguments of one note-maker call. The tests read made[i] beside plan.notes[i], which relies
// on one call per note, in plan order.
struct Made {
    int midi;
    bool nylon;
    double seconds;
    double gain;
};

// A note maker that records what it was asked for and returns a short buffer.
struct RecordingMaker {
    std::vector<Made> made;
    auditions::NoteMaker maker() {
        // The lambda captures `this`, so the recorder must stay alive and in place for as long as
        // the maker may be called.
        return [this](int midi, bool nylon, double seconds, double gain) {
            made.push_back({midi, nylon, seconds, gain});
            // Sixteen frames whatever length was asked for: the durations the tests expect from a
            // plan therefore have to come from the requested seconds, not from the buffer.
            return audio::AudioBuffer::make({kRate, 1}, 16);
        };
    }
};

// Counts upwards from `from`: range(40, 10) is 40 to 49.
std::vector<int> range(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}


TEST(AuditionPlan, ChordTogetherRollsTheNotesAtAnEvenLevel) {
    RecordingMaker rec;
    // The first flag asks for the notes in turn, the second for the nylon guitar; with both off,
    // the keyboard tone is used.
    const auto plan = auditions::chord({60, 64, 67}, false, false, ZaveKeyboardTone::warmPiano, kRate, rec.maker());
    ASSERT_EQ(plan.notes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.notes[i].player, int(i));
        EXPECT_EQ(plan.notes[i].at, std::int64_t(i * 576)); // 12 ms apart
        EXPECT_DOUBLE_EQ(rec.made[i].seconds, 3.4);
        // Dividing by the square root of the note count keeps the chord's summed power the same
        // however many notes it has.
        EXPECT_NEAR(rec.made[i].gain, 0.13856, 1e-5); // 0.24 / √3
        EXPECT_FALSE(rec.made[i].nylon);
    }
    EXPECT_EQ(plan.playersToStart, 3);
    // The last note starts at 2 × 0.012 = 0.024 s and lasts 3.4 s; a further 0.1 s makes 3.524.
    EXPECT_DOUBLE_EQ(plan.duration, 3.524);
    EXPECT_EQ(plan.source, QStringLiteral("Warm piano"));
}

TEST(AuditionPlan, ChordInTurnPlaysEveryNoteForItsOwnBeat) {
    RecordingMaker rec;
    // An electric piano is passed along with the nylon flag, so the expected source below shows
    // that the flag wins over the tone.
    const auto plan = auditions::chord({60, 64, 67}, true, true, ZaveKeyboardTone::electricPiano, kRate, rec.maker());
    ASSERT_EQ(plan.notes.size(), 3u);
    // 38400 frames are 0.8 s, so a 0.7 s note ends before the next begins. With no overlap the
    // gain stays at 0.2, not scaled by the note count.
    EXPECT_EQ(plan.notes[1].at, 38400);
    EXPECT_EQ(plan.notes[2].at, 76800);
    EXPECT_DOUBLE_EQ(rec.made[2].seconds, 0.7);
    EXPECT_DOUBLE_EQ(rec.made[2].gain, 0.2);
    EXPECT_TRUE(rec.made[2].nylon);
    EXPECT_DOUBLE_EQ(plan.duration, 2.4);
    EXPECT_EQ(plan.source, QStringLiteral("Nylon guitar"));
}

TEST(AuditionPlan, KeepsOnlyWhatThePlayersCanHold) {
    // Notes outside MIDI go, the rest keep their order.
    EXPECT_EQ(auditions::playable({-1, 60, 128, 64, 127, 0}, 8), (std::vector<int>{60, 64, 127, 0}));
    // Ten notes are cut to the first eight, 40 to 47, as notes sounding together need a player
    // each.
    EXPECT_EQ(auditions::playable(range(40, 10), auditions::chordNotesTogether), range(40, 8));

    // Forty in turn: the first 32, player k playing notes k, k + 8, k + 16 and k + 24.
    RecordingMaker rec;
    const auto kept = auditions::playable(range(40, 40), auditions::chordNotesInTurn);
    const auto plan = auditions::chord(kept, true, false, ZaveKeyboardTone::warmPiano, kRate, rec.maker());
    // In turn, a player can be used again, so 32 notes fit on the eight players.
    ASSERT_EQ(plan.notes.size(), 32u);
    // Note i goes to player i mod 8, so player 3 gets notes 3, 11, 19 and 27 of a run that starts
    // at 40: 43, 51, 59 and 67.
    std::vector<int> player3;
    for (std::size_t i = 0; i < plan.notes.size(); ++i)
        if (plan.notes[i].player == 3)
            player3.push_back(rec.made[i].midi);
    EXPECT_EQ(player3, (std::vector<int>{43, 51, 59, 67}));
    EXPECT_EQ(plan.playersToStart, 8);
}

TEST(AuditionPlan, ASequenceHoldsThreeChordsOfEightNotes) {
    // The empty chord and the one with no note inside MIDI drop out without using up a place. The
    // ten-note chord is cut to eight, and {64, 67} falls away as the fourth playable chord.
    const auto kept = auditions::playableChords({{60, 64, 67}, {}, {-5, 200}, range(50, 10), {62, 65, 69}, {64, 67}});
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1], range(50, 8));
    EXPECT_EQ(kept[2], (std::vector<int>{62, 65, 69}));

    RecordingMaker rec;
    const auto plan = auditions::sequence(kept, ZaveKeyboardTone::electricPiano, kRate, rec.maker());
    // 3 + 8 + 3 notes, so index 3 opens the second chord and index 13 closes the third.
    ASSERT_EQ(plan.notes.size(), 14u);
    EXPECT_EQ(plan.notes[3].player, 0);     // the second chord's first note
    EXPECT_EQ(plan.notes[3].at, 76800);     // 1.6 s after the first
    // The third chord starts at 3.2 s, and its last note has that very time: unlike a single
    // chord, a sequence does not roll its notes.
    EXPECT_EQ(plan.notes[13].at, 153600);
    // The level follows this chord's own eight notes, not the three of the chord before it.
    EXPECT_NEAR(rec.made[3].gain, 0.24 / std::sqrt(8.0), 1e-12);
    // Shorter than the 1.6 s between chords, so a player is done before the next chord needs it.
    EXPECT_DOUBLE_EQ(rec.made[3].seconds, 1.4);
    EXPECT_EQ(plan.playersToStart, 8);
    // 3.2 s to the last chord, its 1.4 s notes, and 0.1 s more.
    EXPECT_DOUBLE_EQ(plan.duration, 4.7);
    EXPECT_EQ(plan.source, QStringLiteral("Electric piano"));
}

TEST(AuditionPlan, ScaleStepsFollowTheTempo) {
    RecordingMaker rec;
    // The second argument is the step in seconds, so the eighth note starts at 7 × 0.5 = 3.5 s.
    const auto plan = auditions::scale(range(60, 8), 0.5, false, ZaveKeyboardTone::warmPiano, kRate, rec.maker());
    EXPECT_EQ(plan.notes[7].player, 7);
    EXPECT_EQ(plan.notes[7].at, 168000); // 3.5 s
    EXPECT_DOUBLE_EQ(rec.made[0].seconds, 0.45);
    EXPECT_DOUBLE_EQ(rec.made[0].gain, 0.2);
    // 3.5 + 0.45: a scale ends with its last note, without the extra 0.1 s a chord gets.
    EXPECT_DOUBLE_EQ(plan.duration, 3.95);
}

TEST(AuditionPlan, RefusesScalesItCannotPlay) {
    struct Case {
        std::vector<int> notes;
        std::size_t spots;
        double bpm;
        double beats;
        bool accepted;
    };
    // range(0, 257) breaks two rules, being too long and running past note 127. The last two rows
    // repeat one playable note, so there the count alone decides. The NaN tempo matters because it
    // compares false with both limits.
    const Case cases[] = {
        {{60, 62}, 2, 120, 1.0, true},     {{60, 62}, 2, 30, 0.5, true},  {{60, 62}, 2, 240, 1.0, true},
        {{}, 0, 120, 1.0, false},          {range(0, 257), 257, 120, 1.0, false},
        {{60, 128}, 2, 120, 1.0, false},   {{-1, 60}, 2, 120, 1.0, false}, {{60, 62}, 1, 120, 1.0, false},
        {{60, 62}, 2, 29.9, 1.0, false},   {{60, 62}, 2, 241, 1.0, false}, {{60, 62}, 2, std::nan(""), 1.0, false},
        {{60, 62}, 2, 120, 0.75, false},
        // 256 playable notes, and one more.
        {std::vector<int>(256, 60), 256, 120, 1.0, true}, {std::vector<int>(257, 60), 257, 120, 1.0, false},
    };
    // The rows share one assertion, so the streamed values identify the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(auditions::scaleAccepted(c.notes, c.spots, c.bpm, c.beats), c.accepted)
            << c.notes.size() << " notes, " << c.spots << " spots, " << c.bpm << " bpm, " << c.beats;
}

TEST(AuditionPlan, TheElectricPianoNoteFadesToSilenceAtItsEnd) {
    // MIDI 69 is 440 Hz, and half a second at this rate is 24000 frames.
    const auto note = auditions::electricPianoNote(69, 0.5, 0.5, kRate);
    ASSERT_EQ(note->frameLength(), 24000u);
    const float* x = note->channel(0);
    EXPECT_EQ(x[0], 0.0f);                 // the tone rises from nothing
    EXPECT_EQ(x[23999], 0.0f);             // the last frame is faded out
    // Inside, the note is the tone at half level.
    const double t = 0.1;
    // Frame 4800 is 0.1 s in, far from the fade at the end, so the plain tone times the gain of
    // 0.5 should match.
    const double expected = 0.5 * keyboardtone::sample(ZaveKeyboardTone::electricPiano, 440, t, kRate);
    EXPECT_NEAR(x[4800], expected, 1e-6);
    // 0.00001 s is 0.48 of a frame, too short to hold even one, and is refused with an exception.
    EXPECT_THROW(auditions::electricPianoNote(69, 0.00001, 1, kRate), ZaveAudioError);
}

// ---- The engine ----

struct AuditionFixture : nullengine::Fixture {
    // The base fixture is constructed first, so `engine` can already be used here.
    AuditionFixture() {
        ZaveComposition composition;
        composition.keyboardTone = ZaveKeyboardTone::electricPiano; // synthesised: no sample bank needed
        engine->setComposition(composition);
    }
};

TEST_F(AuditionFixture, AChordStartsTogetherAfterThirtyFiveMillisecondsAndEndsOnTime) {
    // The graph is made before the audition so that the recorders are attached to the players
    // before anything is scheduled.
    auto& graph = engine->ensureGraph();
    std::vector<std::unique_ptr<nullengine::NodeRecorder>> probes;
    for (int i = 0; i < 3; ++i)
        probes.push_back(std::make_unique<nullengine::NodeRecorder>(*graph.engine, *graph.auditionNodes[std::size_t(i)]));
    const double asked = now();
    engine->audition({60, 64, 67}, false, false);
    EXPECT_TRUE(engine->isAuditioning());
    EXPECT_EQ(engine->previewSource(), QStringLiteral("Electric piano"));

    // The chord's 3.524 s count from the call, the 35 ms lead included: at 3.52 s it is still on,
    // and 10 ms later it is over.
    run(3.52);
    EXPECT_TRUE(engine->isAuditioning());
    for (int i = 0; i < 3; ++i) {
        // ASSERT rather than EXPECT, because the onset is dereferenced next.
        ASSERT_TRUE(probes[std::size_t(i)]->onset()) << i;
        // The tone's first sample is 0: it is heard one frame in.
        EXPECT_NEAR(*probes[std::size_t(i)]->onset(), asked + 0.035 + 0.012 * i + 1 / kRate, 0.5 / kRate) << i;
    }
    run(0.01);
    EXPECT_FALSE(engine->isAuditioning());
}

// Two ends are in play: the first chord's, which must no longer count, and the new audition's,
// which is put back by the fade.
TEST_F(AuditionFixture, ANewAuditionFadesTheOldOneAndKeepsItsOwnEnd) {
    auto& graph = engine->ensureGraph();
    engine->audition({60, 64, 67}, false, false);
    run(1.0);
    const double asked = now();
    engine->audition({62, 65}, false, false);
    // The old players fade out over 24 ms first.
    run(0.012);
    // Halfway through the fade the expected level is three eighths, not one half, so the fade is
    // not an exact straight line.
    EXPECT_NEAR(graph.auditionNodes[0]->volume(), 3.0f / 8.0f, 1e-6);
    // This reaches 30 ms, after the fade and before the new onset at about 59 ms, so the recorder
    // attached next hears the new audition alone.
    run(0.018);
    nullengine::NodeRecorder probe(*graph.engine, *graph.auditionNodes[0]);
    run(0.2);
    ASSERT_TRUE(probe.onset());
    EXPECT_NEAR(*probe.onset(), asked + 0.024 + 0.035 + 1 / kRate, 0.5 / kRate);
    // The player that was faded to silence is used again, so its volume must be back at full.
    EXPECT_FLOAT_EQ(graph.auditionNodes[0]->volume(), 1.0f);
    // The first chord's end (3.524 s after it began) leaves the new audition sounding; the
    // new one, of two notes, ends 3.512 s after it was scheduled.
    run(asked + 2.6 - now());
    // The first chord began 1 s before `asked`, so its end would fall at asked + 2.524, already
    // past.
    EXPECT_TRUE(engine->isAuditioning());
    run(asked + 0.024 + 3.51 - now());
    EXPECT_TRUE(engine->isAuditioning());
    run(0.005);
    EXPECT_FALSE(engine->isAuditioning());
}

TEST_F(AuditionFixture, ARecordingOfTheChordPlaysAloneWhenTheCompositionUsesRecordings) {
    ZaveComposition composition = engine->composition();
    composition.usesGuitarRecordings = true;
    engine->setComposition(composition);
    ZaveDecodedGuitarSample up;
    up.mapping.notes = {52, 55, 59};
    up.mapping.stroke = ZaveGuitarStroke::up;
    // 44100 samples at 44100 Hz make exactly one second, which sets the end checked below.
    up.pcm = {std::vector<float>(44100, 0.25f), 44100};
    engine->setGuitarSamples({up});
    auto& graph = engine->ensureGraph();
    // A recording needs one player, so silence on the second shows that the keys did not sound
    // along with it.
    nullengine::NodeRecorder second(*graph.engine, *graph.auditionNodes[1]);

    // Together: the up stroke is taken when no down stroke matches.
    engine->audition({52, 55, 59}, false, false);
    EXPECT_EQ(engine->previewSource(), QStringLiteral("Recorded guitar"));
    run(1.05);
    EXPECT_TRUE(engine->isAuditioning());
    run(0.1);
    EXPECT_FALSE(engine->isAuditioning()); // one second of recording and 0.1 s
    EXPECT_FALSE(second.onset());

    // In turn: never the recording.
    engine->audition({52, 55, 59}, true, false);
    run(0.1);
    EXPECT_EQ(engine->previewSource(), QStringLiteral("Electric piano"));
    engine->audition({52, 55, 60}, false, false);
    // The audition before may still be fading for 24 ms, and the new one waits for that, so the
    // source is read after 100 ms.
    run(0.1);
    EXPECT_EQ(engine->previewSource(), QStringLiteral("Electric piano")); // other notes: the keys
    engine->audition({52, 55, 59}, false, false);
    run(0.1);
    EXPECT_EQ(engine->previewSource(), QStringLiteral("Recorded guitar"));
}

TEST_F(AuditionFixture, AScalePreviewFollowsTheSoundingNote) {
    const std::vector<int> notes = range(60, 8);
    const QStringList spots{"a", "b", "c", "d", "e", "f", "g", "h"};
    engine->ensureGraph();
    const double asked = now();
    // One beat at 120 bpm is 0.5 s per note.
    engine->auditionScale(notes, spots, 120, 1.0, false);
    EXPECT_TRUE(engine->isScalePreview());
    EXPECT_TRUE(engine->isAuditioning());
    struct Seen {
        double at;
        std::optional<int> note;
        std::optional<QString> spot;
    };
    std::vector<Seen> seen;
    // The times sit on either side of the changes, leaving room for the 16 ms loop. The first note
    // starts at 0.05 s, so 0.04 is too early and 0.07 is late enough; the second, at 0.55, is
    // bracketed by 0.54 and 0.58. The end at 4.0 s lies between 3.98 and 4.05.
    for (double t : {0.04, 0.07, 0.54, 0.58, 3.6, 3.98, 4.05}) {
        // Runs to a time counted from `asked`, so the steps do not add up their errors.
        run(asked + t - now());
        seen.push_back({t, engine->scalePreviewNote(), engine->scalePreviewSpot()});
    }
    // Note k sounds 50 ms + k × 0.5 s after the call; the follow loop looks every 16 ms.
    EXPECT_FALSE(seen[0].note);
    EXPECT_EQ(seen[1].note, 60);
    EXPECT_EQ(seen[2].note, 60);
    EXPECT_EQ(seen[3].note, 61);
    EXPECT_EQ(seen[3].spot, QStringLiteral("b"));
    EXPECT_EQ(seen[4].note, 67);
    EXPECT_EQ(seen[5].note, 67);
    EXPECT_FALSE(seen[6].note); // over 3.95 s after its start
    EXPECT_FALSE(engine->isScalePreview());
    EXPECT_FALSE(engine->isAuditioning());
}

TEST_F(AuditionFixture, RefusedRequestsChangeNothing) {
    engine->auditionScale({60, 62}, {"a", "b"}, 120, 0.75, false);
    engine->audition({130, -2}, false, false);
    engine->auditionChords({{}, {200}});
    EXPECT_FALSE(engine->isAuditioning());
    // Still null because a refused request is turned away before a graph is built; this test must
    // not call ensureGraph itself.
    EXPECT_EQ(engine->graph(), nullptr);
    // With the microphone active even a playable note is refused.
    engine->setMicrophoneActive(true);
    engine->audition({60}, false, false);
    EXPECT_FALSE(engine->isAuditioning());
    EXPECT_EQ(engine->graph(), nullptr);
}

TEST_F(AuditionFixture, StoppingWithNothingSoundingStillTakesOverAndPauses) {
    // Copied beforehand, because stopping must issue a new token even when nothing is sounding.
    const QUuid before = engine->auditionToken();
    engine->stopPreview();
    EXPECT_NE(engine->auditionToken(), before);
    EXPECT_FALSE(engine->isAuditioning());

    // A scale preview stops following at once; its players fade out and the graph pauses.
    auto& graph = engine->ensureGraph();
    engine->auditionScale({60, 62, 64}, {"a", "b", "c"}, 120, 1.0, false);
    // 0.3 s lies within the first note, which sounds from 0.05 s until the second takes over at
    // 0.55 s.
    run(0.3);
    EXPECT_EQ(engine->scalePreviewNote(), 60);
    engine->stopPreview();
    // Checked without running any time, so the note has to be cleared inside stopPreview itself.
    // The players and the pause need virtual time, and 0.2 s is well beyond the 24 ms fade.
    EXPECT_FALSE(engine->scalePreviewNote());
    EXPECT_FALSE(engine->isScalePreview());
    run(0.2);
    EXPECT_FALSE(graph.auditionNodes[0]->isPlaying());
    EXPECT_FALSE(graph.engine->isRunning());
}

} // namespace auditiontest
