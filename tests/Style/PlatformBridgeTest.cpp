/*
 * Drives the kit's QML controls through scenes, clicks and keys, and checks where they meet the
 * platform: native colours and the palette, popup menus, help topics, accessibility and drawings
 * made on worker threads. Much of the state is shared by the whole process, such as the selected
 * theme, the help topic, the binder's count and the canvas cache, so the tests set or clear it
 * first, or compare a count with one read beforehand. Where a change has to pass through bindings
 * or popups, settle() or a grab comes before the result is read.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveConsoleCanvases.h"
#include "Veltrane/Style/ZaveHelpState.h"

#include <QAccessible>
#include "Veltrane/Style/ZaveNativeAppearanceBinder.h"
#include "Veltrane/Style/ZaveStableMenu.h"
#include "Veltrane/Style/ZaveStyle.h"
#include "Veltrane/Style/ZaveSymbols.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QThread>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>

using styletest::AppearanceTest;
using testsupport::QmlScene;
using styletest::hexOf;
using styletest::scene;
using Theme = ZaveConsoleTheme;
using Colour = ZaveStyle::Colour;


// --- the native appearance bridge ---------------------------------------------------------------

TEST_F(AppearanceTest, BinderRedressesSegmentedControlsAlreadyOnScreenAndThePalette) {
    // The control sits below a Flickable, a Column and an Item, beside the binder and not inside
    // it, so a new dress has to reach controls already built elsewhere in the tree.
    QmlScene s(scene(R"(Item { width: 300; height: 300
        ZaveNativeAppearanceBinder { theme: ZaveAppearance.selectedTheme }
        Flickable { anchors.fill: parent; contentHeight: 600
            Column { Item { height: 200; width: 10 }
                Item { ZaveSegmentedControl { objectName: "deep"; model: ["A", "B"]; currentIndex: 0 } } } } })"));
    auto* deep = s.find("deep");
    EXPECT_EQ(hexOf(deep->property("backgroundColor")), hexOf(Colour::controlFace, Theme::original));
    EXPECT_EQ(hexOf(deep->property("titleColor")), hexOf(Colour::ink, Theme::original));

    ZaveAppearance::shared()->setSelectedTheme(Theme::darkConsole);
    s.settle();
    EXPECT_EQ(deep->property("backgroundColor").value<QColor>().alpha(), 0) << "clear on the consoles";
    EXPECT_EQ(hexOf(deep->property("selectedTint")), hexOf(Colour::gold, Theme::darkConsole));
    EXPECT_EQ(hexOf(deep->property("titleColor")), hexOf(Colour::darkInk, Theme::darkConsole));
    EXPECT_EQ(hexOf(deep->property("selectedTitleColor")), hexOf(Colour::darkInk, Theme::darkConsole));
    // name() leaves out alpha, so these two lines compare red, green and blue alone. The palette
    // belongs to the application and not to the scene.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window).name(), ZaveStyle::colour(Colour::panelFace).name());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Highlight).name(), ZaveStyle::colour(Colour::actionTint).name());

    // Black keeps light titles on its dark key.
    ZaveAppearance::shared()->setSelectedTheme(Theme::slateConsole);
    s.settle();
    // The two consoles part ways here: darkConsole takes darkInk for its titles and slateConsole
    // takes ink, so the title colour cannot be chosen by asking whether the theme is a console.
    EXPECT_EQ(hexOf(deep->property("titleColor")), hexOf(Colour::ink, Theme::slateConsole));

    // A control made later takes the current dress.
    QmlScene later(scene(R"(ZaveSegmentedControl { model: ["A"] })"));
    EXPECT_EQ(later.root()->property("backgroundColor").value<QColor>().alpha(), 0);
    EXPECT_EQ(hexOf(later.root()->property("selectedTint")), hexOf(Colour::gold, Theme::slateConsole));
}

TEST_F(AppearanceTest, BinderDoesNothingUntilItsThemeOrWindowChanges) {
    QmlScene s(scene(R"(Item { ZaveNativeAppearanceBinder { objectName: "binder"; theme: ZaveAppearance.selectedTheme } })"));
    // The count is static and runs on through the process, including what loading this scene
    // added, so the checks below are relative to it.
    const int first = ZaveNativeAppearanceBinder::applications();
    auto* binder = s.find("binder");
    binder->setProperty("theme", "original");  // the same theme again
    s.settle();
    EXPECT_EQ(ZaveNativeAppearanceBinder::applications(), first);

    // The same view tree moved into another window is dressed again.
    QQuickWindow other;
    other.resize(100, 100);
    // The item gets a new window while its theme stays the same, so the one extra application
    // comes from the window alone.
    binder->setParentItem(other.contentItem());
    other.show();
    s.settle();
    EXPECT_EQ(ZaveNativeAppearanceBinder::applications(), first + 1);
    // other is declared after s and so is destroyed before it. The binder goes back first, so that
    // it is not in the tree of a window being torn down.
    binder->setParentItem(s.root());
    s.settle();
}

// --- stable menus --------------------------------------------------------------------------------

TEST_F(AppearanceTest, StableMenuSignatureNamesKeyThemeAndTextSize) {
    ZaveAppearance::shared()->setSelectedTheme(Theme::darkConsole);
    // The theme is not an argument: it comes from the shared appearance, while the text size is
    // passed in. A change of key, theme or size gives another string, and a new string is what
    // makes the coordinator build again.
    EXPECT_EQ(zaveStableMenuSignature("keys", ZaveTextSize::large), "keys|darkConsole|large");
    EXPECT_EQ(zaveStableMenuSignature("keys", ZaveTextSize::accessibility3), "keys|darkConsole|accessibility3");
}

// Needs no scene. Of the six updates the second alone repeats both signature and options, so it
// returns false and the count ends at 5. Options are compared by their contents: flipped is a copy
// with the two isSelected flags exchanged, and it builds again under an unchanged signature.
TEST(StableMenuCoordinator, RebuildsOnlyWhenSignatureOrOptionsChange) {
    ZaveStableMenuCoordinator coordinator;
    const std::vector<ZaveStableMenuOption> options = {{"c", "C major", true, "key.c"}, {"g", "G major", false, {}}};
    EXPECT_TRUE(coordinator.update("k|original|large", options)) << "the first update always builds";
    EXPECT_FALSE(coordinator.update("k|original|large", options));
    auto flipped = options;
    flipped[0].isSelected = false;
    flipped[1].isSelected = true;
    EXPECT_TRUE(coordinator.update("k|original|large", flipped)) << "the check mark moves";
    EXPECT_TRUE(coordinator.update("k|darkConsole|large", flipped)) << "a theme change rebuilds";
    EXPECT_TRUE(coordinator.update("k|darkConsole|xxLarge", flipped)) << "a text-size change rebuilds";
    // The signature stays as it was, so going from two options to none has to count as a change by
    // itself.
    EXPECT_TRUE(coordinator.update("k|darkConsole|xxLarge", std::vector<ZaveStableMenuOption>{}));
    EXPECT_TRUE(coordinator.builtOptions().isEmpty()) << "no options, an empty menu";
    EXPECT_EQ(coordinator.builds(), 5);
}

TEST_F(AppearanceTest, StableMenuKeepsItsItemsAcrossUnchangedUpdatesAndReportsToTheLatestHandler) {
    QmlScene s(scene(R"(Item { width: 300; height: 300
        property string chosen
        property string handler: "first"
        ZaveStableMenu {
            id: chooser
            objectName: "chooser"
            width: 160; height: 44
            options: [{ id: "c", title: "C major", isSelected: true, accessibilityIdentifier: "key.c" },
                      { id: "g", title: "G major", isSelected: false }]
            signature: ZaveStyle.stableMenuSignature("keys")
            accessibilityLabel: "Key"
            accessibilityValue: "C major"
            accessibilityIdentifier: "harmony.key"
            onSelected: id => parent.chosen = parent.handler + ":" + id
            MechanicalButtonStyle { objectName: "face"; width: 160; text: "C major" }
        } })"));
    auto* chooser = s.find("chooser");
    auto* coordinator = chooser->property("coordinator").value<QObject*>();
    ASSERT_NE(coordinator, nullptr);
    // This build comes from loading the options; the menu has not been opened yet.
    EXPECT_EQ(coordinator->property("builds").toInt(), 1);

    // One accessible element: the button over the label, with the chooser's texts.
    auto* button = s.find("harmony.key");
    EXPECT_FALSE(s.find("face")->isEnabled()) << "the drawn label takes no hits";

    testsupport::click(s.window(), button);
    s.settle();
    // Popup items live in the window's overlay and not below the scene's root, so the search
    // starts at the window's content item. An option goes by its accessibilityIdentifier, here
    // key.c; one without it goes by "option." and its id, as option.g does further down.
    QQuickItem* itemC = s.tryFind("key.c", s.window().contentItem());
    ASSERT_NE(itemC, nullptr);
    EXPECT_TRUE(itemC->property("checked").toBool());

    // The same options and signature again: the menu keeps its items.
    chooser->setProperty("options", chooser->property("options"));
    chooser->setProperty("accessibilityValue", "still C major");
    s.settle();
    EXPECT_EQ(coordinator->property("builds").toInt(), 1);
    EXPECT_EQ(s.tryFind("key.c", s.window().contentItem()), itemC);

    // A handler replaced since the menu was built is the one told.
    s.root()->setProperty("handler", "second");
    QQuickItem* itemG = s.tryFind("option.g", s.window().contentItem());
    ASSERT_NE(itemG, nullptr);
    testsupport::click(s.window(), itemG);
    s.settle();
    EXPECT_EQ(s.root()->property("chosen").toString(), "second:g");

    // A theme change alters the signature and rebuilds the same options.
    EXPECT_EQ(chooser->property("signature").toString(), "keys|original|large");
    ZaveAppearance::shared()->setSelectedTheme(Theme::creamConsole);
    s.settle();
    EXPECT_EQ(chooser->property("signature").toString(), "keys|creamConsole|large");
    // Neither the choice of g nor the new handler added a build; the theme change is the second
    // one.
    EXPECT_EQ(coordinator->property("builds").toInt(), 2);
}

// A choice that changes the chooser's own options (the chosen one marked, a signature that
// names it) rebuilds the menu as it is chosen from; the menu still closes.
TEST_F(AppearanceTest, StableMenuClosesOnAChoiceThatRebuildsIt) {
    // Options and signature both depend on chosen, so the handler sets off the rebuild: choosing g
    // turns the key part of the signature from keys:c into keys:g and moves the check mark.
    QmlScene s(scene(R"(Item { width: 300; height: 300
        property string chosen: "c"
        ZaveStableMenu {
            objectName: "chooser"
            width: 160; height: 44
            options: ["c", "g", "d"].map(k => ({ id: k, title: k, isSelected: k === parent.chosen }))
            signature: ZaveStyle.stableMenuSignature("keys:" + parent.chosen)
            accessibilityLabel: "Key"
            accessibilityIdentifier: "harmony.key"
            onSelected: id => parent.chosen = id
        } })"));
    auto* chooser = s.find("chooser");
    testsupport::click(s.window(), s.find("harmony.key"));
    s.settle();
    // Read after the click, since the popup is not made until the first open.
    auto* menu = chooser->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    QQuickItem* g = s.tryFind("option.g", s.window().contentItem());
    ASSERT_NE(g, nullptr);
    testsupport::click(s.window(), g);
    s.settle();
    EXPECT_EQ(s.root()->property("chosen").toString(), "g");
    EXPECT_FALSE(menu->property("visible").toBool()) << "the menu stayed open after the choice";

    // Opened again, it shows the new choice marked.
    testsupport::click(s.window(), s.find("harmony.key"));
    s.settle();
    EXPECT_TRUE(menu->property("visible").toBool());
    // Looked up again and not taken from g, because the rebuild may have replaced that item and
    // left the old pointer dangling.
    QQuickItem* marked = s.tryFind("option.g", s.window().contentItem());
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->property("checked").toBool());
}

// A page holds many choosers and opens few: the popup and its items are made on the first
// open, by Tab and Space as well as by a click, and show the options in their order.
TEST_F(AppearanceTest, StableMenuMakesItsItemsOnTheFirstOpenByKeyboard) {
    QmlScene s(scene(R"(Item { width: 300; height: 300
        property string chosen
        ZaveStableMenu {
            objectName: "chooser"
            width: 160; height: 44
            options: [{ id: "c", title: "C major", isSelected: true, accessibilityIdentifier: "key.c" },
                      { id: "g", title: "G major", isSelected: false },
                      { id: "d", title: "D major", isSelected: false }]
            signature: ZaveStyle.stableMenuSignature("keys")
            accessibilityLabel: "Key"
            accessibilityIdentifier: "harmony.key"
            onSelected: id => parent.chosen = id
        } })"));
    auto* chooser = s.find("chooser");
    auto* coordinator = chooser->property("coordinator").value<QObject*>();
    EXPECT_EQ(coordinator->property("builds").toInt(), 1) << "the options are kept from the start";
    EXPECT_EQ(chooser->property("menu").value<QObject*>(), nullptr);
    // findChild goes through the window's object tree and does not ask about visibility, so an
    // item made but hidden would be found as well.
    EXPECT_EQ(s.window().findChild<QObject*>(QStringLiteral("key.c")), nullptr);
    EXPECT_EQ(s.window().findChild<QObject*>(QStringLiteral("option.g")), nullptr);
    // A closed chooser is a single stop for Tab; its three options are not among the stops.
    EXPECT_EQ(testsupport::tabCycle(s), QStringList{"harmony.key"});

    QTest::keyClick(&s.window(), Qt::Key_Tab);
    ASSERT_TRUE(s.find("harmony.key")->hasActiveFocus());
    QTest::keyClick(&s.window(), Qt::Key_Space);
    s.settle();
    auto* menu = chooser->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr) << "the keyboard opens it";
    EXPECT_TRUE(menu->property("opened").toBool() || menu->property("visible").toBool());
    QStringList titles;
    for (const char* name : {"key.c", "option.g", "option.d"}) {
        QQuickItem* item = s.tryFind(QString::fromUtf8(name), s.window().contentItem());
        ASSERT_NE(item, nullptr) << name;
        titles << item->property("text").toString();
    }
    EXPECT_EQ(titles, (QStringList{"C major", "G major", "D major"}));
    EXPECT_TRUE(s.tryFind("key.c", s.window().contentItem())->property("checked").toBool());
    // The titles above were gathered by name, which says nothing about their place. The y
    // positions show the order on screen.
    EXPECT_LT(s.tryFind("key.c", s.window().contentItem())->y(), s.tryFind("option.g", s.window().contentItem())->y());
    EXPECT_LT(s.tryFind("option.g", s.window().contentItem())->y(), s.tryFind("option.d", s.window().contentItem())->y());

    // Arrow keys move through the items and Return chooses.
    QTest::keyClick(&s.window(), Qt::Key_Down);
    QTest::keyClick(&s.window(), Qt::Key_Down);
    QTest::keyClick(&s.window(), Qt::Key_Return);
    s.settle();
    EXPECT_EQ(s.root()->property("chosen").toString(), "g");
    EXPECT_EQ(coordinator->property("builds").toInt(), 1);
    EXPECT_EQ(chooser->property("menu").value<QObject*>(), menu) << "opened again, the same popup";
}

// --- the appearance picker and help ------------------------------------------------------------

TEST_F(AppearanceTest, AppearancePickerListsTheFourThemesAndChoosingOneRedrawsEverything) {
    QmlScene s(scene(R"(Item { width: 360; height: 400
        ZaveAppearancePicker { width: 360 }
        Rectangle { objectName: "swatch"; y: 300; width: 10; height: 10; color: ZaveStyle.pageFace } })"));
    auto* picker = s.find("zave.appearance");
    EXPECT_EQ(s.find("value", picker)->property("text").toString(), "Original");
    testsupport::click(s.window(), picker);
    s.settle();
    QStringList rows;
    // Rows are numbered in display order, and their titles are not the theme names: row 2 reads
    // Walnut Console, while the code and the settings call it darkConsole. The stored value is the
    // name, so it does not depend on the wording of the title.
    for (int i = 0; i < 4; ++i) {
        auto* row = s.tryFind(QStringLiteral("choice.%1").arg(i), s.window().contentItem());
        ASSERT_NE(row, nullptr);
        rows << row->property("text").toString();
    }
    EXPECT_EQ(rows, QStringList({"Original", "Black Console", "Walnut Console", "Cream Console"}));
    EXPECT_EQ(s.tryFind("choice.4", s.window().contentItem()), nullptr);
    testsupport::click(s.window(), s.tryFind("choice.2", s.window().contentItem()));
    s.settle();
    EXPECT_EQ(ZaveAppearance::shared()->selectedTheme(), Theme::darkConsole);
    EXPECT_EQ(QSettings().value(ZaveAppearance::themeKey).toString(), "darkConsole");
    EXPECT_EQ(s.find("value", picker)->property("text").toString(), "Walnut Console");
    EXPECT_EQ(hexOf(s.find("swatch")->property("color")), hexOf(Colour::pageFace, Theme::darkConsole));
}

// Where "Appearance" and the theme do not fit on one line, the theme goes below: the two never
// overlap and both stay inside the picker.
TEST_F(AppearanceTest, AppearancePickerKeepsTitleAndThemeApartAtEveryTextSize) {
    ZaveAppearance::shared()->setSelectedTheme(Theme::slateConsole);
    for (const ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        SCOPED_TRACE(zavetextsize::name(size).toStdString());
        ZaveAppearance::shared()->setTextSize(size);
        QmlScene s(scene(R"(ColumnLayout { width: 440; height: 300
            ZaveAppearancePicker { Layout.fillWidth: true } })"), QSize(440, 300));
        auto* picker = s.find("zave.appearance");
        // Uses the implicit width, the room the text asks for, because the width a layout gives
        // may be larger or smaller than that. Mapping into the picker gives both boxes one origin,
        // so they can be compared.
        const auto box = [&](const char* name) {
            QQuickItem* item = s.find(name, picker);
            return item->mapRectToItem(picker, QRectF(0, 0, item->implicitWidth(), item->height()));
        };
        EXPECT_FALSE(box("title").intersects(box("value")));
        // Half a pixel is allowed for rounding in the layout.
        EXPECT_LE(box("value").right(), picker->width() + 0.5);
    }
}

TEST_F(AppearanceTest, HelpButtonsOpenReplaceAndCloseTheOneTopic) {
    auto* help = ZaveHelpState::shared();
    // The topic is one value for the whole process, so one left open by an earlier test would turn
    // the first click into a replacement or a close.
    help->clear();
    QmlScene s(scene(R"(Column {
        ZaveHelpButton { objectName: "tempo"; title: "Tempo"; detail: "Sets the speed." }
        ZaveHelpButton { objectName: "tempoAgain"; title: "Tempo"; detail: "Beats a minute." }
        ServiceNotice { objectName: "notice"; width: 300; title: "Output resting"; detail: "Press play." } })"));
    auto* tempo = s.find("tempo");
    // The button is 44 wide although the ring drawn in it is 28, so the area that takes clicks is
    // larger than what is seen.
    EXPECT_EQ(tempo->width(), 44);
    EXPECT_EQ(s.find("ring", tempo)->width(), 28);
    testsupport::click(s.window(), tempo);
    EXPECT_TRUE(help->hasTopic());
    EXPECT_EQ(help->title(), "Tempo");
    testsupport::click(s.window(), s.find("help", s.find("notice")));
    EXPECT_EQ(help->title(), "Output resting") << "a second button replaces the topic";
    EXPECT_EQ(help->detail(), "Press play.");
    testsupport::click(s.window(), s.find("help", s.find("notice")));
    EXPECT_FALSE(help->hasTopic()) << "its own topic closes";
    // Only titles are compared: two buttons with one title act as one.
    testsupport::click(s.window(), tempo);
    ASSERT_TRUE(help->hasTopic());
    testsupport::click(s.window(), s.find("tempoAgain"));
    EXPECT_FALSE(help->hasTopic()) << "a button of the same title closes the topic";
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(tempo);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Help: Tempo"));
    EXPECT_EQ(s.find("hairline")->height(), 1);
}

// A drawn control with a value of its own reads it, and its name and states as Qt Quick gives
// them: a checked toggle reads checked, not selected.
TEST_F(AppearanceTest, ADrawnControlReadsItsValueNameAndStates) {
    // Both are plain Items without a control's own accessibility. The value comes from the
    // property named accessibleValue; role, name and states come from the attached Accessible
    // properties.
    QmlScene s(scene(R"(Item {
        Item { objectName: "toggle"; width: 40; height: 40
            property string accessibleValue: "On"
            Accessible.role: Accessible.CheckBox; Accessible.name: "Loop"
            Accessible.checkable: true; Accessible.checked: true }
        Item { objectName: "step"; x: 50; width: 40; height: 40
            property string accessibleValue: "ghost"
            Accessible.role: Accessible.Button; Accessible.name: "Step 2"
            Accessible.selectable: true; Accessible.selected: true } })"));
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(s.find("toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Loop"));
    EXPECT_EQ(toggle->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_TRUE(toggle->state().checkable);
    EXPECT_TRUE(toggle->state().checked);
    EXPECT_FALSE(toggle->state().selected);
    // The interface obtained earlier is asked again, so the value has to be read at the time of
    // asking and not kept from when the interface was made.
    s.find("toggle")->setProperty("accessibleValue", QStringLiteral("Off"));
    EXPECT_EQ(toggle->text(QAccessible::Value), QStringLiteral("Off"));

    QAccessibleInterface* step = QAccessible::queryAccessibleInterface(s.find("step"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(QAccessible::Value), QStringLiteral("ghost"));
    // The reverse of the toggle: a selected item must not read as checked.
    EXPECT_TRUE(step->state().selected);
    EXPECT_FALSE(step->state().checked);
}

// --- symbols and drawings -----------------------------------------------------------------------

TEST_F(AppearanceTest, ConsoleSymbolsUseArtworkForFiveNamesAndGlyphsForTheRest) {
    QmlScene s(scene(R"(Row {
        ZaveConsoleSymbol { objectName: "play"; systemName: "play.fill"; size: 20 }
        ZaveConsoleSymbol { objectName: "mic"; systemName: "mic"; size: 20 } })"));
    auto* play = s.find("play");
    EXPECT_TRUE(s.find("artwork", play)->isVisible());
    EXPECT_EQ(s.tryFind("glyph", play), nullptr) << "only what shows is made";
    // Artwork at size 20 takes a box of 26 by 26 and the symbol takes that width, while a glyph
    // hands on its own implicit width. A symbol's width therefore depends on which of the two it
    // shows.
    EXPECT_DOUBLE_EQ(s.find("artwork", play)->width(), 26);
    EXPECT_DOUBLE_EQ(s.find("artwork", play)->height(), 26);
    EXPECT_DOUBLE_EQ(play->width(), 26);
    auto* mic = s.find("mic");
    EXPECT_EQ(s.tryFind("artwork", mic), nullptr);
    EXPECT_TRUE(s.find("glyph", mic)->isVisible());
    EXPECT_EQ(s.find("glyph", mic)->property("text").toString(), zavesymbols::glyph("mic"));
    EXPECT_DOUBLE_EQ(mic->width(), s.find("glyph", mic)->implicitWidth());

    // A symbol that changes its name swaps artwork and glyph.
    play->setProperty("systemName", QStringLiteral("mic"));
    mic->setProperty("systemName", QStringLiteral("stop.fill"));
    s.settle();
    // Null means that the old part is gone and not merely hidden, so a symbol holds one of the two
    // at a time even after a swap.
    EXPECT_EQ(s.tryFind("artwork", play), nullptr);
    EXPECT_EQ(s.find("glyph", play)->property("text").toString(), zavesymbols::glyph("mic"));
    EXPECT_TRUE(s.find("artwork", mic)->isVisible());
    EXPECT_EQ(s.tryFind("glyph", mic), nullptr);
    EXPECT_DOUBLE_EQ(mic->width(), 26);
}

// The parts of other themes are hidden; their drawings are made only when they show, and then
// at once, even when it is a parent that shows.
TEST_F(AppearanceTest, AHiddenDrawingIsMadeWhenItShows) {
    QmlScene s(scene(R"(Item {
        Item { objectName: "holder"; visible: false
            ZaveSlateCanvas { objectName: "slate"; width: 131; height: 77 } } })"));
    // Drawings are started on workers: count once they are all done.
    auto settledCount = [] {
        ZaveDrawingItem::workers()->waitForDone();
        return ZaveSlateCanvas::cachedImages();
    };
    // The cache may already hold images from other canvases, so what counts is the growth from
    // here: none while hidden, one once shown.
    const int before = settledCount();
    s.grab();
    EXPECT_EQ(settledCount(), before) << "drawn while hidden";
    s.find("holder")->setVisible(true);
    const QImage shown = s.grab();
    EXPECT_EQ(settledCount(), before + 1);
    // Asked for after the count, so that this call cannot add the image being counted. The canvas
    // sits at the scene's corner and (60, 40) lies inside its 131 by 77, so one pair of
    // coordinates serves both images.
    const QImage kept = ZaveSlateCanvas::image({QSizeF(131, 77), 1, 0});
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(hexOf(shown.pixelColor(60, 40)), hexOf(kept.pixelColor(60, 40)));
}

namespace {
// A drawing that notes where it was made.
class WhereDrawn : public ZaveDrawingItem {
public:
    using ZaveDrawingItem::ZaveDrawingItem;
    // Atomic because the drawer adds to them on a worker thread while the test reads them on its
    // own. They are static and not reset, so the counts add up over instances.
    static inline std::atomic<int> offGuiThread = 0, onSharedPool = 0;

protected:
    // The closure captures nothing and touches just the static counters, so it can run on another
    // thread without reaching into the item.
    std::function<QImage()> drawer() const override {
        return [] {
            // A run on the GUI thread adds to neither count, as that thread is not one of the
            // pool's.
            if (QThread::currentThread() != qApp->thread())
                ++offGuiThread;
            if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
                ++onSharedPool;
            QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            return image;
        };
    }
};
} // namespace

// The raster engine hands a large fill to Qt's shared pool and waits for it: drawings started
// there, all waiting for a look the GUI thread was drawing, once hung the app.
TEST_F(AppearanceTest, DrawingsAreStartedOffQtsSharedPool) {
    QmlScene s(scene("Item { width: 40; height: 40 }"));
    auto* drawing = new WhereDrawn(s.root());
    drawing->setSize(QSizeF(20, 20));
    s.grab();
    // The wait is limited to 30 seconds, so a drawing that hangs shows up as a failed count below
    // and not as an endless wait here.
    ZaveDrawingItem::workers()->waitForDone(30000);
    // At least one and not exactly one, because the number of times a drawing is made is not what
    // this test is about.
    EXPECT_GE(WhereDrawn::offGuiThread, 1) << "started on a worker";
    EXPECT_EQ(WhereDrawn::onSharedPool, 0);
}

// The scene is loaded once, before the loop, so each pass checks items that still held another
// theme's colours. The rest of the test leaves the theme alone and changes a property of the items
// instead.
TEST_F(AppearanceTest, DrawingsTakeTheirColoursFromTheThemeAtOnce) {
    QmlScene s(scene(R"(Column {
        ZaveHomeSleeveArtwork { objectName: "sleeve"; width: 80; height: 80 }
        ZaveRecordMark { objectName: "mark"; width: 35; height: 35 }
        ZaveHomePrintFace { objectName: "face"; width: 100; height: 50 }
        ZaveHomePrintFace { objectName: "flat"; width: 100; height: 50; reduceTransparency: true }
        ZaveConsoleTempoDisplay { objectName: "tempo"; bpm: 99 } })"));
    for (auto theme : {Theme::slateConsole, Theme::creamConsole}) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        s.settle();
        EXPECT_EQ(hexOf(s.find("sleeve")->property("red")), hexOf(Colour::red, theme));
        EXPECT_EQ(hexOf(s.find("mark")->property("color")), hexOf(Colour::ink, theme));
    }
    // face and flat differ in reduceTransparency alone: with it the paper is drawn flat and the
    // grain is hidden.
    EXPECT_FALSE(s.find("paper", s.find("face"))->property("flat").toBool());
    EXPECT_TRUE(s.find("grain", s.find("face"))->isVisible());
    EXPECT_TRUE(s.find("paper", s.find("flat"))->property("flat").toBool());
    EXPECT_FALSE(s.find("grain", s.find("flat"))->isVisible());
    auto* tempo = s.find("tempo");
    EXPECT_GE(tempo->height(), 44);
    EXPECT_DOUBLE_EQ(s.find("digits", tempo)->height(), 29);
    EXPECT_DOUBLE_EQ(s.find("digits", tempo)->width(), 32) << "ideal width below 100";
    // Going from 99 to 120 adds a third digit, which widens the digits from 32 to 43. The value is
    // changed on a live display, so the width has to follow the number and not just be right when
    // loaded.
    tempo->setProperty("bpm", 120);
    s.settle();
    EXPECT_DOUBLE_EQ(s.find("digits", tempo)->width(), 43);
}
