/*
 * Keeps the chosen theme and text size in memory and in QSettings. Both are read once, when the
 * single instance is built; after that the setters write the settings and emit the change signals.
 * The string setters that QML uses parse the name first and then call the typed setters, so
 * storing and notifying happen in one place.
 */
#include "Veltrane/Style/ZaveAppearance.h"

#include <QJSEngine>
#include <QSettings>
#include <QVariantMap>

#include <algorithm>

ZaveAppearance::ZaveAppearance() : m_theme(storedTheme()), m_textSize(storedTextSize()) {}

ZaveAppearance* ZaveAppearance::shared() {
    static ZaveAppearance* instance = new ZaveAppearance();
    return instance;
}

ZaveAppearance* ZaveAppearance::create(QQmlEngine*, QJSEngine*) {
    auto* appearance = shared();
    // A QML engine takes ownership of a singleton it gets from create() unless told otherwise, and
    // would delete this shared instance while other engines still use it.
    QJSEngine::setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

ZaveConsoleTheme ZaveAppearance::storedTheme() {
    const QString raw = QSettings().value(themeKey, QStringLiteral("original")).toString();
    return zavethemes::fromRawValue(raw).value_or(ZaveConsoleTheme::original);
}

ZaveTextSize ZaveAppearance::storedTextSize() {
    const QString name = QSettings().value(textSizeKey).toString();
    return zavetextsize::fromName(name).value_or(zavetextsize::standard);
}

void ZaveAppearance::setSelectedTheme(ZaveConsoleTheme theme) {
    const bool changed = theme != m_theme;
    m_theme = theme;
    // Written even when the theme is unchanged, so picking the fallback theme replaces an unknown
    // name left in the settings.
    QSettings().setValue(themeKey, zavethemes::rawValue(m_theme));
    if (changed)
        emit selectedThemeChanged();
}

void ZaveAppearance::setTextSize(ZaveTextSize size) {
    if (size == m_textSize)
        return;
    m_textSize = size;
    QSettings().setValue(textSizeKey, zavetextsize::name(size));
    emit textSizeChanged();
}

QString ZaveAppearance::selectedThemeRawValue() const { return zavethemes::rawValue(m_theme); }

void ZaveAppearance::setSelectedThemeRawValue(const QString& raw) {
    // An unknown name changes nothing: no write, no signal.
    if (auto theme = zavethemes::fromRawValue(raw))
        setSelectedTheme(*theme);
}

QString ZaveAppearance::textSizeName() const { return zavetextsize::name(m_textSize); }

void ZaveAppearance::setTextSizeName(const QString& name) {
    if (auto size = zavetextsize::fromName(name))
        setTextSize(*size);
}

QVariantList ZaveAppearance::textSizes() const {
    QVariantList rows;
    for (auto size : zavetextsize::allCases)
        rows.append(QVariantMap{{QStringLiteral("rawValue"), zavetextsize::name(size)},
                                {QStringLiteral("title"), zavetextsize::title(size)}});
    return rows;
}

bool ZaveAppearance::canEnlargeText() const { return m_textSize != zavetextsize::allCases.back(); }
bool ZaveAppearance::canReduceText() const { return m_textSize != zavetextsize::allCases.front(); }

void ZaveAppearance::stepTextSize(int steps) {
    const int last = int(zavetextsize::allCases.size()) - 1;
    // Takes the enum value as the position in allCases, so the two must keep the same order.
    // Stepping down from 0 clamps to 0, and setTextSize then returns without a signal.
    setTextSize(ZaveTextSize(std::clamp(int(m_textSize) + steps, 0, last)));
}

QVariantList ZaveAppearance::themes() const {
    QVariantList rows;
    for (auto theme : zavethemes::allCases)
        rows.append(QVariantMap{{QStringLiteral("rawValue"), zavethemes::rawValue(theme)},
                                {QStringLiteral("title"), zavethemes::title(theme)}});
    return rows;
}
