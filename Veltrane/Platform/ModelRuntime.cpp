/*
 * Lays out zeroed arrays, supplies a runtime that refuses every load, and finds the resource
 * folder relative to the program.
 */
#include "Veltrane/Platform/ModelRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

MultiArray MultiArray::make(std::vector<std::int64_t> shape, ElementType type) {
    MultiArray array;
    array.shape = std::move(shape);
    array.type = type;
    array.strides.assign(array.shape.size(), 1);
    std::int64_t count = 1;
    // From the last dimension back: shape {2, 3, 4} gives strides {12, 4, 1} and 24 elements. An
    // empty shape leaves count at 1, a single element; a zero dimension leaves no storage.
    for (size_t i = array.shape.size(); i-- > 0;) {
        array.strides[i] = count;
        count *= array.shape[i];
    }
    array.storage.assign(size_t(count), 0.0f);
    return array;
}

namespace {

class NoModelRuntime final : public ModelRuntime {
public:
    std::unique_ptr<Model> load(const QString&, ComputeUnits) override {
        throw ModelRuntimeError(QStringLiteral("No model runtime is available on this device."));
    }
};

} // namespace

ModelRuntime& ModelRuntime::system() {
    static NoModelRuntime runtime;
    return runtime;
}

std::optional<QString> appResourceFolder() {
    // applicationDirPath needs the application object to exist.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString folder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/veltrane"));
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

} // namespace platform
