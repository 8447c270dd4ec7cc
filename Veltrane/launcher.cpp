// The command that starts the app: the program (veltrane-app, beside it) with the heap set up
// as it starts fastest. The settings must be in the environment the program starts with, so
// they cannot be made from inside it.

#include "Veltrane/Platform/HeapTunables.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int, char** argv) {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        std::fprintf(stderr, "veltrane: cannot find where the app is installed: %s\n", std::strerror(errno));
        return 127;
    }
    program[length] = '\0';
    char* slash = std::strrchr(program, '/');
    const char name[] = "veltrane-app";
    if (!slash || std::size_t(slash + 1 - program) + sizeof name > sizeof program) {
        std::fprintf(stderr, "veltrane: cannot find where the app is installed\n");
        return 127;
    }
    std::memcpy(slash + 1, name, sizeof name);
    platform::heaptunables::setForProgram();
    argv[0] = program;
    execv(program, argv);
    std::fprintf(stderr, "veltrane: cannot start %s: %s\n", program, std::strerror(errno));
    return 127;
}
