// A save interrupted anywhere must leave either the old or the new document whole.

#include "StoreFixture.h"

#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;

namespace {

class CrashTest : public StoreTest {
protected:
    // Loads what a fresh start would find: the document, or its restore when the current file
    // is unusable. Either way it must be one of the documents saved.
    ZaveDocument whatTheNextStartFinds() {
        auto store = makeStore();
        try {
            const auto load = store.load();
            if (load.document)
                return *load.document;
        } catch (const ZaveStoreError&) {
        }
        return store.restorePreviousSave();
    }
};

} // namespace

TEST_F(CrashTest, StopAfterEveryStepOfASave) {
    const char* steps[] = {"staged", "verified", "backedUp", "replaced", "cleaned"};
    for (const char* stopAt : steps) {
        QDir(root()).removeRecursively();
        {
            auto store = openedStore();
            store.save(document(100), 1);
            store.save(document(110), 2);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = makeStore();
            store.load();
            store.faultHook = [stopAt](const char* step) {
                if (std::strcmp(step, stopAt) == 0)
                    ::_exit(7); // the process dies here: no destructors, no flushing
            };
            store.save(document(120), 3);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 7) << stopAt;
        const auto found = whatTheNextStartFinds();
        EXPECT_TRUE(found == document(110) || found == document(120)) << stopAt;
        if (std::strcmp(stopAt, "replaced") == 0 || std::strcmp(stopAt, "cleaned") == 0)
            EXPECT_EQ(found, document(120)) << stopAt;
        else
            EXPECT_EQ(found, document(110)) << stopAt;
    }
}

TEST_F(CrashTest, KilledAtRandomMomentsWhileSaving) {
    // A child saves two alternating documents as fast as it can; it is killed at a random
    // moment, many times. Every next start must find one of the two whole.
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
        const auto found = whatTheNextStartFinds();
        EXPECT_TRUE(found == document(100) || found == document(200)) << "round " << round;
    }
}
