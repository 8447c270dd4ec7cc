#pragma once

// How the app's heap is laid out, which glibc reads once, from the environment its process
// starts with: the launcher (`veltrane`) starts the program with it, and the program puts the
// environment back as it was before it starts anything of its own (a browser, the mail app).
//
// The heap in huge pages where the system gives them on request, grown 8 MiB at a time: a start
// touches about 2,300 pages instead of 5,600, each a fault, which was a quarter of the time to
// the first frame; about 30 MB more is resident at first. A system without huge pages, or a C
// library without these settings, ignores them.
//
// Plain C library calls only: the launcher links nothing else.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::heaptunables {

inline constexpr char variable[] = "GLIBC_TUNABLES";
inline constexpr char ours[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608";
// What GLIBC_TUNABLES was before the launcher set it: "" when it was not set, "=" and the
// value when it was.
inline constexpr char before[] = "VELTRANE_GLIBC_TUNABLES_BEFORE";

// Ours, then the user's own settings, which win where both name one. False when the whole
// does not fit in `size`.
inline bool merged(const char* users, char* out, std::size_t size) {
    const int n = users && *users ? std::snprintf(out, size, "%s:%s", ours, users) : std::snprintf(out, size, "%s", ours);
    return n >= 0 && std::size_t(n) < size;
}

// The form `before` keeps `users` in (null: not set). False when it does not fit.
inline bool kept(const char* users, char* out, std::size_t size) {
    const int n = users ? std::snprintf(out, size, "=%s", users) : std::snprintf(out, size, "%s", "");
    return n >= 0 && std::size_t(n) < size;
}

// GLIBC_TUNABLES (`value`) and `before` (`saved`) as the launcher sets them, from the user's
// own settings (null: not set). False when either does not fit.
inline bool forProgram(const char* users, char* value, std::size_t valueSize, char* saved, std::size_t savedSize) {
    return merged(users, value, valueSize) && kept(users, saved, savedSize);
}

inline constexpr std::size_t longest = 8192;

// The launcher's part, before it starts the program. Settings too long to add to are left
// as they are.
inline void setForProgram() {
    static char value[longest];
    static char saved[longest];
    if (!forProgram(std::getenv(variable), value, sizeof value, saved, sizeof saved))
        return;
    if (setenv(before, saved, 1) == 0 && setenv(variable, value, 1) != 0)
        unsetenv(before);
}

// The program's part, first thing in main: the environment as the launcher found it.
inline void restore() {
    const char* saved = std::getenv(before);
    if (!saved)
        return;
    if (saved[0] == '=')
        setenv(variable, saved + 1, 1);
    else
        unsetenv(variable);
    unsetenv(before);
}

} // namespace platform::heaptunables
