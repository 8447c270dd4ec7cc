#pragma once

// What every fuzz target shares: a Qt application made once (readers use Qt's text and time
// code; notaprint draws), and Qt's own messages kept off the fuzzer's output.

#include "Common/Error.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

inline void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

inline void startQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "minimal:enable_fonts", 1);
    qInstallMessageHandler(quiet);
    // Never destroyed: at exit the fuzzer's process outlives Qt's thread storage, and tearing
    // down the font database then would crash after the run.
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as a file named `name` in a folder of the run's own, for readers that take a
// path; empty when it cannot be written.
inline QString asFile(const char* name, const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray content = bytes(data, size);
    return file.write(content) == content.size() ? path : QString();
}

// An input whose first byte chooses one of `choices` readers and whose rest is what it reads.
struct Choice {
    int which = -1; // -1: empty input
    QByteArray rest;
};
inline Choice choose(const std::uint8_t* data, std::size_t size, int choices) {
    if (size == 0)
        return {};
    return {int(data[0] % choices), bytes(data + 1, size - 1)};
}

// A link made of the input: the first byte chooses the raw text as the whole link, or the rest
// as the payload behind the link's own prefix (so the fuzzer reaches the reader behind it).
inline QString linkFrom(const std::uint8_t* data, std::size_t size, const char* prefix) {
    if (size == 0)
        return {};
    const QByteArray rest = bytes(data + 1, size - 1);
    if (data[0] & 1)
        return QString::fromUtf8(rest);
    return QString::fromLatin1(prefix) +
           QString::fromLatin1(rest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace fuzzsupport
