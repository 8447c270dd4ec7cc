/*
 * Wraps a loaded model so that its feature names, shapes and element type are settled once at
 * construction, and the numbers are checked on each prediction. A prediction copies the flat block
 * into a multi-array through its strides, runs the model, and copies the four results back into
 * flat blocks of the same layout. The estimates come out in the order of the output name list,
 * whatever order the model's result map has.
 */
#include "Veltrane/Stems/ZaveSeparationModel.h"

#include "Veltrane/Stems/ZaveSeparationStream.h"

#include <QSet>

#include <cmath>

const QString ZaveSeparationModel::inputName = QStringLiteral("magnitude");
const QStringList ZaveSeparationModel::outputNames = {
    QStringLiteral("vocals_spectrogram_mul"), QStringLiteral("drums_spectrogram_mul"),
    QStringLiteral("bass_spectrogram_mul"), QStringLiteral("other_spectrogram_mul")};
const std::vector<std::int64_t> ZaveSeparationModel::shape = {1, 512, 1024, 2};

namespace {

using ModelFailure = ZaveSeparationModel::Failure;

[[noreturn]] void modelFailure(ModelFailure kind) {
    // The enumerator's position travels as the error's number, so reordering Failure changes the
    // numbers that errors carry.
    throw ZaveSeparationModel::Error(kind, "ZaveSeparationModel.Failure", int(kind));
}

QSet<QString> featureNames(const std::vector<platform::FeatureDescription>& features) {
    QSet<QString> names;
    for (const auto& f : features)
        names.insert(f.name);
    return names;
}

bool fitsContract(const platform::FeatureDescription& feature) {
    // A feature without a declared shape fails here, because the optional is tested before it is
    // compared.
    return feature.shape && *feature.shape == ZaveSeparationModel::shape
           && feature.type == platform::MultiArray::ElementType::float32;
}

bool fitsContract(const platform::MultiArray& array) {
    // Four strides are required because predict indexes st[0] to st[3] without a further test.
    return array.shape == ZaveSeparationModel::shape && array.strides.size() == 4
           && array.type == platform::MultiArray::ElementType::float32;
}

} // namespace

ZaveSeparationModel::ZaveSeparationModel(std::unique_ptr<platform::Model> model) : m_model(std::move(model)) {
    if (!m_model)
        modelFailure(ModelFailure::contract);
    const auto inputs = m_model->inputs();
    const auto outputs = m_model->outputs();
    // Names are compared as sets: the model may declare its outputs in another order, but an extra
    // or absent name is refused.
    if (featureNames(inputs) != QSet<QString>{inputName}
        || featureNames(outputs) != QSet<QString>(outputNames.begin(), outputNames.end()))
        modelFailure(ModelFailure::contract);
    for (const auto* list : {&inputs, &outputs})
        for (const auto& feature : *list)
            if (!fitsContract(feature))
                modelFailure(ModelFailure::contract);
}

std::vector<std::vector<float>> ZaveSeparationModel::predict(const std::vector<float>& magnitudes) {
    constexpr size_t count = ZaveSeparationStream::blockSize;
    if (magnitudes.size() != count)
        modelFailure(ModelFailure::invalidMagnitude);
    for (float v : magnitudes)
        if (!std::isfinite(v) || v < 0.0f)
            modelFailure(ModelFailure::invalidMagnitude);

    platform::MultiArray input = platform::MultiArray::make(shape, platform::MultiArray::ElementType::float32);
    const auto& s = input.strides;
    // Writing through the strides keeps the copy right if rows are padded. On the flat side, f =
    // 1, k = 2, c = 1 reads element 2048 + 4 + 1 = 2053.
    for (std::int64_t f = 0; f < 512; ++f)
        for (std::int64_t k = 0; k < 1024; ++k)
            for (std::int64_t c = 0; c < 2; ++c)
                input.storage[size_t(f * s[1] + k * s[2] + c * s[3])] = magnitudes[size_t(f * 2048 + 2 * k + c)];

    std::map<QString, platform::MultiArray> features;
    features.emplace(inputName, std::move(input));
    const auto result = m_model->predict(features);

    std::vector<std::vector<float>> estimates;
    for (const QString& name : outputNames) {
        const auto found = result.find(name);
        if (found == result.end() || !found->second || !fitsContract(*found->second))
            modelFailure(ModelFailure::invalidOutput);
        const platform::MultiArray& array = *found->second;
        const auto& st = array.strides;
        // The model may hand back arrays with padded strides: read every element through them.
        const std::int64_t last = 511 * st[1] + 1023 * st[2] + st[3] + 0 * st[0];
        // With non-negative strides the last element has the highest index, so this one bound
        // covers the loop below; a negative stride would break that reasoning. For dense strides
        // 2048, 2 and 1 it is 511·2048 + 1023·2 + 1 = 1,048,575, which needs 1,048,576 stored
        // floats.
        if (st[1] < 0 || st[2] < 0 || st[3] < 0 || last >= std::int64_t(array.storage.size()))
            modelFailure(ModelFailure::invalidOutput);
        std::vector<float> out(count);
        for (std::int64_t f = 0; f < 512; ++f)
            for (std::int64_t k = 0; k < 1024; ++k)
                for (std::int64_t c = 0; c < 2; ++c) {
                    const float v = array.storage[size_t(f * st[1] + k * st[2] + c * st[3])];
                    if (!std::isfinite(v) || v < 0.0f)
                        modelFailure(ModelFailure::invalidOutput);
                    out[size_t(f * 2048 + 2 * k + c)] = v;
                }
        estimates.push_back(std::move(out));
    }
    return estimates;
}
