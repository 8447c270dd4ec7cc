// The heap settings the launcher starts the program with: ours first, the user's own after
// (theirs win), and the environment given back to what the program starts.

#include "support/TestSupport.h"

#include "Veltrane/Platform/HeapTunables.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace {

namespace heap = platform::heaptunables;

using testsupport::environmentVariable;
using testsupport::setEnvironmentVariable;

// Both variables as they were, after each case.
struct TunablesEnvironment {
    testsupport::ScopedEnvironmentVariable tunables{heap::variable}, before{heap::before};
};

TEST(HeapTunables, OursComeFirstAndTheUsersOwnAfterThemAndAreKept) {
    const std::string ours = heap::ours;
    struct Case {
        const char* users;
        std::string value;
        std::string saved;
    } cases[] = {
        {nullptr, ours, ""},
        {"", ours, "="},
        {"glibc.malloc.top_pad=0", ours + ":glibc.malloc.top_pad=0", "=glibc.malloc.top_pad=0"},
        {"a=1:b=2", ours + ":a=1:b=2", "=a=1:b=2"},
    };
    for (const Case& c : cases) {
        char value[heap::longest];
        char saved[heap::longest];
        ASSERT_TRUE(heap::forProgram(c.users, value, sizeof value, saved, sizeof saved)) << (c.users ? c.users : "(unset)");
        EXPECT_EQ(std::string(value), c.value);
        EXPECT_EQ(std::string(saved), c.saved);
    }
    // Too long to add to: nothing is set.
    const std::string longest(heap::longest, 'x');
    char value[heap::longest];
    char saved[heap::longest];
    EXPECT_FALSE(heap::forProgram(longest.c_str(), value, sizeof value, saved, sizeof saved));
    // Exactly what fits, with the end of the string.
    const std::string fits(sizeof value - sizeof heap::ours - 1, 'y');
    EXPECT_TRUE(heap::merged(fits.c_str(), value, sizeof value));
    EXPECT_FALSE(heap::merged((fits + "y").c_str(), value, sizeof value));
}

TEST(HeapTunables, TheProgramGivesBackTheEnvironmentTheLauncherFound) {
    struct Case {
        const char* name;
        std::optional<QByteArray> users;
    } cases[] = {{"unset", std::nullopt}, {"empty", QByteArray("")}, {"the user's", QByteArray("glibc.malloc.tcache_count=0")}};
    for (const Case& c : cases) {
        const TunablesEnvironment kept;
        setEnvironmentVariable(heap::variable, c.users);
        heap::setForProgram();
        EXPECT_TRUE(qgetenv(heap::variable).startsWith(heap::ours)) << c.name;
        heap::restore();
        EXPECT_EQ(environmentVariable(heap::variable), c.users) << c.name;
        EXPECT_FALSE(qEnvironmentVariableIsSet(heap::before)) << c.name;
    }
    // Started some other way: nothing to give back, the settings stay.
    const TunablesEnvironment kept;
    qputenv(heap::variable, "mine");
    qunsetenv(heap::before);
    heap::restore();
    EXPECT_EQ(qgetenv(heap::variable), QByteArray("mine"));
}

} // namespace
