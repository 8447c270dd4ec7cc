#pragma once

// Generic-password items in the system keychain (the Secret Service through QtKeychain, with
// its plain-text fallback switched off), awaited as coroutines. Tests install a keychain held
// in memory.

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <utility>

class Keychain {
public:
    enum class Status {
        ok,
        notFound,
        // No secret service runs: nothing can be stored safely on this machine.
        unavailable,
        failed,
    };

    struct Item {
        Status status = Status::failed;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    virtual QCoro::Task<Item> read(QString service, QString account) = 0;
    // Adds the item or replaces its data.
    virtual QCoro::Task<Status> write(QString service, QString account, QByteArray data) = 0;
    // Deletes the item; a missing item answers notFound.
    virtual QCoro::Task<Status> remove(QString service, QString account) = 0;

    // The system keychain unless a test installed another.
    static Keychain& shared();
    static void install(Keychain* keychain); // nullptr restores the system keychain
};

class SystemKeychain final : public Keychain {
public:
    QCoro::Task<Item> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;
};

// Items in memory; `available` false behaves as a machine without a secret service, and
// `failWrites` as one whose keychain refuses to store.
class MemoryKeychain final : public Keychain {
public:
    QCoro::Task<Item> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;

    bool available = true;
    bool failWrites = false;
    std::map<std::pair<QString, QString>, QByteArray> items;
};
