/*
 * Checks the zip archive that SamplePack::archive builds in memory, from the exact bytes of a tiny
 * pack, through header offsets and the limits on names and counts, to reading a pack back with the
 * unzip tool. The byte tests find their fields by fixed offsets, counting back 22 bytes from the
 * end for the end record, which works because the archive has no trailing comment. Refusals are
 * compared by message, through packError.
 */
#include "BatterloCore/Kit.h"
#include "BatterloCore/SamplePack.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace batterlo;
using SamplePack::Entry;

namespace {

// Reads from the highest byte down, so the bytes 50 4b 03 04 become 0x04034B50. The quint8 cast
// stops a byte of 0x80 or more from being sign-extended over the bits already gathered. The caller
// must make sure that four bytes exist at the offset.
quint32 le32(const QByteArray& b, qsizetype at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

quint16 le16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

// An accepted pack gives an empty string, which is what an empty expected message in the tables
// below stands for. Exceptions other than KitError pass through and fail the test.
QString packError(const std::vector<Entry>& entries) {
    try {
        SamplePack::archive(entries);
    } catch (const KitError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(SamplePack, OneSmallEntryByteForByte) {
    const QByteArray zip = SamplePack::archive({{"a.wav", "abc"}});
    // 30 + 5 + 3 bytes of local header, name and data, 46 + 5 of central header and name, and 22
    // of end record make 111.
    ASSERT_EQ(zip.size(), 111);
    // Numbers are little-endian: flags 0008 are 0x0800, the bit that marks names as UTF-8, and
    // date 2100 is 0x0021, the first of January 1980. A fixed date keeps the output the same on
    // every run.
    const QByteArray expected = QByteArray::fromHex(
        // local header
        "504b0304" "1400" "0008" "0000" "0000" "2100" "c2412435" "03000000" "03000000" "0500" "0000"
        "612e776176" "616263"
        // central header
        "504b0102" "1400" "1400" "0008" "0000" "0000" "2100" "c2412435" "03000000" "03000000" "0500" "0000"
        "0000" "0000" "0000" "00000000" "00000000" "612e776176"
        // end record
        "504b0506" "0000" "0000" "0100" "0100" "33000000" "26000000" "0000");
    EXPECT_EQ(zip.toHex(), expected.toHex());
    EXPECT_EQ(le32(zip, 111 - 22 + 16), 38u); // central directory offset
    EXPECT_EQ(le32(zip, 111 - 22 + 12), 51u); // and size
}

TEST(SamplePack, EntriesInOrderWithOffsets) {
    const QByteArray zip = SamplePack::archive({{"kick 1.wav", QByteArray(1000, 'k')}, {".hidden", {}}, {"…ñ.wav", "x"}});
    // Local header, the ten bytes of "kick 1.wav" and its data, so the second entry starts at
    // 1040.
    const qsizetype second = 30 + 10 + 1000;
    EXPECT_EQ(le32(zip, second), 0x04034B50u);
    EXPECT_EQ(le32(zip, second + 14), 0u); // CRC of no bytes
    EXPECT_EQ(le32(zip, second + 18), 0u);
    EXPECT_EQ(zip.mid(second + 30, 7), ".hidden");
    const qsizetype third = second + 30 + 7;
    // The name length is in bytes, not characters: this name has 6 characters but takes 3 + 2 + 4
    // = 9 bytes.
    EXPECT_EQ(zip.mid(third + 30, le16(zip, third + 26)), QStringLiteral("…ñ.wav").toUtf8());
    const qsizetype end = zip.size() - 22;
    const qsizetype centralStart = le32(zip, end + 16);
    EXPECT_EQ(centralStart, third + 30 + QStringLiteral("…ñ.wav").toUtf8().size() + 1);
    EXPECT_EQ(le16(zip, end + 10), 3);
    // Central headers point back at their local headers, in order.
    qsizetype at = centralStart;
    std::vector<quint32> offsets;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(le32(zip, at), 0x02014B50u);
        offsets.push_back(le32(zip, at + 42));
        // Stepping by the fixed 46 bytes plus the name is enough only while central headers carry
        // no extra field or comment.
        at += 46 + le16(zip, at + 28);
    }
    EXPECT_EQ(offsets, (std::vector<quint32>{0, quint32(second), quint32(third)}));
}

TEST(SamplePack, NameAndCountRules) {
    const QString bad = "Invalid or duplicate sample-pack filename.";
    const QString count = "The sample pack is empty or too large.";
    struct Case {
        std::vector<Entry> entries;
        QString message;
    };
    // Names that differ only in how an accent is composed count as duplicates, while names that
    // differ in case do not. The length limit is on UTF-8 bytes: 65534 pass and 65535 fail, and
    // 32768 two-byte letters are refused although they are far fewer characters.
    const std::vector<Case> cases{
        {{}, count},
        {{{"", "x"}}, bad},
        {{{QString("a") + QChar(0) + "b", "x"}}, bad},
        {{{"a/b", "x"}}, bad},
        {{{"a\\b", "x"}}, bad},
        {{{".", "x"}}, bad},
        {{{"..", "x"}}, bad},
        {{{"a.wav", "x"}, {"a.wav", "y"}}, bad},
        {{{QStringLiteral("caf\u00e9.wav"), "x"}, {QStringLiteral("cafe\u0301.wav"), "y"}}, bad},
        {{{"A.wav", "x"}, {"a.wav", "y"}}, {}},
        {{{"...", "x"}, {".kick", "y"}, {"kick 1.wav", "z"}}, {}},
        {{{QString(65534, 'n'), "x"}}, {}},
        {{{QString(65535, 'n'), "x"}}, bad},
        {{{QString(32768, QChar(0xE9)), "x"}}, bad}, // 65536 UTF-8 bytes
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(packError(cases[i].entries), cases[i].message) << i;
}

TEST(SamplePack, EntryCountLimits) {
    std::vector<Entry> entries;
    entries.reserve(65535);
    // The numbers 0 to 65533 serve as names, so no duplicate can cause the refusal. 65535 in the
    // 16-bit count field is the zip64 marker, which leaves 65534 as the largest plain count.
    for (int i = 0; i < 65534; ++i)
        entries.push_back({QString::number(i), {}});
    const QByteArray zip = SamplePack::archive(entries);
    EXPECT_EQ(le16(zip, zip.size() - 22 + 8), 65534);
    entries.push_back({"one more", {}});
    EXPECT_EQ(packError(entries), "The sample pack is empty or too large.");
}

TEST(SamplePack, OpensInUnzip) {
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray wav = QByteArray("RIFF") + QByteArray(200, '\x07');
    const QByteArray zip = SamplePack::archive({{"a.wav", "abc"}, {"Snare Ghost.wav", wav}, {"empty.wav", {}}});
    QFile file(dir.filePath("pack.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    // Closing flushes the buffered bytes, so that unzip sees the whole archive.
    file.close();

    QProcess test;
    // With -t unzip reads every entry and checks it against its CRC.
    test.start(unzip, {"-t", file.fileName()});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().constData();

    QProcess list;
    list.start(unzip, {"-Z", "-T", file.fileName()}); // zipinfo with sortable dates
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_EQ(listing.count("19800101.000000"), 3) << listing.toStdString();

    QProcess extract;
    // With -p only the file's contents go to standard output, so they can be compared byte for
    // byte.
    extract.start(unzip, {"-p", file.fileName(), "Snare Ghost.wav"});
    ASSERT_TRUE(extract.waitForFinished(30000));
    EXPECT_EQ(extract.readAllStandardOutput(), wav);
}
