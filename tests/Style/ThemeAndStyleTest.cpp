/*
 * Checks the look of the kit from the stored setting down to the drawn glyph. Theme names are
 * parsed and stored first, then a theme picks colours and font faces, a text size scales the
 * fonts, and symbol names lead to glyphs of the icon font. Tests that change the shared appearance
 * use the AppearanceTest fixture, which resets it and the settings before and after; the others
 * pass the theme and size as arguments. Fonts, the application font and the settings belong to the
 * whole process, so a test that changes one has to put it back or start from a known state.
 */
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStyle.h"
#include "Veltrane/Style/ZaveSymbols.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QSettings>
#include <QSignalSpy>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <thread>

using styletest::AppearanceTest;
using Colour = ZaveStyle::Colour;
using Theme = ZaveConsoleTheme;

namespace {

// Opaque colours give plain "#RRGGBB"; others add the alpha with two decimals. An alpha of 0.18 is
// held as a rounded integer and still prints as "@0.18", so the tables can state it as a fraction.
QString hex(const QColor& c) {
    QString text = c.name(QColor::HexRgb).toUpper();
    if (c.alpha() != 255)
        text += QStringLiteral("@%1").arg(c.alphaF(), 0, 'f', 2);
    return text;
}

// Expected values given as fractions go through QColor too, so its rounding decides the hex digits
// and none are rounded by hand.
QString fractions(double r, double g, double b) { return hex(QColor::fromRgbF(r, g, b)); }

// One colour in the four themes. The columns follow the picker titles, not the enum names: black
// is slateConsole and walnut is darkConsole.
struct ColourRow {
    Colour colour;
    const char* original;
    const char* black;
    const char* walnut;
    const char* cream;
};

} // namespace

TEST(ThemeTable, RawValuesTitlesAndSchemesInPickerOrder) {
    // Gathering into lists before comparing checks the order and the number of themes as well as
    // their texts.
    QStringList raws, titles;
    for (auto theme : zavethemes::allCases) {
        raws << zavethemes::rawValue(theme);
        titles << zavethemes::title(theme);
    }
    EXPECT_EQ(raws, QStringList({"original", "slateConsole", "darkConsole", "creamConsole"}));
    EXPECT_EQ(titles, QStringList({"Original", "Black Console", "Walnut Console", "Cream Console"}));
    EXPECT_EQ(zavethemes::colorScheme(Theme::original), ZaveColorScheme::dark);
    EXPECT_EQ(zavethemes::colorScheme(Theme::slateConsole), ZaveColorScheme::dark);
    EXPECT_EQ(zavethemes::colorScheme(Theme::darkConsole), ZaveColorScheme::dark);
    EXPECT_EQ(zavethemes::colorScheme(Theme::creamConsole), ZaveColorScheme::light);
}

TEST(ThemeTable, RawValuesMatchExactly) {
    EXPECT_EQ(zavethemes::fromRawValue("darkConsole"), Theme::darkConsole);
    // Matching ignores neither case nor spaces, and a picker title is no raw value: "Walnut
    // Console" gives nullopt although "darkConsole" names that theme.
    for (const char* bad : {"DarkConsole", "darkconsole", "Walnut Console", "", " original", "Original"})
        EXPECT_EQ(zavethemes::fromRawValue(bad), std::nullopt) << bad;
}

TEST_F(AppearanceTest, StoredThemeStartsTheLookAndBadValuesStartTheOriginal) {
    // An absent key (nullopt) and a stored empty string are separate cases. Both lead to the
    // original theme, but the first must leave the settings without a key and the second with one.
    struct Case {
        std::optional<const char*> stored;
        Theme expected;
    } cases[] = {
        {std::nullopt, Theme::original},        {"darkConsole", Theme::darkConsole},
        {"slateConsole", Theme::slateConsole},  {"creamConsole", Theme::creamConsole},
        {"DarkConsole", Theme::original},       {"Walnut Console", Theme::original},
        {"", Theme::original},                  {"cream", Theme::original},
    };
    for (const auto& c : cases) {
        // Clearing in each round keeps the value of the previous case from answering for the
        // absent one.
        QSettings settings;
        settings.clear();
        if (c.stored)
            settings.setValue(ZaveAppearance::themeKey, QString::fromUtf8(*c.stored));
        settings.sync();
        // storedTheme() is asked rather than the shared object, which already exists and holds the
        // theme the fixture gave it.
        EXPECT_EQ(ZaveAppearance::storedTheme(), c.expected) << c.stored.value_or("(absent)");
        // Loading never writes the key back: a bad value stays until the next change.
        QSettings after;
        EXPECT_EQ(after.contains(ZaveAppearance::themeKey), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(after.value(ZaveAppearance::themeKey).toString(), QString::fromUtf8(*c.stored));
        }
    }
}

TEST_F(AppearanceTest, ChoosingAThemeStoresItsRawValueAndNotifiesOnce) {
    auto* appearance = ZaveAppearance::shared();
    // The fixture clears the settings after it sets theme and size. In the other order its own
    // setter would leave a key behind and this would fail.
    EXPECT_FALSE(QSettings().contains(ZaveAppearance::themeKey)) << "a fresh install has no key";
    // Connected after the fixture's reset, so the count starts at zero and holds just the changes
    // made below.
    QSignalSpy changed(appearance, &ZaveAppearance::selectedThemeChanged);

    appearance->setSelectedTheme(Theme::darkConsole);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QSettings().value(ZaveAppearance::themeKey).toString(), "darkConsole");
    EXPECT_EQ(ZaveAppearance::storedTheme(), Theme::darkConsole);

    // The same theme again: the key is written again, nobody is told.
    QSettings().remove(ZaveAppearance::themeKey);
    // With the key removed first, finding it again proves a fresh write; otherwise the value from
    // the first call would pass the check.
    appearance->setSelectedTheme(Theme::darkConsole);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QSettings().value(ZaveAppearance::themeKey).toString(), "darkConsole");

    // From QML the raw value is set; a value that names no theme changes nothing.
    appearance->setSelectedThemeRawValue("creamConsole");
    EXPECT_EQ(appearance->selectedTheme(), Theme::creamConsole);
    appearance->setSelectedThemeRawValue("Cream Console");
    EXPECT_EQ(appearance->selectedTheme(), Theme::creamConsole);
    // Two changes in all: to darkConsole, then to creamConsole. The repeated theme and the
    // rejected title "Cream Console" add none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppearanceTest, TextSizeIsOneStoredSettingThatStartsAtTheStandardSize) {
    auto* appearance = ZaveAppearance::shared();
    // The fixture sets zavetextsize::standard, so this also pins the standard size to large.
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::large);
    appearance->setTextSizeName("accessibility3");
    EXPECT_EQ(appearance->textSize(), ZaveTextSize::accessibility3);
    EXPECT_EQ(ZaveAppearance::storedTextSize(), ZaveTextSize::accessibility3);
    // Written past the setter, so an unknown name reaches the settings. Reading it back gives the
    // standard size, not the accessibility3 chosen before.
    QSettings().setValue(ZaveAppearance::textSizeKey, "huge");
    EXPECT_EQ(ZaveAppearance::storedTextSize(), ZaveTextSize::large);
}

TEST(StylePalette, EveryColourInEveryTheme) {
    const ColourRow rows[] = {
        {Colour::pageFace, "#151917", "#101111", "#242523", "#E5DDC9"},
        {Colour::panelFace, "#1B1F1D", "#1B1D1C", "#30312D", "#D7CCB4"},
        {Colour::controlFace, "#262927", "#292C2A", "#42433B", "#C6B99C"},
        {Colour::raisedFace, "#3A3C35", "#454A47", "#5B5A4C", "#F5ECD7"},
        {Colour::darkInk, "#131917", "#25251F", "#25251F", "#25251F"},
        {Colour::ink, "#EAD9BB", "#EEE4CD", "#EEE4CD", "#302D26"},
        {Colour::mutedText, "#9FA996", "#BDB69F", "#BDB69F", "#5A5444"},
        {Colour::teal, "#638F82", "#668A7C", "#789585", "#64887C"},
        {Colour::gold, "#DC9C2F", "#C79B50", "#DDA94E", "#BE842B"},
        {Colour::red, "#CB5227", "#A65E43", "#C35D36", "#B35130"},
        {Colour::sage, "#9DB69F", "#ACB9A0", "#ACB9A0", "#57776B"},
        {Colour::rule, "#EFE5CF@0.18", "#EFE5CF@0.18", "#EFE5CF@0.18", "#25251F@0.30"},
    };
    // Both sides are compared as text, so a failure shows the two colours in hex, with the alpha
    // where there is one.
    for (const auto& row : rows) {
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::original)), row.original);
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::slateConsole)), row.black);
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::darkConsole)), row.walnut);
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::creamConsole)), row.cream);
    }
}

TEST(StylePalette, CreamOverridesAndFixedColours) {
    // In Walnut, actionTint and goldText equal the gold of the table above, #DDA94E. In Cream they
    // have colours of their own, darker than its gold #BE842B, so they can't be replaced by gold
    // there.
    struct Row {
        Colour colour;
        QString walnut, cream;
    } rows[] = {
        {Colour::actionTint, "#DDA94E", fractions(0.14, 0.35, 0.30)},
        {Colour::goldText, "#DDA94E", fractions(0.45, 0.28, 0.08)},
        {Colour::tealText, "#8AA899", fractions(0.16, 0.35, 0.30)},
        {Colour::inputFace, "#25251F", fractions(0.96, 0.92, 0.83)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::darkConsole)), row.walnut);
        EXPECT_EQ(hex(ZaveStyle::colour(row.colour, Theme::creamConsole)), row.cream);
    }
    // In these two themes the action tint is again the theme's gold.
    EXPECT_EQ(hex(ZaveStyle::colour(Colour::actionTint, Theme::original)), "#DC9C2F");
    EXPECT_EQ(hex(ZaveStyle::colour(Colour::actionTint, Theme::slateConsole)), "#C79B50");
    // These three take no part in theming: one expected value has to hold for all themes.
    for (auto theme : zavethemes::allCases) {
        EXPECT_EQ(hex(ZaveStyle::colour(Colour::pianoWhite, theme)), fractions(0.93, 0.87, 0.75));
        EXPECT_EQ(hex(ZaveStyle::colour(Colour::pianoBlack, theme)), fractions(0.08, 0.10, 0.09));
        EXPECT_EQ(hex(ZaveStyle::colour(Colour::onDark, theme)), fractions(0.94, 0.90, 0.80));
    }
}

// Every colour that draws text reads at 4.5:1 or more (WCAG relative luminance) on every face
// text stands on, in every theme: Cream's muted and gold text stood at 3.9-4.2:1 on its panels.
TEST(StylePalette, EveryTextColourReadsAtFourAndAHalfToOneOnItsFaces) {
    // Each text colour meets each face in each theme, 5 x 3 x 4 = 60 pairs. A new text or face
    // colour is measured once it is added to these lists.
    const Colour texts[] = {Colour::ink, Colour::mutedText, Colour::goldText, Colour::tealText, Colour::actionTint};
    const Colour faces[] = {Colour::pageFace, Colour::panelFace, Colour::inputFace};
    for (auto theme : zavethemes::allCases)
        for (Colour text : texts)
            for (Colour face : faces)
                EXPECT_GE(testsupport::contrastRatio(ZaveStyle::colour(text, theme), ZaveStyle::colour(face, theme)), 4.5)
                    << zavethemes::rawValue(theme).toStdString() << ": " << hex(ZaveStyle::colour(text, theme)).toStdString()
                    << " on " << hex(ZaveStyle::colour(face, theme)).toStdString();
}

TEST(StylePalette, PaletteSubstitutesOnlyListedDarksOnBlack) {
    // A colour that differs from the other arguments and results, so a branch that returned the
    // wrong one would show.
    const QColor original = QColor::fromRgb(0x11, 0x22, 0x33);
    EXPECT_EQ(ZaveStyle::palette(Theme::original, original, 0xDDA94E, 0xBE842B), original);
    // The last two arguments are the Walnut and Cream colours; Black has none of its own and
    // derives it from Walnut's. 0xDDA94E is listed and becomes #C79B50, while 0x123456 is not and
    // passes through unchanged.
    EXPECT_EQ(hex(ZaveStyle::palette(Theme::slateConsole, original, 0xDDA94E, 0xBE842B)), "#C79B50");
    EXPECT_EQ(hex(ZaveStyle::palette(Theme::slateConsole, original, 0x123456, 0xBE842B)), "#123456");
    EXPECT_EQ(hex(ZaveStyle::palette(Theme::darkConsole, original, 0xDDA94E, 0xBE842B)), "#DDA94E");
    EXPECT_EQ(hex(ZaveStyle::palette(Theme::creamConsole, original, 0xDDA94E, 0xBE842B)), "#BE842B");
}

TEST(StyleFonts, FacesFollowTheThemeAndTheBodyNever) {
    using Face = ZaveStyle::Face;
    // At the large size nothing is scaled, so the pixel sizes below equal the points asked for:
    // 16, 14 and 22.
    const auto size = ZaveTextSize::large;
    struct Row {
        Theme theme;
        const char* control;
        const char* heading;
    } rows[] = {
        {Theme::original, "Inter", "Vollkorn"},
        {Theme::slateConsole, "Noto Serif", "Noto Serif"},
        {Theme::darkConsole, "Noto Serif", "Noto Serif"},
        {Theme::creamConsole, "Liberation Sans", "Liberation Sans"},
    };
    for (const auto& row : rows) {
        const QFont body = ZaveStyle::font(Face::text, row.theme, size, 16, ZaveTextStyle::body);
        const QFont control = ZaveStyle::font(Face::control, row.theme, size, 14, ZaveTextStyle::subheadline);
        const QFont heading = ZaveStyle::font(Face::heading, row.theme, size, 22, ZaveTextStyle::title2);
        // QFontInfo reports the family Qt really matched, while QFont would repeat the one asked
        // for even if that face were not loaded.
        EXPECT_EQ(QFontInfo(body).family(), "Inter") << styletest::themeName(row.theme);
        EXPECT_EQ(body.pixelSize(), 16);
        EXPECT_EQ(QFontInfo(control).family(), row.control) << styletest::themeName(row.theme);
        EXPECT_EQ(control.pixelSize(), 14);
        EXPECT_EQ(QFontInfo(heading).family(), row.heading) << styletest::themeName(row.theme);
        EXPECT_EQ(heading.pixelSize(), 22);
    }
    // The display face is heavy; Cream's control face is bold whatever weight is asked.
    EXPECT_EQ(ZaveStyle::font(Face::heading, Theme::original, size, 22, ZaveTextStyle::title2).weight(), QFont::Black);
    // Normal is passed on purpose, to show that the theme's bold wins over the caller's weight.
    EXPECT_EQ(ZaveStyle::font(Face::control, Theme::creamConsole, size, 14, ZaveTextStyle::subheadline,
                              QFont::Normal).weight(), QFont::Bold);
}

TEST(StyleFonts, SizesScaleWithTheirTextStyleAndKeysStopAtXxxLarge) {
    using Face = ZaveStyle::Face;
    // The -1 fills the weight, which stands before the limit flag and plays no part in the sizes.
    auto px = [](ZaveTextSize s, double points, ZaveTextStyle style, bool limited = false) {
        return ZaveStyle::font(Face::text, Theme::original, s, points, style, -1, limited).pixelSize();
    };
    EXPECT_EQ(px(ZaveTextSize::large, 16, ZaveTextStyle::body), 16);
    EXPECT_EQ(px(ZaveTextSize::xxxLarge, 17, ZaveTextStyle::body), 23);
    EXPECT_EQ(px(ZaveTextSize::xSmall, 17, ZaveTextStyle::body), 14);
    // The growth depends on the text style as well as the size: at accessibility5 body goes from
    // 17 to 53, about 3.1 times, and subheadline from 15 to 48, 3.2 times.
    EXPECT_EQ(px(ZaveTextSize::accessibility5, 17, ZaveTextStyle::body), 53);
    // Limited text stops at its xxxLarge size: the same 17 points give 23 here, as in the xxxLarge
    // line above, instead of 53.
    EXPECT_EQ(px(ZaveTextSize::accessibility5, 17, ZaveTextStyle::body, true), 23);
    EXPECT_EQ(px(ZaveTextSize::accessibility5, 15, ZaveTextStyle::subheadline), 48);
    // The limit is a ceiling, not a fixed size: xxLarge lies below it, so limited text still grows
    // from 15 to 19.
    EXPECT_EQ(px(ZaveTextSize::xxLarge, 15, ZaveTextStyle::subheadline, true), 19);
}

// A text laid out before its font is set uses the application's default: the text face at the
// caption size, not a system family.
TEST(StyleFonts, TheTextFaceIsTheApplicationDefault) {
    // The application font is shared by the whole process; it is kept here and restored at the end
    // so later tests don't inherit the caption size.
    const QFont before = QGuiApplication::font();
    ZaveStyle::useTextFaceByDefault();
    // A default-constructed QFont takes the application font. The braces matter: with parentheses
    // this line would declare a function.
    const QFontInfo info{QFont()};
    EXPECT_EQ(info.family(), "Inter");
    EXPECT_EQ(info.pixelSize(), 12);
    EXPECT_EQ(info.weight(), QFont::Normal);
    QGuiApplication::setFont(before);
}

TEST(Symbols, EveryNamedSymbolIsAGlyphOfTheIconFont) {
    // The icon face has to be registered before it is asked for by family, or Qt would pick
    // another font.
    ZaveStyle::ensureFonts();
    const QRawFont font = QRawFont::fromFont(QFont(ZaveStyle::symbolFamily()));
    // Qt substitutes a missing family silently, so this stops the test before glyphs of some other
    // font are checked.
    ASSERT_EQ(font.familyName(), ZaveStyle::symbolFamily());
    const QStringList names = zavesymbols::names();
    for (const QString& name : names) {
        const auto cp = zavesymbols::codepoint(name);
        // Stops here if a name has no code point, since the next line dereferences it.
        ASSERT_TRUE(cp.has_value()) << name.toStdString();
        EXPECT_TRUE(font.supportsCharacter(*cp)) << name.toStdString();
    }
    // The loop above can't notice a name that is missing from the list, so these are looked for
    // one by one.
    for (const char* used : {"chevron.right", "chevron.down", "wrench.and.screwdriver", "xmark", "arrow.up",
                             "arrow.down", "book", "info.circle", "doc.text", "waveform", "sparkle", "mic"})
        EXPECT_TRUE(names.contains(used)) << used;
    EXPECT_EQ(zavesymbols::glyph("no.such.symbol"), QString());
}

// The app starts loading the fonts on a thread of their own; a text that asks for them meanwhile
// waits and gets the bundled faces.
TEST(Symbols, FontsLoadingAheadServeATextAskingMeanwhile) {
    std::thread loading = ZaveStyle::prepareFontsAhead();
    // Asked for before the join, while the loading may still be running; the raw font is taken
    // from it at that point too.
    const QFont symbols = ZaveStyle::font(ZaveStyle::Face::symbols, ZaveConsoleTheme::original, ZaveTextSize::large, 17,
                                          ZaveTextStyle::body);
    const QRawFont font = QRawFont::fromFont(symbols);
    // The thread says when its work is done.
    EXPECT_TRUE(ZaveStyle::fontsRegistered(std::chrono::seconds(30)));
    loading.join();
    EXPECT_EQ(font.familyName(), ZaveStyle::symbolFamily());
    EXPECT_TRUE(font.supportsCharacter(*zavesymbols::codepoint(QStringLiteral("xmark"))));
}

// The fallbacks a flat sign in the text face comes from are looked up after the app's first
// frame: a flat laid out before, meanwhile or after is drawn all the same, and always from a
// fallback face (the text face has none).
TEST(Symbols, AFlatInTheTextFaceIsDrawnWhetherItsFallbacksWereLookedUpAheadOrNot) {
    const QString flat(QChar(0x266D));
    // Font and layout are built anew on each call, so no result is carried over from an earlier
    // one.
    const auto drawn = [&flat] {
        QFont f = ZaveStyle::font(ZaveStyle::Face::text, ZaveConsoleTheme::original, ZaveTextSize::large, 17,
                                  ZaveTextStyle::body);
        QTextLayout layout(flat, f);
        layout.beginLayout();
        // Glyph runs come from laid-out lines; without this one the layout would have none to
        // return.
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Drawn means exactly one run with one glyph. Index 0 is the font's missing-glyph box, so
        // it doesn't count, and the run's own font must be a face other than Inter that has the
        // sign.
        return runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && runs[0].glyphIndexes()[0] != 0 &&
               runs[0].rawFont().familyName() != QStringLiteral("Inter") &&
               runs[0].rawFont().supportsCharacter(flat[0]);
    };
    // Before, during and after the lookup. The middle call may overlap the thread, and a failed
    // EXPECT still goes on to the join.
    EXPECT_TRUE(drawn());
    std::thread lookingUp = ZaveStyle::prepareFallbacksAhead();
    EXPECT_TRUE(drawn());
    lookingUp.join();
    EXPECT_TRUE(drawn());
}

// Names are matched whole and by case: "play" and "Play.fill" get no artwork although "play.fill"
// does.
TEST(Symbols, ConsoleArtworkStandsInForFiveNamesExactly) {
    EXPECT_EQ(zavesymbols::consoleAsset("play.fill"), "ConsolePlay");
    EXPECT_EQ(zavesymbols::consoleAsset("stop.fill"), "ConsoleStop");
    EXPECT_EQ(zavesymbols::consoleAsset("slider.vertical.3"), "ConsoleMixer");
    EXPECT_EQ(zavesymbols::consoleAsset("tuningfork"), "ConsoleTuner");
    EXPECT_EQ(zavesymbols::consoleAsset("gearshape.fill"), "ConsoleSettings");
    for (const char* other : {"play", "Play.fill", "stop", "gearshape", "slider.horizontal.3"})
        EXPECT_EQ(zavesymbols::consoleAsset(other), std::nullopt) << other;
}
