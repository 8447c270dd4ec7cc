/*
 * Decides whether a kit is a given factory kit by comparing names, mappings and sounds. With equal
 * mappings and asset counts the assets are compared position by position; otherwise a kit of nine
 * assets on the nine main roles is compared role by role, which allows different numbering. Each
 * pair of assets is first compared as bytes and decoded only when the bytes differ. An exception
 * on the way ends as a plain false in matches().
 */
#include "BatterloCore/Audio/FactoryKitIdentity.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Files.h"
#include "Common/UuidText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <optional>
#include <set>

namespace batterlo::FactoryKitIdentity {

namespace {

// Serves both as the exact set of keys a renumbered kit must have and as the list of roles to
// compare.
const char* const kMainRoles[] = {"kick", "snare", "cross", "rack", "floor", "hatClosed", "hatOpen", "ride", "crash"};

// The extension of the asset's file name (last path component only), when it is a plain
// short word; anything else gives no extension.
QString safeExtension(const QString& assetName) {
    // "kits/Snare.wav" gives "wav"; "Snare" and "Snare." give nothing.
    const QString last = assetName.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = last.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,12}$"));
    return plain.match(ext).hasMatch() ? ext : QString();
}

// Decodes one asset through a file in a private (0700) temporary folder that is removed
// afterwards, whatever happens.
std::optional<SourceAudio> decode(const KitAsset& asset) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    // The file gets a fresh UUID as its name, so nothing of the asset's own name except the
    // checked extension reaches the file system.
    QString name = common::uuids::upper(common::uuids::make());
    if (const QString ext = safeExtension(asset.name); !ext.isEmpty())
        name += QLatin1Char('.') + ext;
    const QString path = folder.filePath(name);
    // A failed write and an unreadable format both become "no audio", which samplesMatch treats as
    // a mismatch.
    try {
        common::files::writeAtomically(path, asset.data);
        SourceAudio audio = SourceAudio::read(path);
        QFile::remove(path);
        return audio;
    } catch (...) {
        QFile::remove(path);
        return std::nullopt;
    }
}

// Requires the same rate, channel count and lengths, then compares sample by sample; no resampling
// or alignment is attempted.
bool samplesClose(const SourceAudio& a, const SourceAudio& b) {
    if (a.sampleRate != b.sampleRate || a.channels.size() != b.channels.size())
        return false;
    for (size_t c = 0; c < a.channels.size(); ++c) {
        const auto& xs = a.channels[c];
        const auto& ys = b.channels[c];
        if (xs.size() != ys.size())
            return false;
        for (size_t i = 0; i < xs.size(); ++i) {
            const float x = xs[i], y = ys[i];
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            // The tolerance grows with the factory sample y: 0.0000006 at y = 0.5, and 0.0000001
            // at y = 0, where a purely relative limit would demand equality.
            if (!(std::fabs(x - y) <= std::fabs(y) * 0.000001f + 0.0000001f))
                return false;
        }
    }
    return true;
}

bool samplesMatch(const std::vector<const KitAsset*>& kit, const std::vector<const KitAsset*>& factory) {
    if (kit.size() != factory.size())
        return false;
    for (size_t i = 0; i < kit.size(); ++i) {
        // Identical bytes need no decoding, so two equal assets match even if their format cannot
        // be read.
        if (kit[i]->data == factory[i]->data)
            continue;
        const auto a = decode(*kit[i]);
        if (!a)
            return false;
        const auto b = decode(*factory[i]);
        if (!b || !samplesClose(*a, *b))
            return false;
    }
    return true;
}

bool matchesOrThrows(const PortableKit& kit, const PortableKit& factory) {
    if (kit.name != factory.name)
        return false;

    // The result of this path is final: a kit with the factory's numbering but other sounds is not
    // tried again below.
    if (kit.mapping == factory.mapping && kit.assets.size() == factory.assets.size()) {
        std::vector<const KitAsset*> a, b;
        for (const auto& asset : kit.assets)
            a.push_back(&asset);
        for (const auto& asset : factory.assets)
            b.push_back(&asset);
        return samplesMatch(a, b);
    }

    if (kit.assets.size() != 9)
        return false;
    std::set<QString> keys;
    for (const auto& [role, _] : kit.mapping)
        keys.insert(role);
    // Equal key sets also guarantee that the lookup of each main role in kit.mapping below
    // succeeds, which is why own is not tested against end().
    const std::set<QString> main(std::begin(kMainRoles), std::end(kMainRoles));
    if (keys != main)
        return false;

    for (const char* role : kMainRoles) {
        const auto own = kit.mapping.find(QString::fromLatin1(role));
        const auto theirs = factory.mapping.find(QString::fromLatin1(role));
        if (theirs == factory.mapping.end() || own->second.size() != theirs->second.size())
            return false;
        // Samples within a role are compared in order, so the same sounds listed in another order
        // do not match.
        for (size_t j = 0; j < own->second.size(); ++j) {
            const qint64 k = own->second[j];
            const qint64 f = theirs->second[j];
            // The kit has exactly nine assets here, hence the limit 8; the factory kit may have
            // more, so its index is checked against its own size.
            if (k < 0 || k > 8 || f < 0 || f >= qint64(factory.assets.size()))
                return false;
            if (!samplesMatch({&kit.assets[size_t(k)]}, {&factory.assets[size_t(f)]}))
                return false;
        }
    }
    return true;
}

} // namespace

bool matches(const PortableKit& kit, const PortableKit& factory) {
    try {
        return matchesOrThrows(kit, factory);
    } catch (...) {
        return false;
    }
}

} // namespace batterlo::FactoryKitIdentity
