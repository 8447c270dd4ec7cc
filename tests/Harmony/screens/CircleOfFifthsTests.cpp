// The circle of fifths on a real session, driven through its objectNames: the highlights menu
// and what each relationship marks, key taps on the ring, the minor ring and the key list,
// key signatures, the interval stepper, where each key stands, and what the drone then plays.

#include "HarmonySceneSupport.h"
#include "support/LessonBookmarkStandIn.h"
#include "support/TestSupport.h"

#include "LessonDiagrams/CircleOfFifths.h"
#include "Veltrane/Harmony/screens/ZaveCircleModel.h"

#include <QAccessible>
#include <QSettings>
#include <QTest>

using namespace sessiontest;

namespace {

// Shows the circle view over a loaded session and drives it by objectName. Results are read from
// two sides, the session's harmony and the items on screen, so a change that reaches only one of
// them is noticed. The number at the end of a key's name is its pitch class counted from C:
// circle.major.7 is G, circle.minor.9 is A minor.
class CircleOfFifths : public harmonytest::HarmonyScene<SessionTest> {
protected:
    void SetUp() override {
        // Whether the key list replaces the diagram is kept in QSettings, outside the session. A
        // value left by an earlier run would open the list, and tests that look for the diagram
        // would fail.
        QSettings().remove(QLatin1String(ZaveCircleModel::keyListKey));
        startAndLoad();
    }
    // Some tests end with the key list switched on, so the setting is removed again here and does
    // not leak into whatever runs next.
    void TearDown() override { QSettings().remove(QLatin1String(ZaveCircleModel::keyListKey)); }
    // The content is the window's width less the page's 16-point margins.
    void showCircle(int contentWidth = 390, int height = 900) {
        // The alias puts the view's session on the root item. The default content width of 390
        // gives a window 422 wide, the size the bookmark test writes out when it builds its own
        // scene.
        showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                 "ZavePage { property alias session: circle.session\n"
                                 "  ZaveCircleView { id: circle; inline: true } }"),
                  QSize(contentWidth + 32, height));
    }
    // Opens the menu anew for each choice. The same menu also holds switches, such as the minor
    // ring and the key list, and choosing one of those a second time turns it off again.
    void chooseHighlight(const QString& item) {
        press(QStringLiteral("circle.relationship"));
        press(item);
    }
    // Reads the accessible name, which states in words what the outline shows by drawing, as in
    // "Choose G, related". A missing item or interface gives an empty string, so the test reports
    // a mismatch and does not crash.
    QString name(const QString& key) const {
        QQuickItem* found = item(key);
        QAccessibleInterface* access = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
        return access ? access->text(QAccessible::Name) : QString();
    }
    // A missing item gives -1, which no drawn key would have. An item without the property gives
    // 0, because an invalid QVariant converts to that.
    double outline(const QString& key) const {
        QQuickItem* found = item(key);
        return found ? found->property("outlineWidth").toDouble() : -1;
    }
    // The majors whose keys carry the marked outline.
    std::set<int> markedMajors() const {
        // Marked means an outline width of exactly 2, so a change of that width in the view would
        // leave this set empty in every test. Being a set, it follows pitch class and not the
        // place on the ring: F, C and G come out as {0, 5, 7}.
        std::set<int> out;
        for (int pc = 0; pc < 12; ++pc)
            if (outline(QStringLiteral("circle.major.%1").arg(pc)) == 2)
                out.insert(pc);
        return out;
    }
    // A key's centre in the diagram's coordinates.
    QPointF centreOf(const QString& key) const {
        QQuickItem* k = item(key);
        QQuickItem* diagram = item(QStringLiteral("circle.diagram"));
        if (!k || !diagram)
            return {};
        // Half of a key 44 points wide and high. Keys of another size would need another offset
        // here, or the geometry checks would be off by the difference. Mapping through the scene
        // makes the nesting of the items irrelevant.
        return k->mapToItem(diagram, QPointF(22, 22));
    }
    // Worked out from the composition last handed to the audio side and not from the session, so
    // it shows that a change got that far. It is empty while nothing has been configured, which a
    // caller must rule out before using front().
    std::vector<int> configuredDrone() const {
        return audio->configurations.empty() ? std::vector<int>{}
                                             : audio->configurations.back().composition.harmony.droneNotes();
    }
};

TEST(CircleGeometry, KeysStandInFifthsOrderClockwiseFromTheTop) {
    // Each entry is 7 semitones above the one before, modulo 12: 0, 7, 14 becomes 2, then 9, 16
    // becomes 4, and so on until all twelve keys are used.
    EXPECT_EQ(lessondiagram::fifthsOrder(), (std::array<int, 12>{0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5}));
    const struct {
        int position;
        double x, y;
    } rows[] = {{0, 195, 24}, {1, 273, 44.9}, {3, 351, 180}, {6, 195, 336}, {9, 39, 180}};
    // Position n lies n times 30 degrees clockwise from the top, with y growing downwards.
    // Position 1 is at x = 195 + 156 · sin 30° = 273 and y = 180 - 156 · cos 30° = 44.9. Centre
    // and radius are those of the 390-point diagram in the width test.
    for (const auto& row : rows) {
        const QPointF p = lessondiagram::fifthsPoint(QPointF(195, 180), 156, row.position);
        EXPECT_NEAR(p.x(), row.x, 0.05) << row.position;
        EXPECT_NEAR(p.y(), row.y, 0.05) << row.position;
    }
}

// The count follows the place in the fifths order. Up to position 6 it is the number of sharps;
// beyond that it is 12 less the position, in flats. D♭ (1) stands at position 7 and has 5 flats,
// E♭ (3) at position 9 has 3. The key at position 6 is written with 6 sharps, not 6 flats.
TEST(CircleSignatures, SharpsAndFlatsOfEachMajorKey) {
    const struct {
        int pc;
        const char* label;
    } rows[] = {{0, "0"}, {7, "1♯"}, {1, "5♭"}, {6, "6♯"}, {3, "3♭"}, {5, "1♭"}, {11, "5♯"}, {10, "2♭"}};
    for (const auto& row : rows)
        EXPECT_EQ(ZaveCircleModel::signature(row.pc), QString::fromUtf8(row.label)) << row.pc;
}

TEST_F(CircleOfFifths, ANewHarmonyMarksNothingAndNamesTheAdjacentKeys) {
    showCircle();
    EXPECT_EQ(name(QStringLiteral("circle.relationship")), QStringLiteral("Circle highlights, No highlights"));
    EXPECT_TRUE(markedMajors().empty());
    // Without a relationship even the current key, C, counts as outside, so all twelve names carry
    // the ending.
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_TRUE(name(QStringLiteral("circle.major.%1").arg(pc)).endsWith(QStringLiteral(", outside relationship"))) << pc;
    // The neighbours a fifth below and above C are named even though no highlight is chosen.
    EXPECT_EQ(text(QStringLiteral("circle.adjacent")), QStringLiteral("Adjacent keys: F · G"));
    EXPECT_EQ(text(QStringLiteral("circle.caption")), QStringLiteral("Choose a key"));
    EXPECT_FALSE(tryItem(QStringLiteral("circle.minor.9")));
}

// The key is C major throughout. The relative row marks only C among the majors, since its
// partner, A minor, belongs to the minor ring. The interval row marks G because a new harmony has
// an interval of 7 semitones.
TEST_F(CircleOfFifths, EachRelationshipMarksItsKeys) {
    showCircle();
    const struct {
        const char* item;
        ZaveCircleRelation relation;
        std::set<int> marked;
    } rows[] = {
        {"circle.relationship.0", ZaveCircleRelation::fifths, {0, 5, 7}},
        {"circle.relationship.1", ZaveCircleRelation::relative, {0}},
        {"circle.relationship.2", ZaveCircleRelation::diatonic, {0, 2, 4, 5, 7, 9, 11}},
        {"circle.relationship.3", ZaveCircleRelation::interval, {0, 7}},
        {"circle.relationship.4", ZaveCircleRelation::clean, {}},
    };
    // The rows run in one scene without a reset, so each choice also has to clear the marks of the
    // one before. The last row shows that all marks can go.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        chooseHighlight(QString::fromUtf8(row.item));
        EXPECT_EQ(harmony().circleRelation, row.relation);
        EXPECT_EQ(markedMajors(), row.marked);
    }
    // The loop ended with no highlights, so a relationship has to be chosen again before the names
    // can tell related keys from others.
    chooseHighlight(QStringLiteral("circle.relationship.0"));
    EXPECT_EQ(name(QStringLiteral("circle.major.7")), QStringLiteral("Choose G, related"));
    EXPECT_EQ(name(QStringLiteral("circle.major.2")), QStringLiteral("Choose D, outside relationship"));

    // Diatonic: the seven scale keys carry their numerals, the others none.
    chooseHighlight(QStringLiteral("circle.relationship.2"));
    QQuickItem* g = item(QStringLiteral("circle.major.7"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->property("lines").toStringList().contains(QStringLiteral("V")));
    // D♭ is not in the C major scale. value(1) gives an empty string both for an empty second line
    // and for none at all, so either way of leaving the numeral out passes.
    EXPECT_EQ(item(QStringLiteral("circle.major.1"))->property("lines").toStringList().value(1), QString());
}

TEST_F(CircleOfFifths, TheIntervalStepperMovesTheSecondMark) {
    showCircle();
    chooseHighlight(QStringLiteral("circle.relationship.3"));
    EXPECT_EQ(text(QStringLiteral("circle.interval.label")), QStringLiteral("7 semitones"));
    QQuickItem* stepper = item(QStringLiteral("circle.interval"));
    ASSERT_NE(stepper, nullptr);
    // The arrow keys go to the window and reach whichever item has focus, so the stepper must hold
    // it before the key clicks.
    stepper->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Up);
    scene->settle();
    EXPECT_EQ(harmony().circleInterval, 8);
    EXPECT_EQ(markedMajors(), (std::set<int>{0, 8}));
    // Ten more steps from 8 would reach 18, well past the limit, so this shows that the value
    // stops and does not wrap round.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&scene->window(), Qt::Key_Up);
    scene->settle();
    EXPECT_EQ(harmony().circleInterval, 12) << "the stepper stops at an octave";
    // An octave above C is C again, 12 modulo 12 being 0, so both marks fall on one key and the
    // set shrinks to one entry.
    EXPECT_EQ(markedMajors(), (std::set<int>{0}));
}

TEST_F(CircleOfFifths, TappingAKeySetsItResetsTheDegreeAndTheDroneFollows) {
    showCircle();
    // Degree and inversion are moved off 0 first; otherwise the checks for a reset below would
    // pass without one.
    session->selectHarmonyDegree(3, false);
    session->editComposition([](ZaveComposition& c) { c.harmony.inversion = 1; });
    // The minor keys can only be pressed while their ring is shown, and a new harmony does not
    // show it.
    chooseHighlight(QStringLiteral("circle.minorRing"));
    EXPECT_EQ(harmony().showRelativeMinors, std::optional(true));
    const struct {
        const char* key;
        int keyPc;
        ZaveHarmonyPalette palette;
        const char* middle;
    } rows[] = {
        {"circle.major.7", 7, ZaveHarmonyPalette::major, "G"},
        {"circle.minor.4", 4, ZaveHarmonyPalette::minor, "E"},   // Em stands under G
        {"circle.minor.9", 9, ZaveHarmonyPalette::minor, "A"},
        {"circle.major.1", 1, ZaveHarmonyPalette::major, "D♭"},
        {"circle.major.1", 1, ZaveHarmonyPalette::major, "D♭"},  // the current key again
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        press(QString::fromUtf8(row.key));
        EXPECT_EQ(harmony().keyPc, row.keyPc);
        EXPECT_EQ(harmony().palette, row.palette);
        EXPECT_EQ(harmony().selectedDegree, 0);
        EXPECT_EQ(harmony().inversion, 0);
        EXPECT_EQ(text(QStringLiteral("circle.middle.key")), QString::fromUtf8(row.middle));
        // Guards the front() on the next line, which is undefined on an empty vector.
        ASSERT_FALSE(configuredDrone().empty());
        EXPECT_EQ(configuredDrone().front() % 12, row.keyPc) << "the drone plays the new tonic";
        // Moves the degree away from 0 again for the next row. This matters most for the last row,
        // which presses the key already chosen: the degree must go back to 0 although the key
        // stays the same.
        session->selectHarmonyDegree(2, false);
    }
}

TEST_F(CircleOfFifths, RelativeInAMinorShowsTheRingAndThePair) {
    session->editComposition([](ZaveComposition& c) {
        c.harmony.keyPc = 9;
        c.harmony.palette = ZaveHarmonyPalette::minor;
    });
    showCircle();
    chooseHighlight(QStringLiteral("circle.relationship.1"));
    // The relative major lies 3 semitones above the minor tonic: 9 + 3 = 12, which is C.
    EXPECT_EQ(markedMajors(), (std::set<int>{0}));
    // The ring appears here because of the relationship alone, as nobody has switched it on.
    ASSERT_TRUE(tryItem(QStringLiteral("circle.minor.9"))) << "the minor ring shows for the relative pair";
    EXPECT_EQ(outline(QStringLiteral("circle.minor.9")), 2);
    EXPECT_EQ(name(QStringLiteral("circle.minor.9")), QStringLiteral("Choose A minor"));
    EXPECT_EQ(text(QStringLiteral("circle.relativePair")), QStringLiteral("C major · A minor"));
    // The neighbours are counted from the tonic A and not from the relative major: 9 - 7 = 2 is D
    // and 9 + 7 = 16 is E.
    EXPECT_EQ(text(QStringLiteral("circle.adjacent")), QStringLiteral("Adjacent keys: D · E"));
    EXPECT_EQ(text(QStringLiteral("circle.caption")), QStringLiteral("Major · outer / Minor · inner"));
    press(QStringLiteral("circle.relationship"));
    // The label follows the stored choice and not what is on screen. The ring is visible already,
    // yet the item still says "Show" until the press below stores true.
    EXPECT_EQ(text(QStringLiteral("circle.minorRing")), QStringLiteral("Show minor ring"));
    press(QStringLiteral("circle.minorRing"));
    EXPECT_EQ(harmony().showRelativeMinors, std::optional(true));
    press(QStringLiteral("circle.relationship"));
    EXPECT_EQ(text(QStringLiteral("circle.minorRing")), QStringLiteral("Hide minor ring"));
}

// The rings are drawn where the geometry puts them, in their colours, and drawn again when the
// minor ring is shown or hidden or a colour changes.
TEST(CircleRings, TheRingsFollowWhatIsShownAndTheirColours) {
    testsupport::QmlScene s(QStringLiteral("import QtQuick\nimport Veltrane.HarmonyScreens\n"
                                           "Rectangle { color: \"white\"\n"
                                           "  ZaveCircleDiagram { objectName: \"rings\"; width: 200; height: 200; side: 200\n"
                                           "    ringColor: \"red\"; innerRingColor: \"blue\" } }"),
                            QSize(200, 200));
    QQuickItem* rings = s.find(QStringLiteral("rings"));
    // Fits the sizes in the width test, where the outer radius is half the height less 24: 100 -
    // 24 = 76. The inner ring lies 48 further in, at 28, which gives the two probe points.
    ASSERT_DOUBLE_EQ(rings->property("outerRadius").toDouble(), 76);
    // On each ring, at the height of the centre (100, 100): the outer at x 176, the inner at 128.
    const auto at = [&](int x) {
        // Lets the scene redraw before the grab; without it a property set just before could still
        // show the old picture.
        s.settle();
        const QColor c = s.grab().pixelColor(x, 100);
        // The limits are wide because a thin ring blends with the white behind it at its edges. A
        // colour that fits none of them is returned by its own name, so a failure shows what was
        // really drawn.
        return c.red() > 200 && c.green() < 160 && c.blue() < 160   ? QStringLiteral("red")
               : c.blue() > 200 && c.red() < 160 && c.green() < 160 ? QStringLiteral("blue")
               : c.green() > 100 && c.red() < 160 && c.blue() < 160 ? QStringLiteral("green")
               : c == Qt::white                                       ? QStringLiteral("white")
                                                                      : c.name();
    };
    EXPECT_EQ(at(176), QStringLiteral("red"));
    EXPECT_EQ(at(128), QStringLiteral("white")) << "no minor ring yet";
    rings->setProperty("showsInnerRing", true);
    EXPECT_EQ(at(128), QStringLiteral("blue"));
    rings->setProperty("ringColor", QColor(Qt::green));
    EXPECT_EQ(at(176), QStringLiteral("green"));
    // Hiding the ring must paint the canvas afresh, or the blue drawn earlier would stay behind.
    rings->setProperty("showsInnerRing", false);
    EXPECT_EQ(at(128), QStringLiteral("white"));
}

TEST_F(CircleOfFifths, KeysStandWhereTheGeometrySaysAtEveryWidth) {
    // Without the minor ring there would be no circle.minor.9 to measure below.
    session->editComposition([](ZaveComposition& c) { c.harmony.showRelativeMinors = true; });
    const struct {
        int width;
        double height, outer, inner;
    } rows[] = {{390, 360, 156, 108}, {280, 280, 116, 68}, {700, 360, 156, 108}};
    // The height equals the width up to a limit of 360. The outer radius is half the height less
    // 24, and the inner one is 48 less again. For 280 that gives 140 - 24 = 116 and 68; at 700 the
    // diagram keeps the sizes it has at 390 and is only centred in the wider space.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        showCircle(row.width);
        QQuickItem* diagram = item(QStringLiteral("circle.diagram"));
        ASSERT_NE(diagram, nullptr);
        EXPECT_DOUBLE_EQ(diagram->height(), row.height);
        const double cx = row.width / 2.0;
        const QPointF c = centreOf(QStringLiteral("circle.major.0"));
        EXPECT_NEAR(c.x(), cx, 0.01);
        EXPECT_NEAR(c.y(), 24, 0.01);
        // A is at position 3 in the fifths order, a quarter turn from the top, so it stands
        // straight to the right of the centre.
        const QPointF a = centreOf(QStringLiteral("circle.major.9"));
        EXPECT_NEAR(a.x(), cx + row.outer, 0.01);
        EXPECT_NEAR(a.y(), row.height / 2, 0.01);
        // A minor shares the angle of its relative major C, so it stands at the top of the inner
        // ring: at 390 wide, y = 180 - 108 = 72.
        const QPointF am = centreOf(QStringLiteral("circle.minor.9"));
        EXPECT_NEAR(am.y(), row.height / 2 - row.inner, 0.01);
    }
}

TEST_F(CircleOfFifths, KeySignaturesAndTheLargeKeyList) {
    showCircle();
    chooseHighlight(QStringLiteral("circle.keySignatures"));
    EXPECT_EQ(harmony().showKeySignatures, std::optional(true));
    EXPECT_TRUE(item(QStringLiteral("circle.major.7"))->property("lines").toStringList().contains(QStringLiteral("1♯")));
    EXPECT_TRUE(item(QStringLiteral("circle.major.1"))->property("lines").toStringList().contains(QStringLiteral("5♭")));

    // This choice goes to QSettings and not into the composition, so the harmony keeps the value
    // set above.
    chooseHighlight(QStringLiteral("circle.keyList"));
    EXPECT_TRUE(QSettings().value(QLatin1String(ZaveCircleModel::keyListKey)).toBool());
    EXPECT_EQ(harmony().showKeySignatures, std::optional(true)) << "the key list is no edit";
    EXPECT_EQ(text(QStringLiteral("circle.keyList.title")), QStringLiteral("C · major"));
    EXPECT_FALSE(tryItem(QStringLiteral("circle.diagram")));
    // The list uses the same objectNames for its keys as the ring does, so this presses a row of
    // the list, the diagram being gone.
    press(QStringLiteral("circle.major.2"));
    EXPECT_EQ(harmony().keyPc, 2);
    EXPECT_EQ(text(QStringLiteral("circle.keyList.title")), QStringLiteral("D · major"));
    EXPECT_TRUE(item(QStringLiteral("circle.major.2"))->property("active").toBool());
    chooseHighlight(QStringLiteral("circle.keyList"));
    EXPECT_TRUE(tryItem(QStringLiteral("circle.diagram")));
}

TEST_F(CircleOfFifths, NothingIsWrittenBeforeTheMusicHasLoaded) {
    // SetUp has already loaded a session. It is dropped and a new one started without loading,
    // which gives the state this test is about.
    session.reset();
    start();
    const ZaveComposition initial = session->composition();
    showCircle();
    press(QStringLiteral("circle.major.7"));
    chooseHighlight(QStringLiteral("circle.relationship.0"));
    chooseHighlight(QStringLiteral("circle.keyList"));
    // Presses and highlight choices are ignored without an error as long as nothing is loaded. The
    // key list is the exception, because its setting does not belong to the music.
    EXPECT_EQ(session->composition(), initial);
    EXPECT_FALSE(session->errorMessage());
    EXPECT_TRUE(QSettings().value(QLatin1String(ZaveCircleModel::keyListKey)).toBool()) << "the key list still works";
}

TEST_F(CircleOfFifths, TheLessonBookmarkCarriesTheCircleOfTheKeyShown) {
    // Without a bookmark from the host the header has no slot for one.
    showCircle();
    EXPECT_EQ(tryItem(QStringLiteral("circle.lessonBookmark")), nullptr);

    session->editCore([](VTSessionCore& core) { core.transport.tempoBPM = 84; });
    // The bookmark is written into the QML source, so the scene has to be built again; the circle
    // shown above was made without one.
    showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                             "ZavePage { property alias session: circle.session\n"
                             "  ZaveCircleView { id: circle; inline: true; lessonBookmark: %1 } }")
                  .arg(bookmarktest::standIn()),
              QSize(422, 900));
    chooseHighlight(QStringLiteral("circle.minorRing"));
    // The empty first name stands for the circle as it opens, on C, with nothing pressed. The last
    // row moves to E minor, where the root must follow the key while the collection stays "Major".
    for (const auto& [key, pc] : {std::pair{"", 0}, std::pair{"circle.major.7", 7}, std::pair{"circle.minor.4", 4}}) {
        SCOPED_TRACE(key);
        if (*key)
            press(QString::fromUtf8(key));
        const auto given = bookmarktest::handed(item(QStringLiteral("bookmarkStandIn")));
        EXPECT_EQ(given.title, QStringLiteral("Circle of fifths"));
        EXPECT_EQ(given.buttonTitle, QStringLiteral("Circle\n→ lesson"));
        ASSERT_TRUE(given.target);
        EXPECT_EQ(given.target->kind, QStringLiteral("circle"));
        EXPECT_EQ(given.target->root, pc);
        EXPECT_EQ(given.target->collection, QStringLiteral("Major")) << "whatever the palette";
        EXPECT_EQ(given.target->family, QStringLiteral("CAGED"));
        EXPECT_EQ(given.target->positionIndex, 0);
        EXPECT_FALSE(given.target->keyboard);
        EXPECT_EQ(given.target->tempo, 84);
        // Compares the whole harmony after each press, so a target kept from an earlier key would
        // fail here even if its root were right.
        EXPECT_EQ(given.target->harmony, std::optional(harmony())) << "a copy of the harmony shown";
        EXPECT_FALSE(given.target->octave || given.target->beatsPerNote || given.target->strum || given.target->arpeggio
                     || given.target->groove || given.target->guitarVoicingVersion);
        EXPECT_NO_THROW(given.target->validate());
    }
    // A new tempo reaches the material too.
    session->editCore([](VTSessionCore& core) { core.transport.tempoBPM = 132; });
    // Gives the view time to pass the new tempo on before the target is read again.
    scene->settle();
    EXPECT_EQ(bookmarktest::handed(item(QStringLiteral("bookmarkStandIn"))).target->tempo, 132);
}

TEST_F(CircleOfFifths, Screenshots) {
    session->editComposition([](ZaveComposition& c) {
        c.harmony.showRelativeMinors = true;
        c.harmony.showKeySignatures = true;
        c.harmony.circleRelation = ZaveCircleRelation::fifths;
        c.harmony.keyPc = 2;
    });
    showCircle(390, 560);
    // The helper returns how many texts it judged. Zero would mean the contrast check had nothing
    // to look at, which must not count as a pass.
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("circle")), 0) << "no body text was judged";
    chooseHighlight(QStringLiteral("circle.keyList"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("circle-key-list")), 0) << "no body text was judged";
}

// In landscape the minors stand in a list beside the circle; each chooses its own minor key.
TEST_F(CircleOfFifths, InLandscapeTheRelativeMinorListChoosesItsMinorKey) {
    session->editComposition([](ZaveComposition& c) { c.harmony.showRelativeMinors = true; });
    // Same content width as the widest row of the width test, but 400 high instead of 900. There
    // the minors stood on the inner ring, so the height decides too, and not the width alone.
    showCircle(700, 400);
    EXPECT_EQ(text(QStringLiteral("circle.caption")), QStringLiteral("Major circle · Minor keys alongside"));
    const struct {
        const char* key;
        int keyPc;
        const char* middle;
    } rows[] = {{"circle.minor.4", 4, "E"}, {"circle.minor.9", 9, "A"}, {"circle.minor.2", 2, "D"}, {"circle.minor.2", 2, "D"}};
    // The last row presses D minor twice in a row: choosing the current key again must still reset
    // degree and inversion.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // Both values are moved off 0 before each press, so every row proves the reset anew, and
        // the scene is settled so that the press meets an up-to-date list.
        session->selectHarmonyDegree(3, false);
        session->editComposition([](ZaveComposition& c) { c.harmony.inversion = 1; });
        scene->settle();
        press(QString::fromUtf8(row.key));
        EXPECT_EQ(harmony().keyPc, row.keyPc);
        EXPECT_EQ(harmony().palette, ZaveHarmonyPalette::minor);
        EXPECT_EQ(harmony().selectedDegree, 0);
        EXPECT_EQ(harmony().inversion, 0);
        EXPECT_EQ(text(QStringLiteral("circle.middle.key")), QString::fromUtf8(row.middle));
        EXPECT_TRUE(item(QString::fromUtf8(row.key))->property("active").toBool());
    }
}

} // namespace
