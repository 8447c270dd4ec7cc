// The mail composer's message as the desktop mail client and an .eml file get it: headers that
// cannot be broken by a subject, an address or a file name, the HTML body, and the attachments.

#include "support/TestSupport.h"

#include "Veltrane/Platform/DesktopMail.h"

#include <QUrl>

using namespace platform::mail;

namespace {

QByteArray partBody(const QByteArray& message, const QByteArray& header) {
    const qsizetype at = message.indexOf(header);
    if (at < 0)
        return {};
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = message.indexOf("\r\n--", start);
    return message.mid(start, end - start);
}

TEST(DesktopMail, PlainAddressesOnly) {
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"ada@example.com", true},        {"", false},
        {"ada", false},                   {"-x@example.com", false},
        {"ada@example.com\r\nBcc: x@y", false}, {"a b@example.com", false},
        {"<ada@example.com>", false},     {"ada@example.com,eve@example.com", false},
        {"a@b@example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
}

TEST(DesktopMail, TheMessageCarriesTheHtmlBodyAndEveryAttachment) {
    Message m;
    m.from = QStringLiteral("teacher@example.com");
    m.to = {QStringLiteral("ada@example.com"), QStringLiteral("evil@example.com\r\nBcc: all@example.com")};
    m.subject = QStringLiteral("3/4 wrap-up — F♯ minor\r\nBcc: all@example.com");
    m.htmlBody = QStringLiteral("<html><body>Hi Ada,<br>Scales</body></html>");
    m.attachments = {{QByteArray("\x89PNG\r\n\x1a\n-image-", 16), QStringLiteral("image/png"), QStringLiteral("diagram.png")},
                     {QByteArray(200, 'x'), QStringLiteral("application/pdf\r\nX: y"), QStringLiteral("../../Wochen plan.pdf")}};
    const QByteArray mail = mime(m, testsupport::at("2026-03-04T15:00:00Z"), "BOUNDARY");

    EXPECT_TRUE(mail.startsWith("From: teacher@example.com\r\nTo: ada@example.com\r\nSubject: =?UTF-8?B?"));
    EXPECT_FALSE(mail.contains("Bcc")) << "no header can be added through a value";
    EXPECT_TRUE(mail.contains("Date: Wed, 04 Mar 2026 15:00:00 +0000\r\n"));
    EXPECT_TRUE(mail.contains("Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\r\n"));
    // The subject's encoded words, over its folded lines, give the subject back.
    QByteArray subject;
    const qsizetype from = mail.indexOf("Subject: ") + 9;
    const QByteArray folded = mail.mid(from, mail.indexOf("\r\nDate:") - from);
    for (QByteArray word : folded.split('\n')) {
        word = word.trimmed();
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
        subject += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(subject), m.subject);

    EXPECT_EQ(QByteArray::fromBase64(partBody(mail, "Content-Type: text/html; charset=UTF-8")), m.htmlBody.toUtf8());
    EXPECT_EQ(QByteArray::fromBase64(partBody(mail, "Content-Type: image/png")), m.attachments[0].data);
    EXPECT_TRUE(mail.contains("Content-Disposition: attachment;\r\n filename*=UTF-8''diagram.png\r\n"));
    EXPECT_TRUE(mail.contains("Content-Type: application/octet-stream\r\n")) << "a type that is no token";
    EXPECT_TRUE(mail.contains("filename*=UTF-8''Wochen%20plan.pdf\r\n")) << "only the last part of a name";
    for (const QByteArray& line : mail.split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
    EXPECT_TRUE(mail.endsWith("--BOUNDARY--\r\n"));
}

TEST(DesktopMail, LongFileNamesContinueWithoutSplittingAnEscape) {
    Message m;
    m.to = {QStringLiteral("ada@example.com")};
    m.attachments = {{QByteArray("x"), QStringLiteral("application/pdf"),
                      QStringLiteral("Übungsplan für die nächsten Wochen mit Tonleitern.pdf")}};
    const QByteArray mail = mime(m, testsupport::at("2026-03-04T15:00:00Z"), "B");
    const qsizetype at = mail.indexOf("Content-Disposition:");
    const QByteArray header = mail.mid(at, mail.indexOf("\r\nContent-Transfer-Encoding", at) - at);
    QByteArray joined;
    for (const QByteArray& line : header.split('\n')) {
        EXPECT_LE(line.size(), 78);
        const qsizetype eq = line.indexOf("*=");
        if (eq >= 0)
            joined += line.mid(eq + 2).trimmed().replace("UTF-8''", "").replace(";", "");
    }
    EXPECT_EQ(QUrl::fromPercentEncoding(joined), m.attachments[0].filename);
}

TEST(DesktopMail, SafeFileNames) {
    EXPECT_EQ(safeFileName(QStringLiteral("chart.png"), QStringLiteral("x")), QStringLiteral("chart.png"));
    EXPECT_EQ(safeFileName(QStringLiteral("a/b/../.hidden"), QStringLiteral("x")), QStringLiteral("hidden"));
    EXPECT_EQ(safeFileName(QStringLiteral("..."), QStringLiteral("attachment-1")), QStringLiteral("attachment-1"));
    EXPECT_EQ(safeFileName(QStringLiteral("a\nb\\c.pdf"), QStringLiteral("x")), QStringLiteral("abc.pdf"));
}

} // namespace
