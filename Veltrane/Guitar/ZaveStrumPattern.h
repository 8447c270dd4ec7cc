#pragma once

// The strumming rhythm of a workspace: two one-bar patterns of sixteen positions, a two-bar
// chain, a grid choice and optional per-position articulations. A plain value; the audio
// scheduler calls contact() on its own copy, which neither allocates nor locks.

#include "Common/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct ZaveStrumContact {
    bool on = false;
    bool up = false;
    int slot = 0;
    bool operator==(const ZaveStrumContact&) const = default;
};

struct ZaveStrumStarter;

struct ZaveStrumPattern {
    QUuid id;
    QString title;
    std::optional<QUuid> originalAssetID;
    std::vector<int> A;
    std::vector<int> B;
    std::vector<QString> chain;
    QString current;
    QString subdivision;
    std::optional<std::vector<QString>> articulationA;
    std::optional<std::vector<QString>> articulationB;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveStrumPattern::id),
                          field("title", &ZaveStrumPattern::title),
                          field("originalAssetID", &ZaveStrumPattern::originalAssetID),
                          field("A", &ZaveStrumPattern::A),
                          field("B", &ZaveStrumPattern::B),
                          field("chain", &ZaveStrumPattern::chain),
                          field("current", &ZaveStrumPattern::current),
                          field("subdivision", &ZaveStrumPattern::subdivision),
                          field("articulationA", &ZaveStrumPattern::articulationA),
                          field("articulationB", &ZaveStrumPattern::articulationB)};
    }
    bool operator==(const ZaveStrumPattern& other) const { return common::json::equalFields(*this, other); }

    // The pattern a new composition holds (fresh id).
    static ZaveStrumPattern makeDefault();
    // The ten built-in starters, built once per run (their ids are drawn then).
    static const std::vector<ZaveStrumStarter>& starters();

    // "normal", "muted" or "palm" at a position; bar "B" reads articulationB, anything else A.
    QString articulation(int position, const QString& bar) const;
    // "×", "↓", "↑", "PM↓" or "PM↑".
    QString strokeLabel(int position, const QString& bar) const;
    ZaveStrumContact contact(qint64 masterTick, qint64 ticksPerBar, std::optional<qint64> barIndex) const noexcept;

    // The editor's tap on a position with an articulation tool.
    void paintContact(int slot, const QString& bar, const QString& touch);
    void setArticulation(const QString& articulation, int slot, const QString& bar);

    // Throws ZaveGrooveError "Invalid stroke articulation" or "Invalid zto-strum-pattern-v1 fields".
    void validate() const;

    // ---- the "zto-strum-pattern-v1" share code ----
    static constexpr qsizetype kMaxPastedBytes = 2 * 1024 * 1024;
    static constexpr qsizetype kMaxDocumentBytes = 1024 * 1024;

    // Pretty, key-sorted JSON document of the pattern.
    QByteArray exportData() const;
    // The document bytes inside pasted text: JSON itself, a bare code, or a link with "strum=".
    static QByteArray payload(const QString& text);
    // A validated pattern with a new id; assetID becomes originalAssetID.
    static ZaveStrumPattern parse(const QByteArray& bytes, std::optional<QUuid> assetID = std::nullopt);

    static ZaveStrumPattern fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveStrumStarter {
    QString key;
    ZaveStrumPattern pattern;
};
