/*
 * Builds the archive in two buffers that grow side by side: a header, name and data per entry in
 * one, the matching directory records in the other. They are joined at the end and closed with the
 * end record. A refused entry throws, so no partial archive is ever returned.
 */
#include "BatterloCore/SamplePack.h"

#include "BatterloCore/Kit.h"

#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace batterlo::SamplePack {

namespace {

// One below 0xFFFFFFFF, the value ZIP reserves in 32-bit fields to point to ZIP64.
constexpr qint64 kLimit = 0xFFFFFFFE;

// ZIP numbers are little-endian, low byte first, whatever the machine's own order.
void u16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void u32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

std::uint32_t crc32Of(const QByteArray& data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.constData());
    qint64 left = data.size();
    // zlib takes at most a uInt per call.
    while (left > 0) {
        // Steps of at most 1 GiB fit a uInt; 2.5 GiB takes three calls. Empty data skips the loop
        // and keeps the initial checksum.
        const uInt chunk = uInt(std::min<qint64>(left, 1 << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
    return std::uint32_t(crc);
}

[[noreturn]] void badName() { throw KitError::invalid(QStringLiteral("Invalid or duplicate sample-pack filename.")); }

} // namespace

QByteArray archive(const std::vector<Entry>& entries) {
    // A count of 65535 is likewise ZIP's marker for ZIP64, so 65534 is the most the end record can
    // state.
    if (entries.empty() || entries.size() > 65534)
        throw KitError::invalid(QStringLiteral("The sample pack is empty or too large."));

    QByteArray local;
    QByteArray central;
    QSet<QString> seen; // canonically equivalent names count as equal
    for (const Entry& entry : entries) {
        const QString& name = entry.name;
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)) ||
            name == QLatin1String(".") || name == QLatin1String(".."))
            badName();
        const QByteArray utf8 = name.toUtf8();
        if (utf8.size() > 65534)
            badName();
        // An "é" written as one code point and as "e" plus a combining accent clash here; the
        // archive still stores the name as it was given.
        const QString canonical = name.normalized(QString::NormalizationForm_C);
        if (seen.contains(canonical))
            badName();
        seen.insert(canonical);
        if (entry.data.size() > kLimit || local.size() > kLimit)
            badName();

        // Taken before anything of this entry is appended, so it points at the entry's own local
        // header. The check above keeps it within 32 bits.
        const auto offset = std::uint32_t(local.size());
        const std::uint32_t crc = crc32Of(entry.data);
        const auto size = std::uint32_t(entry.data.size());
        const auto nameLength = std::uint16_t(utf8.size());

        u32(local, 0x04034B50);
        u16(local, 20);     // version needed
        u16(local, 0x0800); // UTF-8 name
        u16(local, 0);      // stored
        u16(local, 0);      // 00:00:00
        // The fixed time and date make equal entries give equal bytes.
        u16(local, 0x0021); // 1 January 1980
        u32(local, crc);
        // Stored data has the same compressed and uncompressed size, hence the value twice.
        u32(local, size);
        u32(local, size);
        u16(local, nameLength);
        u16(local, 0);
        local.append(utf8);
        local.append(entry.data);

        u32(central, 0x02014B50);
        u16(central, 20); // made by: MS-DOS, 2.0
        u16(central, 20);
        u16(central, 0x0800);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x0021);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, nameLength);
        u16(central, 0); // extra
        u16(central, 0); // comment
        u16(central, 0); // disk
        u16(central, 0); // internal attributes
        u32(central, 0); // external attributes
        u32(central, offset);
        central.append(utf8);
    }
    // This covers the last entry too, whose data was appended after the check in the loop. One
    // 100-byte entry named "a.wav" makes 30 + 5 + 100 = 135 local bytes and 46 + 5 = 51 central
    // ones.
    if (central.size() >= qint64(0xFFFFFFFF) || local.size() + central.size() > kLimit)
        throw KitError::invalid(QStringLiteral("Sample pack exceeds the ZIP size limit."));

    QByteArray out = local + central;
    u32(out, 0x06054B50);
    u16(out, 0);
    u16(out, 0);
    // Entries on this disk, then entries in all: the same for a single-volume archive.
    u16(out, std::uint16_t(entries.size()));
    u16(out, std::uint16_t(entries.size()));
    u32(out, std::uint32_t(central.size()));
    // The directory follows the local part directly, so the size of that part is the directory's
    // offset.
    u32(out, std::uint32_t(local.size()));
    u16(out, 0);
    return out;
}

} // namespace batterlo::SamplePack
