/*
 * Answers from the session's current input at the call, without suspending.
 */
#include "Veltrane/Platform/MicrophoneAccess.h"

#include "Veltrane/Platform/AudioSession.h"

namespace platform {

QCoro::Task<bool> MicrophoneAccess::requestAccess(AudioSession& session) { co_return session.currentInput().has_value(); }

} // namespace platform
