#pragma once

// The session's own storage state, set as a failed recovery of the saved music leaves it, for
// tests of what a step says when the save after it cannot run.

#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Model/VTSessionCore.h"

#include <QMetaObject>

#include <array>
#include <functional>

struct ZaveSessionAccess {
    static void requireRecovery(ZaveSession& s) { s.setStorageState(ZaveSession::StorageState::recoveryRequired); }
    static void setStorageState(ZaveSession& s, ZaveSession::StorageState state) { s.setStorageState(state); }

    // The ways a save can end short of saved without failing outright, each a disturbance to run
    // as the step under test reaches the session, before its save.
    struct SaveShortfall {
        const char* end;
        std::function<void(ZaveSession&)> disturb;
    };
    static std::array<SaveShortfall, 2> saveShortfalls() {
        return {{
            {"pending behind a newer change",
             [](ZaveSession& s) {
                 QMetaObject::invokeMethod(
                     &s, [&s] { s.editCore([](VTSessionCore& c) { c.transport.tempoBPM += 1; }); }, Qt::QueuedConnection);
             }},
            {"the store needs recovery", [](ZaveSession& s) { requireRecovery(s); }},
        }};
    }
};
