#pragma once

// The mail composer on this platform: the message is built here as MIME (HTML body, inline
// images, attachments) and handed to the desktop's mail client through xdg-email, or saved as
// an .eml file. Nothing is ever sent from the app itself.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::mail {

struct Attachment {
    QByteArray data;
    QString mimeType;
    QString filename;
    bool operator==(const Attachment&) const = default;
};

struct Message {
    std::optional<QString> from;
    QStringList to;
    QString subject;
    QString htmlBody;
    QString textBody; // what a client that takes no HTML gets (xdg-email's body)
    std::vector<Attachment> attachments;
    bool operator==(const Message&) const = default;
};

// An address that can stand in a header and on a command line: one "@", no blanks, no control
// characters, no angle brackets or commas, and not starting with "-".
bool plainAddress(const QString& address);

// The message as RFC 5322 text with CRLF line ends: multipart/mixed of the HTML body and the
// attachments, each base64 in lines of 76. Addresses that are not plain are left out; the
// subject and file names are encoded so no header can be broken.
QByteArray mime(const Message& message, const QDateTime& date, const QByteArray& boundary);

// A file name safe to put on disk for an attachment: the last path part, with control
// characters, slashes and leading dots removed; `fallback` when nothing is left.
QString safeFileName(const QString& name, const QString& fallback);

class Composer {
public:
    virtual ~Composer() = default;
    // Whether a desktop mail client can be asked to compose.
    virtual bool canSendMail() const;
    // Opens the desktop mail client with the message's recipients, subject, text and
    // attachments (written to a private folder first). False when it could not be started.
    virtual bool compose(const Message& message);
};

// The process's composer (xdg-email) unless a test installed another.
Composer& composer();
void installComposer(Composer* composer);

} // namespace platform::mail
