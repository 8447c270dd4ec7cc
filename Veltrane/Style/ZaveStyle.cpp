#include "Veltrane/Style/ZaveStyle.h"

#include "Common/Resources.h"
#include "Veltrane/Style/ZaveAccessibleValue.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStableMenu.h"
#include "Veltrane/Style/ZaveSymbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>

#include <cfloat>
#include <cmath>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>

// Outside any namespace, as the resource's registration function is.
static void initStyleFontResource() {
    Q_INIT_RESOURCE(style_fonts);
    Q_INIT_RESOURCE(style_signs);
}

namespace {

QColor styleRgb(quint32 v) { return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
QColor styleFractions(double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(r, g, b, a); }

// Black Console darkens the walnut values it lists; others pass unchanged.
constexpr std::array<std::pair<quint32, quint32>, 7> blackSubstitutions = {{
    {0x242523, 0x101111}, {0x30312D, 0x1B1D1C}, {0x42433B, 0x292C2A}, {0x5B5A4C, 0x454A47},
    {0xC35D36, 0xA65E43}, {0xDDA94E, 0xC79B50}, {0x789585, 0x668A7C},
}};

struct PaletteRow {
    ZaveStyle::Colour colour;
    const char* name;
    quint32 original, dark, light;
};

constexpr PaletteRow paletteRows[] = {
    {ZaveStyle::Colour::pageFace, "pageFace", 0x151917, 0x242523, 0xE5DDC9},
    {ZaveStyle::Colour::panelFace, "panelFace", 0x1B1F1D, 0x30312D, 0xD7CCB4},
    {ZaveStyle::Colour::controlFace, "controlFace", 0x262927, 0x42433B, 0xC6B99C},
    {ZaveStyle::Colour::raisedFace, "raisedFace", 0x3A3C35, 0x5B5A4C, 0xF5ECD7},
    {ZaveStyle::Colour::darkInk, "darkInk", 0x131917, 0x25251F, 0x25251F},
    {ZaveStyle::Colour::ink, "ink", 0xEAD9BB, 0xEEE4CD, 0x302D26},
    // Cream's muted text is darker than its print colour so that it reads at 4.5:1 on its panels.
    {ZaveStyle::Colour::mutedText, "mutedText", 0x9FA996, 0xBDB69F, 0x5A5444},
    {ZaveStyle::Colour::teal, "teal", 0x638F82, 0x789585, 0x64887C},
    {ZaveStyle::Colour::gold, "gold", 0xDC9C2F, 0xDDA94E, 0xBE842B},
    {ZaveStyle::Colour::red, "red", 0xCB5227, 0xC35D36, 0xB35130},
    {ZaveStyle::Colour::sage, "sage", 0x9DB69F, 0xACB9A0, 0x57776B},
};

constexpr std::pair<ZaveStyle::Colour, const char*> derivedNames[] = {
    {ZaveStyle::Colour::actionTint, "actionTint"}, {ZaveStyle::Colour::goldText, "goldText"},
    {ZaveStyle::Colour::tealText, "tealText"},     {ZaveStyle::Colour::inputFace, "inputFace"},
    {ZaveStyle::Colour::rule, "rule"},             {ZaveStyle::Colour::pianoWhite, "pianoWhite"},
    {ZaveStyle::Colour::pianoBlack, "pianoBlack"}, {ZaveStyle::Colour::onDark, "onDark"},
};

QColor paletteColour(ZaveStyle::Colour c, ZaveConsoleTheme theme) {
    for (const auto& row : paletteRows)
        if (row.colour == c)
            return ZaveStyle::palette(theme, styleRgb(row.original), row.dark, row.light);
    return {};
}

constexpr const char* textStyleNames[] = {"largeTitle", "title", "title2", "title3", "headline", "body",
                                          "callout", "subheadline", "footnote", "caption", "caption2"};

std::optional<ZaveTextStyle> textStyleNamed(const QString& name) {
    for (int i = 0; i < int(std::size(textStyleNames)); ++i)
        if (name == QLatin1String(textStyleNames[i]))
            return static_cast<ZaveTextStyle>(i);
    return std::nullopt;
}

// The bundled faces: Inter for text, Vollkorn Black as the display face, Noto Serif where the
// consoles ask for Georgia, Liberation Sans Bold where Cream asks for Arial Bold; DejaVu Sans
// Mono for figures in columns (ZaveStyle.qml names it).
const QString interFamily = QStringLiteral("Inter");
const QString displayFamily = QStringLiteral("Vollkorn");
const QString serifFamily = QStringLiteral("Noto Serif");
const QString sansBoldFamily = QStringLiteral("Liberation Sans");
const QString iconFamily = QStringLiteral("Material Icons");

} // namespace

ZaveConsoleTheme ZaveStyle::theme() { return ZaveAppearance::shared()->selectedTheme(); }
ZaveTextSize ZaveStyle::textSize() { return ZaveAppearance::shared()->textSize(); }

bool ZaveStyle::isConsole(ZaveConsoleTheme theme) { return theme != ZaveConsoleTheme::original; }
bool ZaveStyle::darkKeys(ZaveConsoleTheme theme) { return theme == ZaveConsoleTheme::slateConsole; }
ZaveColorScheme ZaveStyle::colorScheme(ZaveConsoleTheme theme) { return zavethemes::colorScheme(theme); }

QColor ZaveStyle::palette(ZaveConsoleTheme theme, const QColor& original, quint32 dark, quint32 light) {
    if (!isConsole(theme))
        return original;
    quint32 v = theme == ZaveConsoleTheme::creamConsole ? light : dark;
    if (theme == ZaveConsoleTheme::slateConsole) {
        for (const auto& [from, to] : blackSubstitutions)
            if (from == dark)
                v = to;
    }
    return styleRgb(v & 0xFFFFFF);
}

QColor ZaveStyle::colour(Colour c, ZaveConsoleTheme theme) {
    const bool cream = theme == ZaveConsoleTheme::creamConsole;
    switch (c) {
    case Colour::actionTint:
        return cream ? styleFractions(0.14, 0.35, 0.30) : paletteColour(Colour::gold, theme);
    // Text colours reach 4.5:1 on the page, panel and input faces of their theme.
    case Colour::goldText:
        return cream ? styleFractions(0.45, 0.28, 0.08) : paletteColour(Colour::gold, theme);
    case Colour::tealText:
        return cream ? styleFractions(0.16, 0.35, 0.30)
               : isConsole(theme) ? styleRgb(0x8AA899) : paletteColour(Colour::teal, theme);
    case Colour::inputFace:
        return cream ? styleFractions(0.96, 0.92, 0.83) : paletteColour(Colour::darkInk, theme);
    case Colour::rule: {
        if (cream) {
            QColor near = paletteColour(Colour::darkInk, theme);
            near.setAlphaF(0.3);
            return near;
        }
        QColor light = styleRgb(0xEFE5CF);
        light.setAlphaF(0.18);
        return light;
    }
    case Colour::pianoWhite:
        return styleFractions(0.93, 0.87, 0.75);
    case Colour::pianoBlack:
        return styleFractions(0.08, 0.10, 0.09);
    case Colour::onDark:
        return styleFractions(0.94, 0.90, 0.80);
    default:
        return paletteColour(c, theme);
    }
}

std::optional<ZaveStyle::Colour> ZaveStyle::colourNamed(const QString& name) {
    for (const auto& row : paletteRows)
        if (name == QLatin1String(row.name))
            return row.colour;
    for (const auto& [c, text] : derivedNames)
        if (name == QLatin1String(text))
            return c;
    return std::nullopt;
}

QFont ZaveStyle::font(Face face, ZaveConsoleTheme theme, ZaveTextSize size, double points,
                      ZaveTextStyle relativeTo, int weight, bool limited) {
    ensureFonts();
    QString family = interFamily;
    int faceWeight = QFont::Normal;
    bool fixedWeight = false;
    const bool walnutOrBlack = theme == ZaveConsoleTheme::darkConsole || theme == ZaveConsoleTheme::slateConsole;
    const bool cream = theme == ZaveConsoleTheme::creamConsole;
    switch (face) {
    case Face::text:
        break;
    case Face::control:
        if (walnutOrBlack)
            family = serifFamily;
        else if (cream)
            family = sansBoldFamily, faceWeight = QFont::Bold, fixedWeight = true;
        break;
    case Face::heading:
        fixedWeight = true;
        if (walnutOrBlack)
            family = serifFamily, faceWeight = QFont::Bold;
        else if (cream)
            family = sansBoldFamily, faceWeight = QFont::Bold;
        else
            family = displayFamily, faceWeight = QFont::Black;
        break;
    case Face::symbols:
        family = iconFamily;
        fixedWeight = true;
        break;
    }
    QFont f(family);
    const double pixels = zavetextsize::scaled(points, relativeTo, size,
                                               limited ? std::optional(ZaveTextSize::xxxLarge) : std::nullopt);
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(QFont::Weight(weight < 0 || fixedWeight ? faceWeight : weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {
std::mutex fontsMutex;
std::condition_variable fontsCondition;
bool fontsDone = false;
} // namespace

void ZaveStyle::ensureFonts() {
    static const bool loaded = [] {
        initStyleFontResource();
        // A family and style registered twice is served from the copy registered last: the
        // system's list is read first, so that the bundled faces win over installed ones (an
        // icon font installed as WOFF2 costs every thread a decompression of its own).
        (void)QFontDatabase::families();
        const char* files[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                               "Vollkorn-Black.ttf", "NotoSerif-Regular.ttf", "NotoSerif-Bold.ttf",
                               "LiberationSans-Bold.ttf", "MaterialIcons-Regular.ttf"};
        // Registered from the program's own bytes, stored uncompressed: a resource registered by
        // name is copied whole when registered and again for the first face made from it.
        const auto add = [](const QString& path) {
            return QFontDatabase::addApplicationFontFromData(common::resources::bytes(path)) >= 0;
        };
        bool all = true;
        for (const char* file : files)
            all &= add(QStringLiteral(":/veltrane/style/fonts/") + QLatin1String(file));
        for (const char* file : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
            all &= add(QStringLiteral(":/veltrane/style/signs/") + QLatin1String(file));
        {
            const std::lock_guard lock(fontsMutex);
            fontsDone = true;
        }
        fontsCondition.notify_all();
        return all;
    }();
    (void)loaded;
}

bool ZaveStyle::fontsRegistered(std::chrono::microseconds within) {
    std::unique_lock lock(fontsMutex);
    return fontsCondition.wait_for(lock, within, [] { return fontsDone; });
}

std::thread ZaveStyle::prepareFontsAhead() { return std::thread([] { ensureFonts(); }); }

std::thread ZaveStyle::prepareFallbacksAhead() {
    return std::thread([] {
        ensureFonts();
        // Faces are kept per thread, so a face made here serves this thread only; what is kept
        // for every thread is the fallbacks of a family and the family a generic name stands
        // for. A flat sign, which the text face lacks (key names have it), has the text face's
        // fallbacks looked up; the generic monospace is the fret diagrams' names.
        const QString flat(QChar(0x266D));
        for (const QString& family : {interFamily, QStringLiteral("monospace")}) {
            QFont f(family);
            f.setPixelSize(16);
            (void)QFontMetricsF(f).horizontalAdvance(flat);
        }
    });
}

QFont ZaveStyle::defaultTextFont() {
    // The caption style at the standard size: the default's own size, and a face the first
    // frame lays out anyway.
    return font(Face::text, ZaveConsoleTheme::original, zavetextsize::standard,
                zavetextsize::styleSize(ZaveTextStyle::caption, zavetextsize::standard), ZaveTextStyle::caption);
}

void ZaveStyle::useTextFaceByDefault() {
    ensureFonts();
    const QFont caption = defaultTextFont();
    if (QGuiApplication::font() != caption)
        QGuiApplication::setFont(caption);
}

QString ZaveStyle::symbolFamily() {
    ensureFonts();
    return iconFamily;
}

ZaveStyleResolver::ZaveStyleResolver(QObject* parent) : QObject(parent) { ZaveStyle::ensureFonts(); }

QColor ZaveStyleResolver::colour(const QString& name, const QString& theme) const {
    auto c = ZaveStyle::colourNamed(name);
    if (!c)
        return {};
    return ZaveStyle::colour(*c, zavethemes::fromRawValue(theme).value_or(ZaveConsoleTheme::original));
}

QColor ZaveStyleResolver::palette(const QString& theme, const QColor& original, double dark, double light) const {
    return ZaveStyle::palette(zavethemes::fromRawValue(theme).value_or(ZaveConsoleTheme::original), original,
                              quint32(dark), quint32(light));
}

QFont ZaveStyleResolver::font(const QString& face, const QString& theme, const QString& textSize, double points,
                              const QString& textStyle, int weight, bool limited) const {
    ZaveStyle::Face f = ZaveStyle::Face::text;
    if (face == QLatin1String("control"))
        f = ZaveStyle::Face::control;
    else if (face == QLatin1String("heading"))
        f = ZaveStyle::Face::heading;
    else if (face == QLatin1String("symbols"))
        f = ZaveStyle::Face::symbols;
    const auto style = textStyleNamed(textStyle).value_or(ZaveTextStyle::body);
    // No size: the text style's own standard size (the platform's text-style fonts).
    if (points <= 0)
        points = zavetextsize::styleSize(style, zavetextsize::standard);
    return ZaveStyle::font(f, zavethemes::fromRawValue(theme).value_or(ZaveConsoleTheme::original),
                           zavetextsize::fromName(textSize).value_or(zavetextsize::standard), points, style,
                           weight, limited);
}

bool ZaveStyleResolver::textSizeAtLeast(const QString& textSize, const QString& threshold) const {
    const auto size = zavetextsize::fromName(textSize).value_or(zavetextsize::standard);
    const auto limit = zavetextsize::fromName(threshold).value_or(zavetextsize::standard);
    return size >= limit;
}

QString ZaveStyleResolver::symbol(const QString& name) const { return zavesymbols::glyph(name); }

QString ZaveStyleResolver::consoleAsset(const QString& name) const {
    return zavesymbols::consoleAsset(name).value_or(QString());
}

QString ZaveStyleResolver::stableMenuSignature(const QString& key, const QString& theme, const QString& textSize) const {
    return zaveStableMenuSignature(key, zavethemes::fromRawValue(theme).value_or(ZaveConsoleTheme::original),
                                   zavetextsize::fromName(textSize).value_or(zavetextsize::standard));
}

namespace {

// Measures by font, kind and text. The GUI thread asks (QML bindings); the few thousand a
// session shows are kept, then the oldest half is dropped.
double measured(const QFont& font, char kind, const QString& text, double (*measure)(const QFont&, const QString&)) {
    static QHash<QString, double> kept;
    // The font's key leaves out its hinting, which changes its metrics.
    QString key = font.key();
    key += QLatin1Char('\x1f') + QString::number(int(font.hintingPreference())) + QLatin1Char(kind) + text;
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    if (kept.size() > 8192)
        kept.clear();
    const double value = measure(font, text);
    kept.insert(key, value);
    return value;
}

} // namespace

double ZaveStyleResolver::advanceWidth(const QFont& font, const QString& text) const {
    return measured(font, 'a', text, [](const QFont& f, const QString& t) { return QFontMetricsF(f).horizontalAdvance(t); });
}

double ZaveStyleResolver::textWidth(const QFont& font, const QString& text) const {
    return measured(font, 'w', text, [](const QFont& f, const QString& t) { return QFontMetricsF(f).boundingRect(t).width(); });
}

double ZaveStyleResolver::longestWordWidth(const QFont& font, const QString& text) const {
    return measured(font, 'l', text, [](const QFont& f, const QString& t) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QFontMetricsF metrics(f);
        double widest = 0;
        for (const QString& word : t.split(space))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return std::ceil(widest);
    });
}

double ZaveStyleResolver::naturalWidth(const QFont& font, const QString& text) const {
    return measured(font, 'n', text, [](const QFont& f, const QString& t) {
        // As a plain Text lays it out: design metrics, lines broken only where the text breaks them.
        QString lines = t;
        lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(lines, f);
        QTextOption option;
        option.setUseDesignMetrics(true);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(FLT_MAX);
        layout.endLayout();
        return layout.maximumWidth();
    });
}

double ZaveStyleResolver::lineHeight(const QFont& font) const {
    return measured(font, 'h', QString(), [](const QFont& f, const QString&) { return QFontMetricsF(f).height(); });
}

double ZaveStyleResolver::lineSpacing(const QFont& font) const {
    return measured(font, 's', QString(), [](const QFont& f, const QString&) { return QFontMetricsF(f).lineSpacing(); });
}

// Drawn controls' values reach assistive technology in every program that uses the kit.
static void installAccessibleValues() { zaveaccessible::install(); }
Q_COREAPP_STARTUP_FUNCTION(installAccessibleValues)
