/*
 * Keeps secrets under a service and account pair, either through QtKeychain jobs or in a map in
 * memory. Keychain::shared picks the implementation at each call: the installed one, else a system
 * keychain made once. Every system operation first asks the session bus whether a secret service
 * is there, then runs one job to its finished signal and turns the job's error into a Status.
 * Built without VELTRANE_HAVE_KEYCHAIN, the system operations answer unavailable whatever the bus
 * says.
 */
#include "Veltrane/Platform/Keychain.h"

#ifdef VELTRANE_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>
#endif

#include <QDBusConnection>
#include <QDBusConnectionInterface>


namespace {
// Returns the pointer itself by reference, so that install can assign through it. Null stands for
// the system keychain.
Keychain*& installedKeychain() {
    static Keychain* keychain = nullptr;
    return keychain;
}

// QtKeychain reports a missing session bus or secret service only as an unknown error, so the
// bus is asked first: no Secret Service (nor KWallet) means nothing can be stored safely.
bool keychainServiceRuns() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A service the bus starts on demand counts as running.
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"}) {
        const QString service = QString::fromLatin1(name);
        // These bus calls block until answered. An error reply yields false or an empty list, so a
        // failed query counts as no service.
        if (bus.interface()->isServiceRegistered(service).value() || activatable.contains(service))
            return true;
    }
    return false;
}

#ifdef VELTRANE_HAVE_KEYCHAIN
Keychain::Status keychainStatus(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return Keychain::Status::ok;
    case QKeychain::EntryNotFound: return Keychain::Status::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return Keychain::Status::unavailable;
    default: return Keychain::Status::failed;
    }
}

template <class Job>
QCoro::Task<QKeychain::Error> keychainRun(Job& job) {
    // The job is a local in the caller's coroutine frame: deleting itself would free memory it
    // does not own, and its error and data are still read after it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    // The job starts from the event loop, so its finished signal always follows this await.
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}
#endif
} // namespace

Keychain& Keychain::shared() {
    static SystemKeychain system;
    return installedKeychain() ? *installedKeychain() : system;
}

// Takes no ownership: the keychain must outlive its installation and every reference that shared()
// handed out.
void Keychain::install(Keychain* keychain) { installedKeychain() = keychain; }

// The strings come by value because the coroutine suspends, and references to a caller's
// temporaries could dangle by the time it resumes.
QCoro::Task<Keychain::Item> SystemKeychain::read(QString service, QString account) {
    if (!keychainServiceRuns())
        co_return Item{Status::unavailable, {}};
#ifdef VELTRANE_HAVE_KEYCHAIN
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = co_await keychainRun(job);
    // Data is passed on only with NoError; EntryNotFound, for example, gives notFound and an empty
    // array.
    co_return Item{keychainStatus(error), error == QKeychain::NoError ? job.binaryData() : QByteArray()};
#else
    Q_UNUSED(service)
    Q_UNUSED(account)
    co_return Item{Status::unavailable, {}};
#endif
}

QCoro::Task<Keychain::Status> SystemKeychain::write(QString service, QString account, QByteArray data) {
    if (!keychainServiceRuns())
        co_return Status::unavailable;
#ifdef VELTRANE_HAVE_KEYCHAIN
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    co_return keychainStatus(co_await keychainRun(job));
#else
    Q_UNUSED(service)
    Q_UNUSED(account)
    Q_UNUSED(data)
    co_return Status::unavailable;
#endif
}

QCoro::Task<Keychain::Status> SystemKeychain::remove(QString service, QString account) {
    if (!keychainServiceRuns())
        co_return Status::unavailable;
#ifdef VELTRANE_HAVE_KEYCHAIN
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    co_return keychainStatus(co_await keychainRun(job));
#else
    Q_UNUSED(service)
    Q_UNUSED(account)
    co_return Status::unavailable;
#endif
}

QCoro::Task<Keychain::Item> MemoryKeychain::read(QString service, QString account) {
    if (!available)
        co_return Item{Status::unavailable, {}};
    const auto it = items.find({service, account});
    if (it == items.end())
        co_return Item{Status::notFound, {}};
    co_return Item{Status::ok, it->second};
}

QCoro::Task<Keychain::Status> MemoryKeychain::write(QString service, QString account, QByteArray data) {
    if (!available)
        co_return Status::unavailable;
    // Refused before the map is touched, so an item stored earlier keeps its old data.
    if (failWrites)
        co_return Status::failed;
    items[{service, account}] = std::move(data);
    co_return Status::ok;
}

QCoro::Task<Keychain::Status> MemoryKeychain::remove(QString service, QString account) {
    if (!available)
        co_return Status::unavailable;
    // erase returns how many entries went, 0 or 1 for a map, which tells notFound from ok.
    co_return items.erase({service, account}) ? Status::ok : Status::notFound;
}
