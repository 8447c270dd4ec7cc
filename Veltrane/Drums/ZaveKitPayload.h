#pragma once

// An inspected kit file read for decoding: the record, the sample bytes, a sound shape per
// role and the variation mode.

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveDrumKit.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <vector>

// A role's sound shape. A file value must lie inside the field's closed range; a missing key
// takes the default.
struct ZaveKitShape {
    double length = 1;  // 0.05 … 1, fraction of the tuned sample kept
    double tune = 0;    // −24 … 24 semitones
    double level = 1;   // 0 … 1.5
    double drive = 0;   // 0 … 1
    double tone = 0;    // −1 … 1
    double filter = 0;  // −1 … 1
    double reverb = 0;  // 0 … 1

    bool operator==(const ZaveKitShape&) const = default;

    // Throws ZaveGrooveError for a foreign key or a value that is not a finite number in range.
    static ZaveKitShape parse(const common::json::Value& object);
};

struct ZaveKitPayload {
    ZaveDrumKit kit;                           // never carries an issue
    std::vector<QByteArray> samples;           // asset order; the mapping's indexes select from it
    std::map<QString, ZaveKitShape> shapes;    // role name → shape, as written in the file
    QString variation;                         // one of variationModes()

    bool operator==(const ZaveKitPayload&) const = default;

    // "no-immediate-repeat" (the default), "round-robin", "random", "first".
    static const std::array<QString, 4>& variationModes();

    // Inspects first; a kit with an issue is refused with the issue text itself.
    static ZaveKitPayload parse(const QByteArray& bytes, const QUuid& assetID);
};
