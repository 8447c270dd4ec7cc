// Whole-groove operations: style generation with its remembered settings, new, library and
// shortened grooves with their backup setups, and adding measures up to the limit.

#include "SessionFixture.h"

#include "Veltrane/Drums/ZaveGrooveStyle.h"

#include <algorithm>
#include <cmath>

using namespace sessiontest;

namespace {

class GrooveGeneration : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }
    void makeGroove() {
        session->setSwing(50);
        ASSERT_TRUE(session->groove().has_value());
    }
    // The ids are copied out, so a test can still use them after an edit has replaced the
    // timeline.
    std::vector<QString> measureIDs() const {
        std::vector<QString> ids;
        for (const VTMeasure& m : session->timeline().measures)
            ids.push_back(m.id);
        return ids;
    }
    // An empty list gives an empty title, so a comparison fails normally instead of calling back()
    // on an empty container, which is undefined.
    QString lastSetupTitle() const {
        return session->savedSetups().empty() ? QString() : session->savedSetups().back().title;
    }
};

TEST_F(GrooveGeneration, AnExplicitStyleStartsAtVariationZeroAndNewVariationsAdvance) {
    makeGroove();
    // The arguments are the style, the detail, whether to move to a new variation, whether to keep
    // a backup setup, and optionally the ids of the measures to generate.
    session->generateGroove(ZaveGrooveStyle::funk, std::nullopt, false, true);
    const ZaveGroove first = *session->groove();
    EXPECT_EQ(session->composition().grooveVariation, 0);
    EXPECT_EQ(lastSetupTitle(), QStringLiteral("Before changing drum pattern"));
    // Generation involves no chance: the same style, detail and variation give the same measures
    // again.
    session->generateGroove(ZaveGrooveStyle::funk, std::nullopt, false, false);
    EXPECT_EQ(session->groove()->measures, first.measures) << "same settings, same measures";

    // With no style given the remembered funk is used, and the flag moves the variation from 0 to
    // 1, then to 2.
    session->generateGroove(std::nullopt, std::nullopt, true, true);
    EXPECT_EQ(session->composition().grooveVariation, 1);
    session->generateGroove(std::nullopt, std::nullopt, true, true);
    EXPECT_EQ(session->composition().grooveVariation, 2);
    EXPECT_EQ(session->composition().grooveStyle, ZaveGrooveStyle::funk);
    // The expected measure is built directly from its inputs: detail 45, the default because no
    // detail was passed, and variation 2 from the step above.
    EXPECT_EQ(session->groove()->measures.front(),
              groovestyles::measure(ZaveGrooveStyle::funk, measureIDs().front(), session->groove()->meter, 45, 2));

    // The counter is placed at its top value so that one step wraps it. It goes back to 1, not to
    // 0, which is where a named style starts.
    session->editComposition([](ZaveComposition& c) { c.grooveVariation = 1000000; });
    session->generateGroove(std::nullopt, std::nullopt, true, false);
    EXPECT_EQ(session->composition().grooveVariation, 1) << "wraps to 1";
}

TEST_F(GrooveGeneration, DetailIsClampedAndRemembered) {
    makeGroove();
    session->generateGroove(ZaveGrooveStyle::soul, std::nullopt, false, false);
    EXPECT_EQ(session->composition().grooveDetail, 45.0) << "the default";
    // Detail runs from 0 to 100, so 150 is cut to 100 and -5 is raised to 0. No style is passed,
    // so the remembered soul is used throughout.
    for (auto [given, stored] : {std::pair{150.0, 100.0}, {-5.0, 0.0}, {std::nan(""), 0.0}, {60.0, 60.0}}) {
        session->generateGroove(std::nullopt, given, false, false);
        EXPECT_EQ(session->composition().grooveDetail, stored) << given;
    }
}

TEST_F(GrooveGeneration, TargetsAreExactOrNothingHappens) {
    makeGroove();
    // Drum extras in measure 2 and a click extra stay apart from the generated measure.
    ZaveGroove withExtras = *session->groove();
    const std::vector<QString> ids = measureIDs();
    withExtras.extraEvents = {
        VTTimelineEvent{QStringLiteral("x1"), VTTimelineConsumer::drums, {ids[1], 100}, 0, QStringLiteral("native-editor.drums.floor.hit")},
        VTTimelineEvent{QStringLiteral("x2"), VTTimelineConsumer::click, {ids[1], 0}, 0, QStringLiteral("click")},
        VTTimelineEvent{QStringLiteral("x3"), VTTimelineConsumer::drums, {ids[0], 100}, 0, QStringLiteral("native-editor.drums.floor.hit")},
    };
    session->setGroove(withExtras);
    // An ordinary edit follows setGroove before the copy is taken, so the copy already includes
    // whatever that edit does to the groove.
    session->setSwing(50);
    const ZaveGroove before = *session->groove();
    const size_t setups = session->savedSetups().size();

    // One unknown id refuses the whole request, although ids[1] exists. No backup is kept even
    // though one is asked for, so the ids have to be checked before anything is stored.
    session->generateGroove(ZaveGrooveStyle::latin, 70, false, true, std::vector<QString>{ids[1], QStringLiteral("gone")});
    EXPECT_EQ(*session->groove(), before) << "an unknown id changes nothing";
    EXPECT_EQ(session->savedSetups().size(), setups) << "and keeps no backup";
    EXPECT_FALSE(session->composition().grooveStyle) << "and stores no settings";
    // An empty list means no measures; it is not the same as leaving the list out.
    session->generateGroove(ZaveGrooveStyle::latin, 70, false, true, std::vector<QString>{});
    EXPECT_EQ(*session->groove(), before);

    // An id given twice is generated once, and the measures on either side stay as they were.
    // Naming the style starts it at variation 0, which the expected measure below uses.
    session->generateGroove(ZaveGrooveStyle::latin, 70, false, false, std::vector<QString>{ids[1], ids[1]});
    const ZaveGroove& after = *session->groove();
    EXPECT_EQ(after.measures[0], before.measures[0]);
    EXPECT_EQ(after.measures[2], before.measures[2]);
    EXPECT_EQ(after.measures[1], groovestyles::measure(ZaveGrooveStyle::latin, ids[1], before.meter, 70, 0));
    // Both conditions must hold for an extra to go. x1 is a drum event in the generated measure;
    // x2 is in that measure but is a click, and x3 is a drum event but in another measure. The
    // remaining two keep their order.
    ASSERT_EQ(after.extraEvents.size(), 2u) << "the drum extra of the generated measure goes";
    EXPECT_EQ(after.extraEvents[0].id, QStringLiteral("x2"));
    EXPECT_EQ(after.extraEvents[1].id, QStringLiteral("x3"));
}

TEST_F(GrooveGeneration, WithoutAGrooveTheTimelineTakesGrooveEvents) {
    ASSERT_FALSE(session->groove());
    const std::vector<QString> ids = measureIDs();
    session->generateGroove(ZaveGrooveStyle::straight, std::nullopt, false, false, std::vector<QString>{ids[0]});
    EXPECT_FALSE(session->groove()) << "the session stays without a groove";
    // Guards the loop below, which would otherwise pass without checking anything if no drum event
    // were found in the measure.
    bool sawGenerated = false;
    for (const VTTimelineEvent& e : session->timeline().events) {
        if (e.position.measureID != ids[0] || e.consumer != VTTimelineConsumer::drums)
            continue;
        // The measure id is part of the event id, so hits generated for different measures cannot
        // share one.
        EXPECT_TRUE(e.id.startsWith(QStringLiteral("groove.") + ids[0] + QLatin1Char('.'))) << e.id.toStdString();
        EXPECT_TRUE(e.contentReference.startsWith(QStringLiteral("pwa-groove."))) << e.contentReference.toStdString();
        sawGenerated = true;
    }
    EXPECT_TRUE(sawGenerated);
    // The other measures keep their first-start hits.
    EXPECT_TRUE(std::any_of(session->timeline().events.begin(), session->timeline().events.end(), [&](const VTTimelineEvent& e) {
        // The native-editor form marks hits that were there before, since generated ones are
        // written as pwa-groove.
        return e.position.measureID == ids[1] && e.contentReference.startsWith(QStringLiteral("native-editor.drums."));
    }));
}

TEST_F(GrooveGeneration, NewGrooveInstallsOneEmptyMeasureAndKeepsABackup) {
    editTempo(97);
    // Copied before the new groove replaces it, for comparison with the backup.
    const VTMusicalTimeline previous = session->timeline();
    session->newGroove(VTMeter{7, 8, {2, 2, 3}});
    const ZaveGroove& g = *session->groove();
    ASSERT_EQ(g.measures.size(), 1u);
    // Seven entries of 2, because each eighth is a pulse of its own; the grouping 2+2+3 does not
    // reduce them to three. The round brackets matter: braces would make a list of the two numbers
    // 7 and 2.
    EXPECT_EQ(g.measures[0].subdivisions, (std::vector<qint64>(7, 2)));
    EXPECT_EQ(g.title, QStringLiteral("Groove"));
    EXPECT_EQ(g.swingPercent, 50);
    EXPECT_EQ(g.tempo, 97);
    EXPECT_EQ(lastSetupTitle(), QStringLiteral("Before new 7/8 groove"));
    // The backup must be taken before the install, since it holds the timeline being replaced.
    EXPECT_EQ(session->savedSetups().back().workspace.timeline, previous);
    EXPECT_EQ(session->timeline(), g.timeline());
    // The loop names measures by id, so it has to move to the new measure when the old ones go.
    EXPECT_EQ(session->core().transport.loop, (VTMeasureLoop{g.measures[0].id, g.measures[0].id}));
    EXPECT_TRUE(session->core().selection.followsPlayback);
}

TEST_F(GrooveGeneration, AddingExtendsALoopThatEndedOnTheLastMeasure) {
    makeGroove();
    const std::vector<QString> ids = measureIDs();
    // The loop covers all three measures, so its end is the last one and moves along with the
    // added measure.
    session->setLoop(ids[0], ids[2]);
    session->addGrooveMeasure();
    ASSERT_EQ(session->timeline().measures.size(), 4u);
    const QString added = session->timeline().measures.back().id;
    EXPECT_EQ(session->core().transport.loop, (VTMeasureLoop{ids[0], added}));
    EXPECT_EQ(session->core().selection.selectedMeasureID, added);
    // Adding selects the new measure and stops following, just as choosing a measure by hand does.
    EXPECT_FALSE(session->core().selection.followsPlayback);

    // Four measures exist now, so a loop ending on the second no longer ends on the last.
    session->setLoop(ids[0], ids[1]);
    session->addGrooveMeasure();
    EXPECT_EQ(session->core().transport.loop, (VTMeasureLoop{ids[0], ids[1]})) << "a loop ending elsewhere stays";

    // Starts at 5 measures and adds 27. The loop ends only because each call below the limit adds
    // a measure.
    while (session->timeline().measures.size() < 32)
        session->addGrooveMeasure();
    const ZaveGroove full = *session->groove();
    session->addGrooveMeasure();
    EXPECT_EQ(*session->groove(), full) << "32 is the limit";
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(GrooveGeneration, RemovingTheLastMeasureReinstallsTheGroove) {
    session->newGroove(VTMeter{4, 4, {1, 1, 1, 1}});
    const ZaveGroove one = *session->groove();
    const size_t setups = session->savedSetups().size();
    session->removeLastGrooveMeasure();
    EXPECT_EQ(*session->groove(), one) << "the only measure stays";
    EXPECT_EQ(session->savedSetups().size(), setups);
    EXPECT_FALSE(session->errorMessage()) << "and nothing is reported";

    session->addGrooveMeasure();
    // The transport's tempo and the keyboard's octave, not the groove's or the defaults.
    const double tempo = session->groove()->tempo == 130 ? 110 : 130;
    session->setTempo(tempo);
    const auto octave = session->core().keyboard.octave + 1;
    session->editCore([&](VTSessionCore& core) { core.keyboard.octave = octave; });
    ASSERT_EQ(session->core().transport.tempoBPM, tempo);
    ASSERT_EQ(session->core().keyboard.octave, octave);
    ZaveGroove two = *session->groove();
    ASSERT_NE(two.tempo, tempo);
    // This extra lies in the second measure and has to disappear with it, or it would point at a
    // measure that no longer exists.
    two.extraEvents.push_back(VTTimelineEvent{QStringLiteral("late"), VTTimelineConsumer::click,
                                              {two.measures[1].id, 5}, 0, QStringLiteral("click")});
    session->setGroove(two);
    session->removeLastGrooveMeasure();
    ASSERT_EQ(session->groove()->measures.size(), 1u);
    // On removal the groove takes the transport's tempo, not the other way round, so what the
    // player hears does not change speed.
    EXPECT_EQ(session->groove()->tempo, tempo);
    EXPECT_EQ(session->core().transport.tempoBPM, tempo);
    EXPECT_EQ(session->core().keyboard.octave, octave);
    EXPECT_TRUE(session->groove()->extraEvents.empty());
    EXPECT_EQ(lastSetupTitle(), QStringLiteral("Before removing last measure"));
    EXPECT_EQ(session->core().selection.selectedMeasureID, two.measures[0].id);
    // The loop and the selection fall back to the measure that is left.
    EXPECT_EQ(session->core().transport.loop, (VTMeasureLoop{two.measures[0].id, two.measures[0].id}));
}

TEST_F(GrooveGeneration, OpeningALibraryGrooveTakesItsTempoAndStopsPlayback) {
    // Built at 100 while the transport is set to 120 below, so it is clear which tempo wins. It
    // shares the current timeline's content.
    ZaveGroove library = ZaveGroove::preserving(session->timeline(), 100);
    library.title = QStringLiteral("Verse");
    session->setGrooveLibrary({library});
    editTempo(120);
    session->play(true);
    // Counted once playback has started, so only stops caused by opening a groove are added.
    const int stops = audio->stops;
    const size_t setups = session->savedSetups().size();

    // A fresh random id matches no library entry, so nothing is opened, backed up or retuned.
    session->useGroove(QUuid::createUuid());
    EXPECT_EQ(session->savedSetups().size(), setups) << "an unknown id keeps no setup";
    EXPECT_EQ(session->core().transport.tempoBPM, 120);

    session->useGroove(library.id);
    EXPECT_GT(audio->stops, stops);
    // Opening works the opposite way from removing a measure: here the transport takes the
    // groove's tempo.
    EXPECT_EQ(session->core().transport.tempoBPM, 100);
    EXPECT_EQ(session->groove(), library);
    EXPECT_EQ(lastSetupTitle(), QStringLiteral("Before opening Verse"));
    EXPECT_EQ(session->grooveLibrary().front(), library) << "the library entry is untouched";
}

} // namespace
