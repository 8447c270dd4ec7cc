#pragma once

// The machine-learning runtime that loads a compiled model folder and runs one prediction at a
// time on named multi-arrays. No such runtime is installed on this platform: the system one
// refuses every load, so whatever needs a model reports it unavailable. Tests and other
// runtimes implement the interface.

#include "Common/Error.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A loaded model could not be made or run; the message says why.
class ModelRuntimeError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

struct MultiArray {
    enum class ElementType { float16, float32, float64, int32 };

    std::vector<std::int64_t> shape;
    std::vector<std::int64_t> strides; // in elements, one per dimension
    ElementType type = ElementType::float32;
    std::vector<float> storage;        // the elements, placed by the strides

    // A zeroed row-major array.
    static MultiArray make(std::vector<std::int64_t> shape, ElementType type);
};

struct FeatureDescription {
    QString name;
    // The multi-array constraint; absent for a feature of another kind.
    std::optional<std::vector<std::int64_t>> shape;
    MultiArray::ElementType type = MultiArray::ElementType::float32;
};

// An output: a multi-array, or absent for a value of another kind.
using FeatureValue = std::optional<MultiArray>;

class Model {
public:
    virtual ~Model() = default;
    virtual std::vector<FeatureDescription> inputs() const = 0;
    virtual std::vector<FeatureDescription> outputs() const = 0;
    // Throws ModelRuntimeError, or the model's own error.
    virtual std::map<QString, FeatureValue> predict(const std::map<QString, MultiArray>& features) = 0;
};

enum class ComputeUnits { cpuOnly, all };

class ModelRuntime {
public:
    virtual ~ModelRuntime() = default;
    // Loads the compiled model folder. Throws ModelRuntimeError.
    virtual std::unique_ptr<Model> load(const QString& compiledModel, ComputeUnits units) = 0;

    // The platform's runtime: here, one that has nothing to run models with.
    static ModelRuntime& system();
};

// The app's folder of read-only resources beside the program (share/veltrane next to bin/),
// or none when it is not there.
std::optional<QString> appResourceFolder();

} // namespace platform
