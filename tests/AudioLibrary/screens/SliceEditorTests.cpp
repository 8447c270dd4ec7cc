// The slice editor on a real session with an inspected recording: proposing by tap and by
// "Choose slice", trimming through the time fields by keys, keeping, roles, the 128 limit, the
// rhythm limit and guards, making a project, and the sheet in every theme.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioScreenSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QTest>

using namespace sessiontest;

namespace {

// Drives the slice editor through a real session: a synthetic recording is imported, slices are
// kept on it, the QML editor is shown over it, and keys and clicks are sent to its window. Results
// are read from two places, the editor's model for the proposal and the open sheet, and the
// session's audio library for what has been kept. A test therefore imports first, then shows the
// editor, and can tell a trimmed proposal from a stored slice. The helpers wait for the session
// and the scene to settle, so a check after them sees finished work.
class SliceEditor : public audioscreens::AudioScreenTest {
protected:
    using AudioScreenTest::item;
    void SetUp() override { startAndLoad(); }

    // A mono recording at 8 kHz with a short burst at every whole second.
    void importRecording(double seconds) {
        // The burst fills the first 800 of every 8000 frames, a tenth of a second, and fades in a
        // straight line from 0.7 to nothing. The rest is silence, so each whole second is a clear
        // onset to propose from. A length of 0.1 s gives 800 frames, which is a single burst.
        const long frames = long(seconds * 8000);
        std::vector<float> samples(size_t(frames), 0.0f);
        for (long i = 0; i < frames; ++i)
            if (i % 8000 < 800)
                samples[size_t(i)] = float(0.7 * std::sin(i * 0.3) * (1.0 - double(i % 8000) / 800));
        const QString file = writeOutside(QStringLiteral("hits.wav"), encodedaudio::floatWav(1, 8000, frames, samples));
        session->importAudio({file});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        // The library must be empty beforehand: a second import through this helper would fail
        // here. Tests that need another recording write and import it themselves.
        ASSERT_EQ(session->audioLibrary().items.size(), 1u);
        ASSERT_TRUE(item().info);
        audioID = item().id;
        key = common::uuids::upper(audioID);
    }
    // Looks the item up afresh on each call, so it shows the library as it is now. The using
    // declaration above is needed because this overload would otherwise hide the inherited item
    // that finds a control by name.
    const ZaveAudioItem& item() const { return session->audioLibrary().items[0]; }
    ZaveAudioRegion keepRegion(double start, double end, std::optional<ZaveStemRole> role = std::nullopt) {
        // Keeps the slice through the session, bypassing the editor and its sheet, so a test can
        // start from bounds and a role of its own choosing. The returned copy carries the id that
        // names the slice's row in the editor.
        ZaveAudioRegion r{QUuid::createUuid(), QStringLiteral("Hit"), start, end, role};
        session->keepAudioSlice(r, audioID);
        settle();
        return r;
    }

    // The item is set only once the scene exists, and the waveform load is awaited before
    // settling, so the plot already has its waveform when a test first looks at it.
    void show(QSize size = QSize(430, 1100)) {
        showScene(QStringLiteral("ZaveAudioSliceEditor { width: 420 }"), size);
        scene->root()->setProperty("itemID", key);
        testsupport::await(session->loadWaveform(item().assetID));
        settle();
        scene->settle();
    }
    // Selects what the field holds, types over it and presses Return.
    void typeTime(const QString& field, const QString& text) {
        // The field's own name is the time field's name with .field added, as the slider's is with
        // .slider. Return commits the text; without it the typed digits would not yet be the
        // proposal.
        QQuickItem* target = item(field + QStringLiteral(".field"));
        ASSERT_NE(target, nullptr);
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        QTest::keyClick(&scene->window(), Qt::Key_Return);
        scene->settle();
    }
    // The model is read through Qt properties by name, so a misspelt name yields 0 or false here
    // instead of a compile error.
    QObject* editorModel() const { return scene->root()->property("model").value<QObject*>(); }
    double proposal(const char* bound) const { return editorModel()->property(bound).toDouble(); }
    bool sheetOpen() const { return editorModel()->property("sheetOpen").toBool(); }
    QString roleShown() const { return item(QStringLiteral("audio.slice.role"))->property("currentText").toString(); }

    QUuid audioID;
    QString key;
};

TEST_F(SliceEditor, ATapNearASoundProposesASliceAndOpensTheSheet) {
    importRecording(6);
    show();
    EXPECT_FALSE(tryItem(QStringLiteral("audio.slice.name")));
    // The plot spans the 6 s recording, so 3.05 s lies at 3.05 / 6 of its width, just right of the
    // middle and 0.05 s into the burst that begins at 3 s.
    QQuickItem* plot = item(QStringLiteral("audio.slice.waveform"));
    ASSERT_TRUE(plot);
    EXPECT_FALSE(tryItem(QStringLiteral("waveformNotCached"))) << "the cached waveform is drawn";
    // Near the burst at 3 s.
    QTest::mouseClick(&scene->window(), Qt::LeftButton, Qt::NoModifier,
                      plot->mapToScene(QPointF(plot->width() * 3.05 / 6, 32)).toPoint());
    scene->settle();
    ASSERT_TRUE(sheetOpen());
    EXPECT_TRUE(tryItem(QStringLiteral("audio.slice.name")));
    // A tenth of a second is the shortest slice; the small allowance covers rounding in the
    // subtraction. The next two checks ask that the slice begins no later than the tap and reaches
    // past the onset at 3 s.
    EXPECT_GE(proposal("end") - proposal("start"), 0.1 - 1e-9);
    EXPECT_LE(proposal("start"), 3.05);
    EXPECT_GT(proposal("end"), 3.0);
    // The context span: one second either side.
    EXPECT_DOUBLE_EQ(editorModel()->property("contextStart").toDouble(), std::max(proposal("start") - 1, 0.0));

    // Renaming and keeping leave the sheet open; the kept slice carries the chosen role.
    QQuickItem* name = item(QStringLiteral("audio.slice.name"));
    testsupport::click(scene->window(), name);
    QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : std::string("Snap"))
        QTest::keyClick(&scene->window(), c);
    scene->settle();
    press(QStringLiteral("audio.slice.keep"));
    ASSERT_EQ(item().regions.size(), 1u);
    EXPECT_EQ(item().regions[0].name, QStringLiteral("Snap"));
    // No role was picked, yet the kept slice holds an explicit Custom: the editor stores the role
    // it shows and does not leave the optional empty.
    EXPECT_EQ(item().regions[0].role, ZaveStemRole::custom);
    EXPECT_TRUE(sheetOpen());

    press(QStringLiteral("audio.slice.done"));
    EXPECT_FALSE(sheetOpen());
    // The open sheet and the proposal are separate states: Done clears the first and leaves the
    // second.
    EXPECT_TRUE(editorModel()->property("hasProposal").toBool()) << "the proposal stays highlighted";
    EXPECT_TRUE(tryItem(QStringLiteral("audio.slice.region.") + common::uuids::upper(item().regions[0].id)));
}

TEST_F(SliceEditor, StartAndEndKeepTheirDistanceAndTheRecording) {
    importRecording(60);
    const ZaveAudioRegion kept = keepRegion(2.0, 2.5);
    const QString region = QStringLiteral("audio.slice.region.") + common::uuids::upper(kept.id);
    show();
    EXPECT_EQ(item(region)->property("text").toString(), QStringLiteral("Hit · 2.00–2.50 s"));
    // Every row starts from the kept slice 2.0 to 2.5. A bound may not come closer than 0.1 s to
    // the other, so Start typed as 3 becomes 2.5 - 0.1 = 2.4 and End typed as 1 becomes 2.0 + 0.1
    // = 2.1. Towards the outside the recording is the limit, 0 and 60. The bound that was not
    // typed stays put in each row.
    struct Case {
        const char* field;
        const char* typed;
        double start;
        double end;
    } cases[] = {
        {"audio.slice.start", "3", 2.4, 2.5},
        {"audio.slice.end", "1", 2.0, 2.1},
        {"audio.slice.end", "99", 2.0, 60},
        {"audio.slice.start", "-4", 0, 2.5},
    };
    for (const Case& c : cases) {
        press(region); // the kept slice as it was
        typeTime(QString::fromUtf8(c.field), QString::fromUtf8(c.typed));
        EXPECT_NEAR(proposal("start"), c.start, 1e-9) << c.field << " " << c.typed;
        EXPECT_NEAR(proposal("end"), c.end, 1e-9) << c.field << " " << c.typed;
        press(QStringLiteral("audio.slice.done"));
    }
    // The loop trimmed the proposal four times without pressing Keep, so the library must still
    // hold the very slice that was stored.
    EXPECT_EQ(item().regions[0], kept) << "trimming changes nothing until it is kept";

    // The slider moves Start by keys too.
    press(region);
    QQuickItem* slider = item(QStringLiteral("audio.slice.start.slider"));
    ASSERT_TRUE(slider);
    slider->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Left);
    scene->settle();
    // One key press moves the bound by 0.1 s, from 2.0 to 1.9.
    EXPECT_NEAR(proposal("start"), 1.9, 1e-9);
}

// A time typed past its limit shows what the slice keeps, also when it kept it already.
TEST_F(SliceEditor, ATimeTypedPastItsLimitShowsWhatIsKept) {
    importRecording(60);
    const ZaveAudioRegion kept = keepRegion(2.0, 2.5);
    show();
    press(QStringLiteral("audio.slice.region.") + common::uuids::upper(kept.id));
    // The rows share one proposal and their order matters: the first leaves End at 60, so Start
    // typed as 70 stops at 60 - 0.1 = 59.9. Had End still been 2.5, it would have stopped at 2.4.
    const struct {
        const char* field;
        const char* typed;
        const char* bound;
        double limit;
    } cases[] = {
        {"audio.slice.end", "99", "end", 60},
        {"audio.slice.start", "-4", "start", 0},
        {"audio.slice.start", "70", "start", 59.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The second round types a value whose limit is already in force, so the proposal does not
        // change. The field must still swap the typed 99 for 60.000, which a text refreshed only
        // on a change of value would miss.
        for (int time = 0; time < 2; ++time) {
            typeTime(QString::fromUtf8(c.field), QString::fromUtf8(c.typed));
            EXPECT_NEAR(proposal(c.bound), c.limit, 1e-9) << "typed " << time + 1 << " times";
            EXPECT_EQ(item(QString::fromUtf8(c.field) + QStringLiteral(".field"))->property("text").toString(),
                      QLocale().toString(c.limit, 'f', 3))
                << "typed " << time + 1 << " times";
        }
    }
}

TEST_F(SliceEditor, RolesFollowTheTappedSliceAndStayForNewOnes) {
    importRecording(6);
    const ZaveAudioRegion drums = keepRegion(1.0, 1.5, ZaveStemRole::drums);
    // Kept with no role at all, which the editor shows as Custom; it must not go on showing the
    // Drums of the slice tapped before.
    const ZaveAudioRegion plain = keepRegion(2.0, 2.5);
    show();
    press(QStringLiteral("audio.slice.region.") + common::uuids::upper(drums.id));
    EXPECT_EQ(roleShown(), QStringLiteral("Drums"));
    press(QStringLiteral("audio.slice.done"));
    press(QStringLiteral("audio.slice.region.") + common::uuids::upper(plain.id));
    EXPECT_EQ(roleShown(), QStringLiteral("Custom"));
    // Choose Bass from the menu, then propose afresh: Bass stays.
    press(QStringLiteral("audio.slice.role"));
    // The menu names its entries by position, and position 2 is Bass, the same index the model's
    // roleIndex uses.
    QQuickItem* bass = tryItem(QStringLiteral("choice.2"));
    ASSERT_TRUE(bass);
    testsupport::click(scene->window(), bass);
    scene->settle();
    EXPECT_EQ(roleShown(), QStringLiteral("Bass"));
    press(QStringLiteral("audio.slice.done"));
    press(QStringLiteral("audio.slice.choose"));
    EXPECT_TRUE(sheetOpen());
    EXPECT_LT(proposal("start"), 0.5) << "Choose slice proposes near the start";
    EXPECT_EQ(roleShown(), QStringLiteral("Bass"));
}

TEST_F(SliceEditor, KeepingStopsAt128ButAKeptSliceCanBeKeptAgain) {
    importRecording(6);
    ZaveAudioRegion first;
    for (int i = 0; i < 128; ++i) {
        // The starts are 0.02 s apart, so the slices overlap but differ, and the last runs from
        // 2.54 to 3.04, well inside the 6 s recording.
        const ZaveAudioRegion r = keepRegion(0.02 * i, 0.02 * i + 0.5);
        if (i == 0)
            first = r;
    }
    ASSERT_EQ(item().regions.size(), 128u);
    show(QSize(430, 1600));
    press(QStringLiteral("audio.slice.choose"));
    // A fresh proposal would be slice 129, so it cannot be kept. A tapped slice is already among
    // the 128, so its button stays enabled.
    EXPECT_FALSE(enabled(QStringLiteral("audio.slice.keep")));
    press(QStringLiteral("audio.slice.done"));
    press(QStringLiteral("audio.slice.region.") + common::uuids::upper(first.id));
    EXPECT_TRUE(enabled(QStringLiteral("audio.slice.keep")));
}

TEST_F(SliceEditor, TheRhythmGridTakesSlicesUpToThirtySecondsWhileTheMicrophoneIsFree) {
    importRecording(40);
    const ZaveAudioRegion thirty = keepRegion(1, 31);
    const ZaveAudioRegion longer = keepRegion(1, 31.01);
    show();
    // Thirty seconds exactly is still accepted and 30.01 is not. The note about the limit belongs
    // to length alone: a busy microphone or a kit being prepared disables the button without
    // showing it.
    struct Case {
        const ZaveAudioRegion* region;
        bool microphone;
        bool preparing; // a kit being prepared
        bool usable;
        bool note;
    } cases[] = {{&thirty, false, false, true, false},
                 {&longer, false, false, false, true},
                 {&thirty, true, false, false, false},
                 {&thirty, false, true, false, false}};
    for (const Case& c : cases) {
        // Both flags are written for every row, so the microphone state of one row does not carry
        // over into the next.
        VTSessionCore core = session->core();
        core.microphoneActive = c.microphone;
        session->setCore(core);
        session->setPreparingKit(c.preparing);
        press(QStringLiteral("audio.slice.region.") + common::uuids::upper(c.region->id));
        // The rhythm section may still be open from an earlier row, so its header is pressed only
        // when the button cannot be found.
        if (!tryItem(QStringLiteral("audio.slice.useInRhythm")))
            press(QStringLiteral("audio.slice.rhythm"));
        EXPECT_EQ(enabled(QStringLiteral("audio.slice.useInRhythm")), c.usable)
            << c.region->end << " " << c.microphone << " " << c.preparing;
        EXPECT_EQ(tryItem(QStringLiteral("audio.slice.rhythmLimit")) != nullptr, c.note) << c.region->end;
        press(QStringLiteral("audio.slice.done"));
    }
}

TEST_F(SliceEditor, AssigningMakesAProjectAndClosesTheSheet) {
    importRecording(6);
    show();
    press(QStringLiteral("audio.slice.choose"));
    ASSERT_TRUE(sheetOpen());
    // The pictures are taken while the sheet is open; assigning closes it, so they have to come
    // first.
    shootEveryTheme(QStringLiteral("slice-editor"));
    press(QStringLiteral("audio.slice.assign"));
    EXPECT_FALSE(sheetOpen());
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    EXPECT_EQ(session->audioLibrary().projects[0].tracks[0].role, ZaveStemRole::custom);
}

// The context span is one second either side of the slice, cut at both ends of the recording.
TEST_F(SliceEditor, TheContextSpanStaysWithinTheRecording) {
    importRecording(6);
    // For 0.3 to 0.8 the span would begin at -0.7 and is cut to 0; for 5.5 to 5.9 it would end at
    // 6.9 and is cut to 6. The middle row is cut at neither end.
    const struct {
        double start, end, contextStart, contextEnd;
    } rows[] = {{0.3, 0.8, 0, 1.8}, {2, 3, 1, 4}, {5.5, 5.9, 4.5, 6}};
    show();
    for (const auto& row : rows) {
        // The slice is kept while the editor is already showing, so its row has to appear in the
        // list before it can be pressed.
        const ZaveAudioRegion r = keepRegion(row.start, row.end);
        scene->settle();
        press(QStringLiteral("audio.slice.region.") + common::uuids::upper(r.id));
        const double from = editorModel()->property("contextStart").toDouble();
        EXPECT_NEAR(from, row.contextStart, 1e-9) << row.start;
        // The model gives a start and a duration, so the end is their sum: 0 + 1.8 in the first
        // row, 4.5 + 1.5 in the last.
        EXPECT_NEAR(from + editorModel()->property("contextDuration").toDouble(), row.contextEnd, 1e-9) << row.start;
        press(QStringLiteral("audio.slice.done"));
    }
}

// Moved to another item, the editor starts afresh: no slice, "Slice", Custom and snare.
TEST_F(SliceEditor, AnotherItemGetsAFreshEditor) {
    importRecording(6);
    const QString first = key;
    const QString file = writeOutside(QStringLiteral("other.wav"),
                                      encodedaudio::floatWav(1, 8000, 16000, std::vector<float>(16000, 0.2f)));
    session->importAudio({file});
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    ASSERT_EQ(session->audioLibrary().items.size(), 2u);
    // The order of the library's items is not assumed; the other recording is whichever does not
    // have the first one's id.
    const QUuid otherID = session->audioLibrary().items[0].id == audioID ? session->audioLibrary().items[1].id
                                                                         : session->audioLibrary().items[0].id;
    show();
    press(QStringLiteral("audio.slice.choose"));
    ASSERT_TRUE(editorModel()->property("hasProposal").toBool());
    // The roles are moved off their defaults on purpose, otherwise the checks below would pass
    // even if nothing were reset.
    editorModel()->setProperty("roleIndex", 2);
    editorModel()->setProperty("rhythmRole", QStringLiteral("kick"));
    ASSERT_EQ(roleShown(), QStringLiteral("Bass"));
    ASSERT_EQ(editorModel()->property("rhythmRole").toString(), QStringLiteral("kick"));

    // Going on to the other item and then back to the first shows that the earlier proposal and
    // roles are not brought back on return.
    for (const QString& next : {common::uuids::upper(otherID), first}) {
        scene->root()->setProperty("itemID", next);
        scene->settle();
        EXPECT_FALSE(editorModel()->property("hasProposal").toBool());
        EXPECT_FALSE(sheetOpen());
        EXPECT_EQ(editorModel()->property("name").toString(), QStringLiteral("Slice"));
        EXPECT_EQ(editorModel()->property("roleTitles").toStringList().value(editorModel()->property("roleIndex").toInt()),
                  QStringLiteral("Custom"));
        EXPECT_EQ(editorModel()->property("rhythmRole").toString(), QStringLiteral("snare"));
        EXPECT_FALSE(editorModel()->property("selection").isValid());
        // Sets the rhythm role off its default again, so that the second pass also has something
        // to reset.
        editorModel()->setProperty("rhythmRole", QStringLiteral("kick"));
    }
}

// "Choose slice" serves a recording of a tenth of a second, the shortest it takes.
TEST_F(SliceEditor, ATenthOfASecondIsTheShortestRecordingToChooseFrom) {
    importRecording(0.1);
    show();
    ASSERT_NEAR(item().info->length(), 0.1, 1e-9);
    press(QStringLiteral("audio.slice.choose"));
    EXPECT_TRUE(sheetOpen());
    // The recording is as long as the shortest slice, so the proposal can only be the whole of it.
    EXPECT_NEAR(proposal("end") - proposal("start"), 0.1, 1e-6);
}

TEST_F(SliceEditor, AVeryShortRecordingCannotChooseButATapStillAsks) {
    importRecording(0.05);
    show();
    // At 0.05 s the recording is half the shortest slice, so the button is disabled. The plot
    // still takes the tap, and the editor has to turn it down without opening the sheet.
    EXPECT_FALSE(enabled(QStringLiteral("audio.slice.choose")));
    QQuickItem* plot = item(QStringLiteral("audio.slice.waveform"));
    ASSERT_TRUE(plot);
    testsupport::click(scene->window(), plot);
    scene->settle();
    EXPECT_FALSE(sheetOpen()) << "no slice fits, so no sheet";
    EXPECT_FALSE(editorModel()->property("hasProposal").toBool());
}

} // namespace
