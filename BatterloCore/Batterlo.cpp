/*
 * Returns the library version as a string literal that callers must not free.
 */
#include "BatterloCore/Batterlo.h"

namespace batterlo {
const char* libraryVersion() { return "1"; }
}
