/*
 * Keeps page images in a map sorted by page, then width, beside a list of the same keys in order
 * of use. Each entry holds its own list iterator, so find and insert need no search of the list;
 * map, list and byte total must change together.
 */
#include "Veltrane/Charts/screens/ZavePDFPageCache.h"

std::optional<QImage> ZavePDFPageCache::find(int page, int width) {
    const auto it = m_entries.find({page, width});
    if (it == m_entries.end())
        return std::nullopt;
    // Splicing moves the node without invalidating the iterator stored in the entry.
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    return it->second.image;
}

std::optional<QImage> ZavePDFPageCache::anyWidth(int page) const {
    // With widths 600 and 1200 held, this finds 600, the narrowest; the order of use stays
    // unchanged.
    const auto it = m_entries.lower_bound({page, 0});
    if (it == m_entries.end() || it->first.first != page)
        return std::nullopt;
    return it->second.image;
}

void ZavePDFPageCache::insert(int page, int width, QImage image) {
    const qint64 size = image.sizeInBytes();
    if (size > m_limit)
        return;
    const Key key{page, width};
    if (const auto it = m_entries.find(key); it != m_entries.end()) {
        m_bytes -= it->second.image.sizeInBytes();
        m_uses.erase(it->second.use);
        m_entries.erase(it);
    }
    m_uses.push_front(key);
    m_entries.emplace(key, Entry{std::move(image), m_uses.begin()});
    m_bytes += size;
    trim();
}

void ZavePDFPageCache::clear() {
    m_entries.clear();
    m_uses.clear();
    m_bytes = 0;
}

void ZavePDFPageCache::setByteLimit(qint64 limit) {
    m_limit = limit;
    trim();
}

void ZavePDFPageCache::trim() {
    while (m_bytes > m_limit && !m_uses.empty()) {
        const auto it = m_entries.find(m_uses.back());
        m_bytes -= it->second.image.sizeInBytes();
        m_entries.erase(it);
        m_uses.pop_back();
    }
}
