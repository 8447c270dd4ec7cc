#pragma once

// Hands the pairing link to the app without putting it on a command line, which every user of
// the computer can read: to the running app over its per-user socket, else to the app started
// for it, once that listens.

#include <QString>

#include <chrono>

namespace companion {

struct AppHandOver {
    // The app's socket; empty where none could be had safely (the app then takes its link from
    // the command line like any other start).
    QString socketPath;
    // How long a started app has to begin listening.
    std::chrono::milliseconds startWait{20000};

    // Blocks while the app starts: call it off the GUI thread. True once the app has the link.
    bool operator()(const QString& app, const QString& link) const;

    // The socket of the app that runs on this user's data folder (VELTRANE_DATA_DIR, else the
    // default one).
    static AppHandOver forThisUser();
};

} // namespace companion
