#pragma once

#include "Veltrane/Style/ZaveConsoleTheme.h"
#include "Veltrane/Style/ZaveTextSize.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The user's choice of console theme and text size, kept in the settings. One instance per
// process; every window and every QML engine sees the same one, so a change redraws them all.
class ZaveAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The raw value of the theme ("original", "slateConsole", ...).
    Q_PROPERTY(QString selectedTheme READ selectedThemeRawValue WRITE setSelectedThemeRawValue NOTIFY selectedThemeChanged)
    // The text size's case name ("large", "accessibility2", ...).
    Q_PROPERTY(QString textSize READ textSizeName WRITE setTextSizeName NOTIFY textSizeChanged)
    // [{rawValue, title}] in picker order.
    Q_PROPERTY(QVariantList themes READ themes CONSTANT)
    // [{rawValue, title}] of the text sizes, smallest first.
    Q_PROPERTY(QVariantList textSizes READ textSizes CONSTANT)
    Q_PROPERTY(bool canEnlargeText READ canEnlargeText NOTIFY textSizeChanged)
    Q_PROPERTY(bool canReduceText READ canReduceText NOTIFY textSizeChanged)

public:
    static inline const QString themeKey = QStringLiteral("zave.consoleAppearance");
    static inline const QString textSizeKey = QStringLiteral("veltrane.textSize");

    static ZaveAppearance* shared();
    static ZaveAppearance* create(QQmlEngine*, QJSEngine*);

    // What the settings hold: the stored raw value when it names a theme, else original.
    static ZaveConsoleTheme storedTheme();
    static ZaveTextSize storedTextSize();

    ZaveConsoleTheme selectedTheme() const { return m_theme; }
    // Choosing the theme already shown writes the key again and notifies nobody.
    void setSelectedTheme(ZaveConsoleTheme theme);

    ZaveTextSize textSize() const { return m_textSize; }
    void setTextSize(ZaveTextSize size);

    QString selectedThemeRawValue() const;
    void setSelectedThemeRawValue(const QString& raw);
    QString textSizeName() const;
    void setTextSizeName(const QString& name);
    QVariantList themes() const;
    QVariantList textSizes() const;
    bool canEnlargeText() const;
    bool canReduceText() const;
    // One text size up (steps > 0) or down, held within the sizes there are.
    Q_INVOKABLE void stepTextSize(int steps);

signals:
    void selectedThemeChanged();
    void textSizeChanged();

private:
    ZaveAppearance();

    ZaveConsoleTheme m_theme;
    ZaveTextSize m_textSize;
};
