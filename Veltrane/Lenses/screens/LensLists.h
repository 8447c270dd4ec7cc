#pragma once

// Small conversions the lens view-models share.

#include <QList>

namespace lensscreens {

// Any sequence of integers as the list QML reads.
template <class Seq>
QList<int> toList(const Seq& values) {
    QList<int> out;
    for (auto v : values)
        out.push_back(int(v));
    return out;
}

// The pitch class of any integer note, negative ones included.
inline int pitchClass(int note) { return ((note % 12) + 12) % 12; }

} // namespace lensscreens
