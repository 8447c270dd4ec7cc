#pragma once

// PortAudio, opened when audio first starts rather than when the program starts: it brings
// JACK, Berkeley DB and ALSA with it, and a start that plays nothing needs none of them.

#include "Veltrane/Platform/AudioBackend.h"

#include <portaudio.h>

#include <QString>

namespace platform::portaudio {

// X(function) for every function the backend calls.
#define VELTRANE_PORTAUDIO_FUNCTIONS(X)                                                                           \
    X(Pa_Initialize)                                                                                             \
    X(Pa_Terminate)                                                                                              \
    X(Pa_GetErrorText)                                                                                           \
    X(Pa_GetDeviceCount)                                                                                         \
    X(Pa_GetDeviceInfo)                                                                                          \
    X(Pa_GetHostApiInfo)                                                                                         \
    X(Pa_GetDefaultOutputDevice)                                                                                 \
    X(Pa_GetDefaultInputDevice)                                                                                  \
    X(Pa_OpenStream)                                                                                             \
    X(Pa_SetStreamFinishedCallback)                                                                              \
    X(Pa_GetStreamInfo)                                                                                          \
    X(Pa_StartStream)                                                                                            \
    X(Pa_AbortStream)                                                                                            \
    X(Pa_CloseStream)

struct Api {
#define VELTRANE_PORTAUDIO_MEMBER(function) decltype(&::function) function = nullptr;
    VELTRANE_PORTAUDIO_FUNCTIONS(VELTRANE_PORTAUDIO_MEMBER)
#undef VELTRANE_PORTAUDIO_MEMBER
};

// PortAudio as opened from one file: every function resolved, or why not.
struct Library {
    Api api;
    // For the functions of the libraries PortAudio brought (JACK's and ALSA's message handlers).
    void* handle = nullptr;
    // Empty when `ok`.
    QString reason;
    bool ok = false;
};

// Opens `fileName` (as the dynamic linker finds it) for the life of the process.
Library open(const char* fileName);

// The system's PortAudio, by the name its link points at (libportaudio.so.2), opened on the
// first call from any thread (later calls only read); the reason is logged once.
const Library& system();

// Whether system() has opened it in this process (for the start-up tests).
bool isLoaded();

} // namespace platform::portaudio

namespace platform {

// The backend over the PortAudio that `library` opens, in place of the system's (tests: one that
// cannot be opened). It keeps PortAudio's state to itself, so never over the system's library.
std::unique_ptr<AudioBackend> makePortAudioBackend(const portaudio::Library& (*library)(), common::Clock& clock);

} // namespace platform
