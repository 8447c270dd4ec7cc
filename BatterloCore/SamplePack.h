#pragma once

// Packs named files into one stored (uncompressed) ZIP archive in memory, using only the
// classic structures (no ZIP64, no data descriptors, no extra fields), with UTF-8 names.

#include <QByteArray>
#include <QString>

#include <vector>

namespace batterlo::SamplePack {

struct Entry {
    QString name;
    QByteArray data;

    bool operator==(const Entry&) const = default;
};

// The archive's bytes. Throws KitError (invalid) for 0 or more than 65534 entries, a bad or
// duplicate name, or sizes beyond the classic ZIP limits.
QByteArray archive(const std::vector<Entry>& entries);

} // namespace batterlo::SamplePack
