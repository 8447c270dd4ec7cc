#pragma once

// The session's own storage state, set as a failed recovery of the saved music leaves it, for
// tests of what a step says when the save after it cannot run.

#include "Veltrane/Session/ZaveSession.h"

struct ZaveSessionAccess {
    static void requireRecovery(ZaveSession& s) { s.setStorageState(ZaveSession::StorageState::recoveryRequired); }
    static void setStorageState(ZaveSession& s, ZaveSession::StorageState state) { s.setStorageState(state); }
};
