// The chord lens page on a loaded session, driven as a user drives it: the root and quality
// menus, the instrument menu (keyboard, guitar, ukulele, bass), the diagram mode, the grip and
// voicing steppers and the bass choice; checked against the harmony the session keeps and the
// session keyboard the lens sends its chord to. Screenshots of every instrument's lens in
// every theme at the standard and the largest text size.

#include "support/LessonBookmarkStandIn.h"
#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Harmony/ZaveHarmony.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;

using lenstest::findShown;

// Holds one lens page over the session that SessionTest supplies. Call show() first, since the
// scene does not exist before it. Tests then act through click() and choose(), which find items by
// object name, and compare what the page shows with what the session's harmony holds.
class ChordLens : public testsupport::ScreenTest<SessionTest> {
protected:
    // `bindings` go into the page, e.g. its lessonBookmark.
    void show(QSize size = QSize(430, 1300), const QString& bindings = {}) {
        startAndLoad();
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.LensesScreens\nZaveLensView { %1 }").arg(bindings), size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The page is created without a session and receives it here, so its bindings first run
        // with none; settling afterwards lets them catch up before a test reads the page.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // Ask again after each action rather than keeping an earlier result: tests that need the old
    // state copy it first.
    const ZaveHarmony& harmony() const { return session->composition().harmony; }
    bool shown(const QString& name) const { return findShown(scene->window().contentItem(), name) != nullptr; }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        if (!target)
            return;
        // Scrolling moves the target, so the scene settles before the click is aimed and again
        // afterwards, when the click has taken effect.
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Opens a menu by its button, then clicks one of its rows.
    void choose(const QString& menu, const QString& row) {
        // click() settles before it returns, which gives the menu time to open before its row is
        // looked up.
        click(menu);
        click(row);
    }
};

TEST_F(ChordLens, TheRootMenuTransposesTheChordAndPicksItsGripAfresh) {
    show();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{0, ZaveChordQuality::major};
        // Both indices start away from 0, so the checks below can tell a real reset from a value
        // that was never touched.
        c.harmony.voicingIndex = 2;
        c.harmony.guitarShapeIndex = 3;
    });
    scene->settle();
    choose("lens.root", "option.2");
    EXPECT_EQ(harmony().lens.root, 2);
    EXPECT_EQ(harmony().voicingIndex, 0);
    // The expected grip is worked out on a copy: resetting it picks the shape for the new D chord,
    // and the menu must have stored that same index. No fixed number is tied to the shape table.
    ZaveHarmony expected = harmony();
    expected.resetLensGuitarShape();
    EXPECT_EQ(harmony().guitarShapeIndex, expected.guitarShapeIndex);
    EXPECT_TRUE(text("lens.chordName").startsWith(QStringLiteral("D")));
    // The session keyboard follows the lens.
    EXPECT_EQ(session->core().keyboard.chordTonePitchClasses, (std::set<qint64>{2, 6, 9}));
    EXPECT_EQ(session->core().keyboard.rootPitchClass, 2);
}

TEST_F(ChordLens, TheLessonBookmarkCarriesTheChordShownUnderItsLabel) {
    show(QSize(430, 1300), QStringLiteral("lessonBookmark: ") + bookmarktest::standIn());
    // A tempo set by the test shows that the bookmark takes it from the session's transport.
    session->editCore([](VTSessionCore& core) { core.transport.tempoBPM = 76; });
    scene->settle();
    const auto check = [&](bool keyboard) {
        const auto given = bookmarktest::handed(item("bookmarkStandIn"));
        EXPECT_EQ(given.title, text("lens.chordName")) << "the label the lens shows";
        EXPECT_EQ(given.buttonTitle, QStringLiteral("Lesson"));
        ASSERT_TRUE(given.target);
        EXPECT_EQ(given.target->kind, QStringLiteral("chord"));
        // This root stays 0 even after the lens moves to D below. The chosen chord travels inside
        // the harmony, which is compared as a whole.
        EXPECT_EQ(given.target->root, 0);
        EXPECT_EQ(given.target->collection, QStringLiteral("Major"));
        EXPECT_EQ(given.target->family, QStringLiteral("CAGED"));
        EXPECT_EQ(given.target->keyboard, keyboard);
        EXPECT_EQ(given.target->tempo, 76);
        EXPECT_EQ(given.target->harmony, std::optional(harmony())) << "the harmony carries the lens";
        // A chord bookmark leaves all three of these unset, and the target must still pass its own
        // validation.
        EXPECT_FALSE(given.target->octave || given.target->beatsPerNote || given.target->strum);
        EXPECT_NO_THROW(given.target->validate());
    };
    check(false);
    const QString before = bookmarktest::handed(item("bookmarkStandIn")).title;
    choose("lens.root", "option.2");
    choose("lens.quality", "option.m7");
    EXPECT_NE(bookmarktest::handed(item("bookmarkStandIn")).title, before);
    check(false);
    choose("lens.instrument", "lens.instrument.keyboard");
    check(true);
}

// Such a quality is kept as a context, a suffix with its own pitch classes, beside the lens chord.
// Since those pitch classes are absolute, a new root has to move them as well, or the page would
// go on showing the old chord's tones.
TEST_F(ChordLens, AQualityTheChordModelLacksBecomesAContextThatTheRootTransposes) {
    show();
    choose("lens.quality", "option.sus4");
    ASSERT_TRUE(harmony().lensContext);
    auto* menu = item("lens.quality");
    EXPECT_EQ(menu->parentItem()->property("accessibilityValue").toString(), QStringLiteral("sus4"));
    // Copied before the root changes, because the context itself is rewritten by the next choice.
    const std::vector<int> before = harmony().lensContext->pcs;
    const int root = harmony().lens.root;

    // The option rows are named by pitch class, so the target wraps at 12: from root 10 the row is
    // option.1.
    choose("lens.root", "option." + QString::number((root + 3) % 12));
    ASSERT_TRUE(harmony().lensContext);
    EXPECT_EQ(harmony().lensContext->suffix, QStringLiteral("sus4"));
    // Comparing place by place also fixes the order of the tones. With root 0, 0 5 7 must become 3
    // 8 10.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(harmony().lensContext->pcs[i], (before[i] + 3) % 12) << i;
}

TEST_F(ChordLens, EachInstrumentShowsItsOwnDiagramAndStepper) {
    show();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{7, ZaveChordQuality::major};
        // Index 1 leaves room for one step back. The page counts from 1, so it reads as Shape 2.
        c.harmony.guitarShapeIndex = 1;
        c.harmony.lensInstrument = ZaveLensInstrument::guitar;
    });
    scene->settle();
    EXPECT_TRUE(shown("lens.guitarShape"));
    EXPECT_TRUE(shown("lens.shape.choice"));
    EXPECT_FALSE(shown("lens.voicing"));
    const int grips = int(harmony().lensGuitarShapes().size());
    ASSERT_GT(grips, 1);
    EXPECT_EQ(text("lens.shape.position"), QStringLiteral("Shape 2/%1 ▾").arg(grips));
    EXPECT_EQ(text("lens.shape.frets"), harmony().lensGuitarShape()->fretLabel());
    click("lens.shape.previous");
    EXPECT_EQ(harmony().guitarShapeIndex, 0);
    // The stepper stops at the first grip instead of wrapping to the last, so its arrow is
    // disabled there.
    EXPECT_FALSE(item("lens.shape.previous")->isEnabled());

    // The ukulele keeps the index and steps through its own fingerings.
    choose("lens.instrument", "lens.instrument.ukulele");
    EXPECT_EQ(harmony().lensInstrument, ZaveLensInstrument::ukulele);
    EXPECT_EQ(harmony().guitarShapeIndex, 0);
    EXPECT_TRUE(shown("lens.fingering"));
    EXPECT_TRUE(shown("lens.legend.bass"));
    const int fingerings = int(harmony().lensStringFingerings().size());
    EXPECT_EQ(text("lens.voicing"), QStringLiteral("Shape 1/%1").arg(fingerings));
    click("lens.voicing.next");
    // Guitar and ukulele share guitarShapeIndex, while the keyboard has voicingIndex. The same
    // stepper button therefore moves a different index depending on the instrument.
    EXPECT_EQ(harmony().guitarShapeIndex, 1);
    EXPECT_EQ(harmony().voicingIndex, 0) << "the fingering, not the keyboard voicing";

    choose("lens.instrument", "lens.instrument.bass");
    EXPECT_EQ(harmony().lensInstrument, ZaveLensInstrument::bass);
    // Holds with or without a bass fingering: the note text is empty exactly when the harmony has
    // none to offer.
    EXPECT_EQ(text("lens.selectedNotes").isEmpty(), !harmony().lensStringFingering());

    // Keyboard mode: the voicing stepper moves the keyboard voicing and the bass picker shows.
    choose("lens.instrument", "lens.instrument.keyboard");
    EXPECT_TRUE(shown("lens.selectedKeyboard"));
    EXPECT_TRUE(shown("harmony.bassNote"));
    EXPECT_FALSE(shown("lens.fingeringMode"));
    // The total comes from the harmony's own options for the current pitch classes, so the label
    // is checked against the model and not a fixed count.
    const int voicings = int(ZaveHarmony::voicingOptions(harmony().lensPitchClasses()).size());
    EXPECT_EQ(text("lens.voicing"), QStringLiteral("Voicing 1/%1").arg(voicings));
    click("lens.voicing.next");
    EXPECT_EQ(harmony().voicingIndex, 1);
    EXPECT_TRUE(text("lens.selectedNotes").contains(QStringLiteral("G")));
    choose("harmony.bassNote", "option.4");
    // The bass may lie outside the chord: E is not in G major, and the name becomes a slash chord.
    // The row named -1 clears the choice, leaving the optional empty rather than storing -1.
    EXPECT_EQ(harmony().lensBassPitchClass, 4);
    EXPECT_TRUE(text("lens.chordName").endsWith(QStringLiteral("/E")));
    choose("harmony.bassNote", "option.-1");
    EXPECT_FALSE(harmony().lensBassPitchClass);
}

// The two diagram modes are rows of the instrument menu, not a control of their own. Showing all
// locations has no single lowest note, so the title is the plain chord name and the tones are
// listed from the root upwards: 9, 0, 4, 7.
TEST_F(ChordLens, AllLocationsNameTheChordTonesWithoutABass) {
    show();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{9, ZaveChordQuality::m7};
        c.harmony.lensInstrument = ZaveLensInstrument::guitar;
    });
    choose("lens.instrument", "lens.allLocationsMode");
    EXPECT_TRUE(shown("lens.allLocations"));
    EXPECT_EQ(text("lens.chordName"), QStringLiteral("Am7"));
    EXPECT_EQ(text("lens.selectedNotes"), QStringLiteral("A · C · E · G"));
    choose("lens.instrument", "lens.fingeringMode");
    EXPECT_FALSE(shown("lens.allLocations"));
}

TEST_F(ChordLens, TheFretboardsDrawTheLensChordAndPlayATappedNote) {
    show();
    // C with a sus4 context: the markers follow the context's tones, the gold the chord's root.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{0, ZaveChordQuality::major};
        // The context differs from the lens chord in one tone, F in place of E. That makes these
        // two notes the ones that tell which source the markers follow.
        c.harmony.lensContext = ZaveLensContext{QStringLiteral("sus4"), {0, 5, 7}};
        c.harmony.lensInstrument = ZaveLensInstrument::guitar;
    });
    choose("lens.instrument", "lens.allLocationsMode");
    // Reads the state a screen reader would get. A cell that cannot be found answers "missing", so
    // the empty value expected for E means that the cell exists and carries no marker.
    const auto value = [&](const char* cell) {
        QQuickItem* found = item(QString::fromLatin1(cell));
        QAccessibleInterface* access = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
        return access ? access->text(QAccessible::Value) : QStringLiteral("missing");
    };
    // The A string (row 4): C at fret 3, E at 7 (not in the context), F at 8.
    EXPECT_EQ(value("lens.fret.4.3"), QStringLiteral("Root"));
    EXPECT_EQ(value("lens.fret.4.7"), QString());
    EXPECT_EQ(value("lens.fret.4.8"), QStringLiteral("Chord tone"));
    EXPECT_EQ(item("lens.stringLabel.0")->property("text").toString(), QStringLiteral("e"));
    // The count is taken first so that one tap must start exactly one audition, with the single
    // note 45 + 3 = 48.
    const size_t before = audio->auditions.size();
    click("lens.fret.4.3");
    ASSERT_EQ(audio->auditions.size(), before + 1);
    EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{48});
    // A tapped fret sounds with nylon off, unlike the whole guitar grip, which a later test
    // expects with nylon on.
    EXPECT_FALSE(audio->auditions.back().nylon);

    // The guitar grip: one element named by the grip and its frets.
    choose("lens.instrument", "lens.fingeringMode");
    const auto grip = harmony().lensGuitarShape();
    ASSERT_TRUE(grip);
    QQuickItem* diagram = item("lens.guitarShape");
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->property("accessibleLabel").toString(),
              grip->name + QStringLiteral(", low E to high E frets: ") + grip->fretLabel());

    // The ukulele's chord box draws the harmony's fingering, note by note.
    choose("lens.instrument", "lens.instrument.ukulele");
    const auto fingering = harmony().lensStringFingering();
    ASSERT_TRUE(fingering);
    EXPECT_TRUE(shown("lens.fretboard.compact"));
    // A string without a fret is muted. The muted mark must appear in exactly that case, and a
    // fretted string must show its note at the fret the harmony gives.
    for (size_t s = 0; s < fingering->frets.size(); ++s) {
        const auto& fret = fingering->frets[s];
        EXPECT_EQ(shown(QStringLiteral("lens.fingering.muted.%1").arg(s)), !fret) << s;
        if (fret) {
            EXPECT_TRUE(shown(QStringLiteral("lens.fingering.note.%1.%2").arg(s).arg(*fret))) << s;
        }
    }
    const int lowest = fingering->notes(lensinstrument::tuning(ZaveLensInstrument::ukulele)).front();
    // Finds the string by pitch: open note plus fret must equal the chosen note. Muted strings are
    // skipped before the fret is read, and if two strings give the same pitch, both are tapped.
    for (size_t s = 0; s < fingering->frets.size(); ++s)
        if (fingering->frets[s] && lensinstrument::tuning(ZaveLensInstrument::ukulele)[s] + *fingering->frets[s] == lowest) {
            click(QStringLiteral("lens.fingering.note.%1.%2").arg(s).arg(*fingering->frets[s]));
            EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{lowest});
        }
}

// D7 is used because its tones 2, 6, 9 and 0 need both a sharp in a name and a flat in a degree,
// and because the seventh wraps past the octave.
TEST_F(ChordLens, TheChordTonesPanelShowsEachToneWithItsDegree) {
    show();
    session->editComposition([](ZaveComposition& c) { c.harmony.lens = ZaveChord{2, ZaveChordQuality::dominant7}; });
    scene->settle();
    QQuickItem* panel = item("lens.tones");
    ASSERT_NE(panel, nullptr);
    // Searched inside the panel, since the header's name is a general one and does not say which
    // panel it belongs to. The tiles are read after it has been clicked.
    QQuickItem* header = findShown(panel, QStringLiteral("disclosureHeader"));
    ASSERT_NE(header, nullptr);
    testsupport::scrollIntoView(header);
    scene->settle();
    testsupport::click(scene->window(), header);
    scene->settle();
    const char* names[] = {"D", "F♯", "A", "C"};
    const char* degrees[] = {"1", "3", "5", "♭7"};
    for (int i = 0; i < 4; ++i) {
        QQuickItem* tile = item(QStringLiteral("lens.tone.%1").arg(i));
        ASSERT_NE(tile, nullptr) << i;
        // The name and degree are taken from the data the tile was given, not from its drawn text.
        const QVariantMap data = tile->property("modelData").toMap();
        EXPECT_EQ(data.value("name").toString(), QString::fromUtf8(names[i])) << i;
        EXPECT_EQ(data.value("degree").toString(), QString::fromUtf8(degrees[i])) << i;
    }
    // Four tones give tiles 0 to 3, so a fifth would mean a tone that the chord does not have.
    EXPECT_FALSE(shown(QStringLiteral("lens.tone.4")));
}

TEST_F(ChordLens, Screenshots) {
    // Adds up the texts judged over all looks. Without the check at the end, a run that found no
    // body text would pass without having compared anything.
    int judged = 0;
    show(QSize(430, 1000));
    session->editComposition([](ZaveComposition& c) { c.harmony.lens = ZaveChord{9, ZaveChordQuality::minor}; });
    struct Shot {
        const char* name;
        const char* row;
    };
    // The order matters for the last entry: it follows the keyboard shot, so the guitar has to be
    // chosen again before its all-locations row.
    const Shot shots[] = {{"guitar", "lens.instrument.guitar"},
                          {"ukulele", "lens.instrument.ukulele"},
                          {"bass", "lens.instrument.bass"},
                          {"keyboard", "lens.instrument.keyboard"},
                          {"guitar-tones", "lens.allLocationsMode"}};
    for (const Shot& shot : shots) {
        if (QString::fromUtf8(shot.name) == QLatin1String("guitar-tones"))
            choose("lens.instrument", "lens.instrument.guitar");
        choose("lens.instrument", QString::fromUtf8(shot.row));
        styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
            // Choosing from the menus may have scrolled the page, so it goes back to the top to
            // make the pictures start at the same place.
            scene->root()->setProperty("contentY", 0);
            scene->screenshot(QStringLiteral("LensesScreens"), QStringLiteral("lens-%1-%2-%3")
                                                                  .arg(QString::fromUtf8(shot.name))
                                                                  .arg(styletest::themeName(theme))
                                                                  .arg(zavetextsize::name(size)));
            // Every body text reads against its surface; at the standard size every text fits.
            judged += testsupport::expectTextReadsWell(*scene, QString::fromUtf8(styletest::themeName(theme)), styletest::bodyText(theme),
                                                       size == zavetextsize::standard).judged;
        });
    }
    EXPECT_GT(judged, 0) << "no body text was judged";
}

// An audition never outlives the voicing it plays: the grip arrows change what is shown, and
// the sound stops with it.
TEST_F(ChordLens, TheGripArrowsStopTheAuditionOfTheGripTheyLeave) {
    show();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.lens = ZaveChord{7, ZaveChordQuality::major};
        c.harmony.guitarShapeIndex = 0;
        c.harmony.lensInstrument = ZaveLensInstrument::guitar;
    });
    scene->settle();
    // The first arrow needs another grip to move to; with a single one the clicks would prove
    // nothing.
    ASSERT_GT(harmony().lensGuitarShapes().size(), 1u);
    // Copied before the button is pressed, so the audition is compared with the grip that was on
    // show at that moment.
    const std::vector<int> first = harmony().lensGuitarShape()->notes();
    click("lens.hearVoicing");
    ASSERT_FALSE(audio->auditions.empty());
    EXPECT_EQ(audio->auditions.back().notes, first);
    EXPECT_TRUE(audio->auditions.back().nylon);
    // Next and then previous leads back to the first grip. Nothing is played again in between, so
    // the second arrow must ask for a stop even though the first one already did.
    for (const char* arrow : {"lens.shape.next", "lens.shape.previous"}) {
        SCOPED_TRACE(arrow);
        // The counter is compared with its value just before the click, because the number of
        // stops a step makes is not fixed, only that there is at least one.
        const int stops = audio->previewStops;
        click(QString::fromLatin1(arrow));
        EXPECT_GT(audio->previewStops, stops);
    }
    EXPECT_EQ(harmony().guitarShapeIndex, 0);
}

// The lens open beside the Harmony page: a pad chosen there becomes the lens's chord, and its
// Lesson button carries it; an edit that leaves the selection alone keeps a chord picked in the lens.
TEST_F(ChordLens, APadChosenWhileTheLensIsOpenBecomesItsChordAndItsLessonMaterial) {
    show(QSize(430, 1300), QStringLiteral("lessonBookmark: ") + bookmarktest::standIn());
    // Starts on the C pad in C, which is why the table below leaves that chord for last: choosing
    // it first would change nothing.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.view = QStringLiteral("drone");
        c.harmony.keyPc = 0;
        c.harmony.selectedDegree = 0;
    });
    scene->settle();
    // Reads the title and the chord of the current bookmark together. If no target or harmony was
    // handed over, a default chord is returned, so the optionals are never read empty.
    const auto lessonChord = [&] {
        const auto given = bookmarktest::handed(item("bookmarkStandIn"));
        return std::pair(given.title, given.target && given.target->harmony ? given.target->harmony->lens : ZaveChord{});
    };
    const struct {
        int degree;
        const char* label;
        ZaveChord chord;
    } pads[] = {
        {5, "Am", ZaveChord{9, ZaveChordQuality::minor}},
        {3, "F", ZaveChord{5, ZaveChordQuality::major}},
        {0, "C", ZaveChord{0, ZaveChordQuality::major}},
    };
    // Each pad has to arrive in three places: the session's lens, the name on the page, and the
    // bookmark. Degrees count from 0, so in C degree 5 is A minor and degree 3 is F.
    for (const auto& pad : pads) {
        SCOPED_TRACE(pad.label);
        session->selectHarmonyDegree(pad.degree, false);
        scene->settle();
        EXPECT_EQ(harmony().lens, pad.chord);
        EXPECT_EQ(text("lens.chordName"), QString::fromLatin1(pad.label));
        EXPECT_EQ(lessonChord(), std::pair(QString::fromLatin1(pad.label), pad.chord)) << "what Lesson adds";
    }
    // D is picked in the lens while the selected pad is still C, so the two now disagree. The next
    // edit shows which one survives.
    choose("lens.root", "option.2");
    ASSERT_EQ(harmony().lens.root, 2);
    // Negating the current value makes this a real change to the harmony whatever it was before,
    // while the selected degree stays the same.
    session->setDroneSingleNote(!harmony().droneIsSingleNote);
    scene->settle();
    EXPECT_EQ(harmony().lens.root, 2) << "the chord picked in the lens stays while the selection does";
}

} // namespace
