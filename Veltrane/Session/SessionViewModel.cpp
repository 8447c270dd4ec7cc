/*
 * Gives a screen's view-model its session: swap settles whether the session really changed, and
 * setSession then drops the old connections and follows the new one.
 */
#include "Veltrane/Session/SessionViewModel.h"

#include "Veltrane/Session/ZaveSession.h"

bool sessionviewmodel::swap(QObject* receiver, QPointer<ZaveSession>& held, QObject* object) {
    auto* session = qobject_cast<ZaveSession*>(object);
    if (session == held)
        return false;
    if (held)
        held->disconnect(receiver);
    held = session;
    return true;
}

QObject* SessionViewModel::sessionObject() const { return m_session.data(); }

void SessionViewModel::setSession(QObject* object) {
    if (!sessionviewmodel::swap(this, m_session, object))
        return;
    // Done before follow(), which fills this list again through watch(); clearing later would lose
    // the new connections.
    for (const QMetaObject::Connection& connection : m_partConnections)
        disconnect(connection);
    m_partConnections.clear();
    follow(m_session);
    emit sessionChanged();
}

ZaveSession* SessionViewModel::session() const { return m_session.data(); }
