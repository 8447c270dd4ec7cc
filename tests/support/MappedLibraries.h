#pragma once

// Whether a shared library whose path holds `library` is mapped into this process: for tests
// of libraries the program opens only when first used.

#include <link.h>

#include <cstring>

namespace testsupport {

inline bool mapped(const char* library) {
    struct Search {
        const char* name;
        bool found = false;
    } search{library};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace testsupport
