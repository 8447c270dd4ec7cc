#pragma once

// FFTW's transforms, opened when a plan is first made rather than when the program starts:
// only the tuner, time stretching, reverb, onsets and stem separation use them.
//
// FFTW's planner (making and destroying plans) is not thread-safe, across the whole process:
// every caller takes fftwPlannerMutex() around it. Executing a finished plan needs no lock, and
// goes through the table the plan was made with, so it is a plain call on any thread.

#include <fftw3.h>

#include <QString>

#include <mutex>

namespace common {

std::mutex& fftwPlannerMutex();

namespace fftw {

// X(library, function) for every function the program calls: fftw3 in double precision,
// fftw3f in single.
#define VELTRANE_FFTW_FUNCTIONS(X)                                                                                \
    X(fftw3, fftw_alloc_complex)                                                                                 \
    X(fftw3, fftw_alloc_real)                                                                                    \
    X(fftw3, fftw_destroy_plan)                                                                                  \
    X(fftw3, fftw_execute_dft_c2r)                                                                               \
    X(fftw3, fftw_execute_dft_r2c)                                                                               \
    X(fftw3, fftw_free)                                                                                          \
    X(fftw3, fftw_plan_dft_c2r_1d)                                                                               \
    X(fftw3, fftw_plan_dft_r2c_1d)                                                                               \
    X(fftw3f, fftwf_alloc_complex)                                                                               \
    X(fftw3f, fftwf_alloc_real)                                                                                  \
    X(fftw3f, fftwf_destroy_plan)                                                                                \
    X(fftw3f, fftwf_execute)                                                                                     \
    X(fftw3f, fftwf_execute_dft_c2r)                                                                             \
    X(fftw3f, fftwf_execute_dft_r2c)                                                                             \
    X(fftw3f, fftwf_free)                                                                                        \
    X(fftw3f, fftwf_malloc)                                                                                      \
    X(fftw3f, fftwf_plan_dft_c2r_1d)                                                                             \
    X(fftw3f, fftwf_plan_dft_r2c_1d)

struct Api {
#define VELTRANE_FFTW_MEMBER(library, function) decltype(&::function) function = nullptr;
    VELTRANE_FFTW_FUNCTIONS(VELTRANE_FFTW_MEMBER)
#undef VELTRANE_FFTW_MEMBER
};

// The libraries, opened on the first call from any thread (later calls only read a pointer);
// null when they cannot be opened, with the reason once in the log. Call it where plans are
// made, never on the audio thread.
const Api* api();

// Why api() is null; empty while it is not.
QString unavailableReason();

// Whether the libraries are open in this process (for the start-up tests).
bool isLoaded();

} // namespace fftw

} // namespace common
