#pragma once

#include "Veltrane/Style/ZaveConsoleTheme.h"
#include "Veltrane/Style/ZaveTextSize.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

struct ZaveStableMenuOption {
    QString id;
    QString title;
    bool isSelected = false;
    std::optional<QString> accessibilityIdentifier;

    bool operator==(const ZaveStableMenuOption&) const = default;

    // From a QML object {id, title, isSelected, accessibilityIdentifier?}.
    static ZaveStableMenuOption fromVariant(const QVariant& value);
    QVariantMap toVariant() const;
};

// The key of a menu's content, the theme and the text size: "key|darkConsole|large".
QString zaveStableMenuSignature(const QString& key, ZaveTextSize size);
QString zaveStableMenuSignature(const QString& key, ZaveConsoleTheme theme, ZaveTextSize size);

// Keeps the menu a chooser built last and rebuilds it only when its signature or its options
// change, so a menu never changes under the user while the screen around it re-renders.
class ZaveStableMenuCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The options of the menu built last, as QML objects; changes only on a rebuild.
    Q_PROPERTY(QVariantList builtOptions READ builtOptions NOTIFY rebuilt)
    Q_PROPERTY(int builds READ builds NOTIFY rebuilt)

public:
    explicit ZaveStableMenuCoordinator(QObject* parent = nullptr);

    // Returns true when the menu was rebuilt.
    bool update(const QString& signature, const std::vector<ZaveStableMenuOption>& options);
    Q_INVOKABLE bool update(const QString& signature, const QVariantList& options);

    const std::optional<QString>& lastSignature() const { return m_lastSignature; }
    const std::vector<ZaveStableMenuOption>& options() const { return m_options; }
    QVariantList builtOptions() const { return m_built; }
    int builds() const { return m_builds; }

signals:
    void rebuilt();

private:
    std::optional<QString> m_lastSignature;
    std::vector<ZaveStableMenuOption> m_options;
    QVariantList m_built;
    int m_builds = 0;
};
