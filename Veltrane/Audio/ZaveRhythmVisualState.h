#pragma once

// What the rhythm, strum and gate views animate from while the transport plays: the heard
// time and musical place, the grid step length at the tempo in force, and the last heard strum.

#include <QMetaType>
#include <QVariant>

#include <optional>

struct ZaveRhythmVisualState {
    Q_GADGET
    Q_PROPERTY(double heardSeconds MEMBER heardSeconds)
    Q_PROPERTY(double masterPhase MEMBER masterPhase)
    Q_PROPERTY(double bar MEMBER bar)
    Q_PROPERTY(double gridSeconds MEMBER gridSeconds)
    Q_PROPERTY(int beat MEMBER beat)
    Q_PROPERTY(QVariant strumContactSeconds READ strumContactValue)
    Q_PROPERTY(bool strumUp MEMBER strumUp)

public:
    // Host seconds of the audio now leaving the output (0 when idle).
    double heardSeconds = 0;
    // Grid steps since the plan's start, counting whole cycles.
    double masterPhase = 0;
    // Fractional bar position, counting whole cycles.
    double bar = 0;
    // A sixteenth note at the tempo in force (92 bpm when idle).
    double gridSeconds = 60.0 / 92.0 / 4.0;
    // The quarter of the bar now heard, 0…3; −1 without a place in the harmony.
    int beat = -1;
    std::optional<double> strumContactSeconds;
    bool strumUp = false;

    bool operator==(const ZaveRhythmVisualState&) const = default;

    // The state shown while nothing plays.
    static ZaveRhythmVisualState idle() { return {}; }

private:
    QVariant strumContactValue() const { return strumContactSeconds ? QVariant(*strumContactSeconds) : QVariant(); }
};

Q_DECLARE_METATYPE(ZaveRhythmVisualState)
