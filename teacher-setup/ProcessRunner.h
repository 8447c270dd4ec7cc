#pragma once

// Runs the companion's one child process at a time: an executable and an argument list (never
// a shell line), standard output and error read together.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace companion {

class ProcessRunner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts the process; ends with exactly one of failedToStart or finished.
    virtual void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) = 0;

signals:
    void output(const QByteArray& chunk);
    void failedToStart(const QString& reason);
    // A process that crashed counts as a failure.
    void finished(bool succeeded);
};

class SystemProcessRunner final : public ProcessRunner {
    Q_OBJECT
public:
    using ProcessRunner::ProcessRunner;
    void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) override;

};

} // namespace companion
