// The harmony edit path as the progression editor and the harmony tools use it: a changed
// step tried in the loop, kept or reverted, the whole-progression restyle and its undo, the
// step writes, the drone pad, the keys switch, strum starters and the auditions, with every
// refusal leaving the document and the sound as they were.

#include "SessionFixture.h"

using namespace sessiontest;

namespace {

// Drives a loaded session through its public calls and compares up to three views of the result:
// the stored composition, what the audio double was told to play, and the document on disk. A
// tried step lives in a preview beside the composition, so a test has to look at both to tell
// "heard" from "stored". Ordinary edits reach the engine or the disk later, so tests call settle()
// before reading the loop and finishSaving() before reading the saved document. Several tests are
// tables whose rows share one session, so each pass first puts back the state that the row before
// it changed.
const QString failed = QStringLiteral("The change could not be applied: ");

// The helpers read the session afresh on each call and cache nothing. harmony() follows later
// edits, whereas selected(), changed() and heardStep() return copies that can be held as a
// "before" value.
class ProgressionEdits : public SessionTest {
protected:
    // Step 1 is selected because it has a neighbour on both sides, which the colour chord test
    // needs, and because step 2 can then serve as "another step". The final settle() lets this
    // edit finish, so that it is not counted among a test's own effects.
    void SetUp() override {
        startAndLoad();
        session->editComposition([](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("progression");
            c.harmony.selectedStep = 1;
        });
        settle();
    }
    const ZaveHarmony& harmony() const { return session->composition().harmony; }
    // The index is not checked, so a test that shortens the progression must move selectedStep in
    // the same edit.
    ZaveProgressionStep selected() const { return harmony().progressionSteps[std::size_t(harmony().selectedStep)]; }
    // The selected step as a D minor seventh chord.
    ZaveProgressionStep changed() const {
        // It is built from the stored step's id, and a try keeps only a step with that id. While
        // the stored step is unchanged, two calls give equal values, so a test may call this once
        // to try the step and again to compare.
        return *harmony().independentStep(selected().id, 2, ZaveProgressionQuality::m7);
    }
    void playLoop() {
        session->play(true);
        settle();
    }
    // The step the engine was last told to play at an index.
    ZaveProgressionStep heardStep(std::size_t index) const {
        // Reads the newest configuration, so at least one must have been sent; tests call
        // playLoop() first. After an ordinary edit, settle() has to run before this shows the
        // result.
        return audio->configurations.back().composition.harmony.progressionSteps[index];
    }
    // A composition that no edit of the harmony alone can make valid again.
    void breakTheGate() {
        // Goes through setComposition because editComposition would refuse a gate length of 150.
        // Afterwards each harmony edit is refused too, since the composition is checked as a whole
        // and not just the part that changed.
        ZaveComposition broken = session->composition();
        broken.gate.length = 150;
        session->setComposition(broken);
    }
    void setLayer(VTLayerKind kind, bool enabled) {
        session->editCore([&](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.kind == kind)
                    l.enabled = enabled;
        });
    }
    // Titles keep the order of the saved setups, so comparing the whole vector also catches an
    // extra backup.
    std::vector<QString> setupTitles() const {
        std::vector<QString> out;
        for (const auto& s : session->savedSetups())
            out.push_back(s.title);
        return out;
    }
};

TEST_F(ProgressionEdits, TryingPlaysTheChangedStepInTheLoopWithoutStoringIt) {
    playLoop();
    const ZaveComposition stored = session->composition();
    const int previewStops = audio->previewStops;
    const ZaveProgressionStep step = changed();
    // No settle() follows: the assertions below need the try to reach the engine within this call.
    session->tryProgressionStep(step);

    ASSERT_TRUE(session->progressionPreview());
    const ZaveProgressionPreview& preview = *session->progressionPreview();
    // Key, palette and original steps record the harmony the try was made against, so that a later
    // edit can be judged as still fitting it or not.
    EXPECT_EQ(preview.key, stored.harmony.keyPc);
    EXPECT_EQ(preview.palette, stored.harmony.palette);
    EXPECT_EQ(preview.original, stored.harmony.progressionSteps);
    EXPECT_EQ(preview.replacement, step);
    EXPECT_EQ(session->composition(), stored) << "a try is never stored";
    EXPECT_EQ(heardStep(1), step) << "heard at once";
    EXPECT_EQ(audio->previewStops, previewStops + 1) << "a running audition gives way";

    // A second try replaces the first; the original stays the stored progression.
    ZaveProgressionStep second = step;
    // Built on the first try, so chord and id stay the same and the duration alone tells the two
    // tries apart in the loop.
    second.duration = 2;
    session->tryProgressionStep(second);
    EXPECT_EQ(session->progressionPreview()->original, stored.harmony.progressionSteps);
    EXPECT_EQ(heardStep(1), second);
    // Saving finishes while the second try is still sounding, which shows that a save in the
    // middle of a try writes the stored steps.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.progressionSteps, stored.harmony.progressionSteps);
}

TEST_F(ProgressionEdits, EveryRefusedTryLeavesThePreviewAndTheSoundAlone) {
    // Each row breaks one condition for a try. The step is a function, not a value, so it is built
    // from the harmony as it stands after arrange has run.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<ZaveProgressionStep()> step;
    } rows[] = {
        {"transport stopped", [this] { session->stop(); },
         [this] { return changed(); }},
        {"microphone in use",
         [this] { session->editCore([](VTSessionCore& c) { c.microphoneActive = true; }); },
         [this] { return changed(); }},
        {"recording a take", [this] { recorder->current = SessionRecorder::State::recording; },
         [this] { return changed(); }},
        {"recorder saving", [this] { recorder->current = SessionRecorder::State::saving; },
         [this] { return changed(); }},
        {"not the selected step's id", [] {},
         [this] {
             // The chord itself is acceptable and the borrowed id does exist, so this row fails if
             // the check merely looks for the id somewhere in the progression.
             ZaveProgressionStep s = changed();
             s.id = harmony().progressionSteps[2].id; // present elsewhere in the progression
             return s;
         }},
        {"invalid bass index", [] {},
         [this] {
             // Starts from the stored step and keeps its id, so the bass index is the one thing
             // that can cause the refusal.
             ZaveProgressionStep s = selected();
             s.bassIndex = 6;
             return s;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left behind before starting the loop, so that the row's own
        // condition is the only obstacle.
        session->stop();
        recorder->current = SessionRecorder::State::idle;
        session->editCore([](VTSessionCore& c) { c.microphoneActive = false; });
        playLoop();
        row.arrange();
        // Stopping or switching the microphone may itself send a configuration. Settling before
        // the count is taken keeps that from being blamed on the try.
        settle();
        const std::size_t sent = audio->configurations.size();
        const ZaveComposition stored = session->composition();
        session->tryProgressionStep(row.step());
        EXPECT_FALSE(session->progressionPreview());
        EXPECT_EQ(audio->configurations.size(), sent) << "the loop plays on as it was";
        EXPECT_EQ(session->composition(), stored);
        EXPECT_FALSE(session->errorMessage()) << "a try shows no message of its own";
    }
}

TEST_F(ProgressionEdits, NothingSoundsOrChangesBeforeTheMusicHasLoaded) {
    // SetUp has already loaded the music, so the session is replaced, and start() is used in place
    // of startAndLoad() to stay in the time before loading.
    session.reset();
    start();
    const ZaveComposition initial = session->composition();
    session->hearChord({60, 64, 67}, false, false);
    session->hearScale({60, 62}, {}, 1, false);
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    session->selectHarmonyDegree(3, false);
    session->useStrumStarter(ZaveStrumPattern::starters().front().key);
    session->setDroneFollowsProgression(true);
    EXPECT_TRUE(audio->auditions.empty());
    EXPECT_TRUE(audio->scaleAuditions.empty());
    EXPECT_EQ(session->composition(), initial);
    EXPECT_TRUE(session->savedSetups().empty());
    EXPECT_FALSE(session->errorMessage());
    // Unlike the calls above, the choice of drone source is not lost: it is held as an override
    // beside the composition, which is why the composition can still equal the initial one.
    EXPECT_EQ(session->droneSourceOverride(), std::optional(true)) << "the drone source stands at once";

    // A step written while a try would sound drops the try even though the edit is dropped.
    session->setProgressionPreview(ZaveProgressionPreview{0, ZaveHarmonyPalette::major,
                                                          initial.harmony.progressionSteps,
                                                          initial.harmony.progressionSteps[0]});
    // The preview was planted directly because tryProgressionStep() needs a playing loop, which
    // this session does not have.
    session->useProgressionStep(initial.harmony.progressionSteps[0]);
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_EQ(session->composition(), initial);
}

TEST_F(ProgressionEdits, KeepWritesTheTriedStepOrRevertsWhenItNoLongerFits) {
    // The kept flag is checked twice: once for whether the preview survives the edit in between,
    // and once for which step ends up stored.
    const struct {
        const char* name;
        std::function<void()> between; // after the try, before Keep
        bool kept;
    } rows[] = {
        {"unchanged", [] {}, true},
        {"reflection note edited (still fits)",
         [this] {
             session->editComposition([](ZaveComposition& c) { c.harmony.reflectionNote = QStringLiteral("warm"); });
         },
         true},
        {"another step selected",
         [this] { session->editComposition([](ZaveComposition& c) { c.harmony.selectedStep = 2; }); },
         false},
        {"key changed", [this] { session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 5; }); },
         false},
        {"view switched to the drone",
         [this] {
             session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("drone"); });
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the selection, key and view changes of earlier rows together; otherwise the next
        // try would start from the wrong step or in the drone view.
        session->editComposition([](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("progression");
            c.harmony.keyPc = 0;
            c.harmony.selectedStep = 1;
        });
        playLoop();
        const ZaveProgressionStep original = selected();
        const ZaveProgressionStep step = changed();
        session->tryProgressionStep(step);
        ASSERT_TRUE(session->progressionPreview());
        row.between();
        // In the rows marked false the edit itself drops the try. Keep then runs with no preview
        // at all and must write nothing.
        EXPECT_EQ(session->progressionPreview().has_value(), row.kept) << "an edit keeps only a try that still fits";
        session->keepProgressionPreview();
        settle();
        EXPECT_FALSE(session->progressionPreview());
        // Index 1 is written out instead of using selected(), because one row moves the selection
        // to step 2 while the tried step was step 1.
        EXPECT_EQ(harmony().progressionSteps[1], row.kept ? step : original);
        EXPECT_EQ(heardStep(1), harmony().progressionSteps[1]) << "the loop plays what is stored";
        // Back to the stored progression for the next row.
        session->useProgressionStep(original);
    }
}

TEST_F(ProgressionEdits, KeptStepIsSaved) {
    playLoop();
    const ZaveProgressionStep step = changed();
    session->tryProgressionStep(step);
    session->keepProgressionPreview();
    // The saved document is read only after saving has finished; before that it could still hold
    // the progression from before Keep.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.progressionSteps[1], step);
}

TEST_F(ProgressionEdits, RevertPlaysTheStoredStepAgainAndWithoutATryTouchesNothing) {
    playLoop();
    session->tryProgressionStep(changed());
    session->revertProgressionPreview();
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_EQ(heardStep(1), selected());
    // Counted after the first revert, so the second one, with no try left to drop, has to send
    // nothing at all.
    const std::size_t sent = audio->configurations.size();
    session->revertProgressionPreview();
    EXPECT_EQ(audio->configurations.size(), sent);
}

TEST_F(ProgressionEdits, ARefusedStepWriteSaysWhyAndChangesNothing) {
    const ZaveComposition before = session->composition();
    ZaveProgressionStep step = selected();
    // The write goes to the selected step under its own id, so the refusal comes from the content
    // of the step and not from its place.
    step.bassIndex = 6;
    session->useProgressionStep(step);
    EXPECT_EQ(session->composition(), before);
    ASSERT_TRUE(session->errorMessage());
    EXPECT_TRUE(session->errorMessage()->startsWith(failed)) << session->errorMessage()->toStdString();

    // Removing the only chord empties the progression.
    session->editComposition([](ZaveComposition& c) { c.harmony.progressionSteps.resize(1); c.harmony.selectedStep = 0; });
    // Taken after the progression was cut to one step, so the comparison below shows that this
    // single chord survives the refused clearing.
    const ZaveComposition one = session->composition();
    session->editComposition([](ZaveComposition& c) { c.harmony.progressionSteps.clear(); });
    EXPECT_EQ(session->errorMessage(), std::optional(failed + QStringLiteral("Invalid Harmony state")));
    EXPECT_EQ(session->composition(), one);
}

TEST_F(ProgressionEdits, ARefusedWriteThatDropsATriedStepPutsTheStoredStepBackInTheLoop) {
    playLoop();
    session->tryProgressionStep(changed());
    // Makes sure the try is really in the loop; without it the last check could pass because the
    // stored step had been playing all along.
    ASSERT_EQ(heardStep(1), changed());
    ZaveProgressionStep invalid = selected();
    invalid.bassIndex = 6;
    session->useProgressionStep(invalid);
    // The write drops the try and is then refused, so no stored change would bring a new
    // configuration. The loop has to be sent the stored step regardless, or it would go on playing
    // the D minor seventh.
    settle();
    EXPECT_FALSE(session->progressionPreview());
    ASSERT_TRUE(session->errorMessage());
    EXPECT_EQ(heardStep(1), selected()) << "the loop no longer plays the dropped try";
}

TEST_F(ProgressionEdits, RestyleKeepsABackupAndOneUndo) {
    // A copy, because harmony() refers to the live composition, which the restyle is about to
    // change.
    const std::vector<ZaveProgressionStep> before = harmony().progressionSteps;
    const std::vector<ZaveProgressionStep> restyled = harmony().styledProgression(ZaveChordLevel::seventh,
                                                                                  ZaveOpenFamily::spacious);
    // If the style happened to match the progression, the restyle would change nothing and make
    // neither backup nor undo, and the checks below would be meaningless.
    ASSERT_NE(restyled, before);
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    EXPECT_EQ(harmony().progressionSteps, restyled);
    EXPECT_EQ(setupTitles(), std::vector<QString>{QStringLiteral("Before styling progression")});
    ASSERT_TRUE(session->progressionUndo());
    // The record holds the key and the steps on both sides of the restyle. The "after" steps are
    // what lets undo notice later edits, and the key is what makes it refuse in another key.
    EXPECT_EQ(*session->progressionUndo(), (ZaveProgressionUndo{harmony().keyPc, before, restyled}));

    // The same style again changes nothing: no second backup, the record stays.
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    EXPECT_EQ(session->savedSetups().size(), 1u);
    EXPECT_TRUE(session->progressionUndo());

    // Not in another key; usable again once the key is back.
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 7; });
    const std::vector<ZaveProgressionStep> transposed = harmony().progressionSteps;
    session->undoProgressionStyle();
    // The refused undo leaves the steps as they stand in the new key and does not use up the
    // record, so going back to the first key makes it usable again.
    EXPECT_EQ(harmony().progressionSteps, transposed);
    EXPECT_TRUE(session->progressionUndo());
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 0; });
    session->undoProgressionStyle();
    EXPECT_EQ(harmony().progressionSteps, before);
    EXPECT_FALSE(session->progressionUndo()) << "one undo per restyle";
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.progressionSteps, before);
}

TEST_F(ProgressionEdits, UndoIsRefusedOnceTheRestyledStepsWereEdited) {
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    const ZaveProgressionStep restyledStep = selected();
    ZaveProgressionStep longer = restyledStep;
    longer.duration = 2;
    // The stored steps now differ from the restyled ones in the record, so the undo below is
    // refused instead of throwing away the longer duration.
    session->useProgressionStep(longer);
    session->undoProgressionStyle();
    EXPECT_EQ(selected(), longer);
    EXPECT_TRUE(session->progressionUndo()) << "the record outlives other edits";
    // Back to exactly the restyled steps: undo works again.
    session->useProgressionStep(restyledStep);
    session->undoProgressionStyle();
    EXPECT_FALSE(session->progressionUndo());
}

TEST_F(ProgressionEdits, ARefusedRestyleKeepsItsBackupButMakesNoUndo) {
    breakTheGate();
    const ZaveComposition broken = session->composition();
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    EXPECT_EQ(session->composition(), broken);
    EXPECT_FALSE(session->progressionUndo());
    // The backup is saved before the restyle is checked, so it remains although the steps never
    // changed. Making the undo record, by contrast, depends on the edit being accepted.
    EXPECT_EQ(setupTitles(), std::vector<QString>{QStringLiteral("Before styling progression")});
    // The message names the gate although only the harmony was being edited, because the whole
    // composition is checked.
    EXPECT_EQ(session->errorMessage(), std::optional(failed + QStringLiteral("Invalid rhythmic gate")));
}

TEST_F(ProgressionEdits, RestyleDropsATriedStep) {
    playLoop();
    session->tryProgressionStep(changed());
    session->styleProgression(ZaveChordLevel::seventh, ZaveOpenFamily::spacious);
    settle();
    EXPECT_FALSE(session->progressionPreview());
    // Compares every step, since a restyle rewrites the whole progression and a leftover try would
    // show up at index 1.
    EXPECT_EQ(audio->configurations.back().composition.harmony.progressionSteps, harmony().progressionSteps);
}

TEST_F(ProgressionEdits, AuditionsSoundOverTheLoopOnlyWhenASoundMayStart) {
    // Saving is not the same as saved here: once a take is stored the recorder no longer blocks
    // sounds, so the last row is heard.
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool heard;
    } rows[] = {
        {"idle", [] {}, true},
        {"microphone in use",
         [this] { session->editCore([](VTSessionCore& c) { c.microphoneActive = true; }); }, false},
        {"recording a take", [this] { recorder->current = SessionRecorder::State::recording; }, false},
        {"last take saved", [this] { recorder->current = SessionRecorder::State::saved; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        recorder->current = SessionRecorder::State::idle;
        session->editCore([](VTSessionCore& c) { c.microphoneActive = false; });
        playLoop();
        row.arrange();
        // The recorded auditions pile up across rows, so they are cleared to let each row expect
        // exactly one or none.
        audio->auditions.clear();
        audio->scaleAuditions.clear();
        const int stops = audio->stops;
        // The play request number is read before the auditions. It must rise when they are heard
        // and stay the same when they are refused.
        const quint64 request = session->audioPlayRequest();
        session->hearChord({60, 64, 67}, true, true);
        session->hearScale({60, 62, 64}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0.5, true);
        // These are assertions that end the test, because the checks further down read element 0.
        ASSERT_EQ(audio->auditions.size(), row.heard ? 1u : 0u);
        ASSERT_EQ(audio->scaleAuditions.size(), row.heard ? 1u : 0u);
        EXPECT_EQ(audio->stops, stops) << "an audition never stops the loop";
        if (!row.heard) {
            EXPECT_EQ(session->audioPlayRequest(), request) << "nothing is stopped either";
            continue;
        }
        EXPECT_EQ(audio->auditions[0].notes, (std::vector<int>{60, 64, 67}));
        EXPECT_TRUE(audio->auditions[0].sequential);
        EXPECT_TRUE(audio->auditions[0].nylon);
        EXPECT_GT(session->audioPlayRequest(), request) << "a waiting audio project does not start later";
        const auto& scale = audio->scaleAuditions[0];
        // The tempo is not passed to hearScale(); it has to come from the session's transport.
        EXPECT_EQ(scale.bpm, session->core().transport.tempoBPM);
        EXPECT_EQ(scale.beatsPerNote, 0.5);
        EXPECT_TRUE(scale.nylon);
        EXPECT_EQ(scale.spots.size(), 3);
    }
}

TEST_F(ProgressionEdits, AColourChordIsTriedInTheLoopOrHeardBetweenItsNeighbours) {
    const std::vector<ZaveHarmonySuggestion> suggestions = harmony().colorSuggestions(QStringLiteral("Borrow"), 1);
    ASSERT_FALSE(suggestions.empty());
    // Refers into the local vector above, which outlives it. The expected chord is worked out on a
    // separate copy of the harmony, so the session's own steps stay untouched.
    const ZaveHarmonySuggestion& suggestion = suggestions.front();
    ZaveHarmony changedHarmony = harmony();
    suggestion.applying(changedHarmony, 1);

    // Stopped: previous, changed and next chord, no try.
    session->hearHarmonyColor(suggestion);
    ASSERT_EQ(audio->chordAuditions.size(), 1u);
    EXPECT_EQ(audio->chordAuditions[0], (std::vector<std::vector<int>>{
                                            harmony().stepChord(0).notes, changedHarmony.stepChord(1).notes,
                                            harmony().stepChord(2).notes}));
    EXPECT_FALSE(session->progressionPreview());

    // Playing: the changed step is tried in the loop.
    playLoop();
    session->hearHarmonyColor(suggestion);
    ASSERT_TRUE(session->progressionPreview());
    // The same suggestion must lead to the same step by both routes, so the preview is compared
    // with the copy it was applied to above.
    EXPECT_EQ(session->progressionPreview()->replacement, changedHarmony.progressionSteps[1]);
    // Still the one audition from the stopped case: while the loop plays, the change is heard
    // there and not a second time as separate chords.
    EXPECT_EQ(audio->chordAuditions.size(), 1u);
}

TEST_F(ProgressionEdits, WithOneStepTheColourChordIsHeardBetweenTheStoredStep) {
    session->editComposition([](ZaveComposition& c) {
        c.harmony.progressionSteps.resize(1);
        c.harmony.selectedStep = 0;
    });
    // Copied instead of referenced, because the vector returned by colorSuggestions() is gone at
    // the end of this statement.
    const ZaveHarmonySuggestion suggestion = harmony().colorSuggestions(QStringLiteral("Borrow"), 0).front();
    ZaveHarmony changedHarmony = harmony();
    suggestion.applying(changedHarmony, 0);
    session->hearHarmonyColor(suggestion);
    ASSERT_EQ(audio->chordAuditions.size(), 1u);
    const auto stored = harmony().stepChord(0).notes;
    // Step 0 stands in for both missing neighbours, and it is the stored chord, not the changed
    // one, that sounds on either side.
    EXPECT_EQ(audio->chordAuditions[0], (std::vector<std::vector<int>>{stored, changedHarmony.stepChord(0).notes, stored}));
}

TEST_F(ProgressionEdits, TheDronePadPicksDegreeOctaveAndInversion) {
    // Pressing the sounding pad again moves to the next inversion and wraps at the number of chord
    // notes: a triad at inversion 2 goes to (2 + 1) % 3 = 0, while a seventh at 2 goes to (2 + 1)
    // % 4 = 3. The octave is expected as nullopt, not false, wherever it does not apply.
    const struct {
        const char* name;
        QString view;
        int selected, inversion;
        bool singleNote, octaveUpBefore, playing;
        ZaveChordLevel level;
        int pad;
        bool octaveUp;
        int expectDegree, expectInversion;
        std::optional<bool> expectOctaveUp;
    } rows[] = {
        {"tonic octave up keeps the voicing", "drone", 0, 2, false, false, false, ZaveChordLevel::triad, 0, true, 0, 2, true},
        {"octave up is for the tonic only", "drone", 0, 1, false, false, false, ZaveChordLevel::triad, 3, true, 3, 0, std::nullopt},
        {"sounding pad steps its inversion", "drone", 4, 2, false, false, true, ZaveChordLevel::triad, 4, false, 4, 0, std::nullopt},
        {"sounding pad from 1 to 2", "drone", 4, 1, false, false, true, ZaveChordLevel::triad, 4, false, 4, 2, std::nullopt},
        {"sevenths cycle through four", "drone", 4, 2, false, false, true, ZaveChordLevel::seventh, 4, false, 4, 3, std::nullopt},
        {"stopped: root position", "drone", 4, 2, false, false, false, ZaveChordLevel::triad, 4, false, 4, 0, std::nullopt},
        {"single note: root position", "drone", 4, 2, true, false, true, ZaveChordLevel::triad, 4, false, 4, 0, std::nullopt},
        {"another pad resets", "drone", 4, 2, false, false, true, ZaveChordLevel::triad, 2, false, 2, 0, std::nullopt},
        {"progression view: no octave", "progression", 0, 0, false, false, false, ZaveChordLevel::triad, 0, true, 0, 0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have left the loop running, and a row marked as not playing depends
        // on silence to get root position.
        session->stop();
        setLayer(VTLayerKind::drone, true);
        session->editComposition([&](ZaveComposition& c) {
            c.harmony.view = row.view;
            c.harmony.selectedDegree = row.selected;
            c.harmony.inversion = row.inversion;
            c.harmony.droneIsSingleNote = row.singleNote;
            c.harmony.droneTonicOctaveUp = row.octaveUpBefore ? std::optional(true) : std::nullopt;
            c.harmony.chordLevel = row.level;
        });
        // The loop starts after the harmony has been set, so the selected pad is already the one
        // sounding when it is pressed again.
        if (row.playing)
            playLoop();
        session->selectHarmonyDegree(row.pad, row.octaveUp);
        EXPECT_EQ(harmony().selectedDegree, row.expectDegree);
        EXPECT_EQ(harmony().inversion, row.expectInversion);
        EXPECT_EQ(harmony().droneTonicOctaveUp, row.expectOctaveUp);
    }
}

TEST_F(ProgressionEdits, TheDronePadInProgressionViewRewritesTheSelectedStep) {
    session->useProgressionStep(changed()); // a chosen chord with its colour
    ZaveProgressionStep step = selected();
    step.bassIndex = 2;
    step.color.reset();
    session->useProgressionStep(step);
    session->useProgressionStep(changed());
    step = selected();
    step.bassIndex = 2; // the colour chord over its fifth
    session->useProgressionStep(step);
    // Confirms that there is a colour and a bass other than the root to clear; otherwise the
    // checks after the pad press would pass without proving anything.
    ASSERT_TRUE(selected().color);
    ASSERT_EQ(selected().bassIndex, 2);
    // Read before the press, because the duration is the part of the step that must survive the
    // new degree.
    const double duration = selected().duration;
    // Asks for the octave on purpose: in the progression view it is ignored, and
    // droneTonicOctaveUp stays unset.
    session->selectHarmonyDegree(5, true);
    const ZaveProgressionStep after = selected();
    EXPECT_EQ(after.degree, 5);
    EXPECT_FALSE(after.color);
    EXPECT_FALSE(after.colorContext);
    EXPECT_FALSE(after.colorAnchorKey);
    EXPECT_EQ(after.bassIndex, 0);
    EXPECT_EQ(after.duration, duration);
    EXPECT_FALSE(harmony().droneTonicOctaveUp);
    // The keyboard shows the chord of the new degree.
    const ZaveLabelledChord chord = harmony().chord(5);
    EXPECT_EQ(session->core().keyboard.rootPitchClass, std::optional<qint64>(chord.pcs.front()));

    const ZaveComposition before = session->composition();
    // Degrees run from 0 to 6, so 7 and -1 are the first values outside on each side; both are
    // ignored without changing the composition.
    session->selectHarmonyDegree(7, false);
    session->selectHarmonyDegree(-1, false);
    EXPECT_EQ(session->composition(), before);
}

TEST_F(ProgressionEdits, TheDronePadInProgressionViewDropsAWrittenChordsContext) {
    // A thirteenth has no chord quality of its own, so the step carries its notes as a context.
    session->useProgressionStep(*harmony().independentStep(selected().id, 7, ZaveProgressionQuality::thirteen));
    // These confirm that the thirteenth really was stored with a context and an anchor key, the
    // two fields the pad press has to remove.
    ASSERT_TRUE(selected().colorContext);
    ASSERT_TRUE(selected().colorAnchorKey);
    session->selectHarmonyDegree(3, false);
    const ZaveProgressionStep after = selected();
    EXPECT_EQ(after.degree, 3);
    EXPECT_FALSE(after.color);
    EXPECT_FALSE(after.colorContext);
    EXPECT_FALSE(after.colorAnchorKey);
    // Comparing labels goes beyond the cleared fields: the step must now read as the plain chord
    // of degree 3, with nothing left of the thirteenth.
    EXPECT_EQ(harmony().stepChord(harmony().selectedStep).label, harmony().chord(3).label);
}

TEST_F(ProgressionEdits, TheKeysSwitchMovesTheHarmonyAndTheLayerTogether) {
    session->setProgressionKeysEnabled(true);
    EXPECT_EQ(harmony().progressionKeysEnabled, std::optional(true));
    EXPECT_TRUE(layer("Progression").enabled);
    session->setProgressionKeysEnabled(false);
    EXPECT_FALSE(layer("Progression").enabled);

    // The layer follows even when the harmony refuses.
    breakTheGate();
    session->setProgressionKeysEnabled(true);
    // This false is left from switching off above, so it shows that the harmony edit was refused
    // while the layer still went on, leaving the two out of step.
    EXPECT_EQ(harmony().progressionKeysEnabled, std::optional(false));
    EXPECT_TRUE(layer("Progression").enabled);
}

TEST_F(ProgressionEdits, WithoutAProgressionLayerOnlyTheHarmonyChanges) {
    session->editCore([](VTSessionCore& core) {
        std::erase_if(core.mixer.layers, [](const VTAudioLayer& l) { return l.kind == VTLayerKind::progression; });
    });
    // A copy of the mixer taken after the layer is gone; the comparison at the end shows that the
    // switch neither adds the layer back nor touches another one.
    const VTMixer mixer = session->core().mixer;
    session->setProgressionKeysEnabled(true);
    EXPECT_EQ(harmony().progressionKeysEnabled, std::optional(true));
    EXPECT_EQ(session->core().mixer, mixer);
}

TEST_F(ProgressionEdits, AStarterBecomesTheStudentsOwnStrum) {
    const ZaveStrumStarter& starter = ZaveStrumPattern::starters()[1];
    session->useStrumStarter(starter.key);
    const ZaveStrumPattern first = session->composition().strum;
    // The same starter is used twice to show that each use makes a new strum with an id of its
    // own, even though title and pattern are the same.
    session->useStrumStarter(starter.key);
    const ZaveStrumPattern second = session->composition().strum;
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, starter.pattern.id);
    EXPECT_EQ(first.title, QStringLiteral("My ") + starter.pattern.title);
    EXPECT_EQ(second.title, first.title);
    EXPECT_EQ(first.A, starter.pattern.A);
    EXPECT_EQ(first.chain, starter.pattern.chain);
    // Looks the starter up again, so that a "My " written into the shared list instead of the copy
    // would be noticed.
    EXPECT_EQ(ZaveStrumPattern::starters()[1].pattern.title, starter.pattern.title) << "the starters stay as they are";

    const ZaveComposition before = session->composition();
    // An unknown key is ignored quietly: no strum is changed and no message appears, unlike a
    // refused edit.
    session->useStrumStarter(QStringLiteral("no-such-starter"));
    EXPECT_EQ(session->composition(), before);
    EXPECT_FALSE(session->errorMessage());
}

} // namespace
