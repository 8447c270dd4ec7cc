#pragma once

// The mail composer on this platform: the message is built here as MIME (a plain-text body and
// an HTML body showing its images inline, then the attachments) and handed to the desktop's
// mail client through xdg-email, or saved as an .eml file. Nothing is ever sent from the app
// itself.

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
    // Set for an image the HTML body shows in place (its "cid:" reference, without "cid:");
    // xdg-email, which takes no HTML, hands it over as a file like any other.
    QString contentID;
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

// The address as it can stand in a header or on a command line: ASCII as it is, a domain of
// other letters in its ASCII form (IDNA); none for an address that is not plain, or whose part
// before "@" is not ASCII (which only mail systems that take UTF-8 headers could carry).
std::optional<QByteArray> headerAddress(const QString& address);

// Why the message cannot go out as it is: the first address (sender or recipient) that cannot
// be written, in a sentence for the person; none when every address can.
std::optional<QString> addressProblem(const Message& message);

// The message as RFC 5322 text with CRLF line ends: a Message-ID, multipart/mixed of the body
// and the attachments. The body is multipart/alternative: the plain text, then the HTML, which
// with its inline images is multipart/related. Every part is base64 in lines of 76. Addresses
// that cannot be written (see headerAddress) are left out; the subject, file names and content
// ids are encoded or checked so no header can be broken. `messageID` is the id's left part (a
// fresh one when empty).
QByteArray mime(const Message& message, const QDateTime& date, const QByteArray& boundary,
                const QByteArray& messageID = {});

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

// The folder that attachments handed to the desktop mail client are written to, one for each
// data folder.
QString attachmentFolder();
// Removes the attachments written for earlier mails: the mail client has had them since that
// run. Called at start by the app's one running instance.
void removeLeftoverAttachments();

// The process's composer (xdg-email) unless a test installed another.
Composer& composer();
void installComposer(Composer* composer);

} // namespace platform::mail
