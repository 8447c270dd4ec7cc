/*
 * Computes SHA-256 through Qt and XXH64 by hand, and checks whether text has the form of a
 * hexadecimal SHA-256. The hand-written hash runs 32-byte blocks through four lanes, folds the
 * lanes into one value, adds the tail and mixes the bits a last time.
 */
#include "Common/Digest.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace common::digest {

QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

QString sha256Hex(const QByteArray& data) { return QString::fromLatin1(sha256(data).toHex()); }

namespace {

// The multipliers that XXH64 prescribes; changing one changes the hashes.
constexpr quint64 kP1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 kP3 = 0x165667B19E3779F9ULL;
constexpr quint64 kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 kP5 = 0x27D4EB2F165667C5ULL;

// r must lie between 1 and 63, since shifting by 64 is undefined.
quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
quint64 read64(const char* p) {
    // Copying allows an unaligned p, and the byte order conversion gives the same hash on every
    // machine.
    quint64 v;
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v);
}
quint32 read32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}
quint64 round64(quint64 acc, quint64 input) { return rotl(acc + input * kP2, 31) * kP1; }
quint64 merge64(quint64 acc, quint64 v) { return (acc ^ round64(0, v)) * kP1 + kP4; }

} // namespace

quint64 xxh64(const char* p, size_t size) {
    const char* const end = p + size;
    quint64 h;
    if (size >= 32) {
        // These sums wrap modulo 2^64, which unsigned arithmetic defines.
        quint64 v1 = kP1 + kP2, v2 = kP2, v3 = 0, v4 = 0 - kP1;
        for (const char* limit = end - 32; p <= limit; p += 32) {
            v1 = round64(v1, read64(p));
            v2 = round64(v2, read64(p + 8));
            v3 = round64(v3, read64(p + 16));
            v4 = round64(v4, read64(p + 24));
        }
        h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
        h = merge64(merge64(merge64(merge64(h, v1), v2), v3), v4);
    } else {
        h = kP5;
    }
    h += quint64(size);
    // The tail goes in steps of 8, 4 and 1: 45 bytes leave 13 after one block, taken as 8, 4 and
    // 1.
    for (; p + 8 <= end; p += 8)
        h = rotl(h ^ round64(0, read64(p)), 27) * kP1 + kP4;
    if (p + 4 <= end) {
        h = rotl(h ^ (quint64(read32(p)) * kP1), 23) * kP2 + kP3;
        p += 4;
    }
    // Without the unsigned cast, bytes from 0x80 up could be sign-extended and change the hash.
    for (; p < end; ++p)
        h = rotl(h ^ (quint64(static_cast<unsigned char>(*p)) * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

bool isSha256Hex(const QString& text) {
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

} // namespace common::digest
