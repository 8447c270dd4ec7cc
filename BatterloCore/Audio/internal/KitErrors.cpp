/*
 * Throws a KitError from the message, so callers can fail without including Kit.h.
 */
#include "BatterloCore/Audio/internal/KitErrors.h"

#include "BatterloCore/Kit.h"

namespace batterlo::kiterrors {

void invalid(const QString& message) { throw KitError::invalid(message); }

} // namespace batterlo::kiterrors
