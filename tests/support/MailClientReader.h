#pragma once

// What a desktop mail client shows of a saved message, read with GMime, the MIME library such
// clients are built on: the parts' tree, the HTML body with every cid: image it names looked up
// as the client looks it up, the plain-text alternative and the attachments.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

struct MailClientView {
    struct Image {
        QString contentID;   // as the HTML body names it, after "cid:"
        QString contentType; // of the part it resolves to; empty when no part has that id
        QString fileName;
        QByteArray bytes; // decoded
        bool decodesAsPng = false;
    };
    struct Attachment {
        QString fileName;
        QString contentType;
        QByteArray bytes; // decoded
    };
    QString error;        // empty when the message was read
    QStringList warnings; // what the parser found amiss, one line each
    // The tree, one line a part, indented by depth: "type" for a multipart, else
    // "type disposition filename" with "-" and "None" for a missing one.
    QStringList structure;
    QString html;  // the body the client shows: the HTML inside multipart/alternative
    QString plain; // the plain-text alternative
    std::vector<Image> images; // each cid: reference in the HTML body, in order
    std::vector<Attachment> attachments;
};

MailClientView readMailAsClient(const QByteArray& message);

} // namespace testsupport
