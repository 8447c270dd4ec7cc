/*
 * Gives store tests a private root in a temporary folder, sample documents and a way to turn store
 * errors into comparable text. Files written through the helpers bypass the store, so a test can
 * prepare or inspect its folders directly. Prepare them before openedStore(), which loads the
 * root.
 */
#pragma once

#include "support/TestSupport.h"

#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Store/ZaveStore.h"

#include "Common/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace storetest {

// Has no groove and no composition, like an older setup.
inline ZaveWorkspace fixtureWorkspace() {
    ZaveWorkspace w;
    w.timeline = ZaveFixture::timeline();
    w.selectedMeasureID = QStringLiteral("measure-1");
    w.tempoBPM = 92;
    w.loop = VTMeasureLoop{QStringLiteral("measure-1"), QStringLiteral("measure-3")};
    w.mixer = VTMixer::defaultMixer();
    w.destination = VTDestination::practice;
    w.keyboardOctave = 4;
    return w;
}

// The fixed id and time make two calls with the same tempo comparable.
inline ZaveDocument document(double tempo = 92) {
    ZaveDocument d;
    d.id = QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    d.updatedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    d.workspace = fixtureWorkspace();
    d.workspace.tempoBPM = tempo;
    return d;
}

// Runs f and returns the message of the ZaveStoreError it throws, or "ok".
template <class F>
QString storeOutcome(F&& f) {
    // Other exception types pass through and fail the test.
    try {
        f();
        return QStringLiteral("ok");
    } catch (const ZaveStoreError& e) {
        return e.description();
    }
}

class StoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString root() const { return tmp.path() + QStringLiteral("/Veltrane"); }
    QString path(const QString& rel) const { return root() + QLatin1Char('/') + rel; }
    ZaveStoreCore makeStore() const { return ZaveStoreCore(root()); }

    void writeFile(const QString& rel, const QByteArray& bytes) const {
        common::files::ensurePrivateDirectory(QFileInfo(path(rel)).absolutePath());
        common::files::writeAtomically(path(rel), bytes);
    }
    QByteArray readFile(const QString& rel) const {
        QFile f(path(rel));
        // A missing file reads as empty; use exists() to tell them apart.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QFileInfo::exists follows links, so a dangling link needs the second test.
    bool exists(const QString& rel) const { return QFileInfo::exists(path(rel)) || QFileInfo(path(rel)).isSymLink(); }
    // A store that has loaded an empty root, so writing is enabled.
    ZaveStoreCore openedStore() const {
        auto store = makeStore();
        store.load();
        return store;
    }
};

} // namespace storetest
