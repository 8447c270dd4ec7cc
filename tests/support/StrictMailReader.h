#pragma once

// What a strict reader makes of an e-mail message: Python's own e-mail package with its strict
// policy, which fails on any defect it meets in a header or a part. python3 is a test
// dependency of the build, like the compiler.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Runs `script` (Python, given the message's path as sys.argv[1] and the message parsed as
// `msg`) and returns what it printed, or why it could not read the message.
inline QString readMailStrictly(const QByteArray& message, const QString& script) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message.eml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        return QStringLiteral("not written");
    file.close();
    const QString program = QStringLiteral(R"(
import sys, email, email.policy
with open(sys.argv[1], 'rb') as f:
    msg = email.message_from_binary_file(f, policy=email.policy.strict)
)") + script;
    QProcess python;
    // What it prints is read as UTF-8, whatever the locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program, path});
    if (!python.waitForFinished(120000))
        return QStringLiteral("python3 did not finish");
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("refused: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace testsupport
