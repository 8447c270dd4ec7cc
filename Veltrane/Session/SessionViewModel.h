#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class ZaveSession;

namespace sessionviewmodel {
// Makes `held` the session in `object` (none unless it is a ZaveSession) and forgets what
// `receiver` followed of the previous one. False when it already was that session.
bool swap(QObject* receiver, QPointer<ZaveSession>& held, QObject* object);
} // namespace sessionviewmodel

// A screen's view-model of the one session, which the screen hands over as `session`.
// Subclasses override follow() only; swapping the session drops what they followed of the old
// one, the session's own signals and those of its parts alike.
class SessionViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSession NOTIFY sessionChanged)

public:
    using QObject::QObject;

    QObject* sessionObject() const;
    void setSession(QObject* session);

signals:
    void sessionChanged();

protected:
    ZaveSession* session() const;
    // Connects what the model follows of a new session (none after a session goes), and
    // brings the model up to date. The session's own signals connect directly; those of its
    // parts (audio, engine, stems, recorder, players) go through watch().
    virtual void follow(ZaveSession* session) { Q_UNUSED(session); }

    // Connects a signal of one of the session's parts to this model until the session is
    // swapped. The parts are not the session's QObject children, so they are not reached
    // by disconnecting the session. A missing part connects nothing.
    template <typename Part, typename Signal, typename Model, typename... Args>
    void watch(const Part* part, Signal signal, void (Model::*slot)(Args...)) {
        if (part)
            m_partConnections.push_back(connect(part, signal, static_cast<Model*>(this), slot));
    }

private:
    QPointer<ZaveSession> m_session;
    std::vector<QMetaObject::Connection> m_partConnections;
};
