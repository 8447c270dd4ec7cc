#pragma once

// Rendered chart pages by page and pixel width, least recently used first out, within a
// byte limit, so a 300-page chart holds only the pages around the reader.

#include <QImage>

#include <list>
#include <map>
#include <optional>
#include <utility>

class ZavePDFPageCache {
public:
    static constexpr qint64 defaultByteLimit = 64LL * 1024 * 1024;

    explicit ZavePDFPageCache(qint64 byteLimit = defaultByteLimit) : m_limit(byteLimit) {}

    // The image of that page at that width, now the most recently used; none when absent.
    std::optional<QImage> find(int page, int width);
    // Any width of the page, for a stand-in while the right one renders.
    std::optional<QImage> anyWidth(int page) const;
    bool contains(int page, int width) const { return m_entries.count({page, width}) > 0; }
    // An image larger than the whole limit is not kept.
    void insert(int page, int width, QImage image);
    void clear();

    qint64 bytes() const { return m_bytes; }
    qint64 byteLimit() const { return m_limit; }
    void setByteLimit(qint64 limit);
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    using Key = std::pair<int, int>;
    struct Entry {
        QImage image;
        std::list<Key>::iterator use;
    };
    void trim();

    qint64 m_limit;
    qint64 m_bytes = 0;
    std::list<Key> m_uses; // most recent first
    std::map<Key, Entry> m_entries;
};
