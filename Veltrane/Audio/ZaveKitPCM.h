#pragma once

// Decoded sample kits: mono samples at their own rate, grouped per drum role.

#include <QString>
#include <QUuid>

#include <map>
#include <vector>

struct ZaveKitPCM {
    std::vector<float> samples;
    double sampleRate = 0;

    bool operator==(const ZaveKitPCM&) const = default;
};

struct ZaveDecodedKit {
    QUuid id;
    QString name;
    // How a role's variants are chosen: "first", "round-robin", "random" or
    // "no-immediate-repeat".
    QString variation;
    std::map<QString, std::vector<ZaveKitPCM>> roles; // role name → variants in mapping order

    bool operator==(const ZaveDecodedKit&) const = default;
};
