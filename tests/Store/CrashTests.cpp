// A save interrupted anywhere must leave a document that the next start loads as it is,
// old or new, and a backup that is itself a whole earlier save.

#include "StoreFixture.h"

#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;
using common::files::FileCall;

namespace {

class CrashTest : public StoreTest {
protected:
    // The next start must load by itself: no restore, no second chance.
    ZaveDocument whatTheNextStartLoads() {
        auto store = makeStore();
        const auto load = store.load();
        if (!load.document)
            throw std::runtime_error("the next start found no document");
        return *load.document;
    }

    // The backup, read as the store reads it; absent when there is none.
    std::optional<ZaveDocument> backup() const {
        if (!exists(QStringLiteral("zave.previous.json")))
            return std::nullopt;
        return ZaveDocument::decoded(readFile(QStringLiteral("zave.previous.json")));
    }

    void saveTwice() {
        QDir(root()).removeRecursively();
        auto store = openedStore();
        store.save(document(100), 1);
        store.save(document(110), 2);
    }

    // Forks a child that loads and saves document(120), dying in front of file call number
    // `stopAt` (counted from 0) of the save. Returns the child's exit code: 7 when it died
    // there, 0 when the save finished first.
    int saveDyingAtCall(size_t stopAt) {
        const pid_t child = ::fork();
        if (child == 0) {
            auto store = makeStore();
            store.load();
            size_t seen = 0;
            common::files::InjectedFaults dying([&](FileCall, const QString&) {
                if (seen++ == stopAt)
                    ::_exit(7); // no destructors, no flushing: as if the process were killed
                return 0;
            });
            store.save(document(120), 3);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST_F(CrashTest, StopInFrontOfEveryFileCallOfASave) {
    // The file calls one save makes, in order.
    saveTwice();
    std::vector<std::pair<FileCall, QString>> calls;
    {
        auto store = makeStore();
        store.load();
        common::files::InjectedFaults recording([&](FileCall call, const QString& path) {
            calls.emplace_back(call, QFileInfo(path).fileName());
            return 0;
        });
        store.save(document(120), 3);
    }
    ASSERT_FALSE(calls.empty());

    bool newSeen = false;
    for (size_t stopAt = 0; stopAt <= calls.size(); ++stopAt) {
        const std::string where = stopAt < calls.size() ? "in front of call " + std::to_string(stopAt) + " on "
                                                              + calls[stopAt].second.toStdString()
                                                        : std::string("after the save");
        saveTwice();
        ASSERT_EQ(saveDyingAtCall(stopAt), stopAt < calls.size() ? 7 : 0) << where;
        ZaveDocument found;
        try {
            found = whatTheNextStartLoads();
        } catch (const std::exception& e) {
            ADD_FAILURE() << where << ": the next start could not load: " << e.what();
            continue;
        }
        // Old until one moment, new from then on: never torn, never back to the old one.
        if (stopAt == 0 || !newSeen)
            EXPECT_TRUE(found == document(110) || (stopAt > 0 && found == document(120))) << where;
        else
            EXPECT_EQ(found, document(120)) << where;
        newSeen = newSeen || found == document(120);
        const auto kept = backup();
        ASSERT_TRUE(kept.has_value()) << where;
        EXPECT_TRUE(*kept == document(100) || *kept == document(110)) << where;
        // What the dead save left is cleared at that start, and the next save works.
        EXPECT_TRUE(QDir(path(QStringLiteral("Staging"))).isEmpty()) << where;
        EXPECT_EQ(QDir(root()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).size(), 0) << where;
        auto next = makeStore();
        next.load();
        EXPECT_NO_THROW(next.save(document(130), 1)) << where;
    }
    EXPECT_TRUE(newSeen);
}

TEST_F(CrashTest, KilledAtRandomMomentsWhileSaving) {
    // A child saves two alternating documents as fast as it can; it is killed at a random
    // moment, many times. Every next start must load one of the two, and the backup must be
    // one of them too.
    auto generator = QRandomGenerator(20261216);
    for (int round = 0; round < 40; ++round) {
        QDir(root()).removeRecursively();
        {
            auto store = openedStore();
            store.save(document(100), 1);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = makeStore();
            store.load();
            for (quint64 revision = 2;; ++revision)
                store.save(document(revision % 2 ? 100 : 200), revision);
        }
        ::usleep(useconds_t(generator.bounded(1000, 30000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ZaveDocument found;
        try {
            found = whatTheNextStartLoads();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": the next start could not load: " << e.what();
            continue;
        }
        EXPECT_TRUE(found == document(100) || found == document(200)) << "round " << round;
        std::optional<ZaveDocument> kept;
        ASSERT_NO_THROW(kept = backup()) << "round " << round;
        if (kept) {
            EXPECT_TRUE(*kept == document(100) || *kept == document(200)) << "round " << round;
        }
    }
}
