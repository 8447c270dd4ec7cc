#include "Veltrane/Platform/DesktopMail.h"

#include "Common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace platform::mail {

namespace {

Composer* g_installed = nullptr;

QByteArray encodedWord(const QString& text) {
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// A header value of printable ASCII stays as it is; anything else is one encoded word.
QByteArray headerText(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return encodedWord(text);
    return text.toLatin1();
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray all = data.toBase64();
    QByteArray out;
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

// A MIME type token: letters, digits and "+-./" only, else a plain byte stream.
QByteArray mimeToken(const QString& type) {
    static const QString allowed = QStringLiteral("+-./");
    if (type.isEmpty() || !type.contains(QLatin1Char('/')))
        return "application/octet-stream";
    for (const QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !allowed.contains(c))
            return "application/octet-stream";
    return type.toLatin1();
}

// RFC 2231 form of a file name parameter.
QByteArray fileNameParameter(const QString& name) {
    return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

} // namespace

bool plainAddress(const QString& address) {
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')) || address.count(QLatin1Char('@')) != 1)
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"'))
            return false;
    return true;
}

QString safeFileName(const QString& name, const QString& fallback) {
    QString last = name.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : last)
        if (c.category() != QChar::Other_Control && c != QLatin1Char('\\'))
            out += c;
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? fallback : out;
}

QByteArray mime(const Message& message, const QDateTime& date, const QByteArray& boundary) {
    QByteArray out;
    if (message.from && plainAddress(*message.from))
        out += "From: " + message.from->toUtf8() + "\r\n";
    QStringList to;
    for (const QString& address : message.to)
        if (plainAddress(address))
            to << address;
    if (!to.isEmpty())
        out += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + headerText(message.subject) + "\r\n";
    out += "Date: " + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
           + " +0000\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(message.htmlBody.toUtf8());
    int n = 0;
    for (const Attachment& a : message.attachments) {
        ++n;
        const QString name = safeFileName(a.filename, QStringLiteral("attachment-%1").arg(n));
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + mimeToken(a.mimeType) + "\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter(name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

bool Composer::canSendMail() const {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

bool Composer::compose(const Message& message) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.textBody};
    // The attachments go to a private folder of their own for the mail client to pick up;
    // each in a numbered folder so its name is the one the teacher chose.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!message.attachments.empty()) {
        if (base.isEmpty())
            return false;
        const QString folder = base + QStringLiteral("/mail/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            common::files::ensurePrivateDirectory(base + QStringLiteral("/mail"));
            common::files::ensurePrivateDirectory(folder);
            int n = 0;
            for (const Attachment& a : message.attachments) {
                ++n;
                const QString sub = folder + QLatin1Char('/') + QString::number(n);
                common::files::ensurePrivateDirectory(sub);
                const QString path =
                    sub + QLatin1Char('/') + safeFileName(a.filename, QStringLiteral("attachment-%1").arg(n));
                common::files::writeAtomically(path, a.data);
                arguments << QStringLiteral("--attach") << path;
            }
        } catch (const std::exception&) {
            return false;
        }
    }
    bool any = false;
    for (const QString& address : message.to)
        if (plainAddress(address)) {
            arguments << address;
            any = true;
        }
    if (!any)
        return false;
    return QProcess::startDetached(program, arguments);
}

Composer& composer() {
    static Composer system;
    return g_installed ? *g_installed : system;
}

void installComposer(Composer* installed) { g_installed = installed; }

} // namespace platform::mail
