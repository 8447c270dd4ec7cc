/*
 * Builds the About page's texts from two sources: the application object for the version, and one
 * constant font table for the credits and licences. The table's order is the order of both lists.
 * The static overloads do the formatting and file reading from their arguments alone, and the
 * members supply the app's own values.
 */
#include "Veltrane/Shell/ZaveCreditsModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <QVariantMap>

namespace creditsmodel {

struct FontCredit {
    const char* font;
    const char* authors; // as the font's licence names them
    // Used as the file name without ".txt" and also returned as the entry's "name".
    const char* licence; // the licence file: the Debian package that ships the font
};

constexpr FontCredit fontCredits[] = {
    {"Inter", "The Inter Project Authors", "fonts-inter"},
    {"Vollkorn", "Friedrich Althausen", "fonts-vollkorn"},
    {"Noto Serif", "Google LLC", "fonts-noto-core"},
    {"Liberation Sans", "Red Hat, Inc.", "fonts-liberation2"},
    {"Material Icons", "Material Design Authors", "fonts-material-design-icons-iconfont"},
};

} // namespace creditsmodel

ZaveCreditsModel::ZaveCreditsModel(QObject* parent) : QObject(parent) {}

QString ZaveCreditsModel::versionLine() const {
    std::optional<QString> shortVersion, build;
    if (const QString v = QCoreApplication::applicationVersion(); !v.isEmpty())
        shortVersion = v;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Only text counts.
        const QVariant b = app->property(bundleVersionProperty);
        // A build number stored as an integer is ignored, which gives "Version 0.1.0 ()".
        if (b.typeId() == QMetaType::QString)
            build = b.toString();
    }
    return versionLine(shortVersion, build);
}

QString ZaveCreditsModel::versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build) {
    return QStringLiteral("Version ") + shortVersion.value_or(QString()) + QStringLiteral(" (") + build.value_or(QString())
           + QStringLiteral(")");
}

QString ZaveCreditsModel::fontCredits() const {
    QStringList lines;
    for (const auto& credit : creditsmodel::fontCredits)
        lines.append(QString::fromUtf8(credit.font) + QStringLiteral(" · ") + QString::fromUtf8(credit.authors));
    return lines.join(QLatin1Char('\n'));
}

QVariantList ZaveCreditsModel::licences(const QString& folder) {
    QVariantList out;
    for (const auto& credit : creditsmodel::fontCredits) {
        const QString name = QString::fromUtf8(credit.licence);
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Stateless makes a sequence cut off at the end of the file an error; otherwise the
        // decoder would hold it back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The type must be QString, not auto: decode returns a lazy object, and the conversion
        // does the decoding. Only after it does hasError tell anything, and the bytes from readAll
        // live only until the end of this statement.
        const QString text = utf8.decode(file.readAll());
        if (utf8.hasError())
            continue;
        out.append(QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("title"), QString::fromUtf8(credit.font) + QStringLiteral(" license")},
                               {QStringLiteral("text"), text}});
    }
    return out;
}

QString ZaveCreditsModel::mailLink(const QString& address, const QString& subject) {
    // Encoding keeps characters such as "&" from ending the subject: "A & B" becomes
    // "A%20%26%20B". The address is inserted as given.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
           + QString::fromLatin1(QUrl::toPercentEncoding(subject));
}
