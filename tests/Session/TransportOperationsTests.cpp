// Play, stop, tempo, loop and their labels, the practice backing and the standalone sounds:
// the session's published state after each operation, its messages, and the configuration
// it hands the audio engine.

#include "SessionFixture.h"

#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <cmath>
#include <limits>

using namespace sessiontest;

namespace {

using Sound = ZaveSession::StandaloneSound;

// The session must give these two texts word for word: the first when play() is refused for want
// of the kit, the second when playFullMix() is. A change of wording in the session has to be made
// here too.
const QString kitNotReady = QStringLiteral("Prepare the selected kit or choose Procedural drums before playing.");
const QString kitNotReadyForMix = QStringLiteral("Prepare the selected kit before returning to the full mix.");

class Transport : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }

    // At least one configuration must have been handed over, since back() on an empty list is
    // undefined. Call it again after each operation: a reference kept from before does not move on
    // to the newer configuration.
    const PlaybackConfiguration& sent() const { return audio->configurations.back(); }
    const VTAudioLayer& sentLayer(const char* id) const {
        for (const auto& layer : sent().mixer.layers)
            if (layer.id == QLatin1String(id))
                return layer;
        // The function returns a reference, so there is no empty result to give for an unknown id.
        // The exception fails the test that asked.
        throw std::logic_error("no such layer");
    }
    // Plays the engine's part by calling the position callback directly. The session takes the
    // position in during the call, so its labels can be read straight afterwards without settle().
    void report(const char* measure, qint64 tick = 0) {
        audio->callbacks.onPosition(true, VTMusicalPosition{QString::fromUtf8(measure), tick});
    }
    static std::optional<QString> id(const char* text) { return QString::fromUtf8(text); }
};

// ---- Play and stop ----

TEST_F(Transport, PlayStartsTheFullMixWithTheCoreMixerExactly) {
    // One mute and one solo are flipped first, so that a mixer sent without these flags would no
    // longer equal the stored one.
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::soloed);
    session->play(false);
    EXPECT_EQ(audio->plays, 1);
    EXPECT_EQ(sent().mixer, session->core().mixer) << "solos and mutes included";
    EXPECT_EQ(sent().timeline, session->timeline());
    EXPECT_EQ(sent().loop, session->core().transport.loop);
    // Nothing in this test sets a tempo, so 92 is the one that came with the loaded session.
    EXPECT_EQ(sent().tempo, 92);
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Drum grid & full mix"));
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(Transport, PlaySilencesTheOtherPlayers) {
    session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{testsupport::uuid(1), std::nullopt});
    // Read after the pending playback is set and just before play(), so that the difference of one
    // belongs to play() alone.
    const quint64 request = session->audioPlayRequest();
    session->play(true);
    EXPECT_EQ(session->audioPlayRequest(), request + 1);
    EXPECT_FALSE(session->pendingAudioPlayback());
    // The cast is unchecked: it holds only as long as the fixture gives the session an
    // UnavailableTuner.
    EXPECT_EQ(static_cast<UnavailableTuner*>(session->tuner())->status(), QStringLiteral("Microphone off"));
}

TEST_F(Transport, PlayWhilePlayingStartsNothingNew) {
    session->play(false);
    // Taken between the two calls, to tell a transport that ran all along from one that only the
    // second call started. The stop count of 0 shows that the second call did not stop and restart
    // it.
    const bool wasRunning = audio->running;
    session->play(false);
    EXPECT_TRUE(wasRunning);
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(audio->stops, 0);
    EXPECT_TRUE(session->core().transport.isRunning);
}

// Without the app's engine (a stand-in that plays nothing), what the transport shows of the
// audio comes from the running flag alone.
TEST_F(Transport, TheAudioStatusFollowsAnEngineStandIn) {
    EXPECT_EQ(session->audioEngine(), nullptr);
    EXPECT_FALSE(session->isTransportRunning());
    EXPECT_FALSE(session->isAudioSounding());
    EXPECT_EQ(session->audioStatusLabel(), QStringLiteral("Stopped"));
    session->play(false);
    EXPECT_TRUE(session->isTransportRunning());
    EXPECT_TRUE(session->isAudioSounding());
    EXPECT_EQ(session->audioStatusLabel(), QStringLiteral("Playing"));
    // QString compares a null and an empty string as equal, so either passes here.
    EXPECT_EQ(session->audioMessage(), QString()) << "a stand-in has nothing to say";
    session->stop();
    EXPECT_EQ(session->audioStatusLabel(), QStringLiteral("Stopped"));
}

TEST_F(Transport, TheDrumGridWaitsForTheSelectedKit) {
    // The grid may play when no kit is being prepared and the selected id equals the installed
    // one. Two empty ids count as equal, which is the built-in sound. Selected 1 with installed 2
    // is refused, and so is no selection with 2 still installed.
    const struct {
        const char* what;
        bool preparing;
        std::optional<QUuid> selected;
        std::optional<QUuid> installed;
        bool plays;
    } rows[] = {
        {"built-in sound", false, std::nullopt, std::nullopt, true},
        {"kit being prepared", true, std::nullopt, std::nullopt, false},
        {"selected kit not installed", false, testsupport::uuid(1), std::nullopt, false},
        {"another kit installed", false, testsupport::uuid(1), testsupport::uuid(2), false},
        {"installed kit no longer selected", false, std::nullopt, testsupport::uuid(2), false},
        {"selected kit installed", false, testsupport::uuid(1), testsupport::uuid(1), true},
    };
    for (const auto& row : rows) {
        // Every row starts from a stopped engine, a zero count and no message. Otherwise a row
        // could pass on what the row before it left behind.
        audio->running = false;
        audio->plays = 0;
        session->setErrorMessage(std::nullopt);
        session->setPreparingKit(row.preparing);
        session->setActiveDrumKitID(row.selected);
        audio->importedKit = row.installed;
        // Set again for each row, because a play that is allowed clears it. Only then does its
        // survival show that a play was refused.
        session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{testsupport::uuid(9), std::nullopt});
        session->play(true);
        EXPECT_EQ(audio->plays, row.plays ? 1 : 0) << row.what;
        // The optional type is spelled out because nullopt and a plain QString have no common type
        // for the conditional operator.
        EXPECT_EQ(session->errorMessage(), row.plays ? std::nullopt : std::optional<QString>(kitNotReady)) << row.what;
        // Refused, the other players keep playing.
        EXPECT_EQ(session->pendingAudioPlayback().has_value(), !row.plays) << row.what;
    }
}

TEST_F(Transport, AChosenBackingPlaysAloneEvenWithoutAReadyKit) {
    // This alone would make the drum grid refuse to play, as the table in the test above shows.
    // The click does not need the kit, so the same state must not hold it back.
    session->setPreparingKit(true);
    session->setPracticeBacking(Sound::click);
    session->play(false);
    EXPECT_EQ(audio->plays, 1);
    EXPECT_EQ(session->standaloneSound(), Sound::click);
    EXPECT_FALSE(session->errorMessage());
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Metronome only"));
}

TEST_F(Transport, PreferringTheDrumGridDropsTheBacking) {
    session->setPracticeBacking(Sound::basicRock);
    // Passing true asks for the drum grid and gives up the chosen backing; play(false) would have
    // played the backing instead.
    session->play(true);
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_EQ(sent().timeline, session->timeline());
    EXPECT_EQ(audio->plays, 1);
}

TEST_F(Transport, StopKeepsTheBackingSoTheNextPlayResumesIt) {
    session->setPracticeBacking(Sound::click);
    session->play(false);
    report("measure-2", 960);
    // Held notes and a sounding position are put in place first, so that stop() has something to
    // clear.
    session->editCore([](VTSessionCore& c) { c.keyboard.heldNotes = {60, 64}; });
    EXPECT_EQ(session->soundingMeasureLabel(), QStringLiteral("Measure 2"));

    session->stop();
    EXPECT_FALSE(audio->running);
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_EQ(session->practiceBacking(), Sound::click);
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty());
    EXPECT_FALSE(session->core().selection.soundingPosition);
    EXPECT_FALSE(session->core().transport.isRunning);
    EXPECT_EQ(session->soundingMeasureLabel(), QStringLiteral("Stopped"));
    // No sound is playing now, so this label can only come from the backing that is still chosen.
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Metronome only"));

    // Stopping again while stopped changes nothing more.
    const VTSessionCore stopped = session->core();
    session->stop();
    // Comparing the whole core catches a change in any of its fields, not just in those checked
    // above.
    EXPECT_EQ(session->core(), stopped);

    session->play(false);
    EXPECT_EQ(audio->plays, 2);
    EXPECT_EQ(session->standaloneSound(), Sound::click);
    EXPECT_TRUE(sentLayer("Click").enabled);
    EXPECT_FALSE(sentLayer("Drums").enabled);
}

TEST_F(Transport, NothingStartsBeforeTheLoadOrWithTheMicrophoneInUse) {
    // With the music loaded, the microphone is the only thing in the way here. The second half of
    // the test takes the other case, a session that was started but not loaded.
    session->editCore([](VTSessionCore& c) { c.microphoneActive = true; });
    session->setPracticeBacking(Sound::click);
    session->play(false);
    session->playStandalone(Sound::drone);
    session->playFullMix();
    EXPECT_EQ(audio->plays, 0);
    EXPECT_FALSE(session->errorMessage());
    EXPECT_FALSE(session->practiceBacking()) << "the full mix drops the backing before its checks";

    // The old session is destroyed before start() makes a new one, and the load is left out on
    // purpose.
    session.reset();
    start();
    session->play(true);
    session->playStandalone(Sound::click);
    EXPECT_EQ(audio->plays, 0);
    EXPECT_TRUE(audio->configurations.empty());
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(Transport, NothingStartsWhileTheSavedMusicNeedsRecovery) {
    // SetUp has already loaded a session, so it is dropped and the broken file put in place before
    // a second load reads it.
    session.reset();
    common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("{\"broken\":"));
    startAndLoad();
    // Without this state the refusals below would prove nothing about recovery, so the test ends
    // here if the load went another way.
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    session->play(true);
    session->playStandalone(Sound::click);
    session->playFullMix();
    EXPECT_EQ(audio->plays, 0);
    EXPECT_FALSE(session->errorMessage());
}

// ---- Tempo ----

TEST_F(Transport, TempoIsKeptWithinItsRangeAndNonFiniteValuesAreIgnored) {
    const double inf = std::numeric_limits<double>::infinity();
    // The rows build on each other. 29.5 is raised to 30 and 250 lowered to 240; then 120.4 is
    // stored, and the three non-finite values must leave exactly that. The last row asks for the
    // lower limit itself, and its 30 is the tempo looked for in the saved document.
    const struct {
        double asked;
        double stored;
    } rows[] = {{29.5, 30}, {250, 240}, {120.4, 120.4}, {inf, 120.4}, {-inf, 120.4}, {std::nan(""), 120.4}, {30, 30}};
    for (const auto& row : rows) {
        session->setTempo(row.asked);
        EXPECT_EQ(session->core().transport.tempoBPM, row.stored) << row.asked;
    }
    EXPECT_FALSE(session->errorMessage());
    // The document is read back only after the pending save has been written.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 30);
}

TEST_F(Transport, ATempoChangeEndsAScalePreviewFirst) {
    audio->scalePreview = true;
    session->setTempo(100);
    EXPECT_EQ(audio->previewStops, 1);
    session->setTempo(110);
    EXPECT_EQ(audio->previewStops, 1) << "no preview left to end";
    session->setTempo(std::nan(""));
    EXPECT_EQ(audio->previewStops, 1);
}

TEST_F(Transport, ATempoChangeWhileRunningIsHeardInTheRunningTransport) {
    session->play(true);
    // Counted after play(), so only the tempo changes add to it. The two changes are gathered
    // until settle() and give one configuration with the last value, 150; the play count of 1
    // shows that the transport was not restarted.
    const size_t configured = audio->configurations.size();
    session->setTempo(140);
    session->setTempo(150);
    settle();
    ASSERT_EQ(audio->configurations.size(), configured + 1) << "one reconfiguration for the turn";
    EXPECT_EQ(sent().tempo, 150);
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(audio->plays, 1);
}

// ---- Loop ----

TEST_F(Transport, LoopIsSetMovedAndCleared) {
    // Each row starts from the loop the previous one left, so their order matters. A reversed pair
    // or an unknown measure keeps the old loop, while a missing end clears it, even when the other
    // end is unknown, as with nothing and measure-9. The labels are read as UTF-8, so the compiler
    // must encode the escapes in these narrow literals that way.
    const struct {
        const char* what;
        std::optional<QString> first;
        std::optional<QString> last;
        std::optional<VTMeasureLoop> loop;
        const char* label;
    } rows[] = {
        {"one measure", id("measure-2"), id("measure-2"), VTMeasureLoop{"measure-2", "measure-2"},
         "Loop \u00B7 measures 2\u20132"},
        {"reversed: ignored", id("measure-3"), id("measure-1"), VTMeasureLoop{"measure-2", "measure-2"},
         "Loop \u00B7 measures 2\u20132"},
        {"moved", id("measure-2"), id("measure-3"), VTMeasureLoop{"measure-2", "measure-3"},
         "Loop \u00B7 measures 2\u20133"},
        {"unknown measure: ignored", id("measure-1"), id("measure-9"), VTMeasureLoop{"measure-2", "measure-3"},
         "Loop \u00B7 measures 2\u20133"},
        {"first missing: cleared", std::nullopt, id("measure-9"), std::nullopt, "All measures \u00B7 once"},
        {"set again", id("measure-1"), id("measure-3"), VTMeasureLoop{"measure-1", "measure-3"},
         "Loop \u00B7 measures 1\u20133"},
        {"last missing: cleared", id("measure-1"), std::nullopt, std::nullopt, "All measures \u00B7 once"},
    };
    for (const auto& row : rows) {
        session->setLoop(row.first, row.last);
        // The configuration follows the stored loop only after the turn, so sent() would otherwise
        // still show the previous row's loop.
        settle();
        EXPECT_EQ(session->core().transport.loop, row.loop) << row.what;
        EXPECT_EQ(session->loopLabel(), QString::fromUtf8(row.label)) << row.what;
        EXPECT_EQ(sent().loop, row.loop) << row.what;
    }
    EXPECT_FALSE(session->errorMessage()) << "loops the timeline cannot take are ignored silently";
}

TEST_F(Transport, ALoopOverARemovedMeasurePlaysEverythingOnce) {
    VTMusicalTimeline shorter = session->timeline();
    shorter.measures.pop_back();
    // The events of the removed measure go with it, so that none points to a measure the timeline
    // no longer has.
    std::erase_if(shorter.events, [](const VTTimelineEvent& e) { return e.position.measureID == "measure-3"; });
    session->setTimeline(shorter);
    // The stored loop keeps naming the removed measure; only the label falls back. Code that reads
    // the loop cannot assume that both its ends exist in the timeline.
    EXPECT_EQ(session->core().transport.loop, (VTMeasureLoop{"measure-1", "measure-3"}));
    EXPECT_EQ(session->loopLabel(), QStringLiteral("All measures \u00B7 once"));
}

TEST_F(Transport, TheSelectedMeasureIsFoundInTheTimeline) {
    session->editCore([](VTSessionCore& c) { c.selection.selectedMeasureID = QStringLiteral("measure-3"); });
    EXPECT_EQ(session->selectedMeasureNumber(), 3);
    ASSERT_TRUE(session->selectedMeasure());
    EXPECT_EQ(session->selectedMeasure()->id, QStringLiteral("measure-3"));
    ASSERT_TRUE(session->wholeMeasure());
    EXPECT_EQ(session->wholeMeasure()->measureID, QStringLiteral("measure-3"));
    EXPECT_EQ(session->wholeMeasure()->durationTicks, 3840);

    VTSessionCore core = session->core();
    core.selection.selectedMeasureID = QStringLiteral("gone");
    session->setCore(core);
    // For an unknown id the number falls back to 1 while the other two results are empty. A 1
    // therefore does not prove that the first measure is selected.
    EXPECT_EQ(session->selectedMeasureNumber(), 1);
    EXPECT_FALSE(session->selectedMeasure());
    EXPECT_FALSE(session->wholeMeasure());
}

// ---- The mixer and composition each source sends ----

TEST_F(Transport, AStandaloneSoundRewritesEveryLayer) {
    // Every layer soloed and the drone pulled to nothing, so the rewrite shows.
    VTSessionCore core = session->core();
    for (auto& layer : core.mixer.layers)
        layer.soloed = true;
    // The indexes rely on the order of the layers in the fixture. The expected results differ: the
    // click stays at 0.4, the drone goes from 0 to 0.7 only in the two rows that switch it on, and
    // the progression stays at 0.05 even when it plays alone.
    core.mixer.layers[1].level = 0.4; // click
    core.mixer.layers[2].level = 0;   // drone
    core.mixer.layers[3].level = 0.05; // progression: quiet is not silent
    session->setCore(core);

    const struct {
        Sound sound;
        std::set<QString> on;
    } rows[] = {
        {Sound::click, {"Click"}},
        {Sound::drone, {"Drone"}},
        {Sound::both, {"Click", "Drone"}},
        {Sound::keys, {"Progression"}},
    };
    for (const auto& row : rows) {
        session->playStandalone(row.sound);
        const VTMixer& mixer = sent().mixer;
        // The loop below uses one index for both lists, so their sizes must agree before it
        // starts.
        ASSERT_EQ(mixer.layers.size(), core.mixer.layers.size());
        for (size_t i = 0; i < mixer.layers.size(); ++i) {
            const VTAudioLayer& layer = mixer.layers[i];
            const VTAudioLayer& stored = core.mixer.layers[i];
            const bool on = row.on.contains(layer.id);
            EXPECT_EQ(layer.id, stored.id);
            EXPECT_EQ(layer.tone, stored.tone);
            EXPECT_EQ(layer.enabled, on) << layer.id.toStdString();
            EXPECT_EQ(layer.muted, !on) << layer.id.toStdString();
            EXPECT_FALSE(layer.soloed) << layer.id.toStdString();
            // A silent layer that is switched on plays at 0.7; others keep their level.
            EXPECT_EQ(layer.level, on && stored.level == 0 ? 0.7 : stored.level) << layer.id.toStdString();
        }
    }
    EXPECT_EQ(session->core().mixer, core.mixer) << "the stored mixer is untouched";
}

TEST_F(Transport, TheClickAsBackingAndTheSteadyBeatPlayAtTheBackingVolume) {
    session->setPracticeBackingVolume(0.3);
    session->setPracticeBacking(Sound::click);
    session->play(false);
    for (const auto& layer : sent().mixer.layers)
        EXPECT_EQ(layer.level, 0.3) << layer.id.toStdString();
    EXPECT_TRUE(sentLayer("Click").enabled);

    // The volume is heard at once.
    session->setPracticeBackingVolume(0.5);
    // There is no settle() in between: the setter itself must hand over the new configuration.
    EXPECT_EQ(sentLayer("Click").level, 0.5);

    // The Steady Beat at volume 0: the drums are on, and silent.
    session->stop();
    session->setPracticeBackingVolume(0);
    session->setPracticeBacking(Sound::basicRock);
    session->play(false);
    EXPECT_TRUE(sentLayer("Drums").enabled);
    EXPECT_FALSE(sentLayer("Drums").muted);
    // The rise from 0 to 0.7 that a silent layer gets as a standalone sound does not apply to a
    // backing, whose volume of 0 is kept.
    EXPECT_EQ(sentLayer("Drums").level, 0);
    EXPECT_FALSE(sentLayer("Click").enabled);
}

TEST_F(Transport, TheSteadyBeatPlaysItsOwnBarLoopedAtTheSessionTempo) {
    session->setTempo(104);
    session->setPracticeBacking(Sound::basicRock);
    session->play(false);
    const PlaybackConfiguration& c = sent();
    // The next check reads the first measure, so the test must end here if there is none.
    ASSERT_EQ(c.timeline.measures.size(), 1u);
    EXPECT_EQ(c.timeline.measures[0].id, QStringLiteral("practice-rock"));
    EXPECT_EQ(c.loop, (VTMeasureLoop{"practice-rock", "practice-rock"}));
    EXPECT_EQ(c.tempo, 104);
    ASSERT_TRUE(c.groove);
    EXPECT_EQ(c.groove->title, QStringLiteral("Steady Beat"));
    EXPECT_EQ(c.groove->tempo, 104);
    EXPECT_EQ(c.groove->swingPercent, 50);
    EXPECT_EQ(c.groove->meter, (VTMeter{4, 4, {1, 1, 1, 1}}));
    // One bar of the straight style at detail 22, variation 0.
    EXPECT_EQ(c.groove->measures,
              std::vector{groovestyles::measure(ZaveGrooveStyle::straight, QStringLiteral("practice-rock"),
                                                VTMeter{4, 4, {1, 1, 1, 1}}, 22, 0)});
    // The beat is built from the style alone: it names no asset and adds no events, so the
    // generated bar is all that is heard.
    EXPECT_FALSE(c.groove->originalAssetID);
    EXPECT_TRUE(c.groove->extraEvents.empty());
    EXPECT_FALSE(c.timeline.events.empty()) << "the generated bar has hits";
    EXPECT_EQ(c.timeline, c.groove->timeline());
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Steady Beat"));
}

TEST_F(Transport, TheDroneFollowsTheProgressionOnlyWhileTheFullMixPlaysIt) {
    // The gate is switched on too, so that the sources which must play without it have something
    // to turn off.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.droneFollowsProgression = true;
        c.gate.enabled = true;
    });
    settle();
    // Switching the progression on while stopped changes nothing.
    session->enableLayer(QStringLiteral("Strum"));
    settle();
    EXPECT_FALSE(session->droneProgressionActive());
    EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, false);

    session->play(true);
    EXPECT_TRUE(session->droneProgressionActive());
    EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, true);
    EXPECT_TRUE(sent().composition.gate.enabled);

    // A manual choice holds until progression playback starts or stops.
    session->setDroneSourceOverride(false);
    // Hands the configuration over now, so the override can be checked without waiting for the
    // turn to end.
    session->syncAudioConfiguration();
    EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, false);

    // The first of these sounds replaces the running full mix and so ends progression playback,
    // which also drops the manual choice made above. Only the keys sound may switch the
    // progression keys on.
    for (Sound sound : {Sound::drone, Sound::both, Sound::keys, Sound::click}) {
        session->playStandalone(sound);
        EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, false);
        EXPECT_FALSE(sent().composition.gate.enabled);
        EXPECT_EQ(sent().composition.harmony.progressionKeysEnabled, sound == Sound::keys);
    }
    EXPECT_FALSE(session->droneSourceOverride()) << "the standalone sound ended progression playback";
    EXPECT_TRUE(session->composition().gate.enabled) << "the stored composition is untouched";
    EXPECT_EQ(session->composition().harmony.droneFollowsProgression, true);
}

TEST_F(Transport, AnEnabledProgressionOrStrumLayerLeadsTheDroneEvenWhenMuted) {
    // Through the mixer's own switches, as a screen would set them.
    auto set = [this](const char* id, bool enabled, bool muted) {
        for (const auto& layer : session->core().mixer.layers)
            if (layer.id == QLatin1String(id)) {
                // A toggle flips whatever is there, so it is called only when the state differs
                // from the wanted one.
                if (layer.enabled != enabled)
                    session->toggleLayer(layer.id, &VTAudioLayer::enabled);
                if (layer.muted != muted)
                    session->toggleLayer(layer.id, &VTAudioLayer::muted);
                // The toggles edit the session whose layers are being walked, so the loop ends
                // here and does not step on.
                break;
            }
        settle();
    };
    // Muting only silences the layer; the drone still follows the chords it would play.
    const struct {
        const char* on;
        const char* off;
    } cases[] = {{"Progression", "Strum"}, {"Strum", "Progression"}};
    for (const auto& row : cases) {
        // The other layer is then switched off, so that only the one under test can lead the drone
        // when play starts.
        session->stop();
        set(row.off, false, false);
        set(row.on, true, true);
        session->play(true);
        EXPECT_TRUE(session->droneProgressionActive()) << row.on;
        EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, true) << row.on;

        // Disabled, it leads nothing.
        set(row.on, false, false);
        EXPECT_FALSE(session->droneProgressionActive()) << row.on;
        EXPECT_EQ(sent().composition.harmony.droneFollowsProgression, false) << row.on;
    }
}

TEST_F(Transport, OnlyAStepOnTrialThatStillAppliesIsHeard) {
    session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("progression"); });
    settle();
    const ZaveHarmony harmony = session->composition().harmony;
    // The preview carries the key, palette and steps it was made for, along with the replacement
    // for the first step. It is heard only while these still match the composition.
    ZaveProgressionPreview preview{harmony.keyPc, harmony.palette, harmony.progressionSteps,
                                   harmony.progressionSteps.at(0)};
    // Adding 3 modulo 7 stays within 0 to 6 and always gives another degree, for example 5 becomes
    // 1, so the tried step cannot equal the stored one.
    preview.replacement.degree = (preview.replacement.degree + 3) % 7;
    session->setProgressionPreview(preview);
    session->play(true);
    EXPECT_EQ(sent().composition.harmony.progressionSteps.at(0), preview.replacement);

    // Moves the preview's key away from the composition's, wrapping at 12, so 11 becomes 1. The
    // preview is still set but no longer applies, and the stored steps must be sent.
    preview.key = (harmony.keyPc + 2) % 12;
    session->setProgressionPreview(preview);
    session->syncAudioConfiguration();
    EXPECT_EQ(sent().composition.harmony.progressionSteps, harmony.progressionSteps);
}

// ---- Practice backing and standalone sounds ----

TEST_F(Transport, AStandaloneSoundTakesOverTheRunningTransport) {
    session->setPracticeBacking(Sound::click);
    session->play(false);
    session->setPendingAudioPlayback(ZaveSession::PendingAudioPlayback{testsupport::uuid(1), std::nullopt});
    // Counted before the two sounds below: each must hand over exactly one configuration, and
    // neither may add a play or a stop.
    const size_t configured = audio->configurations.size();

    // The same sound as the backing keeps it chosen; another sound replaces the choice.
    session->playStandalone(Sound::click);
    EXPECT_EQ(session->practiceBacking(), Sound::click);
    session->playStandalone(Sound::drone);
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_EQ(session->standaloneSound(), Sound::drone);
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Drone only"));
    EXPECT_FALSE(session->pendingAudioPlayback());
    EXPECT_EQ(audio->configurations.size(), configured + 2);
    EXPECT_EQ(audio->plays, 1) << "no restart";
    EXPECT_EQ(audio->stops, 0);
    EXPECT_TRUE(sentLayer("Drone").enabled);
}

TEST_F(Transport, AStandaloneSoundWaitsForTheRecorder) {
    // These five states mean the recorder is busy, and each must refuse the sound. The three in
    // the second loop leave it free.
    for (auto state : {SessionRecorder::State::requestingPermission, SessionRecorder::State::preparing,
                       SessionRecorder::State::recording, SessionRecorder::State::stopping,
                       SessionRecorder::State::saving}) {
        recorder->current = state;
        session->playStandalone(Sound::drone);
        EXPECT_EQ(audio->plays, 0);
        EXPECT_FALSE(session->standaloneSound());
    }
    for (auto state : {SessionRecorder::State::idle, SessionRecorder::State::saved, SessionRecorder::State::failed}) {
        recorder->current = state;
        // Stops what the previous pass started, so that each state has to start the sound itself.
        session->stop();
        session->playStandalone(Sound::drone);
        EXPECT_TRUE(audio->running);
        EXPECT_EQ(session->standaloneSound(), Sound::drone);
    }
}

TEST_F(Transport, ChoosingTheFullMixWhileStoppedOnlyChangesTheChoice) {
    session->setPracticeBacking(Sound::basicRock);
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Steady Beat"));
    session->chooseFullMix();
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Drum grid & full mix"));
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_EQ(audio->plays, 0);
    // The engine is given the full mix although nothing plays.
    EXPECT_EQ(sent().mixer, session->core().mixer);
}

TEST_F(Transport, ChoosingTheFullMixWhileABackingPlaysKeepsTheMusicGoing) {
    session->setPracticeBacking(Sound::click);
    session->play(false);
    session->chooseFullMix();
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_EQ(sent().mixer, session->core().mixer);
    EXPECT_EQ(audio->plays, 1) << "the full mix replaced the backing inside the running transport";

    // While stopped, the full mix is started.
    session->stop();
    session->playFullMix();
    EXPECT_EQ(audio->plays, 2);
    EXPECT_TRUE(audio->running);
}

TEST_F(Transport, TheFullMixWaitsForTheKitWhileTheStandaloneSoundPlaysOn) {
    session->setPracticeBacking(Sound::click);
    session->play(false);
    // The kit becomes unready only after the click has started, so the refusal meets a transport
    // that is already running.
    session->setPreparingKit(true);
    session->playFullMix();
    EXPECT_FALSE(session->practiceBacking());
    // The backing is dropped although the full mix was refused, but the sound being heard stays.
    // The label below then comes from that sound, not from a chosen backing.
    EXPECT_EQ(session->standaloneSound(), Sound::click);
    EXPECT_EQ(session->errorMessage(), kitNotReadyForMix);
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Metronome only"));
}

TEST_F(Transport, EachSourceHasItsLabel) {
    const struct {
        std::optional<Sound> sound;
        const char* label;
    } rows[] = {
        {std::nullopt, "Drum grid & full mix"}, {Sound::click, "Metronome only"}, {Sound::drone, "Drone only"},
        {Sound::both, "Click and drone"},       {Sound::keys, "Keys only"},       {Sound::basicRock, "Steady Beat"},
    };
    for (const auto& row : rows) {
        // A backing left from the previous row would take precedence and hide the sound under
        // test.
        session->setPracticeBacking(std::nullopt);
        session->setStandaloneSound(row.sound);
        EXPECT_EQ(session->playbackSourceLabel(), QString::fromUtf8(row.label));
        // A chosen backing names what Play will sound, whatever plays now.
        session->setStandaloneSound(Sound::keys);
        session->setPracticeBacking(row.sound);
        // The backing comes first, then the sound that plays, then the full mix. In the first row
        // no backing is set, so the keys sound gives the label; with the click as backing it is
        // "Metronome only" although the keys are set as playing.
        EXPECT_EQ(session->playbackSourceLabel(), QString::fromUtf8(row.sound ? row.label : "Keys only"));
    }
}

} // namespace
