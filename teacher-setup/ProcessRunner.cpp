/*
 * Starts one QProcess per call and turns its Qt signals into output, failedToStart and finished,
 * with a lambda for each, so start returns before the child has ended.
 */
#include "teacher-setup/ProcessRunner.h"

#include <QProcess>

namespace companion {

void SystemProcessRunner::start(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment) {
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A child that tries to read input gets end of file at once instead of waiting.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { emit output(process->readAll()); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // an exit or crash ends through finished
        // The reason is copied before the process is given up; deleteLater is needed because this
        // runs inside the process's own signal.
        const QString reason = process->errorString();
        process->deleteLater();
        emit failedToStart(reason);
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        // Output still buffered when the process ended belongs before the end.
        if (const QByteArray rest = process->readAll(); !rest.isEmpty())
            emit output(rest);
        process->deleteLater();
        emit finished(status == QProcess::NormalExit && code == 0);
    });
    process->start();
}

} // namespace companion
