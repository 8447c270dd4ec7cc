#pragma once

// Libraries that bring many others with them and serve only some features are opened by name
// when first used instead of being linked, so the program does not load them to start.

#include <QString>

namespace common::sharedlibrary {

// Opens the library with this file name (as the dynamic linker finds it) for the life of the
// process, its symbols bound now and kept to itself; null with the first failure's reason in
// `reason` (left as it is when already set).
void* open(const char* fileName, QString& reason);

// The address of `name` in `library`, or null with the reason in `reason` (as above).
void* symbol(void* library, const char* name, const char* libraryName, QString& reason);

} // namespace common::sharedlibrary
