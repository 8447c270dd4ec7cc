#pragma once

// What the stem renderer tells the stem player: one snapshot of its state. Every snapshot
// carries a larger sequence number than the one before, so the player can drop late ones.

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct ZaveStemRenderState {
    std::uint64_t sequence = 0;
    bool isPlaying = false;
    // Seconds of project time.
    double position = 0;
    QString status;
    std::optional<QUuid> projectID;
    std::optional<QUuid> auditionID;

    bool operator==(const ZaveStemRenderState&) const = default;
};
