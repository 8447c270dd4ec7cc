#include "notaprint/PngEncoder.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace notaprint {

namespace pngencoder {
namespace {

using Bytes = std::vector<unsigned char>;

// ---- PNG chunks ----
//
// The file is written straight into the byte array handed back: its growth leaves new bytes
// uninitialised, and no copy of the stream is made on the way.

void appendBigEndian(QByteArray& out, quint32 value) {
    char big[4];
    qToBigEndian(value, big);
    out.append(big, 4);
}

void appendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    appendBigEndian(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(data, size);
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(size + 4))));
}

// ---- rows ----

// One row as straight RGBA bytes, PNG's sample order. Opaque and straight pixels are only
// reordered; a row with see-through premultiplied pixels, and any other format, goes through
// Qt's own conversion, so the values stored are those Qt's PNG writer would store.
void straightRow(const QImage& image, int y, uchar* out) {
    const int width = image.width();
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied) {
        // 0xAARRGGBB becomes the bytes R, G, B, A: swap the red and blue bytes in place.
        const auto* pixels = reinterpret_cast<const quint32*>(image.constScanLine(y));
        const quint32 forced = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
        quint32 alphas = 0xff000000u;
        for (int x = 0; x < width; ++x) {
            const quint32 p = pixels[x] | forced;
            alphas &= p;
            const quint32 rgba = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            std::memcpy(out + 4 * x, &rgba, 4);
        }
        if (format != QImage::Format_ARGB32_Premultiplied || alphas == 0xff000000u)
            return;
    }
    const QImage line(image.constScanLine(y), width, 1, image.bytesPerLine(), format);
    const QImage converted = line.convertToFormat(QImage::Format_RGBA8888);
    std::memcpy(out, converted.constBits(), size_t(width) * 4);
}

// Bytewise a − b, eight bytes at a time without borrows between them.
inline std::uint64_t subtractBytes(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t high = 0x8080808080808080ull;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

// The "up" filter: every byte less the byte above it.
void subtractRow(const uchar* current, const uchar* above, uchar* out, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, current + i, 8);
        std::memcpy(&b, above + i, 8);
        const std::uint64_t d = subtractBytes(a, b);
        std::memcpy(out + i, &d, 8);
    }
    for (; i < size; ++i)
        out[i] = uchar(current[i] - above[i]);
}

// Whether the row's straight RGBA is only its bytes reordered (y −1: whether the format's can be).
bool plainRow(const QImage& image, int y) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return true;
    case QImage::Format_ARGB32_Premultiplied: {
        if (y < 0)
            return true;
        const auto* pixels = reinterpret_cast<const quint32*>(image.constScanLine(y));
        return std::all_of(pixels, pixels + image.width(), [](quint32 p) { return (p >> 24) == 0xffu; });
    }
    default:
        return false;
    }
}

// The filtered row straight from two rows of 32-bit pixels (`above` null for the first row)
// whose straight RGBA is only their bytes reordered. The reordering moves whole bytes, so it
// may come after the subtraction. False, with `out` unusable, when a premultiplied row has
// see-through pixels after all.
bool filterPlainRow(const quint32* current, const quint32* above, int width, QImage::Format format, uchar* out) {
    const std::uint64_t forced = format == QImage::Format_RGB32 ? 0xff000000ff000000ull : 0;
    std::uint64_t alphas = 0xff000000ff000000ull;
    auto reorder = [](std::uint64_t d) {
        return (d & 0xff00ff00ff00ff00ull) | ((d >> 16) & 0x000000ff000000ffull) | ((d & 0x000000ff000000ffull) << 16);
    };
    int x = 0;
#if defined(__SSE2__)
    {
        const __m128i forced4 = _mm_set1_epi32(int(quint32(forced)));
        const __m128i middle = _mm_set1_epi32(int(0xff00ff00u));
        const __m128i low = _mm_set1_epi32(0xff);
        __m128i alphas4 = _mm_set1_epi32(int(0xff000000u));
        for (; x + 4 <= width; x += 4) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + x));
            __m128i q = _mm_setzero_si128();
            if (above) {
                const __m128i rawAbove = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
                // Pixels equal to those above: zeros, and opaque as the plain row above is.
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(raw, rawAbove)) == 0xffff) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(x)), _mm_setzero_si128());
                    continue;
                }
                q = _mm_or_si128(rawAbove, forced4);
            }
            const __m128i p = _mm_or_si128(raw, forced4);
            alphas4 = _mm_and_si128(alphas4, p);
            const __m128i d = _mm_sub_epi8(p, q);
            const __m128i rgba = _mm_or_si128(
                _mm_and_si128(d, middle),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(d, 16), low), _mm_slli_epi32(_mm_and_si128(d, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(x)), rgba);
        }
        alignas(16) quint32 lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphas4);
        const std::uint64_t all = std::uint64_t(lanes[0] & lanes[1] & lanes[2] & lanes[3]);
        alphas &= all | (all << 32);
    }
#endif
    for (; x + 2 <= width; x += 2) {
        std::uint64_t p, q = 0; // no row above counts as zeros
        std::memcpy(&p, current + x, 8);
        p |= forced;
        if (above) {
            std::memcpy(&q, above + x, 8);
            q |= forced;
        }
        alphas &= p;
        const std::uint64_t d = reorder(subtractBytes(p, q));
        std::memcpy(out + 4 * size_t(x), &d, 8);
    }
    if (x < width) {
        const std::uint64_t p = current[x] | (forced & 0xffffffffu);
        const std::uint64_t q = above ? (above[x] | (forced & 0xffffffffu)) : 0;
        alphas &= p | 0xff00000000000000ull;
        const std::uint64_t d = reorder(subtractBytes(p, q));
        const quint32 d32 = quint32(d);
        std::memcpy(out + 4 * size_t(x), &d32, 4);
    }
    return format != QImage::Format_ARGB32_Premultiplied || alphas == 0xff000000ff000000ull;
}

// ---- Adler-32 of the filtered rows ----

// Runs of zero bytes, most of a filtered page, only add the running sum to the second sum.
class Adler {
public:
    void add(const uchar* data, size_t size) {
        constexpr size_t chunk = size_t(1) << 20; // keeps both sums far from overflow
        while (size > 0) {
            const size_t n = std::min(size, chunk);
            addChunk(data, n);
            data += n;
            size -= n;
        }
    }
    // A filter byte followed by `zeros` zero bytes.
    void addZeroRow(uchar filter, size_t zeros) {
        m_a = (m_a + filter) % 65521;
        m_b = (m_b + m_a + (zeros % 65521) * m_a) % 65521;
    }
    quint32 value() const { return quint32((m_b << 16) | m_a); }

private:
    void addChunk(const uchar* data, size_t size) {
        std::uint64_t a = m_a, b = m_b;
        size_t i = 0;
#if defined(__SSE2__)
        // Sixteen bytes d0…d15 add their sum to the first sum and 16·a + Σ (16 − k)·dk to the second.
        const __m128i zero = _mm_setzero_si128();
        const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
        const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
        for (; i + 16 <= size; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) == 0xffff) {
                b += 16 * a;
                continue;
            }
            const __m128i sums = _mm_sad_epu8(v, zero);
            const std::uint64_t sum = std::uint64_t(_mm_cvtsi128_si32(sums)) + std::uint64_t(_mm_extract_epi16(sums, 4));
            __m128i weighted = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights),
                                             _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastWeights));
            weighted = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, 0x4e));
            weighted = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, 0xb1));
            b += 16 * a + std::uint64_t(quint32(_mm_cvtsi128_si32(weighted)));
            a += sum;
        }
#endif
        while (i + 8 <= size) {
            const size_t zerosFrom = i;
            for (std::uint64_t word; i + 8 <= size; i += 8) {
                std::memcpy(&word, data + i, 8);
                if (word != 0)
                    break;
            }
            b += a * (i - zerosFrom);
            if (i + 8 > size)
                break;
            for (size_t k = 0; k < 8; ++k) {
                a += data[i + k];
                b += a;
            }
            i += 8;
        }
        for (; i < size; ++i) {
            a += data[i];
            b += a;
        }
        m_a = a % 65521;
        m_b = b % 65521;
    }

    std::uint64_t m_a = 1;
    std::uint64_t m_b = 0;
};

// ---- deflate ----
//
// A page is mostly flat colour: after the "up" filter most rows are all zeros and the rest
// are zeros around short stretches of ink. Each row is cut into literals and repeats of the
// byte or the pixel before (distance 1 or 4), found many bytes at a time, and the tokens are
// written with Huffman codes fitted to each block. A general match search would look at
// every byte of the page for a file only somewhat smaller.

constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
// Blocks small enough that their tokens stay in the cache, large enough that the description
// of each block's codes (some hundred bytes) does not count.
constexpr size_t kBlockTokens = size_t(1) << 14;

// A token is a literal byte (below 256) or a repeat: flag, distance and length.
constexpr quint32 kRepeat = 0x80000000u;
quint32 repeatToken(int length, int distance) { return kRepeat | (quint32(distance) << 16) | quint32(length); }

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Length 3…258 to its index in the tables above (symbol 257 + index).
struct LengthCodes {
    std::array<unsigned char, kMaxMatch + 1> index{};
    constexpr LengthCodes() {
        for (int code = 0; code < 29; ++code) {
            const int last = code == 27 ? 257 : kLengthBase[code] + (1 << kLengthExtra[code]) - 1;
            for (int length = kLengthBase[code]; length <= std::min(last, kMaxMatch); ++length)
                index[length] = static_cast<unsigned char>(code);
        }
    }
};
constexpr LengthCodes kLengthCodes;

class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : m_out(out), m_size(size_t(out.size())) {}
    // Room for `bytes` more bytes of output before the puts that fill them.
    void reserve(size_t bytes) {
        if (size_t(m_out.size()) < m_size + bytes + 8)
            m_out.resize(qsizetype(std::max(m_size + bytes + 8, 2 * size_t(m_out.size()))));
    }
    // Up to 32 bits, first bit lowest, into reserved room.
    Q_ALWAYS_INLINE void put(quint32 bits, int count) {
        m_buffer |= std::uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            const quint32 word = qToLittleEndian(quint32(m_buffer));
            std::memcpy(m_out.data() + m_size, &word, 4);
            m_size += 4;
            m_buffer >>= 32;
            m_count -= 32;
        }
    }
    // Pads the last byte with zero bits and leaves the output exactly as long as written.
    void finish() {
        reserve(8);
        for (; m_count > 0; m_count -= 8) {
            m_out.data()[m_size++] = static_cast<char>(m_buffer);
            m_buffer >>= 8;
        }
        m_count = 0;
        m_buffer = 0;
        m_out.resize(qsizetype(m_size));
    }

private:
    QByteArray& m_out;
    size_t m_size;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

// Huffman code lengths for the frequencies, none longer than `limit`; unused symbols get none.
// At least two symbols get a code so that every code is complete, as decoders expect.
std::vector<unsigned char> codeLengths(std::vector<quint32> frequencies, int limit) {
    int used = int(std::count_if(frequencies.begin(), frequencies.end(), [](quint32 f) { return f > 0; }));
    for (size_t s = 0; used < 2 && s < frequencies.size(); ++s) {
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++used;
        }
    }
    std::vector<unsigned char> lengths(frequencies.size(), 0);
    for (;;) {
        std::vector<int> symbols;
        for (size_t s = 0; s < frequencies.size(); ++s)
            if (frequencies[s] > 0)
                symbols.push_back(int(s));
        std::stable_sort(symbols.begin(), symbols.end(),
                         [&](int l, int r) { return frequencies[size_t(l)] < frequencies[size_t(r)]; });
        // Leaves in rising weight, then the joined nodes, which are made in rising weight too:
        // the two lightest are always at the front of one of the two runs.
        const size_t leaves = symbols.size();
        std::vector<std::uint64_t> weight(2 * leaves - 1);
        std::vector<size_t> parent(2 * leaves - 1, 0);
        for (size_t i = 0; i < leaves; ++i)
            weight[i] = frequencies[size_t(symbols[i])];
        size_t nextLeaf = 0, nextJoined = leaves;
        auto lightest = [&](size_t made) {
            if (nextLeaf < leaves && (nextJoined >= made || weight[nextLeaf] <= weight[nextJoined]))
                return nextLeaf++;
            return nextJoined++;
        };
        for (size_t made = leaves; made < 2 * leaves - 1; ++made) {
            const size_t a = lightest(made);
            const size_t b = lightest(made);
            weight[made] = weight[a] + weight[b];
            parent[a] = parent[b] = made;
        }
        std::vector<int> depth(2 * leaves - 1, 0);
        int deepest = 0;
        for (size_t i = 2 * leaves - 1; i-- > 0;) {
            if (i != 2 * leaves - 2)
                depth[i] = depth[parent[i]] + 1;
            if (i < leaves)
                deepest = std::max(deepest, depth[i]);
        }
        if (deepest <= limit) {
            for (size_t i = 0; i < leaves; ++i)
                lengths[size_t(symbols[i])] = static_cast<unsigned char>(depth[i]);
            return lengths;
        }
        // Too deep: flatten the weights and build again; all ones make a balanced tree.
        for (quint32& f : frequencies)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

// Canonical codes for the lengths, bit-reversed so that they go out first bit lowest.
std::vector<quint16> canonicalCodes(const std::vector<unsigned char>& lengths) {
    std::array<int, 16> count{};
    for (unsigned char l : lengths)
        if (l > 0)
            ++count[l];
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[size_t(bits - 1)]) << 1;
        next[size_t(bits)] = code;
    }
    std::vector<quint16> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (l == 0)
            continue;
        int c = next[size_t(l)]++;
        int reversed = 0;
        for (int i = 0; i < l; ++i) {
            reversed = (reversed << 1) | (c & 1);
            c >>= 1;
        }
        codes[s] = quint16(reversed);
    }
    return codes;
}

// Writes the tokens as one block with its own codes.
void writeBlock(BitWriter& bits, const std::vector<quint32>& tokens, bool last) {
    std::vector<quint32> literalFrequencies(286, 0), distanceFrequencies(30, 0);
    for (quint32 t : tokens) {
        if (t & kRepeat) {
            ++literalFrequencies[257 + size_t(kLengthCodes.index[t & 0xffffu])];
            ++distanceFrequencies[((t >> 16) & 0x7fffu) - 1];
        } else {
            ++literalFrequencies[t];
        }
    }
    literalFrequencies[256] = 1; // end of block
    // A literal takes at most 15 bits, a repeat 35; the codes' own description under 700 bytes.
    bits.reserve(tokens.size() * 5 + 1024);
    const auto literalLengths = codeLengths(literalFrequencies, 15);
    const auto distanceLengths = codeLengths(distanceFrequencies, 15);
    size_t literalCount = 286, distanceCount = 30;
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0)
        --literalCount;
    while (distanceCount > 1 && distanceLengths[distanceCount - 1] == 0)
        --distanceCount;

    // The two length lists as one sequence, runs shortened with the symbols 16, 17 and 18.
    std::vector<unsigned char> sequence(literalLengths.begin(), literalLengths.begin() + qsizetype(literalCount));
    sequence.insert(sequence.end(), distanceLengths.begin(), distanceLengths.begin() + qsizetype(distanceCount));
    struct LengthSymbol {
        unsigned char symbol, extra, extraBits;
    };
    std::vector<LengthSymbol> encoded;
    for (size_t i = 0; i < sequence.size();) {
        const unsigned char value = sequence[i];
        size_t run = 1;
        while (i + run < sequence.size() && sequence[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            while (run >= 11) {
                const size_t n = std::min<size_t>(run, 138);
                encoded.push_back({18, static_cast<unsigned char>(n - 11), 7});
                run -= n;
            }
            if (run >= 3) {
                encoded.push_back({17, static_cast<unsigned char>(run - 3), 3});
                run = 0;
            }
        } else {
            encoded.push_back({value, 0, 0});
            --run;
            while (run >= 3) {
                const size_t n = std::min<size_t>(run, 6);
                encoded.push_back({16, static_cast<unsigned char>(n - 3), 2});
                run -= n;
            }
        }
        for (; run > 0; --run)
            encoded.push_back({value, 0, 0});
    }
    std::vector<quint32> lengthFrequencies(19, 0);
    for (const LengthSymbol& e : encoded)
        ++lengthFrequencies[e.symbol];
    const auto lengthLengths = codeLengths(lengthFrequencies, 7);
    const auto lengthCodes = canonicalCodes(lengthLengths);
    static constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    size_t orderCount = 19;
    while (orderCount > 4 && lengthLengths[size_t(order[orderCount - 1])] == 0)
        --orderCount;

    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2); // dynamic codes
    bits.put(quint32(literalCount - 257), 5);
    bits.put(quint32(distanceCount - 1), 5);
    bits.put(quint32(orderCount - 4), 4);
    for (size_t i = 0; i < orderCount; ++i)
        bits.put(lengthLengths[size_t(order[i])], 3);
    for (const LengthSymbol& e : encoded) {
        bits.put(lengthCodes[e.symbol], lengthLengths[e.symbol]);
        if (e.extraBits > 0)
            bits.put(e.extra, e.extraBits);
    }

    const auto literalCodes = canonicalCodes(literalLengths);
    const auto distanceCodes = canonicalCodes(distanceLengths);
    for (quint32 t : tokens) {
        if (!(t & kRepeat)) {
            bits.put(literalCodes[t], literalLengths[t]);
            continue;
        }
        const int length = int(t & 0xffffu);
        const size_t code = kLengthCodes.index[size_t(length)];
        bits.put(literalCodes[257 + code], literalLengths[257 + code]);
        if (kLengthExtra[code] > 0)
            bits.put(quint32(length - kLengthBase[code]), kLengthExtra[code]);
        const size_t distance = ((t >> 16) & 0x7fffu) - 1; // 1…4: codes 0…3, no extra bits
        bits.put(distanceCodes[distance], distanceLengths[distance]);
    }
    bits.put(literalCodes[256], literalLengths[256]);
}

// How many bytes from `at` on repeat the bytes `distance` before them, at most `limit`.
size_t repeatLength(const uchar* data, size_t at, size_t distance, size_t limit) {
    size_t n = 0;
#if defined(__SSE2__)
    for (; n + 16 <= limit; n += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - distance));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
        if (same != 0xffffu)
            return n + size_t(__builtin_ctz(~same));
    }
#endif
    while (n + 8 <= limit) {
        std::uint64_t here, before;
        std::memcpy(&here, data + at + n, 8);
        std::memcpy(&before, data + at + n - distance, 8);
        if (here != before)
            return n + size_t(__builtin_ctzll(here ^ before) / 8);
        n += 8;
    }
    while (n < limit && data[at + n] == data[at + n - distance])
        ++n;
    return n;
}

// Whether the three bytes at `at` repeat those `distance` before them: the quick test that
// turns most ink bytes into literals without measuring a repeat.
inline bool startsRepeat(const uchar* data, size_t at, size_t distance) {
    return data[at] == data[at - distance] && data[at + 1] == data[at + 1 - distance]
           && data[at + 2] == data[at + 2 - distance];
}

// Tokens for data[from, to); the bytes before `from`, down to data[0], are the stream's
// latest and may be repeated.
void tokenize(const uchar* data, size_t from, size_t to, std::vector<quint32>& tokens) {
    size_t i = from;
    while (i < to) {
        const size_t limit = std::min<size_t>(to - i, kMaxMatch);
        size_t length = 0;
        size_t distance = 0;
        if (limit >= kMinMatch) {
            if (i >= 4 && startsRepeat(data, i, 4)) {
                length = repeatLength(data, i, 4, limit);
                distance = 4;
            } else if (i >= 1 && startsRepeat(data, i, 1)) {
                length = repeatLength(data, i, 1, limit);
                distance = 1;
            }
        }
        if (length >= kMinMatch) {
            tokens.push_back(repeatToken(int(length), int(distance)));
            i += length;
        } else {
            tokens.push_back(data[i]);
            ++i;
        }
    }
}

} // namespace
} // namespace pngencoder

QByteArray encodePng(const QImage& source) {
    using namespace pngencoder;
    if (source.isNull())
        return {};
    // Palette formats have no row of their own to convert.
    const QImage image = source.colorCount() > 0 ? source.convertToFormat(QImage::Format_ARGB32) : source;
    const int width = image.width();
    const int height = image.height();
    const size_t rowBytes = size_t(width) * 4;
    const size_t sourceRowBytes = (size_t(width) * size_t(image.depth()) + 7) / 8;

    // The filtered row sits after the last four bytes of the one before, which repeats may use.
    constexpr size_t context = 4;
    Bytes window(context + 1 + rowBytes, 0);
    uchar* filtered = window.data() + context;
    std::vector<unsigned char> above(rowBytes);
    std::vector<unsigned char> current(rowBytes);
    std::vector<quint32> tokens;
    tokens.reserve(kBlockTokens + rowBytes + 1);

    // A row filtered to zeros: its filter byte, one zero, and the zero repeated.
    std::vector<quint32> zeroRowTokens{2, 0};
    for (size_t left = rowBytes - 1; left > 0;) {
        const size_t n = std::min<size_t>(left, kMaxMatch);
        if (n >= kMinMatch)
            zeroRowTokens.push_back(repeatToken(int(n), 1));
        else
            zeroRowTokens.insert(zeroRowTokens.end(), n, 0);
        left -= n;
    }

    const QImage::Format format = image.format();
    // Whether the row above (none at first) is only its bytes reordered, as filterPlainRow needs.
    bool plainAbove = plainRow(image, -1);

    QByteArray png;
    png.reserve(qsizetype(rowBytes * size_t(height) / 16 + 1024));
    png.append("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    appendChunk(png, "IHDR", header, sizeof header);
    // One IDAT chunk, its length filled in once the stream is complete.
    const qsizetype idat = png.size();
    png.append("\0\0\0\0IDAT", 8);
    png.append(char(0x78)); // deflate, 32 KiB window
    png.append(char(0x01)); // no dictionary, fastest-level mark; (0x78 << 8 | 0x01) % 31 == 0
    BitWriter bits(png);
    Adler adler;
    size_t streamBytes = 0;
    for (int y = 0; y < height; ++y) {
        // A row the same as the one above filters to zeros: nothing to convert or look at.
        if (y > 0 && std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), sourceRowBytes) == 0) {
            adler.addZeroRow(2, rowBytes);
            tokens.insert(tokens.end(), zeroRowTokens.begin(), zeroRowTokens.end());
            std::memset(window.data(), 0, context);
            streamBytes += rowBytes + 1;
        } else {
            const auto* above32 = y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : nullptr;
            const bool plain = plainAbove && filterPlainRow(reinterpret_cast<const quint32*>(image.constScanLine(y)),
                                                            above32, width, format, filtered + 1);
            if (!plain) {
                if (y > 0)
                    straightRow(image, y - 1, above.data());
                else
                    std::fill(above.begin(), above.end(), 0);
                straightRow(image, y, current.data());
                subtractRow(current.data(), above.data(), filtered + 1, rowBytes);
            }
            plainAbove = plain || plainRow(image, y);
            filtered[0] = 2; // "up"
            adler.add(filtered, rowBytes + 1);
            const size_t before = std::min(context, streamBytes);
            tokenize(filtered - before, before, before + rowBytes + 1, tokens);
            streamBytes += rowBytes + 1;
            // The row's last bytes lead the next one.
            std::memmove(window.data(), filtered + rowBytes + 1 - context, context);
        }
        if (tokens.size() >= kBlockTokens && y + 1 < height) {
            writeBlock(bits, tokens, false);
            tokens.clear();
        }
    }
    writeBlock(bits, tokens, true);
    bits.finish();
    appendBigEndian(png, adler.value());
    const qsizetype idatLength = png.size() - idat - 8;
    qToBigEndian(quint32(idatLength), png.data() + idat);
    appendBigEndian(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + idat + 4),
                                       uInt(idatLength + 4))));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace notaprint
