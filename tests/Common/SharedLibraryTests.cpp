// Function tables from libraries opened on first use: opened once, from any thread; a missing
// library or function leaves no table, the reason, and one warning.

#include "support/TestSupport.h"

#include "Common/SharedLibrary.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

namespace shared = common::sharedlibrary;

struct Api {
    // The field takes its type from the libc declaration, so the cast in a resolver yields a
    // pointer with the real signature. It is null until a resolver fills it.
    decltype(&::strlen) strlen = nullptr;
};

// Only resolveLibc adds to this count, so the threading test can expect exactly 1 whatever the
// failing resolvers do.
std::atomic<int> resolved{0};

bool resolveLibc(Api& api, QString& reason) {
    ++resolved;
    void* const libc = shared::open("libc.so.6", reason);
    if (!libc)
        return false;
    api.strlen = reinterpret_cast<decltype(&::strlen)>(shared::symbol(libc, "strlen", "libc.so.6", reason));
    return true;
}

// Returns true although the function is absent, because the library did open. The test expects no
// table all the same, and the warning "could not be used" rather than "could not be opened".
bool resolveMissingFunction(Api& api, QString& reason) {
    void* const libc = shared::open("libc.so.6", reason);
    api.strlen = reinterpret_cast<decltype(&::strlen)>(shared::symbol(libc, "no_such_function", "libc.so.6", reason));
    return libc != nullptr;
}

bool resolveMissingLibrary(Api&, QString& reason) {
    return shared::open("libveltrane-no-such-library.so.1", reason) != nullptr;
}

TEST(SharedLibraryTable, OpensOnceForEveryThreadAndHandsOutOneTable) {
    shared::FunctionTable<Api> table("The test library", &resolveLibc);
    // Building the table opens nothing; the first call of api() does.
    EXPECT_FALSE(table.isLoaded());
    std::vector<const Api*> seen(8);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes its own
    // element, so the writes need no lock.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = table.api(); });
    // The joins must come before the reads of seen and resolved: they make the threads' writes
    // visible here.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(resolved.load(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (const Api* api : seen)
        EXPECT_EQ(api, seen[0]);
    EXPECT_TRUE(table.isLoaded());
    EXPECT_TRUE(table.unavailableReason().isEmpty());
    EXPECT_EQ(seen[0]->strlen("four"), 4u);
}

// The warnings logged while one lives.
class Warnings {
public:
    Warnings() { s_previous = qInstallMessageHandler(&Warnings::handle); }
    // Puts back the handler found at construction. The saved pointer is static, shared by all
    // instances, so lifetimes must not overlap.
    ~Warnings() { qInstallMessageHandler(s_previous); }
    static inline QStringList logged;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            logged << message;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(SharedLibraryTable, AMissingLibraryOrFunctionLeavesNoTableAndSaysWhyOnce) {
    const struct {
        const char* name;
        shared::FunctionTable<Api>::Resolve resolve;
        const char* warning;
        const char* reason;
    } cases[] = {
        {"missing function", &resolveMissingFunction, "The test library could not be used:",
         "no_such_function is missing from libc.so.6"},
        {"missing library", &resolveMissingLibrary, "The test library could not be opened:",
         "libveltrane-no-such-library.so.1"},
    };
    for (const auto& c : cases) {
        shared::FunctionTable<Api> table("The test library", c.resolve);
        // The list is static and outlives each Warnings object, so it is emptied before every
        // case.
        Warnings::logged.clear();
        {
            const Warnings warnings;
            EXPECT_EQ(table.api(), nullptr) << c.name;
            // The second call is there for the count below: asking again must not log another
            // warning.
            EXPECT_EQ(table.api(), nullptr) << c.name;
            EXPECT_FALSE(table.isLoaded()) << c.name;
            EXPECT_TRUE(table.unavailableReason().contains(QLatin1String(c.reason)))
                << table.unavailableReason().toStdString();
        }
        ASSERT_EQ(Warnings::logged.size(), 1) << c.name;
        EXPECT_TRUE(Warnings::logged[0].startsWith(QLatin1String(c.warning))) << Warnings::logged[0].toStdString();
        EXPECT_TRUE(Warnings::logged[0].contains(QLatin1String(c.reason))) << Warnings::logged[0].toStdString();
    }
}

} // namespace
