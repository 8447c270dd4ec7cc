#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ZaveSession;

namespace sessionviewmodel {
// Makes `held` the session in `object` (none unless it is a ZaveSession) and forgets what
// `receiver` followed of the previous one. False when it already was that session.
bool swap(QObject* receiver, QPointer<ZaveSession>& held, QObject* object);
} // namespace sessionviewmodel

// A view-model of the one session, which a screen hands over as `session`.
class SessionViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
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
    // brings the model up to date.
    virtual void follow(ZaveSession* session) { Q_UNUSED(session); }

private:
    QPointer<ZaveSession> m_session;
};
