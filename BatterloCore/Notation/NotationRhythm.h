#pragma once

// The rhythmic reading of one beat of a groove: which note values, rests, dots and triplet
// marks spell it, and the count syllables written under its steps.

#include "BatterloCore/Groove.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace batterlo {

struct NotationEvent {
    qint64 step = 0;
    qint64 steps = 1;
    bool isRest = false;
    qint64 beams = 0;
    bool dotted = false;
    bool triplet = false;

    bool operator==(const NotationEvent&) const = default;
};

class NotationRhythm {
public:
    // The beat's units in step order, covering the beat; empty when it cannot be notated.
    static std::vector<NotationEvent> pulse(const Groove& groove, qint64 bar, qint64 beat);
    // "1 & ", "1 trip let", "1 e & a" for 2, 3, 4; nothing for any other subdivision.
    static QStringList counts(qint64 subdivision);
    // Text under one step: the beat number on step 0, else the syllable; empty when out of range.
    static QString countLabel(qint64 beat, qint64 step, qint64 subdivision);
};

} // namespace batterlo
