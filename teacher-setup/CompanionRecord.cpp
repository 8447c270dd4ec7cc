/*
 * Reads the teacher's connection record, checks it and passes it on as a link, a QR picture or a
 * saved copy. Both reading paths go through readRecordBytes() and so share one size limit.
 * Failures in reading, checking or saving leave as SetupError, whose message callers can show,
 * while a picture that cannot be made is returned as a null image.
 */
#include "teacher-setup/CompanionRecord.h"

#include "Common/Files.h"
#include "Common/Json.h"
#include "Veltrane/Model/PairingLink.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <qrencode.h>

#include <memory>

namespace companion {

namespace {

// Far above any record the app accepts (its link stays under 8192 characters).
constexpr qint64 recordLimit = 64 * 1024;

const QString notConfigured = QStringLiteral("The teacher runtime is not configured. Use Install local engine first.");

} // namespace

SetupPaths SetupPaths::forHome(const QString& home, const QString& companionFolder) {
    return {home + QStringLiteral("/.local/share/VeltraneTeacherBridge"),
            companionFolder + QStringLiteral("/teacher-setup-resources"),
            home + QStringLiteral("/.config/systemd/user/") + serviceName};
}

QByteArray readRecordBytes(const QString& file) {
    const common::files::ReadResult read = common::files::readRegularFile(file, recordLimit);
    if (!read.bytes)
        throw SetupError(common::files::describe(read.failure, read.code));
    return *read.bytes;
}

common::json::Value readRecord(const QString& file) {
    const QByteArray bytes = readRecordBytes(file);
    common::json::Value record;
    try {
        record = common::json::parse(bytes);
    } catch (const common::DecodingError& e) {
        throw SetupError(e.message());
    }
    const auto endpoint = record.is_object() ? record.find("endpoint") : record.end();
    // The tests run in this order so that the iterator is used only once an endpoint is known to
    // exist.
    if (!record.is_object() || endpoint == record.end() || !endpoint->is_string())
        throw SetupError(notConfigured);
    const QUrl url(QString::fromStdString(endpoint->get<std::string>()), QUrl::StrictMode);
    // Only an https address with a private host is accepted, so a record naming a public server is
    // treated as not configured.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || !pairinglink::isPrivateHost(url.host()))
        throw SetupError(notConfigured);
    return record;
}

QString connectionLink(const QString& file) {
    const QString link = pairinglink::linkFor(readRecord(file));
    // The finished link is parsed once more under strict rules before it goes to the app.
    if (!QUrl(link, QUrl::StrictMode).isValid())
        throw SetupError(QString());
    return link;
}

QImage qrImage(const QString& link) {
    const QByteArray bytes = link.toUtf8();
    // The unique_ptr frees the code on every return path. Version 0 lets the library choose the
    // smallest symbol that holds the link, and a link too long for any gives null.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};
    constexpr int scale = 8;
    constexpr int quiet = 4;
    // The margin of 4 modules lies on both sides: a code 25 modules wide gives (25 + 8) * 8 = 264
    // pixels.
    const int side = (code->width + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte says whether the module is dark; the other bits describe
            // its role and are ignored.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                // Module 0, 0 fills columns 32 to 39 of rows 32 to 39, just inside the margin.
                uchar* line = image.scanLine((y + quiet) * scale + dy);
                std::fill_n(line + (x + quiet) * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

QString sharedFileName(qint64 secondsSince1970) {
    return QStringLiteral("Veltrane-Teacher-Connect-%1.json").arg(secondsSince1970);
}

void saveSharedCopy(const QString& recordFile, const QString& destination) {
    // The raw bytes are copied rather than the parsed record, so the saved file matches the
    // original exactly.
    const QByteArray bytes = readRecordBytes(recordFile);
    try {
        common::files::writeAtomically(destination, bytes);
    } catch (const common::files::FileError& e) {
        // Where it failed as well as why: the folder was the user's choice.
        throw SetupError(QStringLiteral("The connection file was not saved in %1: %2")
                             .arg(QDir::toNativeSeparators(QFileInfo(destination).absolutePath()), e.message()));
    }
}

} // namespace companion
