/*
 * Turns a Message into e-mail in two separate ways: mime() builds the complete message as bytes,
 * and Composer::compose() opens a draft through the xdg-email program. Both write addresses
 * through headerAddress(), leave out those it rejects, and name attachments with safeFileName(),
 * so addressProblem() is the place to learn of a bad address beforehand. compose() leaves
 * attachment copies under attachmentFolder() for the mail client, and removeLeftoverAttachments()
 * deletes that whole folder later. composer() returns the installed Composer if there is one, else
 * a built-in one.
 */
#include "Veltrane/Platform/DesktopMail.h"

#include "Common/DataFolder.h"
#include "Common/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <cctype>
#include <utility>
#include <vector>

namespace platform::mail {

namespace {

// Not owned: whoever installs a Composer keeps it alive until another one, or null, is installed.
Composer* g_installed = nullptr;

// Encoded words of at most 39 bytes of text each (64 characters written), never splitting a
// character, on folded lines.
QByteArray encodedWords(const QString& text) {
    QList<QByteArray> words;
    QByteArray current;
    // Goes by code points rather than QChars, so the two halves of a surrogate pair stay in one
    // word.
    for (const uint code : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
        // 39 bytes become 52 base64 characters, and the 12 of the wrapping make 64. Thirteen euro
        // signs of 3 bytes each fill a word exactly; a fourteenth starts the next.
        if (current.size() + bytes.size() > 39) {
            words << current;
            current.clear();
        }
        current += bytes;
    }
    words << current;
    QByteArray out;
    for (const QByteArray& w : words) {
        // Decoders drop the white space between neighbouring encoded words, so the fold adds no
        // blank to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// A short header value of printable ASCII stays as it is; anything else is encoded.
QByteArray headerText(const QString& text) {
    // Longer text is encoded even when it is plain ASCII, because encodedWords() also folds it. A
    // line break counts as not plain, so it ends up inside the base64 instead of starting a new
    // header line.
    bool plain = text.size() <= 60;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            plain = false;
    return plain ? text.toLatin1() : encodedWords(text);
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray all = data.toBase64();
    QByteArray out;
    // Room for the text and one CRLF per line: 75 bytes of data give 100 characters, thus lines of
    // 76 and 24, and 100 + 2 + 2 = 104 is just what is needed.
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

// A MIME type token: letters, digits and "+-./" only, else a plain byte stream.
QByteArray mimeToken(const QString& type) {
    // A type with parameters falls back too: "text/plain; charset=utf-8" holds a semicolon and a
    // blank, so it becomes application/octet-stream. The test against 0x80 is needed because
    // isLetterOrNumber() also accepts letters outside ASCII.
    static const QString allowed = QStringLiteral("+-./");
    if (type.isEmpty() || !type.contains(QLatin1Char('/')))
        return "application/octet-stream";
    for (const QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !allowed.contains(c))
            return "application/octet-stream";
    return type.toLatin1();
}

// RFC 2231 form of a file name parameter, continued over folded lines when long; a piece never
// splits a percent escape.
QByteArray fileNameParameter(const QString& name) {
    const QByteArray encoded = QUrl::toPercentEncoding(name);
    // The limit counts encoded characters, so an accented letter such as "é", written %C3%A9,
    // takes six of the 40.
    if (encoded.size() <= 40)
        return "filename*=UTF-8''" + encoded;
    QByteArray out;
    int n = 0;
    for (qsizetype at = 0; at < encoded.size(); ++n) {
        qsizetype end = std::min(encoded.size(), at + 40);
        if (end < encoded.size()) {
            // A cut right after "%" moves back by one and a cut after "%C" by two, so the escape
            // goes whole into the next piece. A piece that is cut keeps at least 38 characters, so
            // the loop always advances.
            if (encoded[end - 1] == '%')
                end -= 1;
            else if (end >= 2 && encoded[end - 2] == '%')
                end -= 2;
        }
        if (n > 0)
            out += ";\r\n ";
        // Only piece 0 names the character set. A name of 50 plain letters gives
        // filename*0*=UTF-8'' with 40 of them, then filename*1*= with the other 10.
        out += "filename*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + encoded.mid(at, end - at);
        at = end;
    }
    return out;
}

// A content id as it can stand between angle brackets: printable ASCII without blanks, brackets
// or quotes, with one "@" (empty for any other, which leaves the image an attachment).
QByteArray contentIDToken(const QString& id) {
    // An empty id has no "@" and so ends here as well.
    if (id.size() > 200 || id.count(QLatin1Char('@')) != 1)
        return {};
    for (const QChar c : id)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || QStringLiteral("<>\"\\()[],;:").contains(c))
            return {};
    return id.toLatin1();
}

} // namespace

// A leading hyphen is refused because compose() puts addresses on a command line, where it would
// read as an option. An empty part beside the "@" passes here; headerAddress() rejects that.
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
    // Only what follows the last slash counts, so "../a/.report.pdf" becomes "report.pdf". A name
    // such as ".." or "dir/" leaves nothing and gives the fallback.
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

std::optional<QByteArray> headerAddress(const QString& address) {
    if (!plainAddress(address))
        return std::nullopt;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    for (const QChar c : local)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return std::nullopt;
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || local.isEmpty())
        return std::nullopt;
    // Limits the domain to letters, digits, hyphens and dots, which also refuses an address
    // literal in square brackets.
    for (const char c : ace)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'))
            return std::nullopt;
    return local.toLatin1() + '@' + ace;
}

// Reports the first address that fails, the sender's before the recipients'. An empty recipient
// list is not a problem here.
std::optional<QString> addressProblem(const Message& message) {
    QStringList all;
    if (message.from)
        all << *message.from;
    all << message.to;
    for (const QString& address : all)
        if (!headerAddress(address))
            return QStringLiteral("The address \u201c%1\u201d cannot be written into an e-mail: use an address whose "
                                  "part before the @ has only plain letters, digits and punctuation (A\u2013Z, 0\u20139).")
                .arg(address);
    return std::nullopt;
}

QByteArray mime(const Message& message, const QDateTime& date, const QByteArray& boundary, const QByteArray& messageID) {
    QByteArray out;
    // A sender that cannot be written leaves the message without a From line instead of failing
    // the call.
    const std::optional<QByteArray> from = message.from ? headerAddress(*message.from) : std::nullopt;
    if (from)
        out += "From: " + *from + "\r\n";
    QList<QByteArray> to;
    for (const QString& address : message.to)
        if (const auto written = headerAddress(address))
            to << *written;
    if (!to.isEmpty())
        out += "To: " + to.join(", ") + "\r\n";
    out += "Subject: " + headerText(message.subject) + "\r\n";
    // The C locale keeps day and month names English whatever the user's language. The fixed +0000
    // is right only because the date is converted to UTC first.
    out += "Date: " + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
           + " +0000\r\n";
    // The right part names the sender's domain when there is one, as mail clients do.
    const QByteArray left = messageID.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::Id128) : messageID;
    // Taken from the rewritten address, so the domain is already ASCII. The caller's `messageID`
    // is only the part before the "@".
    const QByteArray right = from ? from->mid(from->indexOf('@') + 1) : QByteArray("veltrane.localhost");
    out += "Message-ID: <" + left + '@' + right + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // The second CRLF is the empty line that ends the headers; everything after it is body.
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

    // The nested parts' boundaries start apart from the outer one, so none is a prefix of another.
    const QByteArray alternative = "alt-" + boundary;
    const QByteArray related = "rel-" + boundary;
    // Every leaf part is base64, whose alphabet has no hyphen, so no line of content can be
    // mistaken for a boundary.
    const auto part = [&out](const QByteArray& within, const QByteArray& headers, const QByteArray& data) {
        out += "--" + within + "\r\n" + headers + "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(data);
    };
    const auto attachmentPart = [&](const QByteArray& within, const Attachment& a, int n, bool shownInline) {
        const QString name = safeFileName(a.filename, QStringLiteral("attachment-%1").arg(n));
        QByteArray headers = "Content-Type: " + mimeToken(a.mimeType) + "\r\n";
        if (shownInline)
            headers += "Content-ID: <" + contentIDToken(a.contentID) + ">\r\n";
        headers += QByteArray(shownInline ? "Content-Disposition: inline;" : "Content-Disposition: attachment;")
                   + "\r\n " + fileNameParameter(name) + "\r\n";
        part(within, headers, a.data);
    };
    // An attachment with a usable content id is shown inside the HTML; the others are listed as
    // files. Numbers follow the message order across both lists: if only the second of three has
    // an id, `shown` holds 2 and `attached` holds 1 and 3, so fallback names match those compose()
    // gives.
    std::vector<std::pair<const Attachment*, int>> shown, attached;
    int n = 0;
    for (const Attachment& a : message.attachments) {
        ++n;
        (!contentIDToken(a.contentID).isEmpty() ? shown : attached).emplace_back(&a, n);
    }

    out += "--" + boundary + "\r\n";
    out += "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\r\n\r\n";
    // Plain text comes before HTML because a reader shows the last alternative it understands.
    part(alternative, "Content-Type: text/plain; charset=UTF-8\r\n", message.textBody.toUtf8());
    const QByteArray html = "Content-Type: text/html; charset=UTF-8\r\n";
    if (shown.empty()) {
        part(alternative, html, message.htmlBody.toUtf8());
    } else {
        // With inline images the HTML alternative is itself a container: the HTML first, then the
        // images it refers to, closed before the alternative is.
        out += "--" + alternative + "\r\n";
        out += "Content-Type: multipart/related; boundary=\"" + related + "\"; type=\"text/html\"\r\n\r\n";
        part(related, html, message.htmlBody.toUtf8());
        for (const auto& [a, number] : shown)
            attachmentPart(related, *a, number, true);
        out += "--" + related + "--\r\n";
    }
    out += "--" + alternative + "--\r\n";
    for (const auto& [a, number] : attached)
        attachmentPart(boundary, *a, number, false);
    out += "--" + boundary + "--\r\n";
    return out;
}

bool Composer::canSendMail() const {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

// Only the subject, plain text, recipients and attachments reach the mail client; the HTML body
// and the sender are not passed on.
bool Composer::compose(const Message& message) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.textBody};
    // The attachments go to a private folder of their own for the mail client to pick up;
    // each in a numbered folder so its name is the one the teacher chose.
    // The client may read them any time after it starts, so they stay until the next start.
    const QString mailFolder = attachmentFolder();
    QString folder;
    if (!message.attachments.empty()) {
        if (mailFolder.isEmpty())
            return false;
        // A fresh name for each draft keeps two drafts with equally named files apart.
        folder = mailFolder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            // Created from the outside in, so each folder's parent exists before it.
            common::files::ensurePrivateDirectory(QFileInfo(mailFolder).absolutePath());
            common::files::ensurePrivateDirectory(mailFolder);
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
            // Also removes the copies already made, so a failure halfway leaves no partial set
            // behind.
            QDir(folder).removeRecursively();
            return false;
        }
    }
    const auto removeCopies = [&folder] {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    };
    // Addresses that cannot be written are skipped and one good one is enough. With none, the
    // draft is given up and the copies made above are deleted.
    bool any = false;
    for (const QString& address : message.to)
        if (const auto written = headerAddress(address)) {
            arguments << QString::fromLatin1(*written);
            any = true;
        }
    if (!any) {
        removeCopies();
        return false;
    }
    // True means that the program was started, not that a mail was written or sent; it runs on by
    // itself.
    if (!QProcess::startDetached(program, arguments)) {
        removeCopies(); // nothing was handed over
        return false;
    }
    return true;
}

// Empty when the system names no cache location. compose() then refuses mails with attachments,
// and removeLeftoverAttachments() does nothing.
QString attachmentFolder() {
    // One folder per data folder: a profile's start clears its own mails' attachments, never
    // those another profile running beside it has just handed over.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString()
                          : base + QStringLiteral("/mail/") + common::datafolder::identity(common::datafolder::location());
}

// Deletes the copies of every earlier draft, so it has to run before the first compose() of a
// session. A symbolic link in the folder's place is left alone.
void removeLeftoverAttachments() {
    const QString folder = attachmentFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        QDir(folder).removeRecursively();
}

// The built-in Composer is made on first use and lives until the program ends, so the reference to
// it stays valid.
Composer& composer() {
    static Composer system;
    return g_installed ? *g_installed : system;
}

// Null brings the built-in Composer back.
void installComposer(Composer* installed) { g_installed = installed; }

} // namespace platform::mail
