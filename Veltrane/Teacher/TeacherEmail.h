#pragma once

// The lesson e-mail: its HTML body, in which every material link becomes a named link, and
// what the mail composer is filled with. Nothing is sent from here; the teacher sends from
// the composer.

#include "Veltrane/Teacher/TeacherResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TeacherEmailHTML {
public:
    TeacherEmailHTML() = delete;
    // The body escaped as text, material links turned into anchors, line feeds into <br>.
    static QString make(const TeacherResult& result);
    // A diagram the body shows in place: its part's content id and the words that stand for it.
    struct InlineImage {
        QString contentID;
        QString description;
    };
    // As above, with the diagrams shown after the note that announces them.
    static QString make(const TeacherResult& result, const std::vector<InlineImage>& diagrams);
};

struct TeacherMailDraft {
    struct Attachment {
        QByteArray data;
        QString mimeType;
        QString filename;
        QString contentID; // set for a diagram the HTML body shows in place
        bool operator==(const Attachment&) const = default;
    };

    std::optional<QString> preferredSender;
    QStringList recipients;
    QString subject;
    QString htmlBody;
    // What a mail client that takes no HTML shows: the body with each material's long link
    // replaced by the name of the lesson file that carries it.
    QString textBody;
    std::vector<Attachment> attachments;

    // The composer's contents for a lesson's visible result and its stored files (attachment,
    // path): the preferred sender from the settings, the lesson itself as a lesson file for the
    // student's notebook (the wrap-up, the practice steps and the first material; every further
    // material in a file of its own), the diagrams that pass their check, named after their
    // material, and the files that can be read, in order; the rest is left out without a word.
    static TeacherMailDraft make(const TeacherResult& result,
                                 const std::vector<std::pair<TeacherFileAttachment, QString>>& files);
};
