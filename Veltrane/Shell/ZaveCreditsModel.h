#pragma once

// What the About page reads: the version values of the app and the licence texts of the
// fonts it ships, from the resources the visual kit compiles in.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveCreditsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "Version 0.1.0 (1)".
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    // The fonts and their authors, one line each.
    Q_PROPERTY(QString fontCredits READ fontCredits CONSTANT)
    // [{name, title, text}] in order, for each licence text that could be read.
    Q_PROPERTY(QVariantList licences READ licences CONSTANT)
    Q_PROPERTY(QString supportLink READ supportLink CONSTANT)

public:
    // Where the app's version values live: the application version, and this property of
    // the application object for the build number.
    static inline const char* bundleVersionProperty = "veltraneBundleVersion";
    static inline const QString licenceFolder = QStringLiteral(":/veltrane/style/fonts/licenses");
    static inline const QString supportAddress = QStringLiteral("support@ztoutilities.com");

    explicit ZaveCreditsModel(QObject* parent = nullptr);

    QString versionLine() const;
    QString fontCredits() const;
    QVariantList licences() const { return licences(licenceFolder); }
    QString supportLink() const { return mailLink(supportAddress, QStringLiteral("Veltrane")); }

    // A missing value leaves its place empty.
    static QString versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
    // The licences whose file in `folder` exists and is UTF-8 text; the others are left out.
    static QVariantList licences(const QString& folder);
    // A new e-mail to `address` with the subject percent-encoded.
    static QString mailLink(const QString& address, const QString& subject);
};
