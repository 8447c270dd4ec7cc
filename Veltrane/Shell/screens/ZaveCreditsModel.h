#pragma once

// What the About page reads: the version values of the app, and the credits and licence texts
// of everything it ships made by others (fonts, sampled sounds), from the compiled-in resources.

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
    // The other bundled assets (samples, diagram fonts): what, whose, under which licence.
    Q_PROPERTY(QString assetCredits READ assetCredits CONSTANT)
    // [{name, title, text}] in order, for each licence text that could be read.
    Q_PROPERTY(QVariantList licences READ licences CONSTANT)
    Q_PROPERTY(QString supportLink READ supportLink CONSTANT)
    Q_PROPERTY(QString supportAddress READ supportAddressText CONSTANT)

public:
    // Where the app's version values live: the application version, and this property of
    // the application object for the build number.
    static inline const char* bundleVersionProperty = "veltraneBundleVersion";
    static inline const QString licenceFolder = QStringLiteral(":/veltrane/style/fonts/licenses");
    static inline const QString assetLicenceFolder = QStringLiteral(":/veltrane/credits/licenses");
    static inline const QString supportAddress = QStringLiteral("support@ztoutilities.com");

    explicit ZaveCreditsModel(QObject* parent = nullptr);

    QString versionLine() const;
    QString fontCredits() const;
    QString assetCredits() const;
    // The fonts' licences, then the other assets'.
    QVariantList licences() const { return licences(licenceFolder) + assetLicences(assetLicenceFolder); }
    QString supportLink() const { return mailLink(supportAddress, QStringLiteral("Veltrane")); }

    // A missing value leaves its place empty.
    static QString versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
    // The licences whose file in `folder` exists and is UTF-8 text; the others are left out.
    static QVariantList licences(const QString& folder);
    static QVariantList assetLicences(const QString& folder);
    QString supportAddressText() const { return supportAddress; }
    // Puts the support address on the clipboard, for a user without a mail program.
    Q_INVOKABLE void copySupportAddress() const;
    // A new e-mail to `address` with the subject percent-encoded.
    static QString mailLink(const QString& address, const QString& subject);
};
