#pragma once

#include "Veltrane/Model/VTFidelityError.h"

#include <QString>

namespace sessiontest {

// Runs f and returns the text of the fidelity error it raises ("unknown:<id>" for an unknown
// measure), or "ok".
template <class F>
QString outcome(F&& f) {
    try {
        f();
        return QStringLiteral("ok");
    } catch (const VTFidelityError& e) {
        return e.kind() == VTFidelityError::Kind::unknownMeasure ? QStringLiteral("unknown:") + e.payload() : e.payload();
    }
}

} // namespace sessiontest
