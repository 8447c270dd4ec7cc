// The mail composer's message as the desktop mail client and an .eml file get it: headers that
// cannot be broken by a subject, an address or a file name, the HTML body, and the attachments.

#include "support/StrictMailReader.h"
#include "support/TestSupport.h"

#include "Veltrane/Platform/DesktopMail.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace platform::mail;

namespace {

// Gives the still encoded body of the first part that has the header: from the blank line after it
// to the next line starting with two hyphens. Base64 has no hyphen, so a body cannot end too
// early. A header that is not found gives an empty result.
QByteArray partBody(const QByteArray& message, const QByteArray& header) {
    const qsizetype at = message.indexOf(header);
    if (at < 0)
        return {};
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = message.indexOf("\r\n--", start);
    return message.mid(start, end - start);
}

TEST(DesktopMail, PlainAddressesOnly) {
    // The refused rows each stand for a different harm: a leading hyphen could be read as an
    // option on a command line, a line break could start a new header, and a comma would turn one
    // address into two.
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
    // The second address carries a line break and is left out as a whole, not cut at the break:
    // the To header checked below names only the first.
    m.to = {QStringLiteral("ada@example.com"), QStringLiteral("evil@example.com\r\nBcc: all@example.com")};
    // Unlike an address, a subject with a line break is kept. It travels in Base64, so the break
    // cannot end the header, and decoding has to give it back unchanged.
    m.subject = QStringLiteral("3/4 wrap-up — F♯ minor\r\nBcc: all@example.com");
    m.htmlBody = QStringLiteral("<html><body>Hi Ada,<br>Scales</body></html>");
    // The length of 16 takes in the literal's closing zero byte: 8 bytes, then the 7 of "-image-",
    // then the zero. The data thus holds line breaks and a zero that must survive the trip.
    m.attachments = {{QByteArray("\x89PNG\r\n\x1a\n-image-", 16), QStringLiteral("image/png"), QStringLiteral("diagram.png")},
                     {QByteArray(200, 'x'), QStringLiteral("application/pdf\r\nX: y"), QStringLiteral("../../Wochen plan.pdf")}};
    // Date and boundary are passed in, so the headers can be compared as fixed text.
    const QByteArray mail = mime(m, testsupport::at("2026-03-04T15:00:00Z"), "BOUNDARY");

    EXPECT_TRUE(mail.startsWith("From: teacher@example.com\r\nTo: ada@example.com\r\nSubject: =?UTF-8?B?"));
    EXPECT_FALSE(mail.contains("Bcc")) << "no header can be added through a value";
    EXPECT_TRUE(mail.contains("Date: Wed, 04 Mar 2026 15:00:00 +0000\r\n"));
    EXPECT_TRUE(mail.contains("Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\r\n"));
    // The subject's encoded words, over its folded lines, give the subject back.
    QByteArray subject;
    // 9 is the length of "Subject: ". The Date header has to come directly after the subject for
    // the cut to end in the right place.
    const qsizetype from = mail.indexOf("Subject: ") + 9;
    const QByteArray folded = mail.mid(from, mail.indexOf("\r\nDate:") - from);
    for (QByteArray word : folded.split('\n')) {
        // Takes off the carriage return that splitting at the line feed leaves, and the space that
        // begins a folded line.
        word = word.trimmed();
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
        // 10 is the length of the opening "=?UTF-8?B?" and 12 adds the closing "?=". The bytes of
        // all words are joined first and read as UTF-8 only after the loop.
        subject += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(subject), m.subject);

    // fromBase64 skips characters outside its alphabet, so the line breaks within the encoded body
    // need no removing.
    EXPECT_EQ(QByteArray::fromBase64(partBody(mail, "Content-Type: text/html; charset=UTF-8")), m.htmlBody.toUtf8());
    EXPECT_EQ(QByteArray::fromBase64(partBody(mail, "Content-Type: image/png")), m.attachments[0].data);
    EXPECT_TRUE(mail.contains("Content-Disposition: attachment;\r\n filename*=UTF-8''diagram.png\r\n"));
    // The second attachment's type tries to add a header after a line break. The whole type is
    // replaced by the general one, and no part of it is kept.
    EXPECT_TRUE(mail.contains("Content-Type: application/octet-stream\r\n")) << "a type that is no token";
    EXPECT_TRUE(mail.contains("filename*=UTF-8''Wochen%20plan.pdf\r\n")) << "only the last part of a name";
    // Splitting at the line feed leaves the carriage return on each line, so 78 here allows 77
    // characters of text.
    for (const QByteArray& line : mail.split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
    EXPECT_TRUE(mail.endsWith("--BOUNDARY--\r\n"));
}

TEST(DesktopMail, LongFileNamesContinueWithoutSplittingAnEscape) {
    Message m;
    m.to = {QStringLiteral("ada@example.com")};
    // Percent-encoding makes the name longer, since a character such as Ü turns into the six
    // characters %C3%9C, so it cannot fit on one header line and has to be continued.
    m.attachments = {{QByteArray("x"), QStringLiteral("application/pdf"),
                      QStringLiteral("Übungsplan für die nächsten Wochen mit Tonleitern.pdf")}};
    const QByteArray mail = mime(m, testsupport::at("2026-03-04T15:00:00Z"), "B");
    const qsizetype at = mail.indexOf("Content-Disposition:");
    const QByteArray header = mail.mid(at, mail.indexOf("\r\nContent-Transfer-Encoding", at) - at);
    QByteArray joined;
    for (const QByteArray& line : header.split('\n')) {
        EXPECT_LE(line.size(), 78);
        const qsizetype eq = line.indexOf("*=");
        // A line's piece of the name begins after its first "*=". The charset mark and the
        // semicolons between pieces are taken off, which leaves one percent-encoded string to
        // decode; lines without "*=" hold no piece.
        if (eq >= 0)
            joined += line.mid(eq + 2).trimmed().replace("UTF-8''", "").replace(";", "");
    }
    EXPECT_EQ(QUrl::fromPercentEncoding(joined), m.attachments[0].filename);
}

TEST(DesktopMail, SafeFileNames) {
    EXPECT_EQ(safeFileName(QStringLiteral("chart.png"), QStringLiteral("x")), QStringLiteral("chart.png"));
    // Only the text after the last slash counts, and its leading dot goes, so an attachment cannot
    // become a hidden file.
    EXPECT_EQ(safeFileName(QStringLiteral("a/b/../.hidden"), QStringLiteral("x")), QStringLiteral("hidden"));
    // Nothing is left once the dots are gone, so the second argument is used as the name.
    EXPECT_EQ(safeFileName(QStringLiteral("..."), QStringLiteral("attachment-1")), QStringLiteral("attachment-1"));
    // The line break and the backslash are dropped from the name. Unlike a slash, a backslash does
    // not separate folders, so the text before it stays: "a", "b" and "c.pdf" become "abc.pdf".
    EXPECT_EQ(safeFileName(QStringLiteral("a\nb\\c.pdf"), QStringLiteral("x")), QStringLiteral("abc.pdf"));
}

TEST(DesktopMail, AddressesAreWrittenInAsciiOrRefusedWithASentence) {
    const struct {
        const char* address;
        const char* written; // nullptr: refused
    } cases[] = {
        {"ada@example.com", "ada@example.com"},
        {"ada@bücher.example", "ada@xn--bcher-kva.example"}, // the domain in its ASCII form
        {"zoë@example.com", nullptr},                         // a part before @ that ASCII cannot carry
        {"ada@example.com\r\nBcc: x@y", nullptr},
        {"a b@example.com", nullptr},
    };
    for (const auto& c : cases) {
        // An empty optional is the refusal. A domain has an ASCII form to fall back on, but the
        // part before the @ has none, so ü is accepted after the @ and ë is refused before it.
        const auto written = headerAddress(QString::fromUtf8(c.address));
        if (c.written) {
            EXPECT_EQ(written, QByteArray(c.written)) << c.address;
        } else {
            EXPECT_FALSE(written) << c.address;
        }
    }
    Message m;
    m.from = QStringLiteral("teacher@bücher.example");
    m.to = {QStringLiteral("ada@example.com")};
    // The sender's domain is not ASCII either, but it can be converted, so it is no problem. The
    // next recipient is the first address here that cannot be written, and the sentence has to
    // name it.
    EXPECT_EQ(addressProblem(m), std::nullopt);
    m.to << QStringLiteral("zoë@example.com");
    EXPECT_EQ(addressProblem(m), QStringLiteral("The address \u201czoë@example.com\u201d cannot be written into an "
                                                "e-mail: use an address whose part before the @ has only plain "
                                                "letters, digits and punctuation (A\u2013Z, 0\u20139)."));
}

// The message's headers and parts as Python's strict reader sees them.
QString strictlyRead(const QByteArray& message) {
    // The script prints one line for each header that is present, then the bare recipient
    // addresses, then the parts. walk() gives a container before what is inside it, so the
    // multipart lines come ahead of their parts. The length is counted in characters for text and
    // in bytes for other content.
    return testsupport::readMailStrictly(message, QStringLiteral(R"(
out = []
for name in ('From', 'To', 'Subject', 'Date', 'Message-ID', 'MIME-Version'):
    value = msg[name]
    if value is not None:
        out.append('%s: %s' % (name, value))
out.append('to: ' + ','.join(a.addr_spec for a in msg['To'].addresses))
for part in msg.walk():
    if part.is_multipart():
        out.append('multipart: %s' % part.get_content_type())
        continue
    content = part.get_content()
    out.append('part: %s %s %d' % (part.get_content_type(), part.get_filename(), len(content)))
print('\n'.join(out))
)"));
}

TEST(DesktopMail, AStrictReaderTakesTheMessageWithItsIdAndEncodedHeaders) {
    // A missing Python fails the test and does not skip it, so the strict check cannot drop out
    // unnoticed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) << "python3 is a test dependency";
    Message m;
    m.from = QStringLiteral("lehrerin@bücher.example");
    m.to = {QStringLiteral("ada@example.com"), QStringLiteral("bo@example.org")};
    m.subject = QStringLiteral("3/4 wrap-up — F♯ minor, a subject long enough to be folded over more than one line");
    m.htmlBody = QStringLiteral("<html><body>Hi Ada,<br>Scales — ♯</body></html>");
    m.textBody = QStringLiteral("Hi Ada,\nScales — ♯");
    m.attachments = {{QByteArray("\x89PNG\r\n\x1a\n-image-", 16), QStringLiteral("image/png"), QStringLiteral("diagram.png")},
                     {QByteArray(300, 'x'), QStringLiteral("application/pdf"),
                      QStringLiteral("Übungsplan für die nächsten Wochen mit Tonleitern.pdf")}};
    // The last argument fixes the part of the Message-ID before the @. The part after it comes
    // from the sender's domain, in the same ASCII form as in the From header.
    const QString read = strictlyRead(mime(m, testsupport::at("2026-03-04T15:00:00Z"), "veltrane-BOUNDARY", "1234abcd"));
    // The text lengths can be compared because each character used here takes a single UTF-16
    // unit. A character outside that range, such as most emoji, would count as two in
    // QString::size() but as one in Python.
    EXPECT_EQ(read, QStringLiteral("From: lehrerin@xn--bcher-kva.example\n"
                                   "To: ada@example.com, bo@example.org\n"
                                   "Subject: ") + m.subject + QStringLiteral("\n"
                                   "Date: Wed, 04 Mar 2026 15:00:00 +0000\n"
                                   "Message-ID: <1234abcd@xn--bcher-kva.example>\n"
                                   "MIME-Version: 1.0\n"
                                   "to: ada@example.com,bo@example.org\n"
                                   "multipart: multipart/mixed\n"
                                   "multipart: multipart/alternative\n"
                                   "part: text/plain None ") + QString::number(m.textBody.size()) + QStringLiteral("\n"
                                   "part: text/html None ") + QString::number(m.htmlBody.size()) + QStringLiteral("\n"
                                   "part: image/png diagram.png 16\n"
                                   "part: application/pdf ") + m.attachments[1].filename + QStringLiteral(" 300"));
}

TEST(DesktopMail, EveryMessageHasItsOwnId) {
    Message m;
    m.to = {QStringLiteral("ada@example.com")};
    const QDateTime at = testsupport::at("2026-03-04T15:00:00Z");
    // Cuts out the whole Message-ID line. A message without one gives an empty array, which the
    // check on its ending then fails.
    const auto id = [](const QByteArray& mail) {
        const qsizetype start = mail.indexOf("Message-ID: <");
        return start < 0 ? QByteArray() : mail.mid(start, mail.indexOf("\r\n", start) - start);
    };
    const QByteArray first = id(mime(m, at, "B"));
    EXPECT_TRUE(first.endsWith("@veltrane.localhost>")) << "no sender: a name of this machine's own";
    // Message, time and boundary are the same in both calls and no id is passed in, so a
    // difference can only come from the id that mime() makes itself.
    EXPECT_NE(first, id(mime(m, at, "B")));
}

TEST(DesktopMail, AttachmentsLeftForTheMailClientGoAtTheNextStart) {
    testsupport::ScopedEnvironmentVariable cache("XDG_CACHE_HOME");
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    const QString folder = attachmentFolder();
    // Stops the test before anything is deleted if the folder does not lie in the temporary cache:
    // the clean-up below must not reach the user's real one.
    ASSERT_TRUE(folder.startsWith(home.path()));
    // Nested folders with a file in them, as an earlier run may leave them, so the clean-up has to
    // remove a tree and not just an empty folder.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/earlier/1")));
    QFile left(folder + QStringLiteral("/earlier/1/diagram.png"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("png");
    left.close();
    removeLeftoverAttachments();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is left in the cache";
    removeLeftoverAttachments(); // nothing there: nothing happens
    // The clean-up goes no higher than its own folder: the cache folder above it stays.
    EXPECT_TRUE(QDir(home.path()).exists());
}

// The start-up clean-up removes the app's own attachments only: an attachment folder that is
// a link, or a link inside it, is never followed into the folder it points to.
TEST(DesktopMail, TheStartUpCleanUpNeverFollowsALink) {
    testsupport::ScopedEnvironmentVariable cache("XDG_CACHE_HOME");
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    const QString folder = attachmentFolder();
    const QString theirs = elsewhere.path() + QStringLiteral("/theirs.txt");
    const auto keepTheirs = [&] {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    };
    // An ASSERT inside the lambda only leaves the lambda. This wrapper makes a failure there end
    // the test, which would otherwise go on without the file it is about.
    ASSERT_NO_FATAL_FAILURE(keepTheirs());
    // Compares the contents and not just the existence, so a file that was emptied or replaced
    // counts as damaged too.
    const auto theirsIntact = [&] {
        QFile f(theirs);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "theirs";
    };

    // The attachment folder itself is a link to another folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    removeLeftoverAttachments();
    EXPECT_TRUE(theirsIntact()) << "the clean-up emptied the folder the link points to";
    EXPECT_TRUE(QDir(elsewhere.path()).exists());
    // QFile::remove deletes the link and not its target. It fails if the link is gone, so this
    // line also requires the clean-up to have left a linked folder where it was. The real folder
    // made next needs the path free.
    ASSERT_TRUE(QFile::remove(folder));

    // A link among the app's own attachments goes, and what it points to stays.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/earlier/1")));
    QFile own(folder + QStringLiteral("/earlier/1/diagram.png"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // Two kinds of link, one to a folder and one to a file: a recursive removal could walk into
    // the first, and the second must be removed itself while its target stays.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder + QStringLiteral("/earlier/2")));
    ASSERT_TRUE(QFile::link(theirs, folder + QStringLiteral("/earlier/1/linked.txt")));
    removeLeftoverAttachments();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "its own attachments are gone";
    EXPECT_TRUE(theirsIntact());
}

// Handed to the desktop's mail client only with a recipient it can be given: a message whose
// recipients cannot be written is not reported as handed over, the client is not started and
// no copy of its attachments is left behind.
TEST(DesktopMail, AMessageWithNoWritableRecipientIsNotHandedOver) {
    testsupport::ScopedEnvironmentVariable cache("XDG_CACHE_HOME");
    testsupport::ScopedEnvironmentVariable path("PATH");
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    // A mail client that notes each start.
    const QString started = home.path() + QStringLiteral("/started");
    const QString client = home.path() + QStringLiteral("/bin/xdg-email");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/bin")));
    {
        QFile script(client);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(started).toUtf8());
    }
    // Without the execute permission the script would not count as a program when it is looked up.
    ASSERT_TRUE(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(home.path() + QStringLiteral("/bin")) + ":/usr/bin:/bin");
    Composer composer;
    ASSERT_TRUE(composer.canSendMail());

    Message message;
    message.subject = QStringLiteral("Lesson");
    message.textBody = QStringLiteral("Notes");
    message.attachments = {{QByteArray("png"), QStringLiteral("image/png"), QStringLiteral("diagram.png")}};
    // Three ways to have nobody to write to: no recipient, one that begins with a hyphen, and two
    // that are both refused.
    for (const QStringList& recipients : {QStringList{}, QStringList{QStringLiteral("-x@example.com")},
                                          QStringList{QStringLiteral("no address"), QStringLiteral("a,b@example.com")}}) {
        SCOPED_TRACE(recipients.join(QLatin1Char('|')).toStdString());
        message.to = recipients;
        EXPECT_FALSE(composer.compose(message));
        EXPECT_FALSE(QFileInfo::exists(started)) << "the mail client was started";
        // Also true if the folder was never made, so it does not matter whether compose() stopped
        // before or after creating it.
        EXPECT_TRUE(QDir(attachmentFolder()).isEmpty()) << "a copy of the attachments was left";
    }
    // One recipient that can be written is enough: the message is handed over to that one, and the
    // other is left out instead of stopping it.
    message.to = {QStringLiteral("no address"), QStringLiteral("ada@example.com")};
    EXPECT_TRUE(composer.compose(message));
    // The client runs as a process of its own, so its output may come after compose() has
    // returned. The wait is for a size above zero because the shell creates the file before echo
    // writes into it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo(started).size() > 0; }, 30000));
    QFile noted(started);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    const QByteArray arguments = noted.readAll();
    EXPECT_TRUE(arguments.contains("ada@example.com")) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains("no address")) << arguments.toStdString();
}

} // namespace
