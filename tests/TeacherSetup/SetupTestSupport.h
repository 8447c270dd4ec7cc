#pragma once

// Shared pieces of the companion's tests: a runtime folder in a temporary home, records written
// as the installer would, a runner that keeps what it was asked to start, and a QR reader.

#include "teacher-setup/Companion.h"
#include "teacher-setup/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zbar.h>

#include <vector>

namespace setuptest {

// A runner that starts nothing: the test reads the calls and ends them.
class FakeRunner final : public companion::ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) override {
        calls.push_back({program, arguments, environment});
    }
    void finish(const QByteArray& output, bool succeeded) {
        if (!output.isEmpty())
            emit this->output(output);
        emit finished(succeeded);
    }
    void refuse(const QString& reason) { emit failedToStart(reason); }
    std::vector<Call> calls;
};

inline void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (permissions) {
        ASSERT_TRUE(file.setPermissions(permissions));
    }
}

inline constexpr QFile::Permissions executable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A record as the installer writes it: indented, keys in its own order.
inline QByteArray record(const QString& endpoint = QStringLiteral("https://teacher.local:8443")) {
    return QStringLiteral("{\n  \"version\": 1,\n  \"endpoint\": \"%1\",\n  \"token\": \"abcdefghijklmnopqrstuvwxyz0123456789\",\n"
                          "  \"certificateSHA256\": \"%2\"\n}\n")
        .arg(endpoint, QString(64, QLatin1Char('a')))
        .toUtf8();
}

// A home folder of its own, the companion's resources beside it.
struct Home {
    QTemporaryDir dir;
    companion::SetupPaths paths = companion::SetupPaths::forHome(dir.path() + QStringLiteral("/home"),
                                                                 dir.path() + QStringLiteral("/bin"));
    void installEngine() { writeFile(paths.enginePython(), "#!/bin/sh\n", executable); }
    void writeRecord(const QByteArray& bytes = record()) { writeFile(paths.recordFile(), bytes); }
};

// The text of every QR code zbar finds in the picture.
inline QStringList decodeQr(const QImage& picture) {
    using namespace zbar;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Binary data as it is, not guessed into another character set.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, pixels.constData(), size_t(pixels.size()), nullptr);
    QStringList found;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol))
            found << QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

} // namespace setuptest
