/*
 * Checks how a workspace is validated, restored into a session, combined with a saved setup and
 * written as JSON. Two recalls are covered: recallingRhythm() takes the saved groove and refits
 * the current non-drum events, selection and loop to its measures, while recallingProgression()
 * takes part of the saved harmony. Both return a new workspace. Restoring fills in flags that
 * older setups lack and then moves mixer settings to match. Workspaces are built by the helpers
 * below, changed in one or two places, and the result or the error text is compared.
 */
#include "DocumentFixture.h"
#include "Common/Json.h"

using namespace documenttest;

namespace {

const QString kCannotFit = QStringLiteral("This rhythm cannot fit the current non-drum events. Load the full setup instead.");
const QString kNoProgression = QStringLiteral("This older setup has no saved progression.");

// Returns a reference into the workspace so that tests can edit the layer in place. It stops being
// valid if the list of layers is resized. A missing layer throws, which fails the test instead of
// comparing against a made-up default.
VTAudioLayer& layer(ZaveWorkspace& w, VTLayerKind kind) {
    for (auto& l : w.mixer.layers)
        if (l.kind == kind)
            return l;
    throw std::logic_error("no layer");
}

const VTAudioLayer& layer(const VTSessionCore& core, VTLayerKind kind) {
    for (const auto& l : core.mixer.layers)
        if (l.kind == kind)
            return l;
    throw std::logic_error("no layer");
}

// The content reference is derived from the id, so "strum-1" refers to "content.strum-1". This
// lets a test see that an event kept its content after its id was changed.
VTTimelineEvent event(const QString& id, VTTimelineConsumer consumer, const QString& measure, qint64 tick) {
    return {id, consumer, {measure, tick}, 240, QStringLiteral("content.") + id};
}

// A saved setup whose groove has `bars` measures of 3/4 ("s1", "s2", …), a kick on each
// downbeat, a click event of its own and tempo 120.
ZaveWorkspace savedThreeFour(int bars) {
    VTMusicalTimeline t;
    // Three pulses to a measure, each split in four. At 960 ticks a pulse the measure is 2880
    // ticks long, which the refusal tests rely on.
    const VTMeter threeFour{3, 4, {1, 1, 1}};
    for (int i = 1; i <= bars; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        t.measures.push_back({id, threeFour, {4, 4, 4}});
        t.events.push_back({id + QStringLiteral("-kick"), VTTimelineConsumer::drums, {id, 0}, 0,
                            QStringLiteral("native-editor.drums.kick.hit")});
    }
    ZaveWorkspace w = storetest::fixtureWorkspace();
    w.groove = ZaveGroove::preserving(t, 120);
    // The click is added to the groove and the timeline is then generated again from it. Adding it
    // to the timeline alone would make validation report that the two disagree.
    w.groove->extraEvents.push_back(event(QStringLiteral("saved-click"), VTTimelineConsumer::click, QStringLiteral("s1"), 0));
    w.timeline = w.groove->timeline();
    w.tempoBPM = 120;
    // The selection and the loop inherited from the fixture name "measure-1" and "measure-3",
    // which do not exist here. Both have to be changed for the workspace to be valid.
    w.selectedMeasureID = QStringLiteral("s1");
    w.loop.reset();
    ZaveComposition c;
    c.harmony.keyPc = 7;
    // These harmony values are chosen to be recognised after a recall. The selected step and the
    // strum title are here to show that they are not carried over.
    c.harmony.palette = ZaveHarmonyPalette::minor;
    c.harmony.chordLevel = ZaveChordLevel::seventh;
    c.harmony.openFamily = ZaveOpenFamily::lush;
    c.harmony.progressionSteps.resize(2);
    c.harmony.selectedStep = 1;
    c.harmony.view = QStringLiteral("progression");
    c.strum.title = QStringLiteral("Saved strum");
    w.composition = c;
    return w;
}

// The fixture workspace with a strum event in its second measure.
ZaveWorkspace currentWithStrum(qint64 tick = 960) {
    ZaveWorkspace w = storetest::fixtureWorkspace();
    // Editing the timeline directly is fine here because the fixture has no groove that it would
    // have to agree with.
    w.timeline.events.push_back(event(QStringLiteral("strum-1"), VTTimelineConsumer::strum, QStringLiteral("measure-2"), tick));
    return w;
}

// Compositions made fresh draw new ids for their strum pattern and progression steps.
ZaveComposition withoutIds(ZaveComposition c) {
    // Works on a copy, so the caller's composition keeps its ids. Clearing them on both sides lets
    // the rest be compared with ==.
    c.strum.id = QUuid();
    for (auto& step : c.harmony.progressionSteps)
        step.id = QUuid();
    return c;
}

} // namespace

TEST(Workspace, ValidationOrder) {
    struct Case {
        const char* name;
        std::function<void(ZaveWorkspace&)> change;
        const char* expected;
    };
    // The "before" cases carry two faults and expect the message of the one checked first.
    // Together they fix the order: timeline, composition, groove, selection, mixer, loop,
    // settings. The swing case shows that an error raised while the groove makes its timeline is
    // reported as it is, not as a disagreement.
    const std::vector<Case> cases = {
        {"valid", [](ZaveWorkspace&) {}, "ok"},
        {"groove edited apart from the timeline",
         [](ZaveWorkspace& w) { w.groove->measures[0].data[QStringLiteral("snare")][0][0] = ZaveArticulation::normal; },
         "Groove and timeline disagree"},
        {"timeline edited apart from the groove", [](ZaveWorkspace& w) { w.timeline.events.pop_back(); },
         "Groove and timeline disagree"},
        {"groove that cannot make a timeline", [](ZaveWorkspace& w) { w.groove->swingPercent = 80; },
         "Unsupported groove range"},
        {"timeline before composition",
         [](ZaveWorkspace& w) {
             // One entry is too few for the measure's pulses. The strum fault on the next line
             // would give the composition message if that check ran first.
             w.timeline.measures[0].subdivisionsPerPulse = {4};
             w.composition->strum.current = QStringLiteral("C");
         },
         "Missing pulse subdivisions"},
        {"composition before groove",
         [](ZaveWorkspace& w) {
             w.composition->strum.current = QStringLiteral("C");
             w.timeline.events.pop_back();
         },
         "Invalid zto-strum-pattern-v1 fields"},
        {"groove before selection",
         [](ZaveWorkspace& w) {
             w.timeline.events.pop_back();
             w.selectedMeasureID = QStringLiteral("gone");
         },
         "Groove and timeline disagree"},
        {"selection before mixer",
         [](ZaveWorkspace& w) {
             // For a measure that cannot be found the message is simply its id, hence the expected
             // text "gone".
             w.selectedMeasureID = QStringLiteral("gone");
             w.mixer.layers[1].id = w.mixer.layers[0].id;
         },
         "gone"},
        {"mixer before loop",
         [](ZaveWorkspace& w) {
             w.mixer.layers[1].id = w.mixer.layers[0].id;
             w.loop->lastMeasureID = QStringLiteral("gone");
         },
         "Duplicate channel identity"},
        {"loop before settings",
         [](ZaveWorkspace& w) {
             w.loop->lastMeasureID = QStringLiteral("gone");
             w.tempoBPM = 300;
         },
         "gone"},
        {"infinite tempo", [](ZaveWorkspace& w) { w.tempoBPM = std::numeric_limits<double>::infinity(); },
         "Invalid musical settings"},
    };
    for (const auto& c : cases) {
        // A new workspace for each case, so that one change does not leak into the next.
        ZaveWorkspace w = grooveWorkspace();
        c.change(w);
        EXPECT_EQ(outcome([&] { w.validate(); }), c.expected) << c.name;
    }
}

TEST(Workspace, RestoredCompositionFillsMissingFlags) {
    struct Case {
        const char* name;
        bool progressionEnabled;
        std::optional<ZaveProgressionSound> sound; // none: no stored composition
        std::optional<bool> drone, keys;            // stored flags
        bool expectedDrone, expectedKeys;
    };
    using S = ZaveProgressionSound;
    // With the progression layer off, a missing flag becomes false, while a stored one is kept.
    // With it on, missing flags follow the stored sound: drone gives drone without keys, pluck
    // gives keys without drone, both gives both and off gives neither. Without a composition the
    // result is that of the drone sound. The keys flag also looks at the drone flag: sound drone
    // with a stored false drone flag turns the keys on.
    const std::vector<Case> cases = {
        {"no composition, progression off", false, {}, {}, {}, false, false},
        {"no composition, progression on", true, {}, {}, {}, true, false},
        {"no flags, drone", true, S::drone, {}, {}, true, false},
        {"no flags, pluck", true, S::pluck, {}, {}, false, true},
        {"no flags, both", true, S::both, {}, {}, true, true},
        {"no flags, off", true, S::off, {}, {}, false, false},
        {"no flags, layer disabled", false, S::both, {}, {}, false, false},
        {"drone flag kept, keys follow from it", true, S::drone, false, {}, false, true},
        {"drone flag present without a layer", false, S::drone, true, {}, true, false},
        {"keys flag kept", true, S::pluck, {}, false, false, false},
        {"both present never change", false, S::both, true, true, true, true},
    };
    for (const auto& c : cases) {
        ZaveWorkspace w = storetest::fixtureWorkspace();
        layer(w, VTLayerKind::progression).enabled = c.progressionEnabled;
        if (c.sound) {
            ZaveComposition composition;
            composition.harmony.progressionSound = *c.sound;
            // A default composition already has both flags set, so they are assigned even when the
            // case leaves them empty. Skipping that would make a missing flag look like a stored
            // one.
            composition.harmony.droneFollowsProgression = c.drone;
            composition.harmony.progressionKeysEnabled = c.keys;
            w.composition = composition;
        }
        const ZaveComposition restored = w.restoredComposition();
        EXPECT_EQ(restored.harmony.droneFollowsProgression, std::optional<bool>(c.expectedDrone)) << c.name;
        EXPECT_EQ(restored.harmony.progressionKeysEnabled, std::optional<bool>(c.expectedKeys)) << c.name;
        if (c.sound) {
            // Built from the stored composition with just the two flags replaced, so a change to
            // another field would break the equality.
            ZaveComposition expected = *w.composition;
            expected.harmony.droneFollowsProgression = c.expectedDrone;
            expected.harmony.progressionKeysEnabled = c.expectedKeys;
            EXPECT_EQ(restored, expected) << c.name << ": nothing else changes";
        }
    }

    // The default composition of a workspace saved without one.
    const ZaveComposition fresh = storetest::fixtureWorkspace().restoredComposition();
    EXPECT_EQ(fresh.strum.title, "Strum pattern");
    // Sixteen slots with hits at 0, 4, 6, 10, 12 and 14.
    EXPECT_EQ(fresh.strum.A, (std::vector<int>{1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(fresh.strum.chain, (std::vector<QString>{"A", "B"}));
    EXPECT_FALSE(fresh.strum.originalAssetID);
    EXPECT_FALSE(fresh.gate.enabled);
    EXPECT_EQ(fresh.gate.attack, 18);
    EXPECT_EQ(fresh.harmony.keyPc, 0);
    EXPECT_EQ(fresh.harmony.progressionSteps.size(), 4u);
    // These fields stay unset in place of receiving a default, so a setup that never stored them
    // can still be told from one that did.
    EXPECT_FALSE(fresh.builtInDrumKit || fresh.grooveStyle || fresh.grooveDetail || fresh.grooveVariation
                 || fresh.harmonyFeelMilliseconds || fresh.progressionPluckIsStrummed || fresh.keyboardTone
                 || fresh.usesGuitarRecordings);
    EXPECT_EQ(outcome([&] { fresh.validate(); }), "ok");
}

TEST(Workspace, RestoredCoreCarriesTheProgressionLayerOver) {
    // The progression and keyboard layers get different values in every setting except enabled
    // flags that may coincide, so the tuples below show which layer a result came from.
    auto mixed = [](bool progressionEnabled) {
        ZaveWorkspace w = storetest::fixtureWorkspace();
        VTAudioLayer& p = layer(w, VTLayerKind::progression);
        p.enabled = progressionEnabled;
        p.muted = true;
        p.level = 0.3;
        p.tone = 0.2;
        VTAudioLayer& k = layer(w, VTLayerKind::keyboard);
        k.enabled = false;
        k.soloed = true;
        k.level = 0.9;
        k.tone = 0.8;
        return w;
    };
    // Compares the five settings that can move between layers and leaves out the layer's identity,
    // which does not move.
    auto settings = [](const VTAudioLayer& l) { return std::make_tuple(l.enabled, l.muted, l.soloed, l.level, l.tone); };
    using Settings = std::tuple<bool, bool, bool, double, double>;
    const Settings untouchedDrone{false, false, false, 0.7, 0.5};
    const Settings progression{true, true, false, 0.3, 0.2};
    const Settings keyboard{false, false, true, 0.9, 0.8};

    {   // Saved before compositions: the drone takes over the progression's sound, and the
        // progression layer (keys off) takes the keyboard's settings.
        const VTSessionCore core = mixed(true).restoredCore();
        // The drone must receive the progression's settings before that layer is overwritten with
        // the keyboard's. In the other order the drone would end up with level 0.9 in place of
        // 0.3.
        EXPECT_EQ(settings(layer(core, VTLayerKind::drone)), progression);
        EXPECT_EQ(settings(layer(core, VTLayerKind::progression)), keyboard);
        EXPECT_EQ(settings(layer(core, VTLayerKind::keyboard)), keyboard);
    }
    {   // Progression layer off: no drone carry-over; keys are off so the keyboard's settings still apply.
        const VTSessionCore core = mixed(false).restoredCore();
        EXPECT_EQ(settings(layer(core, VTLayerKind::drone)), untouchedDrone);
        EXPECT_EQ(settings(layer(core, VTLayerKind::progression)), keyboard);
    }
    {   // Pluck without flags: no drone carry-over; keys restore as on, so the layer keeps its own settings.
        ZaveWorkspace w = mixed(true);
        ZaveComposition c;
        c.harmony.progressionSound = ZaveProgressionSound::pluck;
        // Both flags are cleared to imitate an older composition. The pluck sound then restores to
        // no drone and keys on, so neither copy takes place.
        c.harmony.droneFollowsProgression.reset();
        c.harmony.progressionKeysEnabled.reset();
        w.composition = c;
        const VTSessionCore core = w.restoredCore();
        EXPECT_EQ(settings(layer(core, VTLayerKind::drone)), untouchedDrone);
        EXPECT_EQ(settings(layer(core, VTLayerKind::progression)), progression);
    }
    {   // Both flags stored: the mixer is restored as saved.
        ZaveWorkspace w = mixed(true);
        // A default composition has both flags set. Copying happens for flags that were missing,
        // so nothing moves here.
        w.composition = ZaveComposition{};
        const VTSessionCore core = w.restoredCore();
        EXPECT_EQ(core.mixer, w.mixer);
    }
    {   // A mixer without a drone or keyboard layer changes nothing but what it can.
        ZaveWorkspace w = mixed(true);
        // With no drone layer to receive settings and no keyboard layer to give them, both copies
        // are skipped and the progression layer keeps its own.
        std::erase_if(w.mixer.layers, [](const VTAudioLayer& l) {
            return l.kind == VTLayerKind::drone || l.kind == VTLayerKind::keyboard;
        });
        EXPECT_EQ(w.restoredCore().mixer, w.mixer);
    }
    ZaveWorkspace broken = mixed(true);
    // Restoring validates first, so a tempo out of range throws and no session is made.
    broken.tempoBPM = 400;
    EXPECT_EQ(outcome([&] { (void)broken.restoredCore(); }), "Invalid musical settings");
}

TEST(Workspace, RecallingRhythmKeepsTheCurrentNonDrumEvents) {
    ZaveWorkspace current = currentWithStrum();
    // Selection and loop are set away from the first measure to show that measures are matched by
    // position: the third measure, "measure-3", becomes "s3", and the loop over the second and
    // third becomes "s2" to "s3".
    current.selectedMeasureID = QStringLiteral("measure-3");
    current.loop = VTMeasureLoop{QStringLiteral("measure-2"), QStringLiteral("measure-3")};
    const ZaveWorkspace saved = savedThreeFour(3);

    const ZaveWorkspace result = current.recallingRhythm(saved);
    // The saved setup has tempo 120. A recalled rhythm plays at the current tempo, and the
    // groove's own copy of the tempo has to be changed with it.
    EXPECT_EQ(result.tempoBPM, 92);
    ASSERT_TRUE(result.groove);
    EXPECT_EQ(result.groove->tempo, 92);
    EXPECT_EQ(result.groove->meter, saved.groove->meter);
    EXPECT_EQ(result.timeline, result.groove->timeline());
    // The saved click is dropped; the current strum moves into the recalled second measure.
    ASSERT_EQ(result.groove->extraEvents.size(), 1u);
    const VTTimelineEvent& moved = result.groove->extraEvents[0];
    // The moved event gets a prefixed id, while its tick, length and content stay as they were.
    EXPECT_EQ(moved.id, "recall.current.strum-1");
    EXPECT_EQ(moved.consumer, VTTimelineConsumer::strum);
    EXPECT_EQ(moved.position, (VTMusicalPosition{"s2", 960}));
    EXPECT_EQ(moved.durationTicks, 240);
    EXPECT_EQ(moved.contentReference, "content.strum-1");
    EXPECT_EQ(result.selectedMeasureID, "s3");
    EXPECT_EQ(result.loop, (VTMeasureLoop{"s2", "s3"}));
    ASSERT_TRUE(result.composition);
    // The current workspace has no composition, so the result holds the restored default. That
    // default is made anew on each call with new ids, which is why they are cleared on both sides.
    EXPECT_EQ(withoutIds(*result.composition), withoutIds(current.restoredComposition()));
    EXPECT_EQ(result.mixer, current.mixer);
    EXPECT_EQ(result.destination, current.destination);
    EXPECT_EQ(result.drumKitID, current.drumKitID);
    EXPECT_EQ(outcome([&] { result.validate(); }), "ok");
}

TEST(Workspace, RecallingRhythmSelectionAndLoop) {
    struct Case {
        const char* name;
        int bars;
        const char* selected;
        std::optional<VTMeasureLoop> loop;
        const char* expectedSelected;
        std::optional<VTMeasureLoop> expectedLoop;
    };
    // A selection past the end falls back to the last recalled measure: the third of two becomes
    // "s2", the third of one becomes "s1". A loop is not shortened in that way. If its end does
    // not fit, it is widened to the whole rhythm, so measures two to three of a two-measure rhythm
    // become "s1" to "s2".
    const std::vector<Case> cases = {
        {"loop past the recalled measures covers them all", 2, "measure-3",
         VTMeasureLoop{"measure-2", "measure-3"}, "s2", VTMeasureLoop{"s1", "s2"}},
        {"loop that fits keeps its measures", 3, "measure-2", VTMeasureLoop{"measure-1", "measure-2"}, "s2",
         VTMeasureLoop{"s1", "s2"}},
        {"no loop stays without one", 1, "measure-3", std::nullopt, "s1", std::nullopt},
    };
    for (const auto& c : cases) {
        ZaveWorkspace current = storetest::fixtureWorkspace();
        current.selectedMeasureID = QString::fromUtf8(c.selected);
        current.loop = c.loop;
        const ZaveWorkspace result = current.recallingRhythm(savedThreeFour(c.bars));
        EXPECT_EQ(result.selectedMeasureID, c.expectedSelected) << c.name;
        EXPECT_EQ(result.loop, c.expectedLoop) << c.name;
    }
}

TEST(Workspace, RecallingRhythmRefusals) {
    // A strum in the second measure and a one-measure rhythm.
    EXPECT_EQ(outcome([&] { (void)currentWithStrum().recallingRhythm(savedThreeFour(1)); }), kCannotFit);
    // A tick equal to the recalled 3/4 measure's length, and one just inside it.
    EXPECT_EQ(outcome([&] { (void)currentWithStrum(2880).recallingRhythm(savedThreeFour(2)); }), kCannotFit);
    // Ticks count from zero, so 2879 is the last one inside the measure. Tick 2400 lies within it,
    // and with its 240 ticks the event ends at 2640.
    EXPECT_EQ(outcome([&] { (void)currentWithStrum(2400).recallingRhythm(savedThreeFour(2)); }), "ok");
    // An event whose measure is not in the current timeline does not fit either.
    ZaveWorkspace stray = storetest::fixtureWorkspace();
    // The event has no position to map, and the recall reports this as not fitting, not as a
    // missing measure.
    stray.timeline.events.push_back(event(QStringLiteral("gate-1"), VTTimelineConsumer::gate, QStringLiteral("nowhere"), 0));
    EXPECT_EQ(outcome([&] { (void)stray.recallingRhythm(savedThreeFour(3)); }), kCannotFit);
    // The saved workspace is checked first.
    ZaveWorkspace badSaved = savedThreeFour(2);
    // The strum at tick 2880 would be refused as well, so getting the settings message proves that
    // the saved workspace is checked before the fit.
    badSaved.keyboardOctave = 12;
    EXPECT_EQ(outcome([&] { (void)currentWithStrum(2880).recallingRhythm(badSaved); }), "Invalid musical settings");
}

TEST(Workspace, RecallingRhythmOfASetupWithoutGroove) {
    ZaveWorkspace saved = storetest::fixtureWorkspace();
    // Different tempos on the two sides show which one wins: the result and its groove both use
    // the current 70, not the saved 150.
    saved.tempoBPM = 150;
    ZaveWorkspace current = storetest::fixtureWorkspace();
    current.tempoBPM = 70;
    const ZaveWorkspace result = current.recallingRhythm(saved);
    // The saved setup has a timeline and no groove, so the recall has to build one from that
    // timeline.
    ASSERT_TRUE(result.groove);
    EXPECT_EQ(result.groove->tempo, 70);
    EXPECT_EQ(result.tempoBPM, 70);
    EXPECT_EQ(result.timeline.measures, saved.timeline.measures);
    // The saved drum hits come back as the groove's own grid.
    EXPECT_EQ(result.timeline.events.size(), saved.timeline.events.size());
    // Both workspaces use the same measure names, so mapping by position leads back to the same
    // loop.
    EXPECT_EQ(result.loop, (VTMeasureLoop{"measure-1", "measure-3"}));
}

TEST(Workspace, RecallingProgression) {
    ZaveWorkspace saved = savedThreeFour(1);
    ZaveWorkspace current = grooveWorkspace();
    // The current step is 3 and the saved one is 1. The recall must give 0, so neither of them can
    // pass for the right answer.
    current.composition->harmony.selectedStep = 3;
    current.composition->harmony.view = QStringLiteral("progression");
    // Edits to the strum and the gate belong to the current workspace and have to survive the
    // recall.
    current.composition->strum.A[2] = 1;
    current.composition->gate.enabled = true;

    const ZaveWorkspace result = current.recallingProgression(saved);
    // Starts from the current workspace and changes just the fields a recall may touch. Comparing
    // whole workspaces then also covers the groove, tempo and mixer, which have to stay as they
    // were.
    ZaveWorkspace expected = current;
    ZaveHarmony& h = expected.composition->harmony;
    const ZaveHarmony& from = saved.composition->harmony;
    h.keyPc = 7;
    h.palette = from.palette;
    h.chordLevel = from.chordLevel;
    h.openFamily = from.openFamily;
    h.progressionSteps = from.progressionSteps;
    h.selectedStep = 0;
    EXPECT_EQ(result, expected);

    // Without a current composition the recalled one starts from the restored default.
    ZaveWorkspace plain = storetest::fixtureWorkspace();
    const ZaveWorkspace fromPlain = plain.recallingProgression(saved);
    ASSERT_TRUE(fromPlain.composition);
    EXPECT_EQ(fromPlain.composition->harmony.keyPc, 7);
    // The flag comes from restoring the current workspace, so the saved setup does not decide
    // whether the drone follows.
    EXPECT_EQ(fromPlain.composition->harmony.droneFollowsProgression, plain.restoredComposition().harmony.droneFollowsProgression);
    EXPECT_EQ(fromPlain.composition->strum.title, "Strum pattern");

    ZaveWorkspace older = saved;
    older.composition.reset();
    EXPECT_EQ(outcome([&] { (void)current.recallingProgression(older); }), kNoProgression);
    ZaveWorkspace broken = saved;
    // An unreadable strum stops the recall although just the harmony would be used, because the
    // saved composition is validated as a whole.
    broken.composition->strum.subdivision = QStringLiteral("triplet");
    EXPECT_EQ(outcome([&] { (void)current.recallingProgression(broken); }), "Invalid zto-strum-pattern-v1 fields");
    // Only the saved composition is checked: the rest of the saved workspace may be anything.
    ZaveWorkspace oddSaved = saved;
    oddSaved.tempoBPM = 1;
    EXPECT_EQ(outcome([&] { (void)current.recallingProgression(oddSaved); }), "ok");
}

TEST(Workspace, CodingKeepsTypedGrooveAndComposition) {
    const ZaveWorkspace w = grooveWorkspace();
    const common::json::Value json = w.toJson();
    EXPECT_TRUE(json["groove"].is_object());
    EXPECT_TRUE(json["composition"]["harmony"].is_object());
    EXPECT_EQ(ZaveWorkspace::fromJson(json), w);
    const ZaveWorkspace plain = storetest::fixtureWorkspace();
    // Values that are not set are left out of the JSON, not written as null.
    for (const char* key : {"groove", "composition", "drumKitID", "rootPitchClass"})
        EXPECT_FALSE(plain.toJson().contains(key)) << key;
    // A saved setup wraps a workspace, so this round trip also shows that the groove and
    // composition survive one level deeper.
    ZaveSavedSetup setup{uid(1), QStringLiteral("Groove"), w, at()};
    EXPECT_EQ(ZaveSavedSetup::fromJson(setup.toJson()), setup);
}
