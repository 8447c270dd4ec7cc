// Keyboard use of the kit: Tab reaches every focusable component in order and each shows its
// focus ring while (and only while) it has the keyboard; the stepper takes typed numbers.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveStyle.h"

#include <QTest>

#include <functional>

using styletest::AppearanceTest;
using styletest::scene;
using testsupport::QmlScene;

namespace {

// Three tests load this column, and its order is the tab order the first of them expects. The 17
// controls give 18 stops, because the segmented control takes one for each of its two segments.
// Adding, removing or moving a control changes both the expected list and the number of Tabs sent
// there.
const char* const everyControl = R"(
Column {
    spacing: 10
    padding: 10
    MechanicalButtonStyle { objectName: "mechanical"; text: "Loop" }
    ZaveModeButtonStyle { objectName: "mode"; text: "Major" }
    ZavePowerButtonStyle { objectName: "power"; text: "Drone" }
    ZaveChordButtonStyle { objectName: "chord"; text: "C" }
    ZaveConsoleUtilityKeyStyle { objectName: "utility"; text: "Edit" }
    ZavePrimaryButton { objectName: "primary"; text: "Save" }
    ZaveSecondaryButton { objectName: "secondary"; text: "Cancel" }
    ZaveChoiceTile { objectName: "tile"; title: "Guitar" }
    ZaveShortcutButton { objectName: "shortcut"; width: 200; title: "Drums & groove"; icon: "waveform" }
    ZaveMenuStyle { objectName: "menu"; model: ["One", "Two"]; currentIndex: 0 }
    ZaveSegmentedControl { objectName: "segments"; width: 200; height: 32; model: ["A", "B"]; currentIndex: 0 }
    ZaveStepper { objectName: "stepper"; from: 30; to: 240; value: 120 }
    ZaveAppearancePicker { width: 300 }
    ZaveTextSizePicker { width: 300 }
    ZaveHelpButton { objectName: "help"; title: "Help" }
    ZaveInputField { objectName: "entry.title"; width: 200; placeholderText: "Title" }
    ZaveGrowingInputField { objectName: "entry.notes"; width: 200; placeholderText: "Notes" }
}
)";

// The item that owns the focused item's ring, and whether that ring shows.
// A ring is the control's own child, or sits deeper (in its background) naming it as target.
QQuickItem* ringOf(QQuickItem* under, QQuickItem* owner, bool direct) {
    // Searches depth first and returns the first match in child order. The direct flag holds for
    // the immediate children of the first call alone; the recursion passes false, so a deeper ring
    // counts when its target names the owner. Without that, a container such as the Column would
    // claim the ring of a control inside it.
    for (QQuickItem* child : under->childItems()) {
        // A child with no target property gives an invalid QVariant, which reads as a null item
        // and so cannot equal a non-null owner.
        if (child->objectName() == QStringLiteral("focusRing")
            && (direct || child->property("target").value<QQuickItem*>() == owner))
            return child;
        if (QQuickItem* deeper = ringOf(child, owner, false))
            return deeper;
    }
    return nullptr;
}

// The ring's drawing: made only while the ring shows, in the theme's ring colour.
QQuickItem* drawingOf(QQuickItem* ring) {
    const QList<QQuickItem*> children = ring->childItems();
    // Null here means the ring has no drawing at present. The empty check has to come first, since
    // front() needs at least one element.
    return children.isEmpty() ? nullptr : children.front();
}

QColor ringColour(QQuickItem* drawing) {
    // The border is an object with properties of its own, so its colour takes two reads. An item
    // without such an object yields an invalid colour instead of a null dereference.
    auto* pen = drawing->property("border").value<QObject*>();
    return pen ? pen->property("color").value<QColor>() : QColor();
}

std::pair<QString, QQuickItem*> focusedControl(QmlScene& s) {
    // The focused item may be an inner part of a control while the ring belongs to an ancestor, so
    // the walk climbs from the focused item and stops at the nearest owner. That is why a segment
    // reports segment.0 and not the name of the whole control. With nothing focused the loop does
    // not run and the fallback pair comes back.
    for (QQuickItem* item = s.window().activeFocusItem(); item; item = item->parentItem())
        if (QQuickItem* ring = ringOf(item, item, true))
            return {item->objectName(), ring};
    return {QStringLiteral("(no ring)"), nullptr};
}

TEST_F(AppearanceTest, TabReachesEveryControlInOrderAndOnlyTheFocusedOneShowsItsRing) {
    // A new scene per theme restarts the walk, so the first Tab has to land on the first control
    // again.
    for (auto theme : zavethemes::allCases) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        SCOPED_TRACE(styletest::themeName(theme));
        QmlScene s(scene(everyControl), QSize(420, 1200));
        // Items hold active focus while their window is active, and activation is a request the
        // platform answers later, hence the settle before the first key.
        s.window().requestActivate();
        s.settle();
        QStringList reached;
        // Eighteen stops and one more Tab, which has to wrap round to the first control.
        for (int i = 0; i < 19; ++i) {
            QTest::keyClick(&s.window(), Qt::Key_Tab);
            s.settle();
            const auto [name, ring] = focusedControl(s);
            const bool ringShown = ring && ring->isVisible();
            // A missing or hidden ring is recorded under a prefix instead of ending the test, so
            // the comparison after the loop shows the whole walk and the stops that went wrong.
            reached << (ringShown ? name : QStringLiteral("no ring: ") + name);
            if (ringShown) {
                QQuickItem* drawing = drawingOf(ring);
                ASSERT_NE(drawing, nullptr) << name.toStdString();
                EXPECT_EQ(drawing->width(), ring->width()) << name.toStdString();
                // The equality above would also hold for a ring and a drawing that are both zero
                // wide.
                EXPECT_GT(drawing->width(), 0) << name.toStdString();
                EXPECT_EQ(styletest::hexOf(ringColour(drawing)),
                          styletest::hexOf(ZaveStyle::Colour::actionTint, theme)) << name.toStdString();
            }
            // Two counts, because a hidden ring can still own a drawing. If the first key kept its
            // drawing after the second Tab, one ring would show but two would be drawn.
            int shownRings = 0;
            int drawnRings = 0;
            // A std::function gives the lambda a name it can call itself by, so that it can visit
            // the whole item tree below the root.
            const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
                if (item->objectName() == QStringLiteral("focusRing")) {
                    shownRings += item->isVisible() ? 1 : 0;
                    drawnRings += drawingOf(item) ? 1 : 0;
                }
                for (QQuickItem* child : item->childItems())
                    count(child);
            };
            count(s.root());
            EXPECT_EQ(shownRings, 1) << name.toStdString();
            EXPECT_EQ(drawnRings, 1) << name.toStdString() << ": a ring that no longer shows lets its drawing go";
        }
        // The empty name is the stop at the shortcut button: the item found there as the ring's
        // owner has no objectName of its own.
        EXPECT_EQ(reached, (QStringList{"mechanical", "mode", "power", "chord", "utility", "primary", "secondary",
                                        "tile", "", "menu", "segment.0", "segment.1", "stepper", "zave.appearance",
                                        "zave.textSize", "help", "entry.title", "entry.notes", "mechanical"}))
            << "Tab leaves the growing field for the next control instead of typing a tab";
        if (theme == zavethemes::allCases.front() || theme == zavethemes::allCases.back())
            s.screenshot(QStringLiteral("Style"), QStringLiteral("focus-help-") + QString::fromUtf8(styletest::themeName(theme)));
    }
}

// Shift+Tab leaves the growing field backwards; neither key types into it.
TEST_F(AppearanceTest, TheGrowingFieldHandsTabOnWithoutTypingIt) {
    QmlScene s(scene(everyControl), QSize(420, 1200));
    s.window().requestActivate();
    s.settle();
    auto* notes = s.find("entry.notes");
    testsupport::click(s.window(), notes);
    s.settle();
    // The steps below start from this field, so the test ends here if the click did not give it
    // the keyboard.
    ASSERT_TRUE(notes->hasActiveFocus());
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set, so both
    // are sent.
    QTest::keyClick(&s.window(), Qt::Key_Backtab, Qt::ShiftModifier);
    s.settle();
    auto* field = s.find("entry.title");
    EXPECT_TRUE(field->hasActiveFocus());
    // Many items in the scene share the name focusRing, so the search is limited to the field.
    EXPECT_TRUE(s.find("focusRing", field)->isVisible());
    QTest::keyClick(&s.window(), Qt::Key_Tab);
    s.settle();
    EXPECT_TRUE(notes->hasActiveFocus());
    EXPECT_TRUE(s.find("focusRing", notes)->isVisible());
    EXPECT_FALSE(s.find("focusRing", field)->isVisible());
    EXPECT_EQ(notes->property("text").toString(), QString());
    EXPECT_EQ(field->property("text").toString(), QString());
}

// A click gives a key the keyboard but draws no ring: the ring is for keyboard users.
TEST_F(AppearanceTest, AClickedKeyShowsNoRing) {
    QmlScene s(scene(everyControl), QSize(420, 1200));
    testsupport::click(s.window(), s.find("mechanical"));
    s.settle();
    EXPECT_FALSE(s.find("focusRing", s.find("mechanical"))->isVisible());
}

TEST_F(AppearanceTest, TheStepperTakesTypedNumbersWithinItsRange) {
    // The handler assigns a new array made by concat to the root item's property, which the test
    // reads back as a list at the end.
    QmlScene s(scene(R"(Item {
        property var modified: []
        ZaveStepper {
            objectName: "stepper"; from: 30; to: 240; value: 120
            onValueModified: parent.modified = parent.modified.concat([value])
        }
    })"));
    auto* stepper = s.find("stepper");
    auto* field = s.find("field", stepper);
    // Ctrl+A selects the number already in the field, so the typed text replaces it; otherwise the
    // digits would be added to the old ones. The finishing key commits the entry, and the calls
    // below use both Return and the keypad's Enter.
    const auto type = [&](const char* text, Qt::Key finish) {
        testsupport::click(s.window(), field);
        QTest::keyClick(&s.window(), Qt::Key_A, Qt::ControlModifier);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&s.window(), *c);
        QTest::keyClick(&s.window(), finish);
        s.settle();
    };
    // With a range of 30 to 240, 150 is taken as it is and 999 is held to 240. Letters leave the
    // value at 240, and the field goes back to showing it.
    type("150", Qt::Key_Return);
    EXPECT_EQ(stepper->property("value").toInt(), 150);
    type("999", Qt::Key_Enter);
    EXPECT_EQ(stepper->property("value").toInt(), 240);
    type("nonsense", Qt::Key_Return);
    EXPECT_EQ(stepper->property("value").toInt(), 240);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("240"));
    // The field still has the keyboard from the last entry, so Down steps 240 to 239 without
    // another click, and the increase key brings it back to 240.
    QTest::keyClick(&s.window(), Qt::Key_Down);
    s.settle();
    EXPECT_EQ(stepper->property("value").toInt(), 239);
    testsupport::click(s.window(), s.find("increase", stepper));
    s.settle();
    EXPECT_EQ(stepper->property("value").toInt(), 240);
    EXPECT_EQ(s.root()->property("modified").toList().last().toInt(), 240);
}

} // namespace

// A page far taller than its window: every control Tab reaches is scrolled into view, and
// Shift+Tab back to the first brings the top back.
TEST_F(AppearanceTest, TabScrollsEachControlItReachesIntoView) {
    for (const char* holder : {"ZavePage", "ZaveOverflowScroller"}) {
        SCOPED_TRACE(holder);
        // The first marker takes the holder's type, the second a contentHeight line that ZavePage
        // goes without. The holder is compared through std::string so that the characters are
        // compared, not the pointers.
        const QString body = QStringLiteral(R"(Item {
            %1 {
                id: holder
                objectName: "holder"
                anchors.fill: parent
                %2
                Column {
                    id: rows
                    spacing: 40
                    Repeater {
                        model: 12
                        ZaveSecondaryButton { objectName: "row." + index; text: "Row " + index }
                    }
                }
            }
        })")
                                 .arg(QString::fromUtf8(holder),
                                      QString::fromUtf8(holder == std::string("ZavePage") ? "" : "contentHeight: rows.implicitHeight"));
        QmlScene s(scene(body.toUtf8().constData()), QSize(300, 240));
        s.window().requestActivate();
        s.settle();
        // Looks at the vertical extent alone, and a row cut by either edge counts as out of view.
        const auto inView = [&](QQuickItem* control) {
            const QRectF shown = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            return shown.top() >= 0 && shown.bottom() <= s.window().height();
        };
        QQuickItem* last = s.find(QStringLiteral("row.11"));
        // The eleven gaps of 40 between the rows come to 440, more than the window's 240, so the
        // last row should start out of view. If it did not, the checks below would prove nothing
        // about scrolling.
        ASSERT_FALSE(inView(last)) << "the last row starts below the fold";
        for (int index = 0; index < 12; ++index) {
            QTest::keyClick(&s.window(), Qt::Key_Tab);
            s.settle();
            QQuickItem* row = s.find(QStringLiteral("row.%1").arg(index));
            ASSERT_TRUE(row->hasActiveFocus()) << index;
            EXPECT_TRUE(inView(row)) << "row " << index << " has the keyboard out of view";
        }
        // Eleven steps back, from row 11 to row 0.
        for (int index = 10; index >= 0; --index)
            QTest::keyClick(&s.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        s.settle();
        EXPECT_TRUE(s.find(QStringLiteral("row.0"))->hasActiveFocus());
        EXPECT_TRUE(inView(s.find(QStringLiteral("row.0"))));
        EXPECT_FALSE(inView(last));
    }
}

// A click on a control the page shows only in part (cut by its lower edge) presses it: the
// keyboard it takes on the press moves no page under the pointer, so the release lands on
// the control that was pressed.
TEST_F(AppearanceTest, AClickOnAControlPartlyOutOfViewPressesIt) {
    for (const char* holder : {"ZavePage", "ZaveOverflowScroller"}) {
        SCOPED_TRACE(holder);
        // The root item has no id, so the buttons reach its clicked list through holder.parent.
        const QString body = QStringLiteral(R"(Item {
            property var clicked: []
            %1 {
                id: holder
                objectName: "holder"
                anchors.fill: parent
                %2
                Column {
                    id: rows
                    spacing: 40
                    Repeater {
                        model: 12
                        ZaveSecondaryButton {
                            objectName: "row." + index
                            text: "Row " + index
                            onClicked: holder.parent.clicked = holder.parent.clicked.concat([index])
                        }
                    }
                }
            }
        })")
                                 .arg(QString::fromUtf8(holder),
                                      QString::fromUtf8(holder == std::string("ZavePage") ? "" : "contentHeight: rows.implicitHeight"));
        QmlScene s(scene(body.toUtf8().constData()), QSize(300, 240));
        s.window().requestActivate();
        s.settle();
        QQuickItem* view = s.find(QStringLiteral("holder"));
        // The scroll position belongs to a Flickable, which is either the holder itself or the
        // item its flickable property gives.
        if (!view->inherits("QQuickFlickable"))
            view = view->property("flickable").value<QQuickItem*>();
        ASSERT_NE(view, nullptr);
        // The page scrolled as a wheel leaves it: a row shows only its top at the lower edge.
        QQuickItem* row = s.find(QStringLiteral("row.5"));
        // The distance that puts the row's top 16 above the window's lower edge, at 224. A row
        // whose top is at 300 gives 76, and adding 76 to contentY moves the row up to 224.
        const qreal cut = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).top() - (s.window().height() - 16);
        view->setProperty("contentY", view->property("contentY").toReal() + cut);
        s.settle();
        const QRectF shown = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        // Both preconditions matter: the row must run past the lower edge, and its top must be
        // where the press is aimed.
        ASSERT_GT(shown.bottom(), s.window().height());
        ASSERT_NEAR(shown.top(), s.window().height() - 16, 0.5);
        const qreal before = view->property("contentY").toReal();
        // Pressed, nudged by a point as a hand does, and released.
        const QPoint at = QPointF(shown.center().x(), shown.top() + 8).toPoint();
        // The press lands 8 below the row's top, at about 232, halfway down the strip that shows.
        // The row's own centre could lie below the window.
        QTest::mousePress(&s.window(), Qt::LeftButton, {}, at);
        QTest::mouseMove(&s.window(), at + QPoint(1, 0));
        QTest::mouseRelease(&s.window(), Qt::LeftButton, {}, at + QPoint(1, 0));
        s.settle();
        // The joined list tells the cases apart: a miss gives an empty string, a double click
        // signal gives 5,5.
        EXPECT_EQ(s.root()->property("clicked").toStringList().join(QLatin1Char(',')), QStringLiteral("5"))
            << "the click missed the row it pressed";
        EXPECT_TRUE(row->hasActiveFocus());
        EXPECT_EQ(view->property("contentY").toReal(), before) << "the page moved under the pointer";
    }
}
