#include "Veltrane/Teacher/TeacherEmail.h"

#include "Common/Files.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

namespace {

QString emailEscaped(QString text) {
    // "&" first, so no entity is escaped twice.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

// Attached files were checked at 10 MB when they were stored.
constexpr qint64 kMaximumAttachmentBytes = 10'000'000;

} // namespace

QString TeacherEmailHTML::make(const TeacherResult& result) {
    QString body = emailEscaped(result.emailBody);
    for (const TeacherMaterial& material : result.materials) {
        const QString url = emailEscaped(material.url);
        body.replace(url, QStringLiteral("<a href=\"") + url + QStringLiteral("\">Open ") + emailEscaped(material.title)
                              + QStringLiteral(" in Veltrane</a>"));
    }
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const bool diagrams = result.diagrams && !result.diagrams->empty();
    return QStringLiteral("<html><body>") + body
        + (diagrams ? QStringLiteral("<p>Practice diagrams are attached below.</p>") : QString())
        + QStringLiteral("</body></html>");
}

TeacherMailDraft TeacherMailDraft::make(const TeacherResult& result,
                                        const std::vector<std::pair<TeacherFileAttachment, QString>>& files) {
    TeacherMailDraft draft;
    if (const auto sender = TeacherEnvironment::current().settings->text(QStringLiteral("teacher.preferredSender"))) {
        const QString trimmed = teachertext::trimmed(*sender);
        if (!trimmed.isEmpty())
            draft.preferredSender = trimmed;
    }
    draft.recipients = {result.emailTo};
    draft.subject = result.emailSubject;
    draft.htmlBody = TeacherEmailHTML::make(result);
    for (const TeacherDiagramAttachment& diagram : result.diagrams.value_or(std::vector<TeacherDiagramAttachment>{})) {
        try {
            draft.attachments.push_back({diagram.png(), QStringLiteral("image/png"), diagram.filename});
        } catch (const std::exception&) {
        }
    }
    for (const auto& [attachment, path] : files) {
        const auto read = common::files::readRegularFile(path, kMaximumAttachmentBytes);
        if (read.bytes)
            draft.attachments.push_back({*read.bytes, attachment.mimeType, attachment.filename});
    }
    return draft;
}
