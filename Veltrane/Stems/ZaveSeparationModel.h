#pragma once

// The four-stem mask model as the separation uses it: a loaded model checked against the
// contract (one input "magnitude", outputs "<stem>_spectrogram_mul" for vocals, drums, bass and
// other, each a 32-bit float multi-array of shape [1, 512, 1024, 2]) and run one block at a time.

#include "Veltrane/Platform/ModelRuntime.h"
#include "Veltrane/Stems/ZaveSeparationFailure.h"

#include <QStringList>

#include <memory>
#include <vector>

class ZaveSeparationModel {
public:
    enum class Failure { contract, invalidMagnitude, invalidOutput };
    using Error = ZaveSeparationFailure<Failure>;

    static const QString inputName;    // "magnitude"
    static const QStringList outputNames; // in stem order
    static const std::vector<std::int64_t> shape; // [1, 512, 1024, 2]

    // Throws Error(contract) for a model whose features differ from the contract.
    explicit ZaveSeparationModel(std::unique_ptr<platform::Model> model);

    // 1,048,576 finite, non-negative magnitudes (element f·2048 + 2·k + c) → four estimates in
    // the same layout. Throws Error, or the runtime's error.
    std::vector<std::vector<float>> predict(const std::vector<float>& magnitudes);

private:
    std::unique_ptr<platform::Model> m_model;
};
