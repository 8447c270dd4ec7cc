#pragma once

// Where the shipped four-stem model is, and whether it may be used at all: only when the
// verification file beside it names this build's weights digest and signal-path revision and
// records all three parity checks as passed, and the model runtime loads the model and finds
// the contract met (files that verify are no use when no run could load them). Nothing here
// reports an error; any mismatch just leaves separation unavailable.

#include <QString>

#include <optional>

namespace platform {
class ModelRuntime;
}

class ZaveSeparationBundle {
public:
    static constexpr qint64 maximumVerificationBytes = 16384;
    static const QString folderName;       // "Separation"
    static const QString verificationName; // "verification.json"
    static const QString modelName;        // "SpleeterFourStems.mlmodelc"

    // The verified compiled model in the app's resources that the platform's runtime loads;
    // decided once per process.
    static std::optional<QString> modelURL();
    // "Local separation · vocals / drums / bass / other", or
    // "Separation unavailable · no verified model installed".
    static QString status();
    static QString status(const std::optional<QString>& model);

    // The verified model inside `resourceFolder`, or none: the check modelURL() makes.
    static std::optional<QString> verifiedModel(const std::optional<QString>& resourceFolder);
    // `model` when the runtime loads it for the CPU and it meets the model contract, else none.
    static std::optional<QString> loadableModel(const std::optional<QString>& model, platform::ModelRuntime& runtime);
};
