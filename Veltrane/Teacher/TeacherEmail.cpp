/*
 * Turns a lesson result into the contents of an e-mail: sender, recipient, subject, a plain and an
 * HTML body, and attachments. Attachments are added in a fixed order, lesson files, diagrams, then
 * stored files, and they all draw their names from one shared set so that no two clash. The HTML
 * body is made after the diagram loop because it needs the content ids given out there. A part
 * that cannot be read or encoded is skipped and the draft goes on.
 */
#include "Veltrane/Teacher/TeacherEmail.h"

#include "Common/Files.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString emailEscaped(QString text) {
    // "&" first, so no entity is escaped twice.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // Quotes must be escaped too, because the result is also placed inside href, src and alt
    // attributes.
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

// Attached files were checked at 10 MB when they were stored.
constexpr qint64 kMaximumAttachmentBytes = 10'000'000;

// A file name a person reads: the title with path and control characters turned into "-", the
// extension after it, and a number where the name is taken already.
QString emailFileName(const QString& title, const QString& extension, QSet<QString>& taken) {
    // For example, "Scales: C/G" becomes "Scales- C-G".
    QString base;
    for (const QChar c : title)
        base += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            ? QLatin1Char('-')
            : c;
    base = base.simplified();
    // Leading dots would make the file hidden on Unix systems. A title of dots alone ends up empty
    // and takes the fallback name below.
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Lesson");
    QString name = base + extension;
    // Three files titled "Scales" become "Scales.png", "Scales 2.png" and "Scales 3.png". Names
    // are compared in lower case, so "SCALES.png" clashes as well, as it would on a disk that
    // ignores case.
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = base + QStringLiteral(" %1").arg(n) + extension;
    taken.insert(name.toLower());
    return name;
}

// A link that does not read as a lesson is an ordinary case here, so the exception becomes an
// absent value and the caller moves on to the next material.
std::optional<ZaveSharedLesson> emailLessonOf(const TeacherMaterial& material) {
    try {
        return ZaveSharedLesson::readLink(material.url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QString TeacherEmailHTML::make(const TeacherResult& result) { return make(result, {}); }

QString TeacherEmailHTML::make(const TeacherResult& result, const std::vector<InlineImage>& images) {
    QString body = emailEscaped(result.emailBody);
    for (const TeacherMaterial& material : result.materials) {
        // The body is already escaped, so the link is escaped the same way before the search:
        // "?a=1&b=2" stands in the body as "?a=1&amp;b=2" and would not be found in its raw form.
        const QString url = emailEscaped(material.url);
        body.replace(url, QStringLiteral("<a href=\"") + url + QStringLiteral("\">Open ") + emailEscaped(material.title)
                              + QStringLiteral(" in Veltrane</a>"));
    }
    // Has to come after the escaping, which would otherwise turn the <br> tags into visible text.
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const bool diagrams = result.diagrams && !result.diagrams->empty();
    QString shown;
    for (const InlineImage& image : images)
        shown += QStringLiteral("<p><img src=\"cid:") + emailEscaped(image.contentID) + QStringLiteral("\" alt=\"")
                 + emailEscaped(image.description) + QStringLiteral("\"></p>");
    return QStringLiteral("<html><body>") + body
        + (diagrams ? QStringLiteral("<p>Practice diagrams are attached below.</p>") : QString()) + shown
        + QStringLiteral("</body></html>");
}

TeacherMailDraft TeacherMailDraft::make(const TeacherResult& result,
                                        const std::vector<std::pair<TeacherFileAttachment, QString>>& files) {
    TeacherMailDraft draft;
    if (const auto sender = TeacherEnvironment::current().settings->text(QStringLiteral("teacher.preferredSender"))) {
        // A sender of blanks alone counts as not set.
        const QString trimmed = teachertext::trimmed(*sender);
        if (!trimmed.isEmpty())
            draft.preferredSender = trimmed;
    }
    draft.recipients = {result.emailTo};
    draft.subject = result.emailSubject;
    draft.textBody = result.emailBody;
    QSet<QString> taken;

    // The lesson for the notebook: the wrap-up and its steps ride with the first material that
    // reads as a lesson (or with none); the other materials travel as lessons of their own.
    const QUuid lessonID(result.id);
    bool wrapUpPlaced = false;
    // Gives back the file name used, or nothing when the lesson could not be encoded. The loop
    // below relies on that to choose its fallback and to name the file in the text body.
    const auto attachLesson = [&](ZaveSharedLesson lesson, const QString& title) -> std::optional<QString> {
        try {
            const QString name = emailFileName(title, QStringLiteral(".vtlesson"), taken);
            draft.attachments.push_back({lesson.fileBytes(), QStringLiteral("application/x-veltrane-lesson"), name});
            return name;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // Works on a copy, so the material's own lesson is still unchanged if attaching this version
    // fails.
    const auto withWrapUp = [&](ZaveSharedLesson lesson) {
        // A result id that is not a UUID parses as null; the lesson then keeps the id it came
        // with.
        if (!lessonID.isNull())
            lesson.id = lessonID;
        lesson.title = result.emailSubject.trimmed().isEmpty() ? QStringLiteral("Lesson wrap-up") : result.emailSubject;
        lesson.recap = result.wrapUp;
        lesson.notes.clear(); // the teacher's private notes stay with the teacher
        lesson.tasks.assign(result.practiceSteps.begin(), result.practiceSteps.end());
        return lesson;
    };
    for (const TeacherMaterial& material : result.materials) {
        std::optional<ZaveSharedLesson> carried = emailLessonOf(material);
        if (!carried)
            continue;
        std::optional<QString> name;
        // With three lesson materials the first carries the wrap-up and the others go alone. If
        // the first cannot be encoded with the wrap-up, it is tried without it below and the
        // second material gets the next chance.
        if (!wrapUpPlaced) {
            name = attachLesson(withWrapUp(*carried), result.emailSubject);
            wrapUpPlaced = name.has_value();
        }
        if (!name)
            name = attachLesson(*carried, material.title);
        // Only the draft's text body changes. result.emailBody keeps its links, which the HTML
        // body needs for its anchors. An empty link is skipped, since replacing an empty string
        // would insert the phrase throughout the text.
        if (name && !material.url.isEmpty())
            draft.textBody.replace(material.url, QStringLiteral("(in the attached lesson file \u201c") + *name
                                                     + QStringLiteral("\u201d: open it with Veltrane)"));
    }
    // Reached with the flag unset when no material took the wrap-up, so it travels in a lesson of
    // its own, with a new id if the result has no usable one.
    if (!wrapUpPlaced) {
        ZaveSharedLesson plain;
        plain.id = lessonID.isNull() ? QUuid::createUuid() : lessonID;
        attachLesson(withWrapUp(plain), result.emailSubject);
    }

    // The diagrams that pass their check are shown in the HTML body, each by a content id of
    // its own within this message.
    std::vector<TeacherEmailHTML::InlineImage> shown;
    const QString messageKey = lessonID.isNull() ? QStringLiteral("lesson") : lessonID.toString(QUuid::WithoutBraces);
    for (const TeacherDiagramAttachment& diagram : result.diagrams.value_or(std::vector<TeacherDiagramAttachment>{})) {
        // The file name without its last suffix is the fallback title, so "chart.v2.png" gives
        // "chart.v2". A material with the diagram's id replaces it.
        QString title = QFileInfo(diagram.filename).completeBaseName();
        for (const TeacherMaterial& material : result.materials)
            if (material.id == diagram.materialID)
                title = material.title + QStringLiteral(" diagram");
        try {
            // png() throws before either list has grown, so a bad diagram leaves no attachment
            // without its image tag and no tag without its attachment.
            QByteArray png = diagram.png();
            // Numbered by the diagrams accepted so far: if the second of three fails, the others
            // get 1 and 2.
            const QString contentID =
                QStringLiteral("diagram-%1.%2@veltrane.localhost").arg(shown.size() + 1).arg(messageKey);
            draft.attachments.push_back({std::move(png), QStringLiteral("image/png"),
                                         emailFileName(title, QStringLiteral(".png"), taken), contentID});
            shown.push_back({contentID, title});
        } catch (const std::exception&) {
        }
    }
    draft.htmlBody = TeacherEmailHTML::make(result, shown);
    for (const auto& [attachment, path] : files) {
        const auto read = common::files::readRegularFile(path, kMaximumAttachmentBytes);
        if (read.bytes) {
            const QFileInfo named(attachment.filename);
            // "notes.v2.pdf" splits into "notes.v2" and ".pdf". A name without a suffix gets no
            // extension, and so no stray dot at its end.
            const QString extension = named.suffix().isEmpty() ? QString() : QLatin1Char('.') + named.suffix();
            draft.attachments.push_back(
                {*read.bytes, attachment.mimeType, emailFileName(named.completeBaseName(), extension, taken)});
        }
    }
    return draft;
}
