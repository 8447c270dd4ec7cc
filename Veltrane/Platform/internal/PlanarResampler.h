#pragma once

// The platform's converters are the code base's one resampler at its standard quality.

#include "Common/Resampler.h"

namespace platform {

using PlanarResampler = common::Resampler;

} // namespace platform
