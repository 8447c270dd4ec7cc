#pragma once

#include "Veltrane/Style/ZaveConsoleTheme.h"
#include "Veltrane/Style/ZaveTextSize.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <thread>

// Every colour and font of the app, resolved against a console theme. C++ callers read the
// current theme through ZaveAppearance; QML reads the singleton ZaveStyle (ZaveStyle.qml),
// whose bindings re-evaluate when the theme or the text size changes.
class ZaveStyle {
public:
    enum class Colour {
        pageFace, panelFace, controlFace, raisedFace, darkInk, ink, mutedText, teal, gold, red,
        sage, actionTint, goldText, tealText, inputFace, rule, pianoWhite, pianoBlack, onDark
    };
    // text: body and platform text styles; control and heading change face with the theme;
    // symbols: the icon font behind symbol names.
    enum class Face { text, control, heading, symbols };

    static ZaveConsoleTheme theme();
    static ZaveTextSize textSize();

    static bool isConsole(ZaveConsoleTheme theme);
    static bool darkKeys(ZaveConsoleTheme theme);
    static ZaveColorScheme colorScheme(ZaveConsoleTheme theme);
    static bool isConsole() { return isConsole(theme()); }
    static bool darkKeys() { return darkKeys(theme()); }

    // The original colour on the original look; on consoles `dark` or `light` (24-bit RGB),
    // with the Black Console substitutions applied to `dark`.
    static QColor palette(ZaveConsoleTheme theme, const QColor& original, quint32 dark, quint32 light);
    static QColor palette(const QColor& original, quint32 dark, quint32 light) {
        return palette(theme(), original, dark, light);
    }

    static QColor colour(Colour colour, ZaveConsoleTheme theme);
    static QColor colour(Colour c) { return colour(c, theme()); }
    static std::optional<Colour> colourNamed(const QString& name);

    // A face at `points` relative to a text style, scaled for the text size. weight < 0 keeps
    // the face's own weight; faces that exist in one weight only keep it. With `limited` the
    // text stops growing at xxxLarge (text inside keys).
    static QFont font(Face face, ZaveConsoleTheme theme, ZaveTextSize size, double points,
                      ZaveTextStyle relativeTo, int weight = -1, bool limited = false);
    static QFont body() { return font(Face::text, theme(), textSize(), 16, ZaveTextStyle::body); }
    static QFont control() { return font(Face::control, theme(), textSize(), 14, ZaveTextStyle::subheadline); }
    static QFont heading(double points, ZaveTextStyle relativeTo) {
        return font(Face::heading, theme(), textSize(), points, relativeTo);
    }

    // Registers the bundled fonts once; every font above needs them.
    static void ensureFonts();
    // Whether they are registered, waiting at most `within` for it (the thread of
    // prepareFontsAhead() may be registering them): a caller that has other work does not block.
    static bool fontsRegistered(std::chrono::microseconds within = {});
    // Registers them on a thread of its own, the system's font list read first, both of which
    // the first text on screen would otherwise wait for (tens of milliseconds). Both are kept
    // for the whole process; a font asked for meanwhile waits for them. The caller joins the
    // thread before the application ends.
    static std::thread prepareFontsAhead();
    // Looks up, on a thread of its own, the fallbacks a flat sign in the text face and the
    // generic monospace family are drawn from, kept for every thread: the screen that first
    // shows one is spared the search (milliseconds). No text of the shell's first frame needs
    // them. The caller joins the thread before the application ends.
    static std::thread prepareFallbacksAhead();
    // ensureFonts(), then the text face becomes the application's default font (on the GUI
    // thread, before any window is made; a second call changes nothing): a text laid out before
    // its font is set (a control's label ahead of its font binding) then needs no system family
    // looked up and no face of its own.
    static void useTextFaceByDefault();
    // The font useTextFaceByDefault() makes the default.
    static QFont defaultTextFont();
    static QString symbolFamily();
};

// What QML asks of ZaveStyle, with the theme and text size passed in so that the bindings in
// ZaveStyle.qml depend on them.
class ZaveStyleResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ZaveStyleResolver(QObject* parent = nullptr);

    Q_INVOKABLE QColor colour(const QString& name, const QString& theme) const;
    Q_INVOKABLE QColor palette(const QString& theme, const QColor& original, double dark, double light) const;
    // face: "text", "control", "heading" or "symbols"; textStyle: "body", "title2", ...
    Q_INVOKABLE QFont font(const QString& face, const QString& theme, const QString& textSize, double points,
                           const QString& textStyle, int weight, bool limited) const;
    Q_INVOKABLE bool textSizeAtLeast(const QString& textSize, const QString& threshold) const;
    // The icon-font glyph of a symbol name (empty for a name the table lacks).
    Q_INVOKABLE QString symbol(const QString& name) const;
    // The signature of a stable menu (see zaveStableMenuSignature).
    Q_INVOKABLE QString stableMenuSignature(const QString& key, const QString& theme, const QString& textSize) const;
    // The console artwork that stands in for a symbol, or "" when none does.
    Q_INVOKABLE QString consoleAsset(const QString& name) const;

    // Measures of text, kept by font and text so that every control showing the same text
    // asks once (and needs no measuring object of its own).
    // What TextMetrics gives: advanceWidth, and width (its bounding rectangle's).
    Q_INVOKABLE double advanceWidth(const QFont& font, const QString& text) const;
    Q_INVOKABLE double textWidth(const QFont& font, const QString& text) const;
    // The widest word's advance, rounded up: how narrow a word-wrapping label may get.
    Q_INVOKABLE double longestWordWidth(const QFont& font, const QString& text) const;
    // The width a plain Text of `text` takes on one line (its implicit width): a font's own
    // advances can come out a little narrower than the Text lays the text out.
    Q_INVOKABLE double naturalWidth(const QFont& font, const QString& text) const;
    // What FontMetrics gives: height and lineSpacing.
    Q_INVOKABLE double lineHeight(const QFont& font) const;
    Q_INVOKABLE double lineSpacing(const QFont& font) const;
};
