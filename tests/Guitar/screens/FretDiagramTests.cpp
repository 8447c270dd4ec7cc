// The fretboard (every chord-tone location on a scrolling grid, or one fingering in a chord
// box), the two drawn grip boxes and the note marker, shown on their own over a loaded
// session: cells, marks and labels found by objectName and checked against the chord they
// were given, taps and keys that play a note, and screenshots in every theme.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Guitar/screens/ZaveFretDiagrams.h"
#include "Veltrane/Model/ZaveChord.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugins are imported once for the executable, by EditorScreensTests.cpp.

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;

QVariantList fingering(std::initializer_list<std::optional<int>> frets) {
    QVariantList out;
    for (const auto& f : frets)
        out.push_back(f ? QVariant(*f) : QVariant::fromValue(nullptr));
    return out;
}

const QList<int> guitar{40, 45, 50, 55, 59, 64};
const QList<int> ukulele{67, 60, 64, 69};
const QList<int> bass{28, 33, 38, 43};

class FretDiagrams : public testsupport::ScreenTest<SessionTest> {
protected:
    void SetUp() override { startAndLoad(); }

    void show(const QString& qml, QSize size = QSize(430, 400)) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.GuitarScreens\n") + qml, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->settle();
    }
    // A fretboard as wide as the window, with the chord on the instrument.
    void showBoard(const QList<int>& tuning, QList<int> tones, int root, const QVariantList& frets = {},
                   QSize size = QSize(430, 400)) {
        show(QStringLiteral("ZaveFretboard { width: %1 }").arg(size.width()), size);
        QQuickItem* board = scene->root();
        board->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        board->setProperty("tuning", QVariant::fromValue(tuning));
        board->setProperty("chordTones", QVariant::fromValue(tones));
        board->setProperty("root", root);
        board->setProperty("fingering", frets);
        board->setProperty("showsAllLocations", frets.isEmpty());
        scene->settle();
        // The grid scrolls to the nut once it is laid out: its animation runs to the end.
        if (QQuickItem* grid = tryItem(QStringLiteral("lens.fretboard")))
            for (QObject* animation : grid->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
                if (animation->inherits("QQuickAbstractAnimation")) {
                    EXPECT_TRUE(settleUntil([&] { return !animation->property("running").toBool(); }));
                }
    }
    QString accessible(QQuickItem* target, QAccessible::Text what) const {
        QAccessibleInterface* access = target ? QAccessible::queryAccessibleInterface(target) : nullptr;
        return access ? access->text(what) : QString();
    }
    QString accessible(const QString& name, QAccessible::Text what = QAccessible::Name) const {
        return accessible(item(name), what);
    }
    QQuickItem* child(QQuickItem* under, const char* name) const {
        return under ? scene->tryFind(QString::fromLatin1(name), under) : nullptr;
    }
    // Scrolls the grid sideways so the cell shows, as a drag would, then clicks it.
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        if (QQuickItem* grid = tryItem(QStringLiteral("lens.fretboard"))) {
            auto* content = grid->property("contentItem").value<QQuickItem*>();
            const double x = target->mapToItem(content, QPointF(0, 0)).x();
            const double most = std::max(0.0, grid->property("contentWidth").toDouble() - grid->width());
            grid->setProperty("contentX", std::clamp(x - grid->width() / 3, 0.0, most));
            scene->settle();
        }
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Where an item's centre sits in the chord box.
    QPointF centreInBox(QQuickItem* target) const {
        QQuickItem* box = item(QStringLiteral("lens.fretboard.compact"));
        return target && box ? target->mapToItem(box, QPointF(target->width() / 2, target->height() / 2)) : QPointF();
    }
};

// ---- The all-locations grid ----

TEST_F(FretDiagrams, TheGridMarksEveryChordToneOnEveryStringOfEachInstrument) {
    struct Case {
        const char* instrument;
        QList<int> tuning;
        QStringList rowNames;    // top row first
        QStringList stringNames; // accessible, top row first
    };
    const Case cases[] = {
        {"guitar", guitar, {"e", "B", "G", "D", "A", "E"},
         {"E4 string", "B3 string", "G3 string", "D3 string", "A2 string", "E2 string"}},
        {"ukulele", ukulele, {"A", "E", "C", "G"}, {"A4 string", "E4 string", "C4 string", "G4 string"}},
        {"bass", bass, {"G", "D", "A", "E"}, {"G2 string", "D2 string", "A1 string", "E1 string"}},
    };
    // A minor: A root, C and E chord tones.
    const QList<int> tones{9, 0, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        showBoard(c.tuning, tones, 9);
        const int rows = int(c.tuning.size());
        EXPECT_FALSE(tryItem(QStringLiteral("lens.stringLabel.%1").arg(rows)));
        for (int r = 0; r < rows; ++r) {
            const QString label = QStringLiteral("lens.stringLabel.%1").arg(r);
            EXPECT_EQ(item(label)->property("text").toString(), c.rowNames[r]) << r;
            EXPECT_EQ(accessible(label), c.stringNames[r]) << r;
            const int open = c.tuning[rows - 1 - r];
            for (int f = 0; f <= 24; ++f) {
                QQuickItem* cell = item(QStringLiteral("lens.fret.%1.%2").arg(r).arg(f));
                ASSERT_NE(cell, nullptr) << r << "." << f;
                const int note = open + f;
                const int pc = note % 12;
                const bool tone = tones.contains(pc);
                QQuickItem* marker = child(cell, "marker");
                ASSERT_NE(marker, nullptr);
                EXPECT_EQ(marker->isVisible(), tone) << r << "." << f;
                const QString expectedName = pitchnames::octaveName(open) + QStringLiteral(" string, fret ")
                    + QString::number(f) + QStringLiteral(", ") + pitchnames::name(pc);
                EXPECT_EQ(accessible(cell, QAccessible::Name), expectedName);
                EXPECT_EQ(accessible(cell, QAccessible::Value),
                          pc == 9 ? QStringLiteral("Root") : tone ? QStringLiteral("Chord tone") : QString())
                    << r << "." << f;
                if (tone) {
                    EXPECT_EQ(marker->property("label").toString(), pitchnames::name(pc));
                    EXPECT_EQ(marker->property("fillColor").value<QColor>(),
                              pc == 9 ? fretpalette::rootGold() : fretpalette::chordTeal());
                    EXPECT_EQ(marker->property("diameter").toDouble(), 27);
                }
                // Rows 0 and 1 carry thin strings; the nut is the wire after fret 0.
                EXPECT_EQ(child(cell, "string")->height(), r < 2 ? 1.0 : 1.5);
                EXPECT_EQ(child(cell, "wire")->width(), f == 0 ? 3.0 : 1.0);
            }
        }
        EXPECT_FALSE(tryItem(QStringLiteral("lens.fret.0.25")));
        EXPECT_EQ(accessible(QStringLiteral("lens.fretboard")), QStringLiteral("All note locations, frets zero through 24"));
    }
}

TEST_F(FretDiagrams, TheRootColourFollowsTheRootEvenWhenTheTonesComeFromAContext) {
    // C sus-style tones that leave out the root's third: the root still marks gold.
    showBoard(guitar, {0, 5, 7, 10}, 0);
    // The A string (row 4): fret 3 is C (root), fret 5 is D (not a tone), fret 8 is F.
    QQuickItem* root = child(item("lens.fret.4.3"), "marker");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("fillColor").value<QColor>(), fretpalette::rootGold());
    EXPECT_FALSE(child(item("lens.fret.4.5"), "marker")->isVisible());
    EXPECT_EQ(accessible(QStringLiteral("lens.fret.4.8"), QAccessible::Value), QStringLiteral("Chord tone"));
    EXPECT_EQ(child(item("lens.fret.4.8"), "marker")->property("fillColor").value<QColor>(), fretpalette::chordTeal());

    // A new chord on the same instrument keeps the cells and moves the markers.
    QQuickItem* cell = item("lens.fret.4.5");
    scene->root()->setProperty("chordTones", QVariant::fromValue(QList<int>{2, 6, 9}));
    scene->root()->setProperty("root", 2);
    scene->settle();
    EXPECT_EQ(item("lens.fret.4.5"), cell);
    EXPECT_EQ(accessible(cell, QAccessible::Value), QStringLiteral("Root"));
    EXPECT_TRUE(child(cell, "marker")->isVisible());
}

TEST_F(FretDiagrams, TappingAnyCellPlaysItsNoteAndTheGridStartsAtTheNut) {
    showBoard(guitar, {9, 0, 4}, 9);
    QQuickItem* grid = item("lens.fretboard");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("contentX").toDouble(), 0) << "nut first";

    struct Tap {
        const char* cell;
        int note;
    };
    // The A string at fret 3 is C3; a cell with no chord tone plays as well; high frets too.
    for (const Tap& t : {Tap{"lens.fret.4.3", 48}, Tap{"lens.fret.4.2", 47}, Tap{"lens.fret.0.24", 88},
                         Tap{"lens.fret.5.0", 40}}) {
        const size_t before = audio->auditions.size();
        tap(QString::fromLatin1(t.cell));
        ASSERT_EQ(audio->auditions.size(), before + 1) << t.cell;
        EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{t.note}) << t.cell;
        EXPECT_FALSE(audio->auditions.back().sequential);
        EXPECT_FALSE(audio->auditions.back().nylon);
    }
}

TEST_F(FretDiagrams, EveryCellIsReachedByTabWithARingAndSpacePlaysIt) {
    showBoard(ukulele, {0, 4, 7}, 0, {}, QSize(430, 300));
    const QStringList reached = testsupport::tabCycle(*scene, 120);
    ASSERT_EQ(reached.size(), 4 * 25);
    EXPECT_EQ(reached.front(), QStringLiteral("lens.fret.0.0"));
    EXPECT_EQ(reached.back(), QStringLiteral("lens.fret.3.24"));
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring"))) << control.toStdString();

    // A cell far up the neck scrolls into view when it takes focus; Space plays it.
    QQuickItem* far = item("lens.fret.2.20");
    far->forceActiveFocus(Qt::TabFocusReason);
    scene->settle();
    QQuickItem* grid = item("lens.fretboard");
    const double x = far->mapToItem(grid, QPointF(0, 0)).x();
    EXPECT_GE(x, 0);
    EXPECT_LE(x + far->width(), grid->width());
    const size_t before = audio->auditions.size();
    QTest::keyClick(&scene->window(), Qt::Key_Space);
    scene->settle();
    ASSERT_EQ(audio->auditions.size(), before + 1);
    EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{80}); // C4 string + 20
}

// ---- The chord box ----

TEST_F(FretDiagrams, TheChordBoxDrawsTheGuitarCFingering) {
    // × 3 2 0 1 0 on a 430-point area: the box is 320 wide, strings from 91 to 355.
    showBoard(guitar, {0, 4, 7}, 0, fingering({std::nullopt, 3, 2, 0, 1, 0}));
    QQuickItem* box = item("lens.fretboard.compact");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), 230);
    const double x0 = (430 - 320) / 2.0 + 36, gap = (320 - 56) / 5.0;
    EXPECT_EQ(scene->root()->property("model").value<QObject*>()->property("baseFret").toInt(), 1);

    // Base 1: a 3-point nut and four frets of 40 points.
    for (int j = 0; j <= 4; ++j) {
        QQuickItem* line = item(QStringLiteral("boxFret.%1").arg(j));
        ASSERT_NE(line, nullptr) << j;
        EXPECT_EQ(line->height(), j == 0 ? 3 : 1) << j;
        EXPECT_DOUBLE_EQ(line->y() + line->height() / 2, 30 + 40.0 * j) << j;
    }
    EXPECT_FALSE(tryItem("boxFret.5"));
    EXPECT_EQ(item("lens.fretboard.baseFret")->property("text").toString(), QStringLiteral("1"));

    // × over the low E; the gold C on the A string ringed as the bass, at 30 + 40 × 2.5.
    EXPECT_TRUE(tryItem("lens.fingering.muted.0"));
    EXPECT_FALSE(tryItem("lens.fingering.muted.1"));
    QQuickItem* c = item("lens.fingering.note.1.3");
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(centreInBox(c).x(), x0 + gap);
    EXPECT_DOUBLE_EQ(centreInBox(c).y(), 130);
    EXPECT_EQ(c->width(), 30);
    EXPECT_EQ(child(c, "dot")->property("color").value<QColor>(), fretpalette::rootGold());
    EXPECT_TRUE(child(c, "bassRing")->isVisible());
    EXPECT_EQ(accessible(c, QAccessible::Name), QStringLiteral("A2 string, fret 3"));
    // E on the D string: teal, no ring; named by its open string.
    QQuickItem* e = item("lens.fingering.note.2.2");
    EXPECT_EQ(child(e, "dot")->property("color").value<QColor>(), fretpalette::chordTeal());
    EXPECT_FALSE(child(e, "bassRing")->isVisible());
    EXPECT_EQ(accessible(e, QAccessible::Name), QStringLiteral("D3 string, fret 2"));
    // ○ over the open G and high E strings.
    for (int s : {3, 5}) {
        QQuickItem* open = item(QStringLiteral("lens.fingering.note.%1.0").arg(s));
        ASSERT_NE(open, nullptr) << s;
        EXPECT_DOUBLE_EQ(centreInBox(open).x(), x0 + gap * s);
        EXPECT_DOUBLE_EQ(centreInBox(open).y(), 16);
        EXPECT_FALSE(child(open, "dot")->isVisible());
    }
    EXPECT_EQ(accessible("lens.fingering.note.5.0"), QStringLiteral("E4 string, fret 0"));
    // The string names along the bottom, lowest-listed string at the left.
    const QStringList names{"E", "A", "D", "G", "B", "E"};
    for (int s = 0; s < 6; ++s) {
        QQuickItem* label = item(QStringLiteral("lens.stringLabel.%1").arg(s));
        EXPECT_EQ(label->property("text").toString(), names[s]);
        EXPECT_DOUBLE_EQ(centreInBox(label).x(), x0 + gap * s);
        EXPECT_DOUBLE_EQ(centreInBox(label).y(), 210);
    }

    // Taps play the pressed note, or the open string.
    tap("lens.fingering.note.1.3");
    ASSERT_FALSE(audio->auditions.empty());
    EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{48});
    EXPECT_FALSE(audio->auditions.back().sequential);
    EXPECT_FALSE(audio->auditions.back().nylon);
    tap("lens.fingering.note.3.0");
    EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{55});
}

TEST_F(FretDiagrams, TheChordBoxWindowFollowsThePressedFrets) {
    struct Case {
        const char* what;
        QList<int> tuning;
        QVariantList frets;
        int base;
        int frets_;
        double nut;
    };
    const Case cases[] = {
        // Pressed frets 5 to 9: base 5, five frets of 32 points, no nut.
        {"frets 5 to 9", ukulele, fingering({5, 9, 7, 6}), 5, 5, 1},
        // Nothing pressed: base 1 and four frets.
        {"all open or muted", ukulele, fingering({0, 0, 0, std::nullopt}), 1, 4, 3},
        // The lowest pressed fret below 2 keeps the nut.
        {"from fret 1", bass, fingering({1, 3, 3, std::nullopt}), 1, 4, 3},
        {"from fret 2", bass, fingering({std::nullopt, 2, 4, 4}), 2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showBoard(c.tuning, {0, 4, 7}, 0, c.frets);
        EXPECT_EQ(item("lens.fretboard.baseFret")->property("text").toString(), QString::number(c.base));
        const double spacing = 160.0 / c.frets_;
        EXPECT_TRUE(tryItem(QStringLiteral("boxFret.%1").arg(c.frets_)));
        EXPECT_FALSE(tryItem(QStringLiteral("boxFret.%1").arg(c.frets_ + 1)));
        EXPECT_EQ(item("boxFret.0")->height(), c.nut);
        QQuickItem* baseNumber = item("lens.fretboard.baseFret");
        EXPECT_DOUBLE_EQ(centreInBox(baseNumber).y(), 30 + spacing / 2);
        const double x0 = (430 - 320) / 2.0 + 36;
        EXPECT_DOUBLE_EQ(centreInBox(baseNumber).x(), x0 - 20);
        // Each pressed note sits in the middle of its fret's space.
        for (int s = 0; s < c.frets.size(); ++s) {
            const QVariant f = c.frets[s];
            if (f.isNull() || f.toInt() == 0)
                continue;
            QQuickItem* note = item(QStringLiteral("lens.fingering.note.%1.%2").arg(s).arg(f.toInt()));
            ASSERT_NE(note, nullptr) << s;
            EXPECT_DOUBLE_EQ(centreInBox(note).y(), 30 + spacing * (f.toInt() - c.base + 0.5)) << s;
        }
    }
}

TEST_F(FretDiagrams, ShortLayoutsUseTheWholeSpanAndOddEntriesDrawNothing) {
    // One and two strings: the gap is the whole span from the first string to the last.
    const double x0 = (430 - 320) / 2.0 + 36, x1 = (430 - 320) / 2.0 + 320 - 20;
    showBoard({40, 45}, {4, 9}, 9, fingering({0, 2}));
    EXPECT_DOUBLE_EQ(centreInBox(item("lens.fingering.note.0.0")).x(), x0);
    EXPECT_DOUBLE_EQ(centreInBox(item("lens.fingering.note.1.2")).x(), x1);
    showBoard({40}, {4}, 4, fingering({0}));
    EXPECT_DOUBLE_EQ(centreInBox(item("lens.fingering.note.0.0")).x(), x0);

    // A negative fret draws no mark at all on its string; the string keeps its name.
    showBoard(ukulele, {0, 4, 7}, 0, fingering({0, -1, 0, 3}));
    EXPECT_FALSE(tryItem("lens.fingering.muted.1"));
    EXPECT_FALSE(tryItem("lens.fingering.note.1.-1"));
    EXPECT_TRUE(tryItem("lens.stringLabel.1"));
    EXPECT_TRUE(tryItem("lens.fingering.note.3.3"));

    // A narrow area centres a narrower box.
    showBoard(ukulele, {0, 4, 7}, 0, fingering({0, 0, 0, 3}), QSize(280, 400));
    EXPECT_DOUBLE_EQ(centreInBox(item("lens.fingering.note.0.0")).x(), 36);
    EXPECT_DOUBLE_EQ(centreInBox(item("lens.fingering.note.3.3")).x(), 260);

    // Without a fingering the box is empty.
    showBoard(ukulele, {0, 4, 7}, 0, {});
    scene->root()->setProperty("showsAllLocations", false);
    scene->settle();
    EXPECT_TRUE(tryItem("lens.fretboard.compact"));
    EXPECT_FALSE(tryItem("lens.fretboard.baseFret"));
    EXPECT_FALSE(tryItem("lens.stringLabel.0"));
}

// ---- Drawn grip boxes ----

TEST_F(FretDiagrams, GripBoxesPlaceTheirMarksInTheirWindow) {
    const ZaveGuitarShape c{QStringLiteral("C"), {-1, 3, 2, 0, 1, 0}};
    // The grip diagram: base 1, four frets over 128 points, a 4-point nut, 180-point grid.
    auto l = ZaveGripDrawing::layout(c, 406, false);
    EXPECT_EQ(l.base, 1);
    EXPECT_EQ(l.count, 4);
    EXPECT_DOUBLE_EQ(l.spacing, 32);
    EXPECT_DOUBLE_EQ(l.nutWidth, 4);
    EXPECT_DOUBLE_EQ(l.x0, 113);
    EXPECT_DOUBLE_EQ(l.x1, 293);
    ASSERT_EQ(l.marks.size(), 6u);
    EXPECT_EQ(l.marks[0].kind, ZaveGripDrawing::Layout::Mark::muted);
    EXPECT_EQ(l.marks[0].centre, QPointF(113, 14));
    EXPECT_EQ(l.marks[1].kind, ZaveGripDrawing::Layout::Mark::dot);
    EXPECT_EQ(l.marks[1].centre, QPointF(113 + 36, 30 + 2.5 * 32));
    EXPECT_EQ(l.marks[3].kind, ZaveGripDrawing::Layout::Mark::open);

    // A grip high on the neck starts at its diagram base and stretches the window.
    const ZaveGuitarShape high{QStringLiteral("A7 high"), {5, 7, 5, 6, 5, 9}};
    l = ZaveGripDrawing::layout(high, 406, false);
    EXPECT_EQ(l.base, high.diagramBase());
    EXPECT_EQ(l.count, std::max(4, 9 - l.base + 1));
    EXPECT_DOUBLE_EQ(l.spacing, 128.0 / l.count);
    EXPECT_DOUBLE_EQ(l.nutWidth, l.base == 1 ? 4 : 1);
    // A narrow frame narrows the grid to leave 25 points either side.
    l = ZaveGripDrawing::layout(c, 150, false);
    EXPECT_DOUBLE_EQ(l.x1 - l.x0, 100);

    // The practice box: a fixed window of four 32-point frets.
    struct Practice {
        std::vector<int> frets;
        int base;
    };
    for (const Practice& p : {Practice{{-1, 3, 2, 0, 1, 0}, 1}, Practice{{0, 0, 0, 0, 0, 0}, 1},
                              Practice{{-1, 1, 3, 3, 3, 4}, 1}, Practice{{5, 7, 7, 6, 5, 5}, 5},
                              Practice{{-1, -1, 0, 2, 3, 5}, 2}}) {
        const ZaveGuitarShape shape{QStringLiteral("grip"), p.frets};
        l = ZaveGripDrawing::layout(shape, 406, true);
        EXPECT_EQ(l.base, p.base) << shape.fretLabel().toStdString();
        EXPECT_EQ(l.count, 4);
        EXPECT_DOUBLE_EQ(l.spacing, 32);
        EXPECT_DOUBLE_EQ(l.nutWidth, p.base == 1 ? 4 : 1);
        for (size_t k = 0; k < p.frets.size(); ++k) {
            if (p.frets[k] > 0) {
                EXPECT_DOUBLE_EQ(l.marks[k].centre.y(), 30 + (p.frets[k] - p.base + 0.5) * 32) << k;
            }
        }
    }
    // A dot below the window still sits where its fret would be.
    l = ZaveGripDrawing::layout({QStringLiteral("wide"), {-1, -1, 1, 2, 3, 6}}, 406, true);
    EXPECT_EQ(l.base, 1);
    EXPECT_DOUBLE_EQ(l.marks[5].centre.y(), 30 + 5.5 * 32);
    // A frame narrower than 50 points leaves no grid.
    l = ZaveGripDrawing::layout(c, 40, true);
    EXPECT_DOUBLE_EQ(l.x1 - l.x0, 0);
}

TEST_F(FretDiagrams, EachGripBoxIsOneAccessibleElementNamingItsStrings) {
    show(QStringLiteral(
        "Column { width: 430\n"
        " ZaveGuitarDiagram { objectName: \"grip\"; width: 430; height: 194;"
        "   shape: ({ name: \"C\", frets: [-1, 3, 2, 0, 1, 0] }) }\n"
        " ZavePracticeShapeDiagram { objectName: \"practice\"; width: 430; height: 192;"
        "   shape: ({ name: \"C\", frets: [-1, 3, 2, 0, 1, 0] }) } }"));
    EXPECT_EQ(accessible("grip"), QStringLiteral("C, low E to high E frets: × · 3 · 2 · 0 · 1 · 0"));
    EXPECT_EQ(accessible("practice"), QStringLiteral("C, low E to high E: mute, fret 3, fret 2, open, fret 1, open"));
    QAccessibleInterface* grip = QAccessible::queryAccessibleInterface(item("grip"));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->role(), QAccessible::Graphic);
    EXPECT_EQ(grip->childCount(), 0);
    // They take no focus and no taps.
    EXPECT_TRUE(testsupport::tabCycle(*scene).isEmpty());
    EXPECT_EQ(item("grip")->acceptedMouseButtons(), Qt::NoButton);
}

// ---- The note marker ----

TEST_F(FretDiagrams, AMarkerIsSolidOrHollowWithItsRing) {
    struct Case {
        bool filled;
        bool bass;
        QColor ground;
        QColor text;
        QColor ring;
        double ringWidth;
    };
    const QColor gold = fretpalette::rootGold();
    const Case cases[] = {
        {true, false, gold, fretpalette::markerInk(), fretpalette::markerInk(), 1.5},
        {false, false, fretpalette::hollowGround(), gold, gold, 1.5},
        {true, true, gold, fretpalette::markerInk(), fretpalette::parchment(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filled ? "filled" : "hollow") + (c.bass ? ", bass" : ""));
        show(QStringLiteral("ZaveFretNoteMarker { label: \"F♯\"; diameter: 27; fillColor: ZaveFretPalette.rootGold;"
                            " filled: %1; bass: %2 }")
                 .arg(QLatin1String(c.filled ? "true" : "false"), QLatin1String(c.bass ? "true" : "false")));
        QQuickItem* marker = scene->root();
        EXPECT_EQ(marker->width(), 27);
        EXPECT_EQ(marker->height(), 27);
        QQuickItem* disc = marker->childItems().value(0);
        QQuickItem* text = marker->childItems().value(1);
        ASSERT_TRUE(disc && text);
        EXPECT_EQ(disc->property("color").value<QColor>(), c.ground);
        QObject* border = disc->property("border").value<QObject*>();
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->property("color").value<QColor>(), c.ring);
        EXPECT_DOUBLE_EQ(border->property("width").toDouble(), c.ringWidth);
        EXPECT_EQ(text->property("color").value<QColor>(), c.text);
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("F♯"));
    }
}

TEST_F(FretDiagrams, ThePaletteFollowsTheTheme) {
    ZaveFretPalette palette;
    int changes = 0;
    QObject::connect(&palette, &ZaveFretPalette::changed, [&] { ++changes; });
    EXPECT_EQ(palette.rootGold(), QColor(220, 156, 47));
    ZaveAppearance::shared()->setSelectedTheme(Theme::creamConsole);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(palette.rootGold(), QColor(0xBE842B));
    EXPECT_EQ(palette.hollowGround(), QColor(0xE5DDC9));
    EXPECT_EQ(palette.parchment(), QColor(0x302D26));
}

// ---- Screenshots ----

TEST_F(FretDiagrams, Screenshots) {
    // In every look each board draws its root in the theme's root gold and its other chord
    // tones in its chord teal, and its note names fit and read.
    const auto drawsTheTones = [&] {
        const QImage shot = scene->grab();
        EXPECT_GT(testsupport::pixelsOf(shot, ZaveFretPalette::rootGold()), 8) << "the root's gold marker";
        EXPECT_GT(testsupport::pixelsOf(shot, ZaveFretPalette::chordTeal()), 20) << "the chord tones' teal markers";
    };
    showBoard(guitar, {9, 0, 4}, 9, {}, QSize(430, 220));
    shootAndCheckEveryTheme(QStringLiteral("fretboard-grid-guitar-Am"), drawsTheTones);
    showBoard(ukulele, {0, 4, 7, 11}, 0, fingering({0, 0, 0, 2}), QSize(430, 240));
    shootAndCheckEveryTheme(QStringLiteral("fretboard-box-ukulele-Cmaj7"), drawsTheTones);
    showBoard(bass, {7, 11, 2}, 7, fingering({3, 5, 5, std::nullopt}), QSize(430, 240));
    shootAndCheckEveryTheme(QStringLiteral("fretboard-box-bass-G"), drawsTheTones);
    show(QStringLiteral(
             "Rectangle { width: 430; height: 420; color: ZaveFretPalette.hollowGround\n"
             " Column { width: 430\n"
             "  ZaveGuitarDiagram { width: 430; height: 194; shape: ({ name: \"A7\", frets: [5, 7, 5, 6, 5, 5] }) }\n"
             "  ZavePracticeShapeDiagram { width: 430; height: 192; shape: ({ name: \"C\", frets: [-1, 3, 2, 0, 1, 0] }) }\n"
             "  Row { spacing: 6; Repeater { model: [[true, false], [false, false], [true, true]]\n"
             "   ZaveFretNoteMarker { required property var modelData; label: \"D♭\"; filled: modelData[0];"
             "    bass: modelData[1]; fillColor: ZaveFretPalette.chordTeal } } } } }"),
         QSize(430, 420));
    shootAndCheckEveryTheme(QStringLiteral("grip-diagrams"), [&] {
        EXPECT_GT(testsupport::pixelsOf(scene->grab(), ZaveFretPalette::chordTeal()), 20) << "the teal note markers";
    });
}

} // namespace
