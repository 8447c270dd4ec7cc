/*
 * Pins down the behaviour of the common helpers for encodings, text, dates, numbers, digests,
 * clocks and files, and of the allocation counter that other tests rely on. The value helpers run
 * mostly through tables of input and expected output, where refused input shows up as an empty
 * optional. The clock tests start coroutines that sleep and then move time by hand, so they never
 * wait in real time. The file tests work on the real file system inside temporary directories and
 * check modes and links through POSIX calls. No fixture or global links the tests, so they can run
 * in any order.
 */
#include "Common/Base64.h"
#include "Common/Clock.h"
#include "Common/Dates.h"
#include "Common/Digest.h"
#include "Common/Files.h"
#include "Common/Numbers.h"
#include "Common/Text.h"
#include "support/AllocationCounter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(Base64, StrictStandardDecoding) {
    // The result is an optional, and an empty optional equals no value, so this comparison also
    // proves that decoding succeeded.
    EXPECT_EQ(common::base64::decode("aGk="), QByteArray("hi"));
    EXPECT_EQ(common::base64::decode(""), QByteArray());
    // In turn: padding left out, a space inside, a trailing newline, padding in the middle, a
    // character of the URL alphabet, padding alone, and data after padding.
    for (const char* bad : {"aGk", "aG k=", "aGk=\n", "a=Gk", "aGk_", "====", "aGk=aGk="})
        EXPECT_FALSE(common::base64::decode(bad).has_value()) << bad;
    EXPECT_EQ(common::base64::encode("hi"), QByteArray("aGk="));
}

TEST(Base64, UnpaddedUrlDecoding) {
    // The bits 11111011 11111111 split into 111110, 111111 and 1111 padded with 00, that is 62, 63
    // and 60. The first two are the values where the URL alphabet differs from the standard one,
    // giving "-" and "_".
    EXPECT_EQ(common::base64::encodeURL(QByteArray("\xfb\xff", 2)), QByteArray("-_8"));
    EXPECT_EQ(common::base64::decodeURL("-_8"), QByteArray("\xfb\xff", 2));
    // Padding and the standard alphabet are refused here, the reverse of the strict decoder. A
    // lone "a" carries six bits, too few for one byte.
    for (const char* bad : {"-_8=", "+/8", "a", "ab c"})
        EXPECT_FALSE(common::base64::decodeURL(bad).has_value()) << bad;
}

TEST(Text, CountsUserPerceivedCharacters) {
    EXPECT_EQ(common::text::characterCount(QString()), 0);
    EXPECT_EQ(common::text::characterCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(common::text::characterCount(QString::fromUtf8("e\xCC\x81")), 1);                 // e + combining acute
    // Two regional indicators make one flag, although the QString holds four UTF-16 units, so
    // neither units nor code points may be counted.
    EXPECT_EQ(common::text::characterCount(QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")), 1); // flag
    // One character here is two code units. Cutting by units would return a bare "e" and lose its
    // accent.
    EXPECT_EQ(common::text::prefixCharacters(QString::fromUtf8("e\xCC\x81x"), 1), QString::fromUtf8("e\xCC\x81"));
    EXPECT_EQ(common::text::suffixCharacters(QString::fromUtf8("xe\xCC\x81"), 1), QString::fromUtf8("e\xCC\x81"));
    // Asking for more characters than there are gives the whole text instead of failing.
    EXPECT_EQ(common::text::suffixCharacters(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(common::text::suffixCharacters(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(common::text::trimmed(QStringLiteral(" \n a b \t")), QStringLiteral("a b"));
}

TEST(Text, AReadableFileNameKeepsTheTitleAndHoldsNoPathOrForbiddenCharacter) {
    const struct {
        const char* title;
        const char* suffix;
        const char* name;
    } cases[] = {
        {"Verse take", "m4a", "Verse take.m4a"},
        {"AC/DC: riff?", "wav", "AC-DC- riff-.wav"},
        {"a\\b*c\"d<e>f|g", "mp3", "a-b-c-d-e-f-g.mp3"},
        {"  two\n lines\t", "caf", "two lines.caf"},
        {"..hidden", "wav", "hidden.wav"},
        {"../..", "wav", "-...wav"},
        {"   ", "wav", "Recording.wav"},
        {"", "", "Recording"},
        {"Kept \xC3\xA9t\xC3\xA9", "flac", "Kept \xC3\xA9t\xC3\xA9.flac"},
    };
    // Forbidden characters become "-", a run of white space becomes one space, and leading dots go
    // so that the file is not hidden. "../.." loses its first two dots, its slash turns into "-",
    // and the last two dots stay before ".wav", giving "-...wav". A blank title falls back to
    // "Recording".
    for (const auto& c : cases)
        EXPECT_EQ(common::text::readableFileName(QString::fromUtf8(c.title), QStringLiteral("Recording"),
                                                 QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.name))
            << c.title;
}

// Both readers take every field up to its last value and refuse one past it; the internet
// form's offset is taken off the local time to give the instant in UTC.
TEST(Dates, ReadersTakeEachFieldUpToItsLimitAndOffsetsTowardsUtc) {
    using common::dates::parseInternetDateTime;
    using common::dates::parseISO8601;
    // Wrapped in an optional so that it compares directly with a reader's result; none stands for
    // a refusal.
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return std::optional<QDateTime>(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
    };
    const std::optional<QDateTime> none;
    // One text with the result expected from each reader. They differ only on a numeric offset,
    // which the ISO reader refuses. At +23:59 the instant falls on the day before: 03:04:05 on 2
    // January becomes 03:05:05 on 1 January.
    struct Case {
        const char* text;
        std::optional<QDateTime> iso, internet;
    } cases[] = {
        {"2026-01-02T03:04:05Z", utc(2026, 1, 2, 3, 4, 5), utc(2026, 1, 2, 3, 4, 5)},
        {"2026-12-31T23:59:59Z", utc(2026, 12, 31, 23, 59, 59), utc(2026, 12, 31, 23, 59, 59)},
        {"2026-12-31T24:00:00Z", none, none},
        {"2026-12-31T23:60:00Z", none, none},
        {"2026-12-31T23:59:60Z", none, none},
        {"2026-02-29T00:00:00Z", none, none},
        {"2028-02-29T00:00:00Z", utc(2028, 2, 29, 0, 0, 0), utc(2028, 2, 29, 0, 0, 0)},
        {"2026-13-01T00:00:00Z", none, none},
        {"2026-01-02T03:04:05.5Z", none, none},
        {"2026-01-02T03:04:05", none, none},
        {"2026-01-02 03:04:05Z", none, none},
        {"2026-01-02T03:04:05+01:30", none, utc(2026, 1, 2, 1, 34, 5)},
        {"2026-01-02T03:04:05-01:30", none, utc(2026, 1, 2, 4, 34, 5)},
        {"2026-01-02T03:04:05+23:59", none, utc(2026, 1, 1, 3, 5, 5)},
        {"2026-01-02T03:04:05+24:00", none, none},
        {"2026-01-02T03:04:05+01:60", none, none},
        {"2026-01-02T03:04:05+0130", none, none},
        {"2026-01-02T03:04:05.5+01:00", none, none},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(parseISO8601(text), c.iso) << c.text;
        EXPECT_EQ(parseInternetDateTime(text), c.internet) << c.text;
    }
    // What is written reads back, cut to the second.
    const QDateTime withMilliseconds(QDate(2026, 5, 6), QTime(7, 8, 9, 750), Qt::UTC);
    // The 750 milliseconds are dropped, not rounded, so the seconds stay at 09.
    EXPECT_EQ(common::dates::formatISO8601(withMilliseconds), QStringLiteral("2026-05-06T07:08:09Z"));
    EXPECT_EQ(parseISO8601(common::dates::formatISO8601(withMilliseconds)), common::dates::wholeSeconds(withMilliseconds));
}

TEST(Numbers, WrappedStaysInsideTheModulus) {
    using common::numbers::wrapped;
    struct Case {
        int x, n, expected;
    };
    // The remainder operator of C++ keeps the sign of the dividend: -13 % 12 is -1, which has to
    // be moved up to 11. For -12 the remainder is 0 and must stay 0, not become 12.
    for (const Case& c : {Case{14, 12, 2}, Case{-1, 12, 11}, Case{-12, 12, 0}, Case{-13, 12, 11}, Case{-8, 7, 6}})
        EXPECT_EQ(wrapped(c.x, c.n), c.expected) << c.x << " mod " << c.n;
    // Near the type's limits there is no overflowing intermediate sum.
    const qint64 big = std::numeric_limits<qint64>::max();
    EXPECT_EQ(wrapped(-1LL, big), big - 1);
    // The minimum is -big - 1, so its remainder is -1 and the wrapped result big - 1.
    EXPECT_EQ(wrapped(std::numeric_limits<qint64>::min(), big), big - 1);
}

TEST(Digest, Sha256Hex) {
    EXPECT_EQ(common::digest::sha256Hex("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Upper-case digits are accepted, though sha256Hex writes lower case.
    EXPECT_TRUE(common::digest::isSha256Hex(QString(64, QLatin1Char('A'))));
    EXPECT_FALSE(common::digest::isSha256Hex(QString(63, QLatin1Char('a'))));
    EXPECT_FALSE(common::digest::isSha256Hex(QString(65, QLatin1Char('a'))));
    // Unicode classes this character as a digit, so a check built on QChar::isDigit would let it
    // through. Only ASCII hex digits count.
    EXPECT_FALSE(common::digest::isSha256Hex(QString(64, QChar(0xFF11)))); // full-width digit one
}

TEST(Digest, Xxh64MatchesTheReferenceValues) {
    const struct {
        const char* text;
        quint64 expected;
    } cases[] = {
        {"", 0xEF46DB3751D8E999ULL},
        {"abc", 0x44BC2CF5AD770999ULL},
        {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL}, // stripes and every tail
    };
    // strlen leaves out the terminating NUL, which must not enter the hash.
    for (const auto& c : cases)
        EXPECT_EQ(common::digest::xxh64(c.text, std::strlen(c.text)), c.expected) << c.text;
}

TEST(VirtualClock, SleepersWakeInDeadlineOrder) {
    common::VirtualClock clock;
    std::vector<int> woke;
    // The coroutine reaches clock and woke through the lambda's captures, so the lambda object
    // must outlive every suspended sleeper. The id and the duration are parameters and are copied
    // into the coroutine frame.
    auto sleeper = [&](int id, common::Clock::Duration d) -> QCoro::Task<> {
        co_await clock.sleep(d);
        woke.push_back(id);
    };
    // Started in the opposite order to their deadlines, so waking in start order would fail the
    // test. A QCoro task runs at once up to its first suspension, which is why both are already
    // pending below.
    auto a = sleeper(1, 300ms);
    auto b = sleeper(2, 100ms);
    EXPECT_EQ(clock.pendingSleepers(), 2u);
    // One millisecond short of the earlier deadline; the next step lands exactly on it, and that
    // is enough to wake.
    clock.advance(99ms);
    EXPECT_TRUE(woke.empty());
    clock.advance(1ms);
    EXPECT_EQ(woke, std::vector<int>{2});
    clock.advance(1s);
    EXPECT_EQ(woke, (std::vector<int>{2, 1}));
    EXPECT_EQ(clock.uptime(), 1100ms);
}

TEST(VirtualClock, ALeapWakesOverdueSleepersLateInDeadlineOrder) {
    common::VirtualClock clock;
    std::vector<std::pair<int, common::Clock::Duration>> woke;
    auto sleeper = [&](int id, common::Clock::Duration d) -> QCoro::Task<> {
        co_await clock.sleep(d);
        // Noting the uptime at the moment of waking shows whether a sleeper woke at its deadline
        // or late.
        woke.emplace_back(id, clock.uptime());
    };
    auto a = sleeper(1, 300ms);
    auto b = sleeper(2, 100ms);
    auto c = sleeper(3, 2s);
    // The leap passes the deadlines at 100 and 300 ms in one jump, so both sleepers see 500 ms
    // when they wake, still in deadline order.
    clock.leap(500ms);
    EXPECT_EQ(woke, (std::vector<std::pair<int, common::Clock::Duration>>{{2, 500ms}, {1, 500ms}}));
    EXPECT_EQ(clock.continuous(), 500ms);
    // Time never runs back, and the sleeper not yet due wakes on time.
    clock.advance(1500ms);
    EXPECT_EQ(woke.back(), (std::pair<int, common::Clock::Duration>{3, 2s}));
}

TEST(VirtualClock, SuspendMovesWallAndContinuousButNotUptime) {
    common::VirtualClock clock;
    // The starting wall time is taken from the clock, so the test depends only on the difference:
    // 5 s advanced plus 60 s suspended.
    const auto wall = clock.now();
    clock.advance(5s);
    clock.suspendFor(60s);
    EXPECT_EQ(clock.uptime(), 5s);
    EXPECT_EQ(clock.continuous(), 65s);
    EXPECT_EQ(wall.secsTo(clock.now()), 65);
}

TEST(Files, AtomicWriteKeepsPrivateModes) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/a/b");
    common::files::ensurePrivateDirectory(dir);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString file = dir + QStringLiteral("/doc.json");
    common::files::writeAtomically(file, "one");
    // The second write replaces an existing file, so the mode and content checked below are those
    // after a replacement.
    common::files::writeAtomically(file, "two");
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(common::files::readRegularFile(file, 10).bytes, QByteArray("two"));
    // Hidden entries are listed too, so a leftover temporary with a leading dot would be counted.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left behind
}

TEST(Files, NewFileNeverReplacesWhatIsThere) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/export.pdf");
    common::files::writeNew(file, "first");
    EXPECT_EQ(common::files::readRegularFile(file, 10).bytes, QByteArray("first"));
    EXPECT_THROW(common::files::writeNew(file, "second"), common::files::FileExists);
    EXPECT_EQ(common::files::readRegularFile(file, 10).bytes, QByteArray("first"));
    // Not even a dangling link is replaced.
    const QString link = tmp.path() + QStringLiteral("/link.pdf");
    // The relative target resolves inside the temporary directory, so a write that followed the
    // link would create "nowhere" there, which is checked below.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(link).constData()), 0);
    EXPECT_THROW(common::files::writeNew(link, "third"), common::files::FileExists);
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/nowhere")));
    // QDir lists a link whose target does not exist only when System is in the filter.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("export.pdf"), QStringLiteral("link.pdf")})); // no temporary left
}

TEST(Files, OutsideFileChecks) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/in.bin");
    common::files::writeAtomically(file, QByteArray(10, 'x'));
    const QString link = tmp.path() + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);

    using common::files::ReadFailure;
    EXPECT_EQ(common::files::readRegularFile(file, 10).bytes->size(), 10);
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
    EXPECT_EQ(common::files::readRegularFile(file, 9).failure, ReadFailure::tooLarge);
    // The link is refused even though it points at a regular file.
    EXPECT_EQ(common::files::readRegularFile(link, 10).failure, ReadFailure::notRegular);
    EXPECT_EQ(common::files::readRegularFile(tmp.path(), 10).failure, ReadFailure::notRegular);
    EXPECT_EQ(common::files::readRegularFile(tmp.path() + QStringLiteral("/none"), 10).failure, ReadFailure::missing);
    // A link is refused when opened, so nothing is ever copied from what it points at.
    const auto opened = common::files::openRegularFile(link);
    EXPECT_FALSE(opened.isOpen());
    EXPECT_EQ(opened.failure(), ReadFailure::notRegular);
    auto real = common::files::openRegularFile(file);
    ASSERT_TRUE(real.isOpen());
    EXPECT_EQ(real.copyTo(tmp.path() + QStringLiteral("/out")), 10);
    EXPECT_EQ(common::files::readRegularFile(tmp.path() + QStringLiteral("/out"), 10).bytes, QByteArray(10, 'x'));
}

// The C allocator counts as operator new does: a real-time path that calls malloc, calloc or
// realloc (directly or through a C library) is caught too.
TEST(AllocationCounter, CountsTheCAllocator) {
    testsupport::AllocationCounter counter;
    // The pointers themselves are volatile, so their stores must happen and the compiler cannot
    // drop the allocations as unused.
    void* volatile block = std::malloc(32);
    void* volatile zeroed = std::calloc(4, 8);
    block = std::realloc(block, 4096);
    char* volatile copy = strdup("held");
    // One each for malloc, calloc and realloc, and one for the malloc inside strdup. Freeing does
    // not change the count, as the last check shows.
    EXPECT_EQ(counter.count(), 4u);
    std::free(copy);
    std::free(zeroed);
    std::free(block);
    EXPECT_EQ(counter.count(), 4u);
}

TEST(AllocationCounter, CountsOnlyTheCallingThreadsAllocations) {
    testsupport::AllocationCounter counter;
    double sum = 0;
    for (int i = 0; i < 100; ++i)
        sum += i * 0.5;
    EXPECT_EQ(counter.count(), 0u) << sum;

    auto* v = new std::vector<int>(64);
    // One allocation for the vector object and one for its 64 elements.
    EXPECT_EQ(counter.count(), 2u);
    delete v;

    std::uint64_t seenThere = 0;
    std::thread other([&] {
        testsupport::AllocationCounter there;
        std::vector<int> elsewhere(128);
        seenThere = there.count();
    });
    // Created after the thread has started, because the std::thread constructor may itself
    // allocate on this thread.
    testsupport::AllocationCounter duringJoin;
    // Joining must come before seenThere is read; it makes the other thread's write visible here.
    other.join();
    EXPECT_EQ(seenThere, 1u);
    EXPECT_EQ(duringJoin.count(), 0u);
}
