/*
 * Builds small QML scenes out of the style kit's components and checks the colours, sizes,
 * visibility and input handling that result. A typical test sets a theme or text size on the
 * shared ZaveAppearance, loads a QML string into a QmlScene, looks items up by objectName and
 * compares their properties with a table row or with what ZaveStyle gives for that theme. Because
 * the appearance is one shared object, a change also reaches a scene that is already open; such
 * tests call settle() before they read the result. Input tests send mouse or key events to the
 * scene's window and wait in the same way, or poll with waitUntil where something fades or slides.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveStyle.h"

#include <QJSValue>
#include <QQmlListReference>
#include <QTest>

using styletest::AppearanceTest;
using testsupport::QmlScene;
using styletest::hexOf;
using styletest::scene;
using Theme = ZaveConsoleTheme;
using Colour = ZaveStyle::Colour;

namespace {

// A null item gives an invalid QColor instead of a crash, so a missing part shows up as a failed
// comparison. The property defaults to color; keys are read through foreground, accent, tint or
// base instead.
QColor colourOf(QObject* item, const char* property = "color") {
    return item ? item->property(property).value<QColor>() : QColor();
}

// Null counts as not shown, so the result of tryFind for a part that was not created can be passed
// straight in. isVisible also takes hidden parents into account but ignores opacity, which is why
// the scroll bar tests read opacity instead.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

// A Rectangle's border is a grouped property, held as an object of its own, so its colour takes
// two steps to reach. A null rectangle or a missing border ends in an invalid colour.
QColor borderColour(QQuickItem* rectangle) {
    auto* pen = rectangle ? rectangle->property("border").value<QObject*>() : nullptr;
    return pen ? pen->property("color").value<QColor>() : QColor();
}

// A property of an item's Accessible attached object.
QVariant accessible(QQuickItem* item, const char* property) {
    // Without an item or an attached object the result is an invalid QVariant, which reads as an
    // empty string and so fails a comparison with expected text.
    QObject* attached = item ? testsupport::accessibleOf(item) : nullptr;
    return attached ? attached->property(property) : QVariant();
}

// Acts on the shared appearance, not on one scene: called before a scene is built it decides how
// the scene starts, called later it restyles the open one.
void setTheme(Theme theme) { ZaveAppearance::shared()->setSelectedTheme(theme); }

} // namespace

// --- keys -------------------------------------------------------------------------------------

TEST_F(AppearanceTest, MechanicalKeysFollowEachTheme) {
    // keycap says which of two faces is expected and also picks the branch of checks below. The
    // active state changes the title colour on the original look, from ink to darkInk, while
    // slateConsole keeps ink in both states.
    struct Row {
        Theme theme;
        bool active;
        Colour foreground;
        bool keycap;
    } rows[] = {
        {Theme::original, false, Colour::ink, false},     {Theme::original, true, Colour::darkInk, false},
        {Theme::slateConsole, false, Colour::ink, true},  {Theme::slateConsole, true, Colour::ink, true},
        {Theme::darkConsole, true, Colour::darkInk, true}, {Theme::creamConsole, false, Colour::darkInk, true},
    };
    for (const auto& row : rows) {
        // Set before the scene is built, so the key is created in the theme under test and nothing
        // has to settle.
        setTheme(row.theme);
        SCOPED_TRACE(styletest::themeName(row.theme));
        QmlScene s(scene(R"(Item { MechanicalButtonStyle { objectName: "key"; text: "Loop"; active: %1 } })")
                       .arg(row.active ? "true" : "false"));
        // The key is the search root for the lookups below, which keeps them to the parts inside
        // it.
        auto* key = s.find("key");
        EXPECT_EQ(hexOf(colourOf(key, "foreground")), hexOf(row.foreground, row.theme));
        EXPECT_EQ(shown(s.tryFind("keycap", key)), row.keycap) << "the original look makes no keycap";
        // The exact opposite of the keycap check: together they demand that one of the two faces
        // shows, and not both.
        EXPECT_EQ(shown(s.find("flatFace", key)), !row.keycap);
        if (!row.keycap) {
            EXPECT_EQ(hexOf(colourOf(s.find("flatFace", key))),
                      hexOf(row.active ? Colour::gold : Colour::controlFace, row.theme));
        } else {
            // The keycap has an active flag of its own, so this checks that the key hands its
            // state down to it.
            EXPECT_EQ(s.find("keycap", key)->property("active").toBool(), row.active);
        }
        EXPECT_GE(key->height(), 44);
    }
}

TEST_F(AppearanceTest, DestructiveKeysReadRedAndCompactOnlyChangesPadding) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        // The delete key is destructive and active at once, so the check below shows that red wins
        // over the colour an active key would otherwise take.
        QmlScene s(scene(R"(Column {
            MechanicalButtonStyle { objectName: "delete"; text: "Delete"; destructive: true; active: true }
            MechanicalButtonStyle { objectName: "normal"; text: "Tap" }
            MechanicalButtonStyle { objectName: "compact"; text: "Tap"; compact: true } })"));
        EXPECT_EQ(hexOf(colourOf(s.find("delete"), "foreground")), hexOf(Colour::red, theme));
        auto* normal = s.find("normal");
        auto* compact = s.find("compact");
        // A compact key gives up 3 units of padding on the measured sides: 12 becomes 9 on the
        // left and 8 becomes 5 at the top.
        EXPECT_EQ(normal->property("leftPadding").toReal(), 12);
        EXPECT_EQ(normal->property("topPadding").toReal(), 8);
        EXPECT_EQ(compact->property("leftPadding").toReal(), 9);
        EXPECT_EQ(compact->property("topPadding").toReal(), 5);
        EXPECT_EQ(compact->height(), 44) << "the minimum height stays";
        // Both keys carry the same text, so the difference in width comes from the padding.
        EXPECT_LT(compact->width(), normal->width());
    }
}

TEST_F(AppearanceTest, PressedKeysSinkOnConsolesAndOnlyFadeOnTheOriginalLook) {
    // sinks describes the key on a console; the original look cancels it in the expected shift
    // below. opacity is the value while pressed and holds for both themes tried.
    struct Row {
        const char* type;
        double opacity;
        bool sinks;
    } rows[] = {
        {"MechanicalButtonStyle", 0.85, true},
        {"ZaveModeButtonStyle", 0.7, true},
        {"ZavePowerButtonStyle", 0.7, true},
        {"ZaveChordButtonStyle", 0.8, false},
    };
    for (auto theme : {Theme::original, Theme::darkConsole}) {
        setTheme(theme);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.type);
            // The fixed size of 80 by 50 puts the middle of each key at (40, 25), the point
            // pressed below, whatever size the style would pick for itself.
            QmlScene s(scene("Item { %1 { objectName: \"key\"; text: \"Key\"; implicitWidth: 80; implicitHeight: 50 } }")
                           .arg(row.type));
            auto* key = s.find("key");
            // Worked out once, while the key rests, and used again for the release, so the pointer
            // stays at one place in the window while the key moves under it.
            const QPoint centre = key->mapToScene(QPointF(40, 25)).toPoint();
            // Measured in scene coordinates because a key may sink through a transform or a moved
            // parent, which its own y would not show.
            const double restingY = key->mapToScene(QPointF(0, 0)).y();
            QTest::mousePress(&s.window(), Qt::LeftButton, Qt::NoModifier, centre);
            s.settle();
            EXPECT_DOUBLE_EQ(key->opacity(), row.opacity);
            const double shift = key->mapToScene(QPointF(0, 0)).y() - restingY;
            // The condition groups as (sinks and not original) ? 2 : 0. On darkConsole a
            // MechanicalButtonStyle must move by 2 and a ZaveChordButtonStyle by 0; on the
            // original look both give 0.
            EXPECT_DOUBLE_EQ(shift, row.sinks && theme != Theme::original ? 2.0 : 0.0);
            QTest::mouseRelease(&s.window(), Qt::LeftButton, Qt::NoModifier, centre);
            s.settle();
            EXPECT_DOUBLE_EQ(key->opacity(), 1.0);
            // Releasing must undo the shift completely, so that repeated presses do not let the
            // key creep down.
            EXPECT_DOUBLE_EQ(key->mapToScene(QPointF(0, 0)).y(), restingY);
        }
    }
}

TEST_F(AppearanceTest, ADisabledKeyFadesAndTakesNoPress) {
    // The key counts its own clicks in a property declared in the scene, which lets the test read
    // from C++ whether a press got through.
    QmlScene s(scene(R"(Item {
        MechanicalButtonStyle { objectName: "key"; text: "Save"; enabled: false
            property int presses: 0; onClicked: presses += 1 } })"));
    auto* key = s.find("key");
    EXPECT_LT(key->opacity(), 0.5);
    // The click is aimed at the disabled key; the counter has to stay at 0.
    testsupport::click(s.window(), key);
    EXPECT_EQ(key->property("presses").toInt(), 0);
    // Enabling the same key brings back full opacity, which shows that the fade follows the
    // enabled state and is not fixed when the key is made.
    key->setEnabled(true);
    s.settle();
    EXPECT_DOUBLE_EQ(key->opacity(), 1.0);
}

TEST_F(AppearanceTest, PowerKeysLightGreenAndIvoryAsTheirThemeSays) {
    // lit and green describe the console key face, so the rows for the original look do not use
    // them. On creamConsole a prominent key is green and unlit, while an active one that is not
    // prominent is lit and not green; on slateConsole the prominent key is lit without being
    // active.
    struct Row {
        Theme theme;
        bool prominent;
        bool active;
        bool lit;
        bool green;
        Colour foreground;
    } rows[] = {
        {Theme::slateConsole, true, false, true, false, Colour::ink},
        {Theme::creamConsole, true, false, false, true, Colour::darkInk},
        {Theme::darkConsole, true, false, false, false, Colour::darkInk},
        {Theme::creamConsole, false, true, true, false, Colour::darkInk},
        {Theme::original, false, true, false, false, Colour::darkInk},
        {Theme::original, true, true, false, false, Colour::ink},
    };
    for (const auto& row : rows) {
        setTheme(row.theme);
        SCOPED_TRACE(styletest::themeName(row.theme));
        QmlScene s(scene(R"(Item { ZavePowerButtonStyle { objectName: "key"; text: "Play"; prominent: %1; active: %2 } })")
                       .arg(row.prominent ? "true" : "false", row.active ? "true" : "false"));
        auto* key = s.find("key");
        EXPECT_EQ(hexOf(colourOf(key, "foreground")), hexOf(row.foreground, row.theme));
        // The original look has a flat fill instead of a key face, so its rows are checked here
        // and leave the loop before the console checks.
        if (row.theme == Theme::original) {
            auto* flat = s.find("flatFace", key);
            // The prominent key's red deepened under its ivory title.
            const QColor fill = row.prominent ? ZaveStyle::colour(Colour::red, row.theme).darker(130)
                                              : ZaveStyle::colour(Colour::gold, row.theme);
            EXPECT_EQ(hexOf(colourOf(flat)), hexOf(fill));
            EXPECT_EQ(flat->property("radius").toReal(), row.prominent ? 10 : 6);
            continue;
        }
        auto* face = s.find("keyFace", key);
        EXPECT_EQ(face->property("active").toBool(), row.lit);
        EXPECT_EQ(face->property("green").toBool(), row.green);
        // The accent depends on prominent alone: teal for prominent keys and gold for others,
        // whether or not they are lit.
        EXPECT_EQ(hexOf(colourOf(face, "accent")), hexOf(row.prominent ? Colour::teal : Colour::gold, row.theme));
    }
}

TEST_F(AppearanceTest, ChordKeysKeepTheirBorderAndStandTall) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        SCOPED_TRACE(styletest::themeName(theme));
        // The keys stand in a RowLayout because the width check at the end depends on the layout
        // stretching them.
        QmlScene s(scene(R"(RowLayout { width: 300
            ZaveChordButtonStyle { objectName: "on"; text: "Am7"; active: true }
            ZaveChordButtonStyle { objectName: "off"; text: "C" } })"));
        auto* on = s.find("on");
        auto* off = s.find("off");
        EXPECT_GE(on->height(), 54);
        EXPECT_TRUE(shown(s.find("border", on))) << "drawn over the keycap too";
        EXPECT_EQ(hexOf(borderColour(s.find("border", on))), hexOf(Colour::gold, theme));
        // The resting border is sage at 35 percent opacity. hexOf writes the alpha first, as in
        // #FF123456, so the faint border and a solid one compare as different; here the alpha is
        // about 59 in hex.
        QColor sage = ZaveStyle::colour(Colour::sage, theme);
        sage.setAlphaF(0.35);
        EXPECT_EQ(hexOf(borderColour(s.find("border", off))), hexOf(sage));
        // The active chord's title is gold on slateConsole and darkInk on the other themes, unlike
        // the mechanical key, whose title is ink on slateConsole.
        const Colour foreground = theme == Theme::slateConsole ? Colour::gold : Colour::darkInk;
        EXPECT_EQ(hexOf(colourOf(on, "foreground")), hexOf(foreground, theme));
        // An even split of 300 between two keys, less the layout's default spacing of 5, is about
        // 147 each, so 100 leaves room for a change in spacing.
        EXPECT_GT(on->width(), 100) << "chord keys share the row's width";
    }
}

TEST_F(AppearanceTest, EveryKeyStyleDrawsTheOneKeyFace) {
    // Each key style is the one key component with its own colours: a keycap on the consoles,
    // a flat face on the original look where the style has one, never both.
    struct Row {
        // flatFace is false for the utility key, which therefore shows neither face on the
        // original look. The other styles must swap one face for the other.
        const char* type;
        bool flatFace;
    } rows[] = {
        {"MechanicalButtonStyle", true}, {"ZaveChordButtonStyle", true}, {"ZaveModeButtonStyle", true},
        {"ZavePowerButtonStyle", true},  {"ZaveMenuStyle", true},        {"ZaveConsoleUtilityKeyStyle", false},
    };
    for (auto theme : {Theme::original, Theme::creamConsole}) {
        setTheme(theme);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.type);
            QmlScene s(scene("Item { %1 { objectName: \"key\"; text: \"Key\"; implicitWidth: 80; implicitHeight: 50 } }")
                           .arg(row.type));
            auto* key = s.find("key");
            // The flatColor property serves as the mark of the shared key component. A failed
            // ASSERT ends the whole test, so later rows and themes are not tried after it.
            ASSERT_TRUE(key->property("flatColor").isValid()) << "built on ZaveKeyStyle";
            EXPECT_EQ(shown(s.find("keyFace", key)), theme != Theme::original);
            // Both halves must hold. On the original look ZaveMenuStyle gives true and
            // ZaveConsoleUtilityKeyStyle false; on creamConsole the result is false for either.
            EXPECT_EQ(shown(s.find("flatFace", key)), theme == Theme::original && row.flatFace);
        }
    }
}

TEST_F(AppearanceTest, KeycapsAreDarkOnlyOnBlackAndOnlyWithoutKeepsIvory) {
    // dark needs slateConsole and keepsIvory off. The first two rows differ in keepsIvory alone
    // and flip the result; the other rows show that darkConsole and creamConsole keep a light cap.
    struct Row {
        Theme theme;
        bool keepsIvory;
        bool dark;
    } rows[] = {
        {Theme::slateConsole, false, true}, {Theme::slateConsole, true, false}, {Theme::darkConsole, false, false},
        {Theme::creamConsole, false, false},
    };
    for (const auto& row : rows) {
        setTheme(row.theme);
        // green and active are on in each row so that the checks below can show that the face
        // hands both to its keycap, whether the cap is dark or light.
        QmlScene s(scene(R"(Item { ZaveConsoleKeyFace { objectName: "face"; width: 80; height: 44; green: true; active: true; keepsIvory: %1 } })")
                       .arg(row.keepsIvory ? "true" : "false"));
        auto* cap = s.find("keycap");
        EXPECT_EQ(cap->property("dark").toBool(), row.dark) << styletest::themeName(row.theme);
        EXPECT_TRUE(cap->property("green").toBool());
        EXPECT_TRUE(cap->property("active").toBool());
        // The canvas reaches beyond the key so its shadow has room.
        EXPECT_GT(cap->width(), 80);
    }
    // A utility key keeps dark ink on its ivory cap on Black, light ink on a dark one.
    setTheme(Theme::slateConsole);
    QmlScene s(scene(R"(Row {
        ZaveConsoleUtilityKeyStyle { objectName: "ivory"; keepsIvory: true; text: "A" }
        ZaveConsoleUtilityKeyStyle { objectName: "dark"; text: "B" } })"));
    // The title colour has to follow the cap and not just the theme: both keys are on
    // slateConsole, yet the ivory one needs darkInk and the other ink to stay readable.
    EXPECT_EQ(hexOf(colourOf(s.find("ivory"), "foreground")), hexOf(Colour::darkInk, Theme::slateConsole));
    EXPECT_EQ(hexOf(colourOf(s.find("dark"), "foreground")), hexOf(Colour::ink, Theme::slateConsole));
}

TEST_F(AppearanceTest, ChoiceTilesWrapLongTitlesAndLightTheChosenOne) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        SCOPED_TRACE(styletest::themeName(theme));
        // Two tiles share 200 units, so the long title cannot fit on one line while the short one
        // can.
        QmlScene s(scene(R"(RowLayout { width: 200
            ZaveChoiceTile { objectName: "short"; title: "Rock"; active: true; Layout.preferredWidth: 100 }
            ZaveChoiceTile { objectName: "long"; title: "Bossa nova, samba and other Brazilian grooves"; Layout.preferredWidth: 100 } })"));
        auto* active = s.find("short");
        auto* wrapped = s.find("long");
        // Exactly 44, although its neighbour in the row is taller: the short tile keeps the
        // minimum height and is not stretched to match.
        EXPECT_EQ(active->height(), 44);
        EXPECT_GT(wrapped->implicitHeight(), 44) << "a long title wraps and the tile grows";
        const Colour foreground = theme == Theme::original ? Colour::darkInk
                                  : theme == Theme::slateConsole ? Colour::ink : Colour::darkInk;
        EXPECT_EQ(hexOf(colourOf(active, "foreground")), hexOf(foreground, theme));
        // The chosen tile keeps the plain rule colour on its border, so the choice is not marked
        // there.
        EXPECT_EQ(hexOf(borderColour(s.find("border", active))), hexOf(Colour::rule, theme));
    }
}

TEST_F(AppearanceTest, ChoiceTilesInACrowdedRowBreakTitlesOnlyBetweenWords) {
    // At the largest text size three tiles share a narrow row: the long title takes the lines,
    // a one-word title keeps its word whole.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    // Three columns with two gaps of 8 leave (328 - 16) / 3 = 104 units for a tile, padding
    // included, which is tight for a word at this text size.
    QmlScene s(scene(R"(GridLayout { width: 328; columns: 3; columnSpacing: 8
        ZaveChoiceTile { objectName: "rock"; title: "Rock" }
        ZaveChoiceTile { objectName: "funk"; title: "Funk"; active: true }
        ZaveChoiceTile { objectName: "bossa"; title: "Bossa nova and samba" } })"));
    for (const char* name : {"rock", "funk"}) {
        // The tiles all have a part called title, so the search starts from the tile in question.
        // A title of one word can reach a second line only by being split, so a line count of 1
        // proves the word is whole.
        auto* title = s.find("title", s.find(name));
        EXPECT_EQ(title->property("lineCount").toInt(), 1) << name << " is broken inside its word";
    }
    EXPECT_GT(s.find("title", s.find("bossa"))->property("lineCount").toInt(), 1);
}

TEST_F(AppearanceTest, ShortcutRowsShowStripeAndRuleOnlyOnTheOriginalLook) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        // The colour is an arbitrary one that is easy to recognise in the result, so the test can
        // tell whether the icon took it or replaced it.
        QmlScene s(scene(R"(Item { width: 300; ZaveShortcutButton { objectName: "row"; width: 300; title: "Veltrane guide"; icon: "book"; color: "#123456" } })"));
        auto* row = s.find("row");
        const bool original = theme == Theme::original;
        EXPECT_EQ(shown(s.find("stripe", row)), original);
        EXPECT_EQ(shown(s.find("bottomRule", row)), original);
        EXPECT_GE(row->height(), 54);
        const QString icon = hexOf(colourOf(s.find("icon", row)));
        // These two themes draw the icon in darkInk whatever colour the row is given. The original
        // look and slateConsole pass the colour through, with full alpha put in front when it is
        // written out.
        if (theme == Theme::darkConsole || theme == Theme::creamConsole) {
            EXPECT_EQ(icon, hexOf(Colour::darkInk, theme)) << "the symbol ignores its colour";
        } else {
            EXPECT_EQ(icon, "#FF123456");
        }
    }
}

// --- labels, panels, cards --------------------------------------------------------------------

TEST_F(AppearanceTest, HeadingsAndLabels) {
    // No theme is set here, yet the caption is compared with the original look's colour, so the
    // test depends on starting in that theme. The first heading repeats its title as the eyebrow;
    // the second has different texts.
    QmlScene s(scene(R"(Column { width: 300
        ZaveHeading { objectName: "same"; width: 300; eyebrow: "All Tools"; title: "All Tools" }
        ZaveHeading { objectName: "full"; width: 300; eyebrow: "Veltrane"; title: "All Tools"; subtitle: "Every tool" }
        EquipmentLabel { objectName: "caption"; text: "Tempo and Feel" } })"));
    // An eyebrow equal to the title would say the same thing twice, so it is hidden; a missing
    // subtitle is hidden as well.
    EXPECT_FALSE(shown(s.find("eyebrow", s.find("same"))));
    EXPECT_FALSE(shown(s.find("subtitle", s.find("same"))));
    EXPECT_TRUE(shown(s.find("eyebrow", s.find("full"))));
    EXPECT_TRUE(shown(s.find("subtitle", s.find("full"))));
    EXPECT_EQ(s.find("ruleMark", s.find("full"))->width(), 64);
    EXPECT_EQ(s.find("ruleMark", s.find("full"))->height(), 3);
    auto* caption = s.find("caption");
    // The capitals come from the font, so the text property keeps the case it was written in and
    // code that reads it still gets Tempo and Feel.
    EXPECT_EQ(caption->property("font").value<QFont>().capitalization(), QFont::AllUppercase);
    // QFont stores letter spacing in steps of 1/64, so 1.2 can read back as 76/64 = 1.1875. The
    // tolerance of 0.02 covers that.
    EXPECT_NEAR(caption->property("font").value<QFont>().letterSpacing(), 1.2, 0.02);
    EXPECT_EQ(hexOf(colourOf(caption)), hexOf(Colour::mutedText, Theme::original));
}

TEST_F(AppearanceTest, PanelsCardsAndLibraryLabels) {
    // The panels differ in showsAccent alone, and the card holds an 80 unit high text so that its
    // stripe has a height to be measured against.
    QmlScene s(scene(R"(Column { width: 300; spacing: 10
        ZavePanel { objectName: "plain"; width: 300 }
        ZavePanel { objectName: "ticked"; width: 300; showsAccent: true }
        ZaveLibraryCard { objectName: "card"; width: 300; accent: "red"; Text { text: "One"; height: 80 } }
        ZaveLibraryLabel { objectName: "label"; width: 300; title: "About"; icon: "info.circle" } })"));
    EXPECT_FALSE(shown(s.find("accent", s.find("plain"))));
    auto* tick = s.find("accent", s.find("ticked"));
    EXPECT_TRUE(shown(tick));
    EXPECT_EQ(tick->x(), 12);
    EXPECT_EQ(tick->y(), 0);
    EXPECT_EQ(tick->width(), 28);
    auto* card = s.find("card");
    auto* stripe = s.find("stripe", card);
    EXPECT_EQ(stripe->y(), 12);
    // The stripe stops as far from the bottom as it starts from the top. In a card 104 high it
    // would run from 12 to 92, so it must follow the card's height and not have one of its own.
    EXPECT_EQ(stripe->y() + stripe->height(), card->height() - 12);
    EXPECT_EQ(s.find("bottomRule", card)->width(), card->width());
    EXPECT_EQ(s.find("label")->height(), 44);
    // The label in the scene has no detail text, so that part must not show.
    EXPECT_FALSE(shown(s.find("detail", s.find("label"))));
}

TEST_F(AppearanceTest, SectionTitlesWrapInsteadOfGivingWayToTheLine) {
    QmlScene s(scene(R"(Item { ZaveSection { objectName: "section"; width: 220; title: "A section title far too long for one line" } })"));
    auto* title = s.find("title");
    auto* line = s.find("line");
    // One line of text is usually well under 1.8 times its pixel size and two lines are over it.
    // At 20 pixels the limit is 36, so passing it means the title has taken a second line.
    EXPECT_GT(title->height(), title->property("font").value<QFont>().pixelSize() * 1.8) << "wraps";
    // The title's right edge must stay at or before 196 in a section 220 wide; the extra half unit
    // allows for rounding.
    EXPECT_LE(title->x() + title->width(), 220 - 24 + 0.5);
    // The line gives way to the title and may shrink to nothing, but a negative width would mean
    // the layout subtracted too much.
    EXPECT_GE(line->width(), 0);
}

TEST_F(AppearanceTest, DisclosurePanelsStartClosedAndToggleAnywhereOnTheirHeader) {
    // The panel is given no expanded value, so the first checks read its default state.
    QmlScene s(scene(R"(Item { width: 320; height: 240
        ZaveDisclosurePanel { objectName: "panel"; width: 320; title: "Groove"; icon: "metronome"
            Text { objectName: "inside"; text: "Content" } } })"));
    auto* panel = s.find("panel");
    auto* header = s.find("disclosureHeader", panel);
    auto* chevron = s.find("chevron", panel);
    EXPECT_FALSE(panel->property("expanded").toBool());
    // The content can be found while the panel is closed, so it exists then and is hidden, not
    // left out.
    EXPECT_FALSE(s.find("inside")->isVisible());
    EXPECT_EQ(chevron->property("name").toString(), "chevron.right");
    // A lambda, so that the value is read afresh after each click; a stored string would keep
    // saying Collapsed. Assistive technology learns the state from this description.
    auto accessibleValue = [&] { return accessible(header, "description").toString(); };
    EXPECT_EQ(accessibleValue(), "Collapsed");
    // A tap on the empty middle of the row, away from the title and the chevron.
    const QPoint empty = header->mapToScene(QPointF(header->width() * 0.6, header->height() / 2)).toPoint();
    QTest::mouseClick(&s.window(), Qt::LeftButton, Qt::NoModifier, empty);
    s.settle();
    EXPECT_TRUE(panel->property("expanded").toBool());
    EXPECT_TRUE(s.find("inside")->isVisible());
    EXPECT_EQ(chevron->property("name").toString(), "chevron.down");
    EXPECT_EQ(accessibleValue(), "Expanded");
    // The second click goes to the same header and must close the panel, so the header toggles and
    // does not just open.
    testsupport::click(s.window(), header);
    s.settle();
    EXPECT_FALSE(panel->property("expanded").toBool());
}

// --- pickers and groups -------------------------------------------------------------------------

TEST_F(AppearanceTest, ChoicePickersBecomeMenusFromXxxLargeTextAndMenuPickersNeverChange) {
    // menu is the form expected of the choice picker. The change lies between xxLarge, the last
    // size with segments, and xxxLarge, the first with a menu.
    struct Row {
        ZaveTextSize size;
        bool menu;
    } rows[] = {
        {ZaveTextSize::large, false}, {ZaveTextSize::xxLarge, false}, {ZaveTextSize::xxxLarge, true},
        {ZaveTextSize::accessibility1, true}, {ZaveTextSize::accessibility5, true},
    };
    for (const auto& row : rows) {
        ZaveAppearance::shared()->setTextSize(row.size);
        SCOPED_TRACE(zavetextsize::name(row.size).toStdString());
        QmlScene s(scene(R"(Column {
            ZaveChoiceStyle { objectName: "choice"; model: ["Drone", "Chords"]; currentIndex: 0 }
            ZaveMenuStyle { objectName: "menu"; model: ["C major", "A minor"]; currentIndex: 1 } })"));
        EXPECT_EQ(s.find("choice")->property("showsMenu").toBool(), row.menu);
        EXPECT_EQ(shown(s.find("segments")), !row.menu);
        // tryFind is used because the menu form may not exist at the smaller sizes, and null then
        // counts as not shown.
        EXPECT_EQ(shown(s.tryFind("menuPicker")), row.menu) << "the menu form is made only while it shows";
        auto* menu = s.find("menu");
        EXPECT_EQ(s.find("value", menu)->property("text").toString(), "A minor");
        // Text in keys stops growing at xxxLarge.
        const int limited = int(std::lround(zavetextsize::scaled(14, ZaveTextStyle::subheadline,
                                                                 std::min(row.size, ZaveTextSize::xxxLarge))));
        EXPECT_EQ(menu->property("font").value<QFont>().pixelSize(), limited);
    }
    // A text size chosen while the picker shows switches its form both ways.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::large);
    QmlScene s(scene(R"(Column { ZaveChoiceStyle { objectName: "choice"; model: ["Drone", "Chords"]; currentIndex: 1 } })"));
    auto* choice = s.find("choice");
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility1);
    s.settle();
    // An ASSERT, because the height comparison below dereferences the menu picker.
    ASSERT_TRUE(shown(s.tryFind("menuPicker")));
    EXPECT_FALSE(shown(s.find("segments")));
    // The choice at index 1 has to survive the change of form.
    EXPECT_EQ(s.find("value", choice)->property("text").toString(), "Chords");
    // The picker must take its height from the form on show, or rows below it would overlap it or
    // leave a gap.
    EXPECT_EQ(choice->height(), s.find("menuPicker")->height());
    EXPECT_GE(choice->height(), 44);
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::large);
    s.settle();
    // Null and not merely hidden: the menu form is removed again when the segments return.
    EXPECT_EQ(s.tryFind("menuPicker"), nullptr);
    EXPECT_TRUE(shown(s.find("segments")));
}

// A font capped by a size name grows with the text size up to that size and no further.
TEST_F(AppearanceTest, AFontCappedAtASizeNameStopsGrowingThere) {
    // Expected pixel sizes of the caption style with and without a cap at large. At small both are
    // 11, so the cap does not raise a smaller text. From xLarge on they part: 12 against 14 there,
    // and 12 against 43 at accessibility5.
    struct Row {
        ZaveTextSize size;
        int capped, free;
    } rows[] = {
        {ZaveTextSize::small, 11, 11}, {ZaveTextSize::large, 12, 12}, {ZaveTextSize::xLarge, 12, 14},
        {ZaveTextSize::xxxLarge, 12, 18}, {ZaveTextSize::accessibility5, 12, 43},
    };
    for (const auto& row : rows) {
        ZaveAppearance::shared()->setTextSize(row.size);
        SCOPED_TRACE(zavetextsize::name(row.size).toStdString());
        // The fonts are asked for with the same style and weight; the third argument, the name of
        // a size, is the sole difference.
        QmlScene s(scene(R"(Column {
            Text { objectName: "capped"; text: "Lesson"; font: ZaveStyle.textStyleFont("caption", Font.DemiBold, "large") }
            Text { objectName: "free"; text: "Lesson"; font: ZaveStyle.textStyleFont("caption", Font.DemiBold) } })"));
        EXPECT_EQ(s.find("capped")->property("font").value<QFont>().pixelSize(), row.capped);
        EXPECT_EQ(s.find("free")->property("font").value<QFont>().pixelSize(), row.free);
    }
}

TEST_F(AppearanceTest, MenuPickerTintAndChoosing) {
    // tint is the colour of the picker's own text and symbol role as the theme sets it: gold on
    // the original look, ink on slateConsole and darkInk on the two lighter consoles.
    struct Row {
        Theme theme;
        Colour tint;
    } rows[] = {{Theme::original, Colour::gold}, {Theme::slateConsole, Colour::ink},
                {Theme::darkConsole, Colour::darkInk}, {Theme::creamConsole, Colour::darkInk}};
    for (const auto& row : rows) {
        setTheme(row.theme);
        // The handler copies the index that activated carries into currentIndex, which starts at 0
        // so that choosing the second entry is a visible change.
        QmlScene s(scene(R"(Item { width: 300; height: 300
            ZaveMenuStyle { id: picker; objectName: "menu"; model: ["C major", "A minor"]; currentIndex: 0
                onActivated: index => currentIndex = index } })"));
        auto* menu = s.find("menu");
        EXPECT_EQ(hexOf(colourOf(menu, "tint")), hexOf(row.tint, row.theme));
        EXPECT_GE(menu->height(), 44);
        testsupport::click(s.window(), menu);
        s.settle();
        // An open popup is drawn in the window's overlay and not inside the picker, so the search
        // starts from the window's content item. The entries are numbered from zero, which makes
        // choice.1 the second one.
        auto* second = s.tryFind("choice.1", s.window().contentItem());
        ASSERT_NE(second, nullptr);
        testsupport::click(s.window(), second);
        s.settle();
        EXPECT_EQ(menu->property("currentIndex").toInt(), 1);
    }
}

TEST_F(AppearanceTest, MenuPickerFollowsItsChoicesWhenTheyShrinkAndGrow) {
    QmlScene s(scene(R"(Item { width: 300; height: 300
        ZaveMenuStyle { objectName: "menu"; model: ["C major", "A minor"]; currentIndex: 1 } })"));
    auto* menu = s.find("menu");
    // Between this call and the next the index is still 1 while the list has one entry, so the
    // picker must cope with an index past the end.
    menu->setProperty("model", QStringList{"C major"});
    menu->setProperty("currentIndex", 0);
    s.settle();
    EXPECT_EQ(s.find("value", menu)->property("text").toString(), "C major");

    // The list grows before the menu has been opened for the first time, so the entries made on
    // that first tap have to come from this model and not from the one the picker started with.
    menu->setProperty("model", QStringList{"C major", "D minor", "E minor"});
    s.settle();
    testsupport::click(s.window(), menu);
    s.settle();
    auto* third = s.tryFind("choice.2", s.window().contentItem());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->property("text").toString(), "E minor");

    // The menu, once made, follows later changes too, and a second tap opens the same menu.
    QObject* choices = menu->findChild<QObject*>(QStringLiteral("choices"));
    ASSERT_NE(choices, nullptr);
    QTest::keyClick(&s.window(), Qt::Key_Escape);
    s.settle();
    // The menu must really be closed here, or the next click would land while it is open and might
    // dismiss it instead of opening it.
    ASSERT_FALSE(choices->property("visible").toBool());
    // This time the model changes after the menu was made, and the list goes from three entries to
    // two.
    menu->setProperty("model", QStringList{"F major", "G minor"});
    menu->setProperty("currentIndex", 1);
    s.settle();
    EXPECT_EQ(s.find("value", menu)->property("text").toString(), "G minor");
    testsupport::click(s.window(), menu);
    s.settle();
    // Comparing pointers shows that the second tap reuses the menu; a new one with the same
    // entries would fail.
    EXPECT_EQ(menu->findChild<QObject*>(QStringLiteral("choices")), choices);
    EXPECT_TRUE(choices->property("visible").toBool());
    // The third entry must be gone with the old model, or the menu would offer a choice that the
    // list no longer has.
    EXPECT_EQ(s.tryFind("choice.2", s.window().contentItem()), nullptr);
    auto* checked = s.tryFind("choice.1", s.window().contentItem());
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->property("text").toString(), "G minor");
    // The mark follows currentIndex, which was set from outside while the menu was closed.
    EXPECT_TRUE(checked->property("checked").toBool());
}

// A picker makes its menu only when it is first opened: a screen holds many pickers.
TEST_F(AppearanceTest, MenuPickerMakesItsMenuOnTheFirstTap) {
    QmlScene s(scene(R"(Item { width: 300; height: 300
        ZaveMenuStyle { objectName: "menu"; model: ["C major", "A minor"]; currentIndex: 1 } })"));
    auto* menu = s.find("menu");
    // Before the first opening there is no menu, yet the picker must already show its value and
    // give it as its accessible name, so neither may depend on the menu.
    EXPECT_EQ(menu->findChild<QObject*>(QStringLiteral("choices")), nullptr);
    EXPECT_EQ(s.find("value", menu)->property("text").toString(), "A minor");
    EXPECT_EQ(testsupport::accessibleOf(menu)->property("name").toString(), "A minor");
    // Key events go to the item with active focus, so without this the space key would not reach
    // the picker.
    menu->forceActiveFocus();
    QTest::keyClick(&s.window(), Qt::Key_Space);
    s.settle();
    QObject* choices = menu->findChild<QObject*>(QStringLiteral("choices"));
    ASSERT_NE(choices, nullptr) << "the keyboard opens it too";
    EXPECT_TRUE(choices->property("visible").toBool());
}

TEST_F(AppearanceTest, ControlGroupsStackWhenTheRowDoesNotFit) {
    // There are two reasons to stack. A row that is too narrow stacks whatever its flag, as at
    // 120; a wide one stacks only with stacksAtLargeText on and an accessibility text size, so 600
    // with the flag stays in a row at xxLarge.
    struct Row {
        int width;
        bool stacksAtLargeText;
        ZaveTextSize size;
        bool stacked;
    } rows[] = {
        {600, false, ZaveTextSize::large, false},
        {120, false, ZaveTextSize::large, true},
        {600, false, ZaveTextSize::accessibility3, false},
        {600, true, ZaveTextSize::accessibility3, true},
        {600, true, ZaveTextSize::xxLarge, false},
    };
    for (const auto& row : rows) {
        ZaveAppearance::shared()->setTextSize(row.size);
        QmlScene s(scene(R"(Item { ZaveControlGroup { objectName: "group"; width: %1; stacksAtLargeText: %2
            MechanicalButtonStyle { objectName: "a"; text: "Undo" }
            MechanicalButtonStyle { objectName: "b"; text: "Redo" } } })")
                       .arg(row.width)
                       .arg(row.stacksAtLargeText ? "true" : "false"));
        auto* a = s.find("a");
        auto* b = s.find("b");
        EXPECT_EQ(s.find("group")->property("stacked").toBool(), row.stacked) << row.width;
        if (row.stacked) {
            EXPECT_EQ(a->x(), b->x());
            // Stacked keys share a left edge and stand 8 apart: a first key at y 0 and 44 high
            // puts the second at 52. The side by side case below uses the same gap.
            EXPECT_EQ(b->y(), a->y() + a->height() + 8);
        } else {
            EXPECT_EQ(b->x(), a->x() + a->width() + 8);
        }
    }
}

TEST_F(AppearanceTest, PageColumnIsCentredAndAtMost920Wide) {
    // The column is as wide as the window less 16 on either side, up to 920. At 500 that is 468;
    // at 952 it is exactly 920; at 1200 the cap holds and the rest is split, (1200 - 920) / 2 =
    // 140.
    struct Row {
        int width;
        double columnWidth;
        double x;
    } rows[] = {{1200, 920, 140}, {952, 920, 16}, {500, 468, 16}};
    for (const auto& row : rows) {
        QmlScene s(scene(R"(ZavePage { Text { text: "Page" } })"), QSize(row.width, 400));
        auto* column = s.find("pageColumn");
        EXPECT_DOUBLE_EQ(column->width(), row.columnWidth) << row.width;
        EXPECT_DOUBLE_EQ(column->x(), row.x) << row.width;
        EXPECT_DOUBLE_EQ(column->y(), 12);
    }
}

TEST_F(AppearanceTest, AFirstFrameWatchPassesOnlyOnceAFrameHasShownItsTarget) {
    // The watch is reachable by its id inside the QML alone, so the root repeats passed in a
    // property that C++ can read.
    QmlScene s(scene(R"(Item {
        Item { id: part; objectName: "part"; visible: false }
        ZaveFirstFrameWatch { id: watch; target: part }
        property bool passed: watch.passed
    })"));
    QQuickItem* root = s.root();
    ASSERT_NE(root, nullptr);
    // Lets the scene run with the target hidden, which shows that frames as such do not satisfy
    // the watch.
    s.settle();
    EXPECT_FALSE(root->property("passed").toBool()) << "frames that never showed the target";
    // There must be no settle() between this line and the next check: the target is visible now
    // but no frame has been drawn with it yet.
    s.find("part")->setVisible(true);
    EXPECT_FALSE(root->property("passed").toBool()) << "shown, but not yet drawn";
    s.settle();
    EXPECT_TRUE(root->property("passed").toBool());
    // Once passed, it stays so.
    s.find("part")->setVisible(false);
    s.settle();
    EXPECT_TRUE(root->property("passed").toBool());
}

// --- surfaces -----------------------------------------------------------------------------------

TEST_F(AppearanceTest, SurfacesDressForEachTheme) {
    // Empty strings mean that the theme has no material or no texture. cheek is the first gradient
    // colour of the cabinet's side pieces, which differs on creamConsole alone.
    struct Row {
        Theme theme;
        const char* material;
        bool slate;
        const char* texture;
        QString cheek;
    } rows[] = {
        {Theme::original, "", false, "", hexOf(QColor::fromRgbF(0.22, 0.14, 0.09))},
        {Theme::slateConsole, "slate", true, "", hexOf(QColor::fromRgbF(0.22, 0.14, 0.09))},
        {Theme::darkConsole, "charcoal", false, "ConsoleCharcoalPanel", hexOf(QColor::fromRgbF(0.22, 0.14, 0.09))},
        {Theme::creamConsole, "", false, "ConsoleCreamPanel", hexOf(QColor::fromRgbF(0.66, 0.57, 0.41))},
    };
    for (const auto& row : rows) {
        setTheme(row.theme);
        SCOPED_TRACE(styletest::themeName(row.theme));
        QmlScene s(scene(R"(Item {
            ZaveEquipmentSurface { objectName: "equipment"; width: 100; height: 60; base: "#336699"; cornerRadius: 8 }
            ZaveConsolePanelFace { objectName: "page"; width: 100; height: 60 }
            ZaveConsoleCabinet { objectName: "cabinet"; width: 100; height: 60 } })"));
        // Several parts of the kit may hold a surface, so the search is limited to the equipment
        // item.
        auto* surface = s.find("surface", s.find("equipment"));
        const bool console = row.theme != Theme::original;
        EXPECT_EQ(surface->property("material").toString(), row.material);
        EXPECT_EQ(surface->property("bevel").toBool(), console);
        EXPECT_DOUBLE_EQ(surface->property("shadowOpacity").toDouble(), console ? 0.25 : 0);
        // The base colour is the caller's and has to come through unchanged in each theme; the
        // theme adds material, bevel and shadow around it.
        EXPECT_EQ(hexOf(colourOf(surface, "base")), "#FF336699");
        auto* page = s.find("page");
        EXPECT_EQ(hexOf(colourOf(page)), hexOf(Colour::pageFace, row.theme));
        EXPECT_EQ(shown(s.tryFind("slate", page)), row.slate) << "made only on Black";
        EXPECT_EQ(shown(s.find("texture", page)), QString(row.texture) != "");
        // The texture's name is compared only where the theme has one.
        if (QString(row.texture) != "") {
            EXPECT_EQ(s.find("texture", page)->property("texture").toString(), row.texture);
        }
        auto* cheek = s.find("leadingCheek");
        EXPECT_EQ(cheek->width(), 7);
        // A Rectangle's gradient property reaches C++ as a QJSValue, so the gradient object has to
        // be taken out of it before its stops can be read.
        auto* gradient = cheek->property("gradient").value<QJSValue>().toQObject();
        ASSERT_NE(gradient, nullptr);
        // The stops are a QML list property, which C++ reads through a QQmlListReference. The
        // count is asserted first because the next check takes the first stop.
        QQmlListReference stops(gradient, "stops");
        ASSERT_GE(stops.count(), 1);
        EXPECT_EQ(hexOf(stops.at(0)->property("color").value<QColor>()), row.cheek);
        // The trailing cheek ends flush with the cabinet's right edge: 7 wide in a cabinet of 100,
        // so it starts at 93.
        EXPECT_EQ(s.find("trailingCheek")->x() + 7, 100);
    }
}

TEST_F(AppearanceTest, AdaptiveButtonsAreKeysOnConsolesAndBorderedOnTheOriginalLook) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        QmlScene s(scene(R"(Row {
            ZavePrimaryButton { objectName: "primary"; text: "Keep" }
            ZaveSecondaryButton { objectName: "secondary"; text: "Cancel" } })"));
        const bool console = theme != Theme::original;
        auto* primary = s.find("primary");
        EXPECT_EQ(shown(s.find("keyFace", primary)), console);
        EXPECT_EQ(shown(s.find("borderedFace", primary)), !console);
        if (console) {
            // On a console the primary button stands out by being lit, while on the original look
            // it does so by the tint of its bordered face.
            EXPECT_TRUE(s.find("keyFace", primary)->property("active").toBool());
            EXPECT_FALSE(s.find("keyFace", s.find("secondary"))->property("active").toBool());
        } else {
            EXPECT_EQ(hexOf(colourOf(s.find("borderedFace", primary))), hexOf(Colour::actionTint, theme));
        }
    }
}

TEST_F(AppearanceTest, NavigationFacesLightWhenSelected) {
    // top is the first colour of the face's gradient. The two selected rows expect different fills
    // under a gold border; the unselected row expects the plain panel colour and rule.
    struct Row {
        Theme theme;
        bool selected;
        QString top;
        QString border;
    } rows[] = {
        {Theme::creamConsole, true, hexOf(QColor::fromRgbF(0.22, 0.43, 0.37)), hexOf(Colour::gold, Theme::creamConsole)},
        {Theme::slateConsole, true, hexOf(QColor::fromRgbF(0.46, 0.28, 0.10)), hexOf(Colour::gold, Theme::slateConsole)},
        {Theme::darkConsole, false, hexOf(Colour::panelFace, Theme::darkConsole), hexOf(Colour::rule, Theme::darkConsole)},
    };
    for (const auto& row : rows) {
        setTheme(row.theme);
        QmlScene s(scene(R"(Item { ZaveConsoleNavigationFace { width: 90; height: 56; selected: %1 } })")
                       .arg(row.selected ? "true" : "false"));
        auto* face = s.find("navigationFace");
        // The face is inset 3 at the sides and 2 at the top, so a width of 90 leaves 90 - 6 = 84.
        EXPECT_EQ(face->x(), 3);
        EXPECT_EQ(face->y(), 2);
        EXPECT_EQ(face->width(), 84);
        EXPECT_EQ(hexOf(borderColour(face)), row.border);
        QQmlListReference stops(face->property("gradient").value<QJSValue>().toQObject(), "stops");
        EXPECT_EQ(hexOf(stops.at(0)->property("color").value<QColor>()), row.top);
    }
    // The item is selected here too, so the missing face comes from the theme and not from the
    // selection state.
    setTheme(Theme::original);
    QmlScene s(scene(R"(Item { ZaveConsoleNavigationFace { width: 90; height: 56; selected: true } })"));
    EXPECT_EQ(s.tryFind("navigationFace"), nullptr) << "the original look draws its own selection";
}

// The console parts are made only while a console theme is on; a theme chosen while the
// screen is open makes them, and the original look chosen again removes them.
TEST_F(AppearanceTest, ConsolePartsComeAndGoWithTheThemeWhileShown) {
    setTheme(Theme::original);
    QmlScene s(scene(R"(Column {
        MechanicalButtonStyle { objectName: "key"; text: "Loop"; active: true }
        ZavePrimaryButton { objectName: "primary"; text: "Keep" }
        ZaveShortcutButton { objectName: "shortcut"; width: 200; title: "Drums & groove"; icon: "waveform" }
        ZaveConsoleNavigationFace { objectName: "navigation"; width: 90; height: 56; selected: true } })"));
    // Three kinds of key that share the keycap. The navigation item has a face of its own and is
    // checked apart from them.
    const char* owners[] = {"key", "primary", "shortcut"};
    for (const char* owner : owners)
        EXPECT_EQ(s.tryFind("keycap", s.find(owner)), nullptr) << owner;
    EXPECT_EQ(s.tryFind("navigationFace"), nullptr);
    // The second step goes from one console theme to another, so keycaps that already exist must
    // also change their look in place.
    for (auto theme : {Theme::creamConsole, Theme::slateConsole}) {
        setTheme(theme);
        s.settle();
        SCOPED_TRACE(styletest::themeName(theme));
        for (const char* owner : owners) {
            QQuickItem* cap = s.tryFind("keycap", s.find(owner));
            EXPECT_TRUE(shown(cap)) << owner;
            // EXPECT_TRUE lets the test go on after a failure, so the pointer is checked again
            // before it is used.
            if (cap) {
                // The cap reaches 8 units beyond its face in total: a face 90 wide needs a cap of
                // 98. This must also hold for caps made after the first layout.
                EXPECT_EQ(cap->width(), s.find("face", s.find(owner))->width() + 8) << owner;
            }
        }
        // The key was active before its keycap existed, so a cap made later has to pick up the
        // current state.
        EXPECT_TRUE(s.find("keycap", s.find("key"))->property("active").toBool());
        EXPECT_EQ(s.find("keycap", s.find("key"))->property("dark").toBool(), theme == Theme::slateConsole);
        EXPECT_TRUE(shown(s.tryFind("navigationFace")));
    }
    setTheme(Theme::original);
    s.settle();
    for (const char* owner : owners)
        EXPECT_EQ(s.tryFind("keycap", s.find(owner)), nullptr) << owner;
    EXPECT_EQ(s.tryFind("navigationFace"), nullptr);
    // Removing the keycap is not enough; the flat face must come back, or the key would have no
    // face at all.
    EXPECT_TRUE(shown(s.find("flatFace", s.find("key"))));
}

// A page title stays larger than the body text under it at every text size and theme; it
// stopped growing at xxxLarge and fell below the text from the first accessibility size.
TEST_F(AppearanceTest, PageTitlesStayLargerThanTheTextBelowThem) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        for (auto size : zavetextsize::allCases) {
            ZaveAppearance::shared()->setTextSize(size);
            QmlScene s(scene(R"(Column {
                width: 2000
                ZavePageTitle { objectName: "title"; title: "My Music"; width: parent.width }
                ZaveHeading { objectName: "heading"; eyebrow: "Global tools"; title: "Transport"; subtitle: "Below"; width: parent.width }
            })"), QSize(2000, 1400));
            const int title = s.find("title")->property("font").value<QFont>().pixelSize();
            // body() takes no size argument, so the comparison has to happen while the shared text
            // size is still the one under test.
            EXPECT_GT(title, ZaveStyle::body().pixelSize()) << styletest::themeName(theme) << " at "
                                                           << zavetextsize::name(size).toStdString();
        }
    }
    // The appearance outlives this test, so the last size of the loop is not left in place.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

// --- lesson bookmark slot -----------------------------------------------------------------------

// The slot hands its bookmark what the tool says, follows it, and keeps no room while the
// bookmark has no size (outside teacher mode) or the host gave none.
TEST_F(AppearanceTest, ALessonBookmarkSlotHandsOnItsInputsAndTakesNoRoomWhileTheBookmarkIsHidden) {
    // The row's shown property drives the bookmark's implicit width, 0 or 80, which stands for the
    // bookmark hiding itself. The title is bound through the slot, while target and buttonTitle
    // are fixed.
    QmlScene s(scene(R"(Row { id: row; objectName: "row"; property bool shown: false; property string title: "Circle"
        ZaveLessonBookmarkSlot { objectName: "empty" }
        ZaveLessonBookmarkSlot { objectName: "slot"; title: parent.title; target: "circle in D"; buttonTitle: "Lesson"
            bookmark: Component { Item { objectName: "bookmark"; property string title; property var target
                property string buttonTitle; implicitWidth: row.shown ? 80 : 0; implicitHeight: 44 } } } })"));
    EXPECT_FALSE(s.find("empty")->isVisible());
    EXPECT_EQ(s.find("empty")->property("item").value<QObject*>(), nullptr);
    QQuickItem* slot = s.find("slot");
    auto* bookmark = slot->property("item").value<QObject*>();
    // The bookmark exists although the slot is hidden. It has to, because its width is what tells
    // the slot when to show.
    ASSERT_NE(bookmark, nullptr);
    EXPECT_FALSE(slot->isVisible());
    // A Row leaves hidden children out of its layout, so both slots together add nothing to the
    // width.
    EXPECT_EQ(s.find("row")->implicitWidth(), 0);

    s.root()->setProperty("shown", true);
    // The title is changed after the bookmark was made, so the later check proves a live link and
    // not a copy taken at creation.
    s.root()->setProperty("title", QStringLiteral("Circle of fifths"));
    s.settle();
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(s.find("row")->implicitWidth(), 80);
    EXPECT_EQ(bookmark->property("title").toString(), QStringLiteral("Circle of fifths"));
    EXPECT_EQ(bookmark->property("buttonTitle").toString(), QStringLiteral("Lesson"));
    EXPECT_EQ(bookmark->property("target").toString(), QStringLiteral("circle in D"));
}

// --- scroll bars, text entry, page stacks -------------------------------------------------------

namespace {

// Halves the item's own size and maps the point to scene coordinates, which is what the mouse
// events sent to the window expect.
QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// The view shows 200 of 1000 units, a fifth of its content, which the handle length below relies
// on. The placeholder takes the name of a scroll bar policy.
const char* const scrollingScene = R"(import QtQuick.Templates as T
    Flickable { objectName: "view"; width: 200; height: 200; contentWidth: 200; contentHeight: 1000
        T.ScrollBar.vertical: ZaveScrollBar { objectName: "bar"; policy: T.ScrollBar.%1 }
        Rectangle { width: 200; height: 1000; color: "gray" } })";

} // namespace

// Hidden while the view rests, the handle shows in the theme's muted ink while the pointer is on
// it, darkens to the ink while held, and drags the view; a click on the track pages it.
TEST_F(AppearanceTest, ScrollBarsShowWhileUsedAndScrollTheirView) {
    for (auto theme : zavethemes::allCases) {
        setTheme(theme);
        SCOPED_TRACE(styletest::themeName(theme));
        QmlScene s(scene(scrollingScene).arg(QStringLiteral("AsNeeded")), QSize(200, 200));
        QQuickItem* view = s.find("view");
        QQuickItem* bar = s.find("bar");
        QQuickItem* handle = s.find("scrollHandle", bar);
        EXPECT_TRUE(bar->isVisible());
        // The bar counts as visible while its handle is fully transparent, so opacity has to be
        // read here and shown() would not do.
        EXPECT_EQ(handle->opacity(), 0) << "a resting view shows no bar";
        EXPECT_EQ(handle->width(), 6);
        EXPECT_EQ(hexOf(colourOf(handle)), hexOf(Colour::mutedText, theme));
        // The handle runs in 196 of the bar's 200 units and shows 200 / 1000 of the content, so it
        // is 196 * 0.2 = 39.2 long.
        EXPECT_NEAR(handle->height(), 196 * 0.2, 1) << "the handle is as long as the share of the content shown";

        const QPoint grip = centreOf(handle);
        QTest::mouseMove(&s.window(), grip);
        // The handle fades in over time, so the test polls for it instead of reading the opacity
        // once.
        EXPECT_TRUE(testsupport::waitUntil([&] { return handle->opacity() > 0; })) << "the pointer on the bar shows it";

        QTest::mousePress(&s.window(), Qt::LeftButton, Qt::NoModifier, grip);
        EXPECT_EQ(hexOf(colourOf(handle)), hexOf(Colour::ink, theme));
        // The pointer moves in eight steps of 10 with the button down, so the bar sees a drag and
        // not one jump.
        for (int dy = 10; dy <= 80; dy += 10)
            QTest::mouseMove(&s.window(), grip + QPoint(0, dy));
        QTest::mouseRelease(&s.window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 80));
        // Moving the handle by 80 in a track of 196 scrolls 80 / 196 of the content, about 408 of
        // 1000 units. The margin of 10 allows for the pixels of rounding or drag start.
        EXPECT_NEAR(view->property("contentY").toDouble(), 80 / 196.0 * 1000, 10) << "the view follows the handle";

        const double dragged = view->property("contentY").toDouble();
        // After the drag the handle is about 39 long and ends near 121, so y 190 lies on the free
        // track below it.
        QTest::mouseClick(&s.window(), Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), 190));
        EXPECT_TRUE(testsupport::waitUntil([&] { return view->property("contentY").toDouble() > dragged; }))
            << "a click below the handle scrolls down";

        // The pointer has to leave the bar first, since the handle stays up while it is there.
        QTest::mouseMove(&s.window(), QPoint(20, 100));
        EXPECT_TRUE(testsupport::waitUntil([&] { return handle->opacity() == 0; })) << "it fades once left alone";
    }
}

// AlwaysOn shows the handle while the view rests; AlwaysOff hides the bar.
TEST_F(AppearanceTest, ScrollBarPoliciesShowOrHideTheBarForGood) {
    QmlScene on(scene(scrollingScene).arg(QStringLiteral("AlwaysOn")), QSize(200, 200));
    // Read without moving the pointer or waiting, so the handle must be there from the start.
    EXPECT_GT(on.find("scrollHandle", on.find("bar"))->opacity(), 0);
    QmlScene off(scene(scrollingScene).arg(QStringLiteral("AlwaysOff")), QSize(200, 200));
    EXPECT_FALSE(off.find("bar")->isVisible());
}

// The text entries draw their placeholder until something is typed, and select in the kit's gold.
TEST_F(AppearanceTest, TextEntriesShowTheirPlaceholderUntilTyped) {
    for (const char* type : {"ZaveTextArea", "ZaveInputField", "ZaveGrowingInputField"}) {
        SCOPED_TRACE(type);
        QmlScene s(scene(R"(Column { width: 300
            %1 { objectName: "field"; width: 300; placeholderText: "Notes for today" } })").arg(QLatin1String(type)));
        QQuickItem* field = s.find("field");
        // Finds the placeholder by its text and by being a Text item. The search runs again on
        // each call, so it gives the present state and returns null if no child matches.
        auto placeholder = [&]() -> QQuickItem* {
            for (QQuickItem* child : field->childItems()) {
                if (child->property("text").toString() == QStringLiteral("Notes for today") && child->inherits("QQuickText"))
                    return child;
            }
            return nullptr;
        };
        ASSERT_NE(placeholder(), nullptr);
        EXPECT_TRUE(placeholder()->isVisible());
        EXPECT_EQ(hexOf(colourOf(placeholder())), hexOf(Colour::mutedText, ZaveConsoleTheme::original));
        // The field asks for at least the width of its placeholder, so a layout that respects
        // implicit widths does not cut the hint.
        EXPECT_GE(field->implicitWidth(), placeholder()->implicitWidth());
        EXPECT_EQ(hexOf(colourOf(field, "selectionColor")), hexOf(Colour::gold, ZaveConsoleTheme::original));

        QTest::mouseClick(&s.window(), Qt::LeftButton, Qt::NoModifier, centreOf(field));
        // The keys typed next go to whatever has focus, so the test stops here if the click did
        // not give it to the field.
        ASSERT_TRUE(field->hasActiveFocus());
        for (char c : std::string("Scales"))
            QTest::keyClick(&s.window(), c);
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("Scales"));
        EXPECT_FALSE(placeholder()->isVisible());
    }
}

// Pushed pages slide in from the trailing edge and popped ones slide back out.
TEST_F(AppearanceTest, PageStacksSlidePagesInAndOut) {
    // The page and the function are declared in the scene so that C++ can push a page by name,
    // without handing a Component over.
    QmlScene s(scene(R"(ZaveStackView { objectName: "stack"; width: 300; height: 200
        property Component page: Rectangle { color: "gray" }
        function pushPage() { push(page) } })"), QSize(300, 200));
    QQuickItem* stack = s.find("stack");
    // A transition left unset reads as null, and the stack would then change pages without a
    // slide.
    for (const char* transition : {"pushEnter", "pushExit", "popEnter", "popExit", "replaceEnter", "replaceExit"})
        EXPECT_NE(stack->property(transition).value<QObject*>(), nullptr) << transition;

    QMetaObject::invokeMethod(stack, "pushPage");
    // The second push has a page beneath it to slide over, and its page is the one examined below.
    QMetaObject::invokeMethod(stack, "pushPage");
    auto* top = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(top, nullptr);
    // Nothing has run since the push, so the slide has only begun.
    EXPECT_TRUE(stack->property("busy").toBool()) << "the second page slides in";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !stack->property("busy").toBool(); }));
    // The page must end exactly at the stack's left edge; a slide that stops short would leave a
    // strip of the old page.
    EXPECT_EQ(top->x(), 0);
}

// A menu is as wide as its widest row: at the largest text a long title shows whole while the
// window has room for it.
TEST_F(AppearanceTest, AMenuIsAsWideAsItsLongestTitle) {
    QmlScene s(scene(R"(Item {
        ZaveMenu {
            objectName: "menu"
            ZaveMenuItem { objectName: "short"; text: "Diagram" }
            ZaveMenuItem { objectName: "long"; text: "All chord-tone locations" }
        }
    })"), QSize(1200, 600));
    // One scene serves both sizes, so the second round also checks that a menu which has already
    // been open works out its width again.
    for (const ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        SCOPED_TRACE(zavetextsize::name(size).toStdString());
        ZaveAppearance::shared()->setTextSize(size);
        QObject* menu = s.root()->findChild<QObject*>(QStringLiteral("menu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(menu, "open"));
        s.settle();
        QQuickItem* row = nullptr;
        // itemAt counts from zero, so 1 is the long entry.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 1));
        ASSERT_NE(row, nullptr);
        QQuickItem* title = nullptr;
        // The visible title is a part inside the row, found by its text. The row has the same text
        // but is not among its own children, so it cannot be picked by mistake.
        for (QQuickItem* child : row->findChildren<QQuickItem*>())
            if (child->property("text").toString() == QStringLiteral("All chord-tone locations"))
                title = child;
        ASSERT_NE(title, nullptr);
        // A Text item reports truncated when it could not show its whole text, so this tests the
        // outcome without fixing a width in numbers.
        EXPECT_FALSE(title->property("truncated").toBool()) << "cut to " << title->width() << " of " << title->property("implicitWidth").toDouble();
        // Closed before the next size is set, so that the menu is opened anew and measured with
        // the larger text.
        QMetaObject::invokeMethod(menu, "close");
        s.settle();
    }
}
