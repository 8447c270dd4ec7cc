#pragma once

// A four-stem mask model of the tests' own, run through the model runtime interface: it hands
// the bins around a tone's frequency to "vocals" and every other bin to "drums", which splits a
// mix of a steady tone and clicks. Tests shape its features and outputs to exercise the contract.

#include "Veltrane/Platform/ModelRuntime.h"
#include "Veltrane/Stems/ZaveSeparationModel.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cmath>
#include <functional>

namespace testsupport {

class TestMaskModel : public platform::Model {
public:
    using Type = platform::MultiArray::ElementType;

    double toneHz = 440;
    std::vector<platform::FeatureDescription> inputFeatures{{ZaveSeparationModel::inputName, ZaveSeparationModel::shape, Type::float32}};
    std::vector<platform::FeatureDescription> outputFeatures = contractOutputs();
    // Extra elements between frames of every output (a padded layout).
    std::int64_t padding = 0;
    // Changes each output before it is returned.
    std::function<void(const QString&, platform::FeatureValue&)> tamper;
    // Runs before every prediction (tests pause or cancel here).
    std::function<void()> beforePredict;
    std::atomic<int> predictions{0};

    static std::vector<platform::FeatureDescription> contractOutputs() {
        std::vector<platform::FeatureDescription> out;
        for (const QString& name : ZaveSeparationModel::outputNames)
            out.push_back({name, ZaveSeparationModel::shape, Type::float32});
        return out;
    }

    std::vector<platform::FeatureDescription> inputs() const override { return inputFeatures; }
    std::vector<platform::FeatureDescription> outputs() const override { return outputFeatures; }

    std::map<QString, platform::FeatureValue> predict(const std::map<QString, platform::MultiArray>& features) override {
        if (beforePredict)
            beforePredict();
        ++predictions;
        const platform::MultiArray& in = features.at(ZaveSeparationModel::inputName);
        const double binHz = 44100.0 / 4096.0;
        std::map<QString, platform::FeatureValue> out;
        for (int stem = 0; stem < 4; ++stem) {
            platform::MultiArray array;
            array.shape = ZaveSeparationModel::shape;
            array.type = Type::float32;
            array.strides = {512 * (2048 + padding), 2048 + padding, 2, 1};
            array.storage.assign(size_t(array.strides[0]), 0.0f);
            for (std::int64_t f = 0; f < 512; ++f)
                for (std::int64_t k = 0; k < 1024; ++k) {
                    const bool tone = std::abs(double(k) * binHz - toneHz) < 4 * binHz;
                    if ((stem == 0 && tone) || (stem == 1 && !tone))
                        for (std::int64_t c = 0; c < 2; ++c)
                            array.storage[size_t(f * array.strides[1] + k * 2 + c)] =
                                in.storage[size_t(f * in.strides[1] + k * in.strides[2] + c * in.strides[3])];
                }
            platform::FeatureValue value = std::move(array);
            if (tamper)
                tamper(ZaveSeparationModel::outputNames[stem], value);
            out.emplace(ZaveSeparationModel::outputNames[stem], std::move(value));
        }
        return out;
    }
};

// Loads a TestMaskModel for any folder that exists; `configure` shapes each model it makes.
class TestModelRuntime : public platform::ModelRuntime {
public:
    std::function<void(TestMaskModel&)> configure;
    // Refuses every load, as a runtime does with a model it cannot run.
    bool refuses = false;
    std::atomic<int> loads{0};
    platform::ComputeUnits lastUnits = platform::ComputeUnits::all;

    std::unique_ptr<platform::Model> load(const QString& compiledModel, platform::ComputeUnits units) override {
        if (refuses || !QDir(compiledModel).exists())
            throw platform::ModelRuntimeError(QStringLiteral("The model could not be loaded."));
        ++loads;
        lastUnits = units;
        auto model = std::make_unique<TestMaskModel>();
        if (configure)
            configure(*model);
        return model;
    }
};

} // namespace testsupport
