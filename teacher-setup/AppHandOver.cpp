/*
 * Tries the app's socket first and starts the app only when no instance answers there, then polls
 * the socket until the link is delivered, the hand-over fails or the wait runs out.
 */
#include "teacher-setup/AppHandOver.h"

#include "Veltrane/Platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace companion {

bool AppHandOver::operator()(const QString& app, const QString& link) const {
    if (socketPath.isEmpty())
        return QProcess::startDetached(app, {link});
    switch (SingleInstance::handOver(socketPath, {link})) {
    case SingleInstance::HandOver::delivered: return true;
    case SingleInstance::HandOver::failed: return false;
    case SingleInstance::HandOver::noInstance: break;
    }
    // Started without arguments, so here the link travels over the socket alone. The default wait
    // of 20000 ms with pauses of 100 ms allows about 200 tries at most.
    if (!QProcess::startDetached(app, {}))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < startWait.count()) {
        QThread::msleep(100);
        switch (SingleInstance::handOver(socketPath, {link})) {
        case SingleInstance::HandOver::delivered: return true;
        case SingleInstance::HandOver::failed: return false;
        case SingleInstance::HandOver::noInstance: break;
        }
    }
    return false;
}

AppHandOver AppHandOver::forThisUser() { return {SingleInstance::socketPath().value_or(QString())}; }

} // namespace companion
