/*
 * Converts menu options between QML objects and typed values and decides when a menu is rebuilt.
 * Both update overloads end in one comparison of signature and options with the last build. A
 * match leaves everything untouched; a difference replaces the stored state and emits rebuilt.
 */
#include "Veltrane/Style/ZaveStableMenu.h"

#include "Veltrane/Style/ZaveAppearance.h"

#include <QVariantMap>

ZaveStableMenuOption ZaveStableMenuOption::fromVariant(const QVariant& value) {
    const QVariantMap map = value.toMap();
    ZaveStableMenuOption option;
    option.id = map.value(QStringLiteral("id")).toString();
    option.title = map.value(QStringLiteral("title")).toString();
    option.isSelected = map.value(QStringLiteral("isSelected")).toBool();
    const QVariant identifier = map.value(QStringLiteral("accessibilityIdentifier"));
    // A missing or null identifier stays nullopt, which equality tells apart from an empty string.
    if (identifier.isValid() && !identifier.isNull())
        option.accessibilityIdentifier = identifier.toString();
    return option;
}

QVariantMap ZaveStableMenuOption::toVariant() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("isSelected"), isSelected},
            {QStringLiteral("accessibilityIdentifier"), accessibilityIdentifier.value_or(QString())}};
}

QString zaveStableMenuSignature(const QString& key, ZaveConsoleTheme theme, ZaveTextSize size) {
    return key + QLatin1Char('|') + zavethemes::rawValue(theme) + QLatin1Char('|') + zavetextsize::name(size);
}

QString zaveStableMenuSignature(const QString& key, ZaveTextSize size) {
    return zaveStableMenuSignature(key, ZaveAppearance::shared()->selectedTheme(), size);
}

ZaveStableMenuCoordinator::ZaveStableMenuCoordinator(QObject* parent) : QObject(parent) {}

bool ZaveStableMenuCoordinator::update(const QString& signature, const std::vector<ZaveStableMenuOption>& options) {
    // The first call rebuilds even with an empty signature and no options, as m_lastSignature is
    // still unset. Options compare in order, so reordering them rebuilds too.
    if (m_lastSignature && *m_lastSignature == signature && m_options == options)
        return false;
    m_lastSignature = signature;
    m_options = options;
    m_built.clear();
    for (const auto& option : m_options)
        m_built.append(option.toVariant());
    ++m_builds;
    // Emitted last, so a directly connected handler reads the new options and count.
    emit rebuilt();
    return true;
}

bool ZaveStableMenuCoordinator::update(const QString& signature, const QVariantList& options) {
    std::vector<ZaveStableMenuOption> parsed;
    parsed.reserve(size_t(options.size()));
    // Keys that fromVariant doesn't read are dropped here, so a change in them alone causes no
    // rebuild.
    for (const auto& value : options)
        parsed.push_back(ZaveStableMenuOption::fromVariant(value));
    return update(signature, parsed);
}
