#pragma once

// Access to the microphone. This system has no prompt of its own: access is there when the
// machine has a default input device, and refused when it has none.

#include <qcoro/qcorotask.h>

namespace platform {

class AudioSession;

struct MicrophoneAccess {
    static QCoro::Task<bool> requestAccess(AudioSession& session);
};

} // namespace platform
