/*
 * Passes the drone's source setting between QML and the session: either of two session signals
 * makes the property be read again, a choice goes straight to the session, and without a session
 * it reads false.
 */
#include "Veltrane/SessionControls/screens/ZaveDroneSourceModel.h"

#include "Veltrane/Session/ZaveSession.h"

void ZaveDroneSourceModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::droneSourceOverrideChanged, this, &ZaveDroneSourceModel::changed);
        connect(session, &ZaveSession::droneProgressionActiveChanged, this, &ZaveDroneSourceModel::changed);
    }
    emit changed();
}

bool ZaveDroneSourceModel::followsProgression() const { return session() && session()->droneFollowsProgression(); }

void ZaveDroneSourceModel::choose(bool follows) {
    if (session())
        session()->setDroneFollowsProgression(follows);
}
