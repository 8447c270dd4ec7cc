// The chord lens of a practice run, driven by objectName on a loaded session: the chord it
// starts from and keeps, the chord type and custom tones, transposing, the fret window, fret
// picks with their feedback and the reference grips; checked against the run's stored study.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "Veltrane/Guitar/screens/ZaveFretDiagrams.h"
#include "support/TestSupport.h"

#include "Common/UuidText.h"
#include "LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"

#include <QTest>

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;

using lenstest::findShown;

class PracticeLens : public testsupport::ScreenTest<SessionTest> {
protected:
    void show(const std::function<void(ZaveHarmony&)>& harmony = {}) {
        startAndLoad();
        if (harmony)
            session->editComposition([&](ZaveComposition& c) { harmony(c.harmony); });
        session->beginPracticeIdea(QStringLiteral("see-chord-everywhere"), QString());
        runID = session->practiceJournal().sessions.front().id;
        scene = lenstest::practiceLensScene(session.get(), runID);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
    }
    std::optional<ZavePracticeChordStudy> stored() const {
        for (const auto& run : session->practiceJournal().sessions)
            if (run.id == runID)
                return run.chordStudy;
        return std::nullopt;
    }
    bool shown(const QString& name) const { return findShown(scene->window().contentItem(), name) != nullptr; }
    // Scrolls the page only when the item is not in the window already.
    void bringIntoView(QQuickItem* target) {
        const QRectF r = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        if (r.top() < 0 || r.bottom() > scene->window().height())
            testsupport::scrollIntoView(target);
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        if (!target)
            return;
        bringIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Opens a collapsed panel by its header; one already open stays open.
    void open(const QString& panel) {
        QQuickItem* p = item(panel);
        ASSERT_NE(p, nullptr);
        if (p->property("expanded").toBool())
            return;
        QQuickItem* header = findShown(p, QStringLiteral("disclosureHeader"));
        ASSERT_NE(header, nullptr);
        bringIntoView(header);

        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
    }
    void choose(const QString& menu, const QString& row) {
        click(menu);
        QQuickItem* target = item(row);
        if (!target)
            return;
        testsupport::click(scene->window(), target);
        scene->settle();
    }

    QUuid runID;
};

TEST_F(PracticeLens, TheRunKeepsTheChordOfTheSelectionItFirstShowed) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 5; // A minor in C major
    });
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->root, 9);
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{9, 0, 4}));
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("Am"));

    session->editComposition([](ZaveComposition& c) { c.harmony.selectedDegree = 1; });
    scene->settle();
    EXPECT_EQ(stored()->root, 9) << "the run keeps its chord";
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("Am"));
}

TEST_F(PracticeLens, CustomTonesKeepTheChordAndNameIt) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 0;
    });
    open("practice.lens.chooseChord");
    choose("practice.lens.quality", "option.custom");
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("C · custom"));
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{0, 4, 7}));
    EXPECT_TRUE(shown("practice.lens.custom"));

    // A tone clicked in or out changes the tones and keeps the name.
    open("practice.lens.custom");
    click("practice.lens.custom.2");
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{0, 4, 7, 2}));
    EXPECT_EQ(stored()->suffix, QStringLiteral(" · custom"));
    click("practice.lens.custom.4");
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{0, 7, 2}));
    EXPECT_EQ(stored()->suffix, QStringLiteral(" · custom"));
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("C · custom"));

    // Transposing moves every tone in its order and keeps the name.
    choose("practice.lens.root", "option.2");
    EXPECT_EQ(stored()->root, 2);
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{2, 9, 4}));
    EXPECT_EQ(stored()->suffix, QStringLiteral(" · custom"));
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("D · custom"));
}

// "From Harmony" takes the chord at the harmony's selection even while the chord lens holds
// another; "From Chord Lens" takes the lens's own chord.
TEST_F(PracticeLens, BringingInAChordTakesItFromWhereTheMenuSays) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 5; // A minor in C major
    });
    ASSERT_EQ(stored()->root, 9);
    session->editComposition([](ZaveComposition& c) {
        c.harmony.selectedDegree = 3; // F major
        c.harmony.lens = ZaveChord{2, ZaveChordQuality::minor};
        c.harmony.lensContext.reset();
    });
    scene->settle();

    open("practice.lens.chooseChord");
    choose("practice.lens.import", "practice.lens.import.harmony");
    EXPECT_EQ(stored()->root, 5);
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{5, 9, 0}));
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("F"));

    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{2, ZaveChordQuality::minor};
        c.harmony.lensContext.reset();
    });
    scene->settle();
    choose("practice.lens.import", "practice.lens.import.lens");
    EXPECT_EQ(stored()->root, 2);
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("Dm"));
}

TEST_F(PracticeLens, TheFretWindowStepsToTheTopOfTheNeckAndBack) {
    show();
    open("practice.lens.reveal");
    open("practice.lens.fretboard");
    std::vector<int> starts;
    for (int i = 0; i < 9 && item("practice.lens.higherFrets")->isEnabled(); ++i) {
        click("practice.lens.higherFrets");
        starts.push_back(stored()->fretStart);
    }
    EXPECT_EQ(starts, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 22}));
    EXPECT_EQ(text("practice.lens.window"), QStringLiteral("Frets 22–24"));
    EXPECT_FALSE(item("practice.lens.higherFrets")->isEnabled());
    click("practice.lens.lowerFrets");
    EXPECT_EQ(stored()->fretStart, 19);
}

TEST_F(PracticeLens, FretPicksKeepOnePerStringAndAnswerWhenTonesAreShown) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 0; // C major
    });
    open("practice.lens.reveal");
    open("practice.lens.fretboard");
    // C major on frets 0–2: A string fret 3 is outside; pick open G, B string fret 1, E fret 0.
    click("practice.lens.fret.3.0");
    click("practice.lens.fret.4.1");
    click("practice.lens.fret.5.0");
    EXPECT_EQ(stored()->frets, (std::vector<int>{-1, -1, -1, 0, 1, 0}));
    EXPECT_EQ(text("practice.lens.myFrets"), QStringLiteral("My frets · low E to high E: × × × 0 1 0"));
    EXPECT_FALSE(shown("practice.lens.feedback")) << "tones are not revealed yet";

    click("practice.lens.tones");
    EXPECT_TRUE(stored()->showsTones);
    EXPECT_EQ(text("practice.lens.feedback"), QStringLiteral("Your voicing contains all these chord tones."));
    click("practice.lens.fret.4.2"); // C♯ replaces C on the B string
    EXPECT_EQ(stored()->frets[4], 2);
    EXPECT_EQ(text("practice.lens.feedback"),
              QStringLiteral("Listen to the difference, then compare with the highlighted chord tones."));
    click("practice.lens.fret.4.2");
    EXPECT_EQ(stored()->frets[4], -1) << "a picked fret clicked again clears its string";
}

TEST_F(PracticeLens, ReferenceGripsStepWithinTheirList) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 4; // G major
    });
    open("practice.lens.reveal");
    click("practice.lens.shapes");
    const auto shapes = stored()->referenceShapes();
    ASSERT_FALSE(shapes.empty());
    EXPECT_TRUE(shown("practice.lens.referenceDiagram"));
    QStringList frets;
    for (int f : shapes[0].frets)
        frets << (f >= 0 ? QString::number(f) : QStringLiteral("×"));
    EXPECT_EQ(text("practice.lens.reference.frets"), QStringLiteral("Low E to high E: ") + frets.join(" · "));
    if (shapes.size() > 1) {
        click("practice.lens.reference.next");
        EXPECT_EQ(stored()->referenceIndex, 1);
    }
}

TEST_F(PracticeLens, Screenshots) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 5;
    });
    open("practice.lens.reveal");
    open("practice.lens.fretboard");
    click("practice.lens.tones");
    click("practice.lens.fret.3.2");
    styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
        scene->root()->setProperty("contentY", 0);
        scene->screenshot(QStringLiteral("LensesScreens"), QStringLiteral("practice-lens-%1-%2")
                                                              .arg(styletest::themeName(theme))
                                                              .arg(zavetextsize::name(size)));
        // Every body text reads against its surface; at the standard size every text fits.
        testsupport::expectTextReadsWell(*scene, QString::fromUtf8(styletest::themeName(theme)), styletest::bodyText(theme),
                                         size == zavetextsize::standard);
        // The fretboard marks the chord's root in the theme's root gold and its tones in its teal.
        const QImage shot = scene->grab();
        EXPECT_GT(testsupport::pixelsOf(shot, ZaveFretPalette::rootGold()), 8) << styletest::themeName(theme);
        EXPECT_GT(testsupport::pixelsOf(shot, ZaveFretPalette::chordTeal()), 8) << styletest::themeName(theme);
    });
}

// Each hear button plays its own notes together with its own sound; a fret tap plays its one
// note on the guitar. A new chord stops what is sounding; while a take records every hear
// button is off and a fret tap stores its pick without a sound.
TEST_F(PracticeLens, EachHearButtonPlaysItsNotesWithItsSoundAndATakeSilencesThem) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 4; // G major
    });
    const auto last = [&] { return audio->auditions.empty() ? RecordingAudio::Audition{} : audio->auditions.back(); };
    click("practice.lens.hear");
    ASSERT_EQ(audio->auditions.size(), 1u);
    EXPECT_EQ(last().notes, (std::vector<int>{55, 59, 62})) << "from G3 upwards";
    EXPECT_FALSE(last().sequential);
    EXPECT_FALSE(last().nylon) << "the keys sound";

    open("practice.lens.reveal");
    open("practice.lens.fretboard");
    click("practice.lens.fret.3.0"); // the open G string
    ASSERT_EQ(audio->auditions.size(), 2u);
    EXPECT_EQ(last().notes, (std::vector<int>{55}));
    EXPECT_TRUE(last().nylon) << "a fret tap sounds on the guitar";
    click("practice.lens.hearMine");
    ASSERT_EQ(audio->auditions.size(), 3u);
    EXPECT_EQ(last().notes, (std::vector<int>{55}));
    EXPECT_FALSE(last().nylon) << "my voicing sounds on the keys";

    click("practice.lens.shapes");
    const auto shapes = stored()->referenceShapes();
    ASSERT_FALSE(shapes.empty());
    click("practice.lens.hearReference");
    ASSERT_EQ(audio->auditions.size(), 4u);
    EXPECT_EQ(last().notes, shapes[0].notes());
    EXPECT_TRUE(last().nylon) << "the reference grip sounds on the guitar";

    int stops = audio->previewStops;
    click("practice.lens.stop");
    EXPECT_GT(audio->previewStops, stops);
    open("practice.lens.chooseChord");
    stops = audio->previewStops;
    choose("practice.lens.root", "option.2");
    EXPECT_EQ(stored()->root, 2);
    EXPECT_GT(audio->previewStops, stops) << "a new chord stops the audition";

    recorder->current = SessionRecorder::State::recording;
    emit recorder->changed();
    scene->settle();
    for (const char* button : {"practice.lens.hear", "practice.lens.hearMine", "practice.lens.hearReference"}) {
        SCOPED_TRACE(button);
        if (QQuickItem* b = tryItem(QString::fromLatin1(button)))
            EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_TRUE(item("practice.lens.stop")->isEnabled());
    const std::size_t heard = audio->auditions.size();
    click("practice.lens.fret.3.2");
    EXPECT_EQ(stored()->frets[3], 2) << "the pick is stored";
    EXPECT_EQ(audio->auditions.size(), heard) << "silently";

    // Nor while the microphone listens.
    recorder->current = SessionRecorder::State::idle;
    emit recorder->changed();
    VTSessionCore core = session->core();
    core.microphoneActive = true;
    session->setCore(core);
    scene->settle();
    EXPECT_FALSE(item("practice.lens.hear")->isEnabled());
    EXPECT_TRUE(item("practice.lens.stop")->isEnabled());
}

// Tones can be clicked out down to one; the last one stays, with everything else as it was.
TEST_F(PracticeLens, TheLastCustomToneStays) {
    show([](ZaveHarmony& h) {
        h.view = QStringLiteral("drone");
        h.selectedDegree = 0;
    });
    open("practice.lens.chooseChord");
    choose("practice.lens.quality", "option.custom");
    open("practice.lens.custom");
    click("practice.lens.custom.4");
    click("practice.lens.custom.7");
    ASSERT_EQ(stored()->pitchClasses, (std::vector<int>{0}));
    const ZavePracticeChordStudy before = *stored();
    const int stops = audio->previewStops;
    click("practice.lens.custom.0");
    EXPECT_EQ(stored()->pitchClasses, (std::vector<int>{0}));
    EXPECT_TRUE(*stored() == before) << "nothing at all changes";
    EXPECT_EQ(audio->previewStops, stops) << "not even the audition";
    EXPECT_FALSE(session->practiceMessage()) << "and nothing is refused";
    EXPECT_EQ(text("practice.lens.chord"), QStringLiteral("C · custom"));
}

} // namespace
