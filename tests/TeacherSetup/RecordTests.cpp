// The connection record as the companion reads and hands it on: the endpoint check with its
// message, the pairing link the app reads (sorted keys, escaped slashes, unpadded base64url),
// the QR code read back to the same link, and the shared copy of the file.

#include "support/TestSupport.h"

#include "SetupTestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Model/PairingLink.h"
#include "teacher-setup/CompanionRecord.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace companion;
using namespace setuptest;

namespace {

// Each test writes a record into its own temporary Home, then passes the path of that file to
// readRecord, connectionLink or saveSharedCopy and checks what comes back. Failures arrive as
// SetupError, which errorOf turns into text so that an accepted and a refused record can be
// compared in the same way. Links are decoded again through pairinglink::payload, and the QR
// picture through decodeQr. The tests share no files, so they can run in any order.
const QString notConfigured = QStringLiteral("The teacher runtime is not configured. Use Install local engine first.");

// Only SetupError is caught; an exception of another type leaves this helper and fails the test.
// Success has a text of its own, so an error with an empty message cannot pass for it.
QString errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const SetupError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

common::json::Value payloadOf(const QString& link) {
    // A link without a payload is recorded as a failure, yet a default value is still returned.
    // The check is an EXPECT because the fatal ASSERT macros work only in functions returning
    // void.
    const auto bytes = pairinglink::payload(QUrl(link));
    EXPECT_TRUE(bytes.has_value()) << link.toStdString();
    return bytes ? common::json::parse(*bytes) : common::json::Value();
}

} // namespace

TEST(TeacherSetupRecord, EndpointMustBeHttpsOnAPrivateHost) {
    struct Row {
        const char* name;
        QByteArray bytes;
        QString error; // empty: accepted
    };
    const std::vector<Row> rows = {
        {"localhost", record(QStringLiteral("https://localhost:8443")), {}},
        {"loopback address", record(QStringLiteral("https://127.0.0.1:8443")), {}},
        {"a .local name", record(QStringLiteral("https://teacher.local")), {}},
        {"the private network's address space", record(QStringLiteral("https://100.101.2.3")), {}},
        {"plain http", record(QStringLiteral("http://localhost:8443")), notConfigured},
        {"a public name", record(QStringLiteral("https://example.com")), notConfigured},
        {"a name that only ends like local", record(QStringLiteral("https://evillocal")), notConfigured},
        {"an address outside the private space", record(QStringLiteral("https://100.128.0.1")), notConfigured},
        {"no endpoint", "{\"version\": 1}", notConfigured},
        {"an endpoint that is no string", "{\"endpoint\": 5}", notConfigured},
        {"an array", "[\"https://localhost\"]", notConfigured},
    };
    for (const Row& row : rows) {
        Home home;
        home.writeRecord(row.bytes);
        const QString error = errorOf([&] { readRecord(home.paths.recordFile()); });
        EXPECT_EQ(error, row.error.isEmpty() ? QStringLiteral("(no error)") : row.error) << row.name;
    }
}

TEST(TeacherSetupRecord, ReadAndJsonErrorsPassOnAsTheSystemSaysThem) {
    Home home;
    // This must come before the first writeRecord, while the home still has no record.
    EXPECT_EQ(errorOf([&] { readRecord(home.paths.recordFile()); }), QStringLiteral("The file does not exist"));
    home.writeRecord("{\"endpoint\": ");
    const QString error = errorOf([&] { readRecord(home.paths.recordFile()); });
    // The JSON stops after the colon. The parser's wording is not pinned, only that some error
    // comes and that it is not the general "not configured" message.
    EXPECT_NE(error, notConfigured);
    EXPECT_NE(error, QStringLiteral("(no error)"));
}

TEST(TeacherSetupRecord, LinkCarriesEveryMemberSortedWithEscapedSlashes) {
    Home home;
    home.writeRecord("{\"zeta\": \"extra\", \"endpoint\": \"https://localhost:8443/api\", \"alpha\": [1, 2]}");
    const QString link = connectionLink(home.paths.recordFile());
    ASSERT_TRUE(link.startsWith(QStringLiteral("zto-veltrane://pair#"))) << link.toStdString();
    const auto bytes = pairinglink::payload(QUrl(link));
    ASSERT_TRUE(bytes);
    // The decoded bytes are compared, not parsed values, because parsing would hide both the key
    // order and the escaped slashes. The keys go in as zeta, endpoint, alpha and come out as
    // alpha, endpoint, zeta; members the companion has no use for are carried along too.
    EXPECT_EQ(*bytes, QByteArray(R"({"alpha":[1,2],"endpoint":"https:\/\/localhost:8443\/api","zeta":"extra"})"));
}

TEST(TeacherSetupRecord, LinkIsUnpaddedBase64Url) {
    // Lengths that leave one and two bytes over give "==" and "=" in standard base64; the
    // characters chosen give "+" and "/" there.
    for (const QString& filler : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                                  QStringLiteral("\u00ff\u00fe?>"), QStringLiteral("~~~??\?>>>")}) {
        Home home;
        const common::json::Value object = {{"endpoint", "https://localhost"}, {"note", filler.toStdString()}};
        home.writeRecord(common::json::writeBytes(object));
        const QString link = connectionLink(home.paths.recordFile());
        // The link's own prefix contains slashes, so it is cut off before the search for forbidden
        // characters.
        const QString payload = link.mid(QStringLiteral("zto-veltrane://pair#").size());
        EXPECT_FALSE(payload.contains(QLatin1Char('='))) << payload.toStdString();
        EXPECT_FALSE(payload.contains(QLatin1Char('+'))) << payload.toStdString();
        EXPECT_FALSE(payload.contains(QLatin1Char('/'))) << payload.toStdString();
        // Reading the link back shows that dropping the padding and swapping characters lost
        // nothing.
        EXPECT_EQ(payloadOf(link), object);
    }
}

TEST(TeacherSetupRecord, QrCodeReadsBackAsTheLink) {
    Home home;
    home.writeRecord();
    const QString link = connectionLink(home.paths.recordFile());
    const QImage code = qrImage(link);
    // This has to stop the test: a null image is 0 by 0, so the square check and the multiple-of-8
    // check below would both pass on it.
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    EXPECT_EQ(code.width() % 8, 0) << "each module is 8 × 8 pixels";
    // Comparing with a list of one also rules out a second code in the picture.
    EXPECT_EQ(decodeQr(code), QStringList{link});
}

TEST(TeacherSetupRecord, SharedCopyIsTheFileByteForByteAndPrivate) {
    Home home;
    const QByteArray original = record();
    home.writeRecord(original);
    EXPECT_EQ(sharedFileName(1767225600), QStringLiteral("Veltrane-Teacher-Connect-1767225600.json"));
    const QString destination = home.dir.path() + QStringLiteral("/out/") + sharedFileName(1767225600);
    // The target folder is made first, since saveSharedCopy is expected to fail when it is
    // missing, as the end of this test shows.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    saveSharedCopy(home.paths.recordFile(), destination);
    QFile copy(destination);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original) << "white space and key order as the installer wrote them";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. 0600 leaves reading and writing
    // to the owner alone, because the copy contains the record's token.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder that does not exist: the system's words, nothing written.
    const QString nowhere = home.dir.path() + QStringLiteral("/missing/copy.json");
    EXPECT_NE(errorOf([&] { saveSharedCopy(home.paths.recordFile(), nowhere); }), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}
