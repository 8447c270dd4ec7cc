/*
 * Builds the credits page's texts from two compile-time tables, one for fonts and one for other
 * assets. Each table row feeds two outputs: a credit line, and a licence panel whose text is read
 * from a folder under the row's licence name. The credit lines don't depend on those files, so an
 * unreadable licence loses its panel while its credit stays. The constructor registers the credits
 * resource, and the version line is put together separately from properties of the application
 * object.
 */
#include "Veltrane/Shell/screens/ZaveCreditsModel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <QVariantMap>

namespace creditsmodel {

struct FontCredit {
    const char* font;
    const char* authors; // as the font's licence names them
    const char* licence; // the licence file: the Debian package that ships the font
};

// Row order is the order of the credit lines and of the licence panels. Each row needs its own
// licence name: licences() doesn't look for repeats, so a shared name would give two panels with
// the same text.
constexpr FontCredit fontCredits[] = {
    {"Inter", "The Inter Project Authors", "fonts-inter"},
    {"Vollkorn", "Friedrich Althausen", "fonts-vollkorn"},
    {"Noto Serif", "Google LLC", "fonts-noto-core"},
    {"Liberation Sans", "Red Hat, Inc.", "fonts-liberation2"},
    {"Material Icons", "Material Design Authors", "fonts-material-design-icons-iconfont"},
};

struct AssetCredit {
    const char* asset;
    const char* source;
    const char* licenceName;
    const char* licence; // the licence file
    const char* licenceTitle;
};

// The first two rows share a licence name, so these three assets give three credit lines but at
// most two panels.
constexpr AssetCredit assetCredits[] = {
    {"Sampled piano and nylon guitar", "Fluid (R3) General MIDI SoundFont, \u00A9 Frank Wen and contributors",
     "MIT License", "fluid-soundfont-gm", "Fluid (R3) SoundFont license"},
    {"Wood Kit drum samples", "Fluid (R3) General MIDI SoundFont, \u00A9 Frank Wen and contributors", "MIT License",
     "fluid-soundfont-gm", "Fluid (R3) SoundFont license"},
    {"DejaVu Sans and DejaVu Sans Mono in diagrams and notation", "\u00A9 Bitstream, Inc.; DejaVu changes in the public domain",
     "Bitstream Vera license", "fonts-dejavu-core", "DejaVu license"},
};

// The licence file `name` in `folder` as text, when it exists and is UTF-8.
std::optional<QString> licenceText(const QString& folder, const QString& name) {
    // The table holds the bare file name, so "fonts-inter" is read from "fonts-inter.txt" in the
    // folder.
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error, instead of being held
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the bytes are converted when its result becomes a QString. The type must
    // therefore be spelled out here, and hasError() asked only afterwards.
    const QString text = utf8.decode(file.readAll());
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QVariantMap licenceRow(const QString& name, const QString& title, const QString& text) {
    return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
}

} // namespace creditsmodel

// Outside any namespace, as the resource's registration function is.
static void initCreditsResource() { Q_INIT_RESOURCE(credits); }

ZaveCreditsModel::ZaveCreditsModel(QObject* parent) : QObject(parent) {
    // A function-local static runs its initializer once, so only the first instance registers the
    // resource. The comma expression gives the void call a value to store.
    static const bool registered = (initCreditsResource(), true);
    Q_UNUSED(registered);
}

QString ZaveCreditsModel::versionLine() const {
    std::optional<QString> shortVersion, build;
    if (const QString v = QCoreApplication::applicationVersion(); !v.isEmpty())
        shortVersion = v;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Only text counts.
        const QVariant b = app->property(bundleVersionProperty);
        // A build number stored as an integer is not converted: its place between the parentheses
        // stays empty.
        if (b.typeId() == QMetaType::QString)
            build = b.toString();
    }
    return versionLine(shortVersion, build);
}

// With "1.2" and "7" this gives "Version 1.2 (7)". With both missing, the spaces and parentheses
// remain.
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

QString ZaveCreditsModel::assetCredits() const {
    QStringList lines;
    for (const auto& credit : creditsmodel::assetCredits)
        lines.append(QString::fromUtf8(credit.asset) + QStringLiteral(" · ") + QString::fromUtf8(credit.source)
                     + QStringLiteral(" · ") + QString::fromUtf8(credit.licenceName));
    return lines.join(QLatin1Char('\n'));
}

QVariantList ZaveCreditsModel::licences(const QString& folder) {
    QVariantList out;
    for (const auto& credit : creditsmodel::fontCredits) {
        const QString name = QString::fromUtf8(credit.licence);
        if (const auto text = creditsmodel::licenceText(folder, name))
            out.append(creditsmodel::licenceRow(name, QString::fromUtf8(credit.font) + QStringLiteral(" license"), *text));
    }
    return out;
}

QVariantList ZaveCreditsModel::assetLicences(const QString& folder) {
    QVariantList out;
    QStringList shown;
    for (const auto& credit : creditsmodel::assetCredits) {
        const QString name = QString::fromUtf8(credit.licence);
        if (shown.contains(name))
            continue; // one panel for a licence that covers several assets
        // Noted before the file is read, so a licence that can't be read is tried once and not
        // again for the next asset that shares it. The panel's title comes from the first row with
        // the name.
        shown.append(name);
        if (const auto text = creditsmodel::licenceText(folder, name))
            out.append(creditsmodel::licenceRow(name, QString::fromUtf8(credit.licenceTitle), *text));
    }
    return out;
}

void ZaveCreditsModel::copySupportAddress() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(supportAddress);
}

// Only the subject is encoded: "A&B" becomes "A%26B", where a bare "&" would end the subject
// field. The address goes in as it is, so it must already be fit for a URL.
QString ZaveCreditsModel::mailLink(const QString& address, const QString& subject) {
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
           + QString::fromLatin1(QUrl::toPercentEncoding(subject));
}
